#include "barcodecounter.h"

#include "data/codetables.h"
#include "data/serverclasses.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QStringList>

#include <algorithm>

namespace data {

std::optional<int> nextBarcodeNumber(qint64 barnr)
{
    const qint64 next = std::max<qint64>(barnr, 0) + 1;
    if (next > kLargestBarcode)
        return std::nullopt;
    return int(next);
}

int counterAfterReset(qint64 barnr, qint64 topInUse)
{
    const qint64 top = std::max<qint64>({barnr, topInUse, 0});
    return int(std::min<qint64>(top, kLargestBarcode));
}

QString barcodeLimitMessage()
{
    return QStringLiteral("Der Barcode-Zähler hat die größte siebenstellige Nummer (9999999) erreicht. "
                          "Es kann kein neuer Barcode vergeben werden.");
}

namespace {

const QString kCounterTable = QStringLiteral("Barcode.dbf");
constexpr quint32 kCounterRecord = 1;

QString lockRefusedMessage()
{
    return QStringLiteral("Der Barcode-Zähler wird gerade von einem anderen Arbeitsplatz benutzt. "
                          "Bitte versuchen Sie es noch einmal.");
}

// Holds the table lock for as long as it lives. The whole table is locked,
// not the counter record, so that two workstations on an empty table do not
// both append a counter record.
class CounterLock {
public:
    explicit CounterLock(dbf::DBSERVER &server) : mServer(server), mHeld(server.FLOCK()) {}
    ~CounterLock()
    {
        if (mHeld)
            mServer.UNLOCK();
    }
    bool held() const { return mHeld; }

private:
    dbf::DBSERVER &mServer;
    bool mHeld = false;
};

// Stands the server on the counter record, read afresh under the lock;
// appends it (BARNR 0) when the table has none. False on a failure.
bool standOnCounterRecord(dbf::DBSERVER &server)
{
    if (server.RECCOUNT() == 0) {
        if (!server.APPEND() || !server.FIELDPUT(QStringLiteral("BARNR"), 0).isValid())
            return false;
        return true;
    }
    if (!server.GOTO(kCounterRecord))
        return false;
    if (server.DELETED() && !server.RECALL())
        return false;
    return true;
}

qint64 counterValue(const dbf::DBSERVER &server)
{
    const QVariant value = server.FIELDGET(QStringLiteral("BARNR"));
    return value.isValid() ? qint64(value.toDouble()) : 0;
}

// The greatest barcode number of a table's records, deleted ones included;
// 0 for a missing or empty table, nothing when the table cannot be read.
std::optional<qint64> greatestBarcodeIn(const QString &tablePath)
{
    const std::optional<QString> path = pathresolver::findExisting(tablePath);
    if (!path)
        return 0;
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return std::nullopt;
    const int position = server.FIELDPOS(QStringLiteral("BARCODE"));
    if (position == 0)
        return 0;
    qint64 greatest = 0;
    const quint32 count = server.RECCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (!server.GOTO(recno))
            return std::nullopt;
        const std::optional<qint64> number = barcodeNumber(server.FIELDGET(position).toString());
        if (number)
            greatest = std::max(greatest, *number);
    }
    return greatest;
}

// The tables whose people carry barcodes from this counter.
QStringList peopleTables(const QString &dataFolder)
{
    return {pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.dbf")),
            pathresolver::resolveIn(dataFolder, QStringLiteral("Lehrer.dbf"))};
}

// The greatest barcode number held in any of tablePaths; nothing when one
// cannot be read.
std::optional<qint64> greatestBarcodeInAll(const QStringList &tablePaths)
{
    qint64 greatest = 0;
    for (const QString &table : tablePaths) {
        const std::optional<qint64> top = greatestBarcodeIn(table);
        if (!top)
            return std::nullopt;
        greatest = std::max(greatest, *top);
    }
    return greatest;
}

// Passes on no engine error while it lives: the look-ups of a draw are
// checks whose failures the draw handles itself.
class QuietEngine {
public:
    QuietEngine() : mKept(dbf::setErrorListener(&ignore)) {}
    ~QuietEngine() { dbf::setErrorListener(mKept); }
    QuietEngine(const QuietEngine &) = delete;
    QuietEngine &operator=(const QuietEngine &) = delete;

private:
    static void ignore(const dbf::Error &) {}
    dbf::ErrorListener mKept;
};

enum class Holding { Free, Held };

// Whether a person of the table at tablePath holds barcode number. The
// table's Barcode order finds the barcode as the program writes it; without
// that order every record is read. A table that cannot be opened (held
// exclusively by an import, which raises the counter itself before its
// swap, or missing) holds nothing.
Holding holdingIn(const QString &tablePath, int number)
{
    const std::optional<QString> path = pathresolver::findExisting(tablePath);
    if (!path)
        return Holding::Free;
    QuietEngine quiet;
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return Holding::Free;
    const int position = server.FIELDPOS(QStringLiteral("BARCODE"));
    if (position == 0)
        return Holding::Free;
    if (server.SETORDER(QStringLiteral("BARCODE")))
        return server.SEEK(MAKEBARCODES(number)) ? Holding::Held : Holding::Free;
    const quint32 count = server.RECCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (server.GOTO(recno) && barcodeNumber(server.FIELDGET(position).toString()) == number)
            return Holding::Held;
    }
    return Holding::Free;
}

Holding holding(const QString &dataFolder, int number)
{
    for (const QString &table : peopleTables(dataFolder)) {
        if (holdingIn(table, number) == Holding::Held)
            return Holding::Held;
    }
    return Holding::Free;
}

} // namespace

std::optional<int> drawBarcode(const QString &dataFolder, const QString &mark)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("GETBARCODE"), kCounterTable))
        return std::nullopt;
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, kCounterTable), true, false);
    if (!server.USED())
        return std::nullopt;
    std::optional<int> issued;
    {
        CounterLock lock(server);
        if (!lock.held()) {
            UserInterface::current().warning(QStringLiteral("Hinweis"), lockRefusedMessage());
            return std::nullopt;
        }
        if (!standOnCounterRecord(server))
            return std::nullopt;
        std::optional<int> next = nextBarcodeNumber(counterValue(server));
        if (next && holding(dataFolder, *next) == Holding::Held) {
            // The counter lags behind barcodes in use (an import cut short
            // before it raised the counter, barcodes given by hand): it
            // jumps past the greatest one.
            const std::optional<qint64> top = greatestBarcodeInAll(peopleTables(dataFolder));
            if (!top)
                return std::nullopt;
            next = nextBarcodeNumber(counterAfterReset(counterValue(server), *top));
        }
        if (!next) {
            UserInterface::current().warning(QStringLiteral("Hinweis"), barcodeLimitMessage());
            return std::nullopt;
        }
        // BARCODE only tells the next number; past the last one it stays empty.
        const QString following = makeBarcode(*next + 1).value_or(QString());
        if (!server.FIELDPUT(QStringLiteral("BARNR"), *next).isValid()
            || !server.FIELDPUT(QStringLiteral("BARCODE"), following).isValid()
            || !server.FIELDPUT(QStringLiteral("ZUNAME_S"), mark).isValid() || !server.COMMIT())
            return std::nullopt;
        issued = next;
    }
    if (!server.CLOSE())
        return std::nullopt;
    return issued;
}

std::optional<int> GETBARCODE()
{
    return drawBarcode(currentDataFolder());
}

namespace {

// Sets the counter to the greatest of its value and the barcodes of
// tablePaths. Unless always, the table is written only when the counter
// goes up.
bool bringCounterUp(const QString &dataFolder, const QStringList &tablePaths, bool always)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("CHECKBARCODES"), kCounterTable))
        return false;
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, kCounterTable), true, false);
    if (!server.USED())
        return false;
    bool written = false;
    {
        CounterLock lock(server);
        if (!lock.held())
            return false;
        const std::optional<qint64> top = greatestBarcodeInAll(tablePaths);
        if (!top || !standOnCounterRecord(server))
            return false;
        const int counter = counterAfterReset(counterValue(server), *top);
        if (!always && counter == counterValue(server))
            written = server.COMMIT(); // only a counter record appended just now
        else
            written = server.FIELDPUT(QStringLiteral("BARNR"), counter).isValid()
                && server.FIELDPUT(QStringLiteral("BARCODE"), *makeBarcode(counter)).isValid() && server.COMMIT();
    }
    return server.CLOSE() && written;
}

} // namespace

bool raiseBarcodeCounter(const QString &dataFolder, const QStringList &tablePaths)
{
    // Without a counter table no barcode is drawn; the one the database
    // check creates starts low, and the draw passes barcodes in use.
    if (!dataFolder.trimmed().isEmpty() && !pathresolver::findExisting(pathresolver::resolveIn(dataFolder, kCounterTable)))
        return true;
    return bringCounterUp(dataFolder, tablePaths, false);
}

bool resetBarcodeCounter(const QString &dataFolder)
{
    return bringCounterUp(dataFolder, peopleTables(dataFolder), true);
}

void CHECKBARCODES()
{
    resetBarcodeCounter(currentDataFolder());
}

} // namespace data
