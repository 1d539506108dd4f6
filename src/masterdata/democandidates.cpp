/*
 * Puts five invented pupils of class 9Z into an empty candidates table. DEMODATEI opens the table,
 * refuses it when it holds records, and draws the barcodes into memory before the first append, so
 * that a refusal and a failed draw both stop the run while the table is still untouched. The two
 * message functions supply the texts of its dialogs.
 */
#include "masterdata/democandidates.h"

#include "data/barcodecounter.h"
#include "data/codetables.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QList>
#include <vector>

namespace masterdata {

QString demoRefusedMessage()
{
    return QStringLiteral("Die Datei ist nicht leer, deshalb können\r\nkeine DEMO-Daten angelegt werden!");
}

QString demoDoneMessage()
{
    return QStringLiteral("Es wurden 5 Prüflinge der Klasse 9Z angelegt!");
}

bool DEMODATEI(const QString &dataFolder)
{
    struct Demo {
        const char *zuname;
        const char *vorname;
        const char *geschlecht;
    };
    static const Demo demos[] = {
        {"Maus", "Micky", "m"},        {"Tester", "Egon", "m"},        {"Musterfrau", "Erika", "w"},
        {"Fröhlich", "Susi", "w"},     {"Musterschüler", "Fritzle", "m"},
    };
    UserInterface &ui = UserInterface::current();
    dbf::DBSERVER candidates(pathresolver::resolveIn(dataFolder, QStringLiteral("qvpw_hs.dbf")));
    if (!candidates.USED())
        return false;
    if (candidates.RECCOUNT() > 0) {
        // Closed before the message, so that the table is not held open while the dialog waits for
        // the user.
        candidates.CLOSE();
        ui.error(QStringLiteral("Hinweis"), demoRefusedMessage());
        return false;
    }
    // The barcodes first: a failed draw leaves the file as it was.
    std::vector<int> barcodes;
    for (int i = 0; i < 5; ++i) {
        const std::optional<int> number = data::drawBarcode(dataFolder);
        if (!number)
            return false;
        barcodes.push_back(*number);
    }
    // The calls that feed ok stand left of && and so run even after an earlier failure. With the
    // operands swapped, one refused append would skip the later appends and the CLOSE.
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        const Demo &d = demos[i];
        const QString letter = QString::fromLatin1(d.geschlecht);
        ok = candidates.APPEND() && ok;
        candidates.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9Z"));
        candidates.FIELDPUT(QStringLiteral("KL_NR"), 9);
        candidates.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("3"));
        // UTF-8 because of the umlauts: read as Latin-1, the ö of Fröhlich would become two
        // characters.
        candidates.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromUtf8(d.zuname));
        candidates.FIELDPUT(QStringLiteral("VORNAME_S"), QString::fromUtf8(d.vorname));
        candidates.FIELDPUT(QStringLiteral("GESCHLECHT"), letter);
        const data::SexCode *sex = data::sexCodeOfLetter(letter);
        // A letter without a sex code gives a null pointer and is stored as 0.
        candidates.FIELDPUT(QStringLiteral("SEX"), sex ? sex->sex : 0);
        candidates.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(barcodes[std::size_t(i)]));
    }
    ok = candidates.CLOSE() && ok;
    if (ok)
        ui.error(QStringLiteral("Hinweis"), demoDoneMessage());
    return ok;
}

} // namespace masterdata
