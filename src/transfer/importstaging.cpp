/*
 * Builds new candidate and class tables in a temporary folder inside the data folder and then
 * exchanges them with the live files. Source tables are checked and read, copied into sorted work
 * tables and appended to a staged candidates file, which is completed, indexed and read back;
 * stageAndSwapIn runs these last steps in order and stops at the first failure. In the building
 * steps an empty optional means success and a filled one carries the error text. LiveHold keeps
 * the live tables open meanwhile, and swapTablesIn moves the files under a journal so that a
 * failed exchange can be undone.
 */
#include "transfer/importstaging.h"

#include "app/globalstore.h"
#include "data/barcodecounter.h"
#include "data/classlist.h"
#include "data/codetables.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "domain/startuprepairs.h"
#include "domain/today.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/memofile.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"
#include "transfer/appenddb.h"
#include "transfer/completeness.h"
#include "transfer/selectionrules.h"
#include "transfer/transferdisplays.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

// The static lives inside the function, so it exists from the first call on, and
// setImportFaultHook and importFault share the same one. It is empty until a hook is set.
ImportFaultHook &faultHook()
{
    static ImportFaultHook hook;
    return hook;
}

// Answers used while no displays are installed: hints are dropped, the path source is always 1 and
// the folder choice is empty, so no call waits for a user.
class SilentDisplays : public TransferDisplays {
public:
    void showHint(const QString &) override {}
    int choosePathSource(const QString &) override { return 1; }
    QString chooseFolder() override { return QString(); }
};

// Hands out a reference to the pointer itself, so install can assign through it. Null selects the
// silent displays in current().
TransferDisplays *&installedDisplays()
{
    static TransferDisplays *displays = nullptr;
    return displays;
}

// The table's own message wins; fallback serves for a failure that recorded no error.
QString errorText(const dbf::DBSERVER &server, const QString &fallback)
{
    return server.lastError() ? server.lastError()->message : fallback;
}

bool isSharingConflict(const dbf::DBSERVER &server)
{
    return server.lastError() && server.lastError()->isSharingConflict();
}

const QString kCandidates = QStringLiteral("QVPW_HS.dbf");
const QString kClasses = QStringLiteral("Klassen.dbf");

// Builds every tag of tags in the production index of the table at path.
std::optional<QString> buildProductionIndex(const QString &path, const QList<dbf::TagSpec> &tags)
{
    // Opened for sole use, since the tags are written here; readBack and the other readers open
    // shared and read-only instead.
    dbf::DBSERVER table(path, false);
    if (!table.USED())
        return errorText(table, QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(path));
    for (const dbf::TagSpec &tag : tags) {
        // The condition is set up for the CREATEORDER that follows, so a tag with neither a FOR
        // condition nor descending order skips this call.
        if ((!tag.forCondition.isEmpty() || tag.descending)
            && !table.SETORDERCONDITION(tag.forCondition, {}, 0, tag.descending))
            return errorText(table, QStringLiteral("Der Index kann nicht angelegt werden."));
        if (!table.CREATEORDER(tag.name, QString(), tag.key, tag.unique))
            return errorText(table, QStringLiteral("Der Index kann nicht angelegt werden."));
    }
    // Closed by hand rather than by the destructor, because only then can a failure while writing
    // out be returned to the caller.
    if (!table.CLOSE())
        return errorText(table, QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
    return std::nullopt;
}

// Reads every field of every record and checks the indexes; the count
// must be expected.
std::optional<QString> readBack(const QString &path, std::optional<quint32> expected)
{
    dbf::DBSERVER table(path, true, true);
    if (!table.USED())
        return errorText(table, QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(path));
    const quint32 count = table.RECCOUNT();
    // An empty expected skips the comparison, for tables whose count is not known beforehand.
    if (expected && count != *expected)
        return QStringLiteral("Die neue Datei %1 enthält %2 statt %3 Datensätze.")
            .arg(QFileInfo(path).fileName())
            .arg(count)
            .arg(*expected);
    const int fields = table.FCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (!table.GOTO(recno))
            return errorText(table, QStringLiteral("Die neue Datei kann nicht gelesen werden."));
        for (int f = 1; f <= fields; ++f) {
            // The value read is thrown away; the read is made for the error it may raise. Clearing
            // first makes sure that an error found afterwards belongs to this field.
            table.clearError();
            table.FIELDGET(f);
            if (table.lastError())
                return table.lastError()->message;
        }
    }
    if (!table.CHECKINDEX())
        return errorText(table, QStringLiteral("Der Index der neuen Datei ist fehlerhaft."));
    return std::nullopt;
}

// The live and staged files of one table for the swap.
struct SwapFile {
    // Path of the file found in the data folder, or the path a new file will take there when none
    // was found.
    QString live;
    // Decides whether the swap has something to move to a backup first, and goes into the journal
    // entry as well.
    bool hadOld = false;
    QString fresh; // empty: the table has no such file any more
};

void addTableFiles(QList<SwapFile> &files, const QString &dataFolder, const QString &staging, const QString &base)
{
    // A file is listed when it exists on either side. Example: live .dbf, .fpt and .cdx against a
    // staged .dbf and .cdx give three entries, the .fpt one with an empty fresh, so the old memo
    // file is moved aside and nothing takes its place.
    for (const char *ext : {".dbf", ".fpt", ".cdx"}) {
        const QString name = base + QLatin1String(ext);
        const std::optional<QString> old = pathresolver::findExisting(QDir(dataFolder).filePath(name));
        const std::optional<QString> fresh = pathresolver::findExisting(QDir(staging).filePath(name));
        if (!old && !fresh)
            continue;
        files.append(SwapFile{old.value_or(QDir(dataFolder).filePath(name)), old.has_value(), fresh.value_or(QString())});
    }
}

} // namespace

void setImportFaultHook(ImportFaultHook hook)
{
    faultHook() = std::move(hook);
}

bool importFault(ImportStep step, int n)
{
    // The first operand keeps an empty std::function from being called, which would throw. Callers
    // pass 0 for a step that happens once and the running move number within a swap.
    return faultHook() && faultHook()(step, n);
}

TransferDisplays &TransferDisplays::current()
{
    static SilentDisplays silent;
    return installedDisplays() ? *installedDisplays() : silent;
}

// Only the pointer is kept, without ownership, so the object must outlive its use here; installing
// null goes back to the silent displays.
void TransferDisplays::install(TransferDisplays *displays)
{
    installedDisplays() = displays;
}

// --- LiveHold

LiveHold::LiveHold(const QString &dataFolder)
{
    // A file that does not exist is no failure: its pointer stays null and the hold is still ok.
    // Once one table was refused, the test of mOk keeps the next call from opening anything or
    // replacing the reason.
    auto take = [&](const QString &name, const QString &what, std::unique_ptr<dbf::DBSERVER> &server) {
        const std::optional<QString> path = pathresolver::findExisting(QDir(dataFolder).filePath(name));
        if (!path || !mOk)
            return;
        server = std::make_unique<dbf::DBSERVER>(*path, false);
        if (server->USED())
            return;
        mOk = false;
        mReason = isSharingConflict(*server)
            ? what + QStringLiteral(" wird gerade an einem anderen Arbeitsplatz oder in einem anderen Fenster benutzt.")
            : errorText(*server, what + QStringLiteral(" kann nicht geöffnet werden."));
        // Drops the table that could not be opened, so candidates() never hands out one that is
        // not in use.
        server.reset();
    };
    take(kCandidates, QStringLiteral("Die Kandidatendatei QVPW_HS.DBF"), mCandidates);
    take(kClasses, QStringLiteral("Die Klassendatei KLASSEN.DBF"), mClasses);
    // Both tables or neither: if the class table is refused, the candidates file taken just before
    // is let go again.
    if (!mOk)
        release();
}

// A second call does nothing, since the pointers are null by then. Afterwards candidates() returns
// nullptr, while ok() keeps the answer found by the constructor.
void LiveHold::release()
{
    if (mCandidates)
        mCandidates->CLOSE();
    if (mClasses)
        mClasses->CLOSE();
    mCandidates.reset();
    mClasses.reset();
}

// --- ImportStaging

ImportStaging::ImportStaging(const QString &dataFolder)
    : mDataFolder(dataFolder), mDir(QDir(dataFolder).filePath(datafoldernames::importStagingPrefix() + QStringLiteral("XXXXXX")))
{
    // QTemporaryDir replaces the XXXXXX of the template with a unique part, so two imports get
    // separate folders. The lock is taken only when the folder exists; otherwise isValid() is
    // false and failureText() gives the reason.
    if (mDir.isValid())
        mLock = dbcheck::StagingFolderLock::take(mDir.path());
}

QString ImportStaging::failureText() const
{
    return QStringLiteral("Im Datenverzeichnis kann kein Arbeitsordner angelegt werden:") + QStringLiteral("\r\n")
        + systemerror::qtText(mDir.errorString());
}

void ImportStaging::dropIndexFiles(const QStringList &bases)
{
    for (const QString &base : bases)
        if (const std::optional<QString> index = pathresolver::findExisting(filePath(base + QStringLiteral(".cdx"))))
            QFile::remove(*index);
}

std::unique_ptr<dbf::DBSERVER> ImportStaging::openSource(const QString &name, const QList<const char *> &fields,
                                                         QString *reason)
{
    const QString path = filePath(name);
    auto table = std::make_unique<dbf::DBSERVER>(path, true, true);
    if (!table->USED() && table->lastError() && table->lastError()->kind == dbf::ErrorKind::MissingMemo) {
        // The records program may keep a table without its memo file.
        const QString memo = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName()
            + QStringLiteral(".fpt");
        // The path lies in the staging folder, so the memo file is added beside the staged copy.
        // The table must then be opened anew. If the memo file cannot be created, the first,
        // unopened table stays and the USED test below reports it.
        if (!dbf::MemoFile::create(memo))
            table = std::make_unique<dbf::DBSERVER>(path, true, true);
    }
    if (!table->USED()) {
        *reason = QStringLiteral("Die Datei %1 kann nicht gelesen werden:").arg(name.toUpper()) + QStringLiteral("\r\n")
            + errorText(*table, QString());
        return nullptr;
    }
    // A table cut short would import only part of its records.
    if (table->tableFile() && table->tableFile()->warning()) {
        *reason = QStringLiteral("Die Datei %1 kann nicht gelesen werden:").arg(name.toUpper()) + QStringLiteral("\r\n")
            + table->tableFile()->warning()->message;
        return nullptr;
    }
    // FIELDPOS counts from 1 and gives 0 for an unknown name. Testing the fields here lets the
    // callers read them by name without a check of their own.
    for (const char *field : fields) {
        if (table->FIELDPOS(QString::fromLatin1(field)) == 0) {
            *reason = QStringLiteral("In der Datei %1 fehlt das Feld %2.").arg(name.toUpper(), QString::fromLatin1(field));
            return nullptr;
        }
    }
    return table;
}

std::optional<QList<domain::ClassDefinition>> ImportStaging::readClasses(QString *reason)
{
    // Opened only for its checks: the returned table is a temporary that is gone when the
    // condition has been evaluated, before the definitions are read from the same folder.
    if (!openSource(kClasses, {"ID_KLASSE", "STUFE", "ART", "KLASSE", "KL_LEHRER1"}, reason))
        return std::nullopt;
    std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(path());
    if (!classes)
        *reason = QStringLiteral("Die Datei KLASSEN.DBF kann nicht gelesen werden.");
    return classes;
}

std::optional<QHash<qint64, QString>> ImportStaging::readAddressMails(QString *reason)
{
    std::unique_ptr<dbf::DBSERVER> addresses = openSource(QStringLiteral("Adressen.dbf"), {"ADRESSE_ID", "EMAIL"}, reason);
    if (!addresses)
        return std::nullopt;
    QHash<qint64, QString> mails;
    for (bool moved = addresses->GOTOP(); moved && !addresses->ISEOF(); moved = addresses->SKIP(1)) {
        const qint64 id = addresses->FIELDGET(QStringLiteral("ADRESSE_ID")).toLongLong();
        // The first record of an ADRESSE_ID wins: if two records carry the ID 7, the EMAIL of the
        // one read first stays.
        if (!mails.contains(id))
            mails.insert(id, addresses->FIELDGET(QStringLiteral("EMAIL")).toString());
    }
    // The loop also ends when SKIP reports failure, so only this test tells a broken read from the
    // normal end of the table.
    if (addresses->lastError()) {
        *reason = QStringLiteral("Die Datei ADRESSEN.DBF kann nicht gelesen werden:\r\n") + addresses->lastError()->message;
        return std::nullopt;
    }
    return mails;
}

// Works in two passes: the chosen records go into BestandX and are completed there, then BestandX
// is appended to xyz through its index. The physical record order of xyz is therefore the sort
// order, and a reader needs no index for it.
std::optional<QString> ImportStaging::buildWorkTables(dbf::DBSERVER &bestand, const dbf::RecordPredicate &chosen,
                                                      const dbf::Structure &structure,
                                                      const QHash<qint64, QString> &mails)
{
    const QString workPath = filePath(QStringLiteral("BestandX.dbf"));
    if (dbf::Status s = dbf::DBCREATE(workPath, structure))
        return s->message;
    QString error;
    {
        MYDBSERVER work(workPath, false);
        if (!work.USED() || !work.MYAPPENDDB(bestand, chosen, QStringLiteral("Daten übertragen"), &error))
            return error.isEmpty() ? errorText(work, QStringLiteral("BestandX kann nicht angelegt werden.")) : error;
        for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1)) {
            // Only a blank GESCHLECHT is filled, so a value from the source stays. A SEX number
            // without a code, or with one not meant for this import, leaves the field blank.
            if (work.FIELDGET(QStringLiteral("GESCHLECHT")).toString().trimmed().isEmpty()) {
                const data::SexCode *sex =
                    data::sexCodeOfNumber(int(work.FIELDGET(QStringLiteral("SEX")).toLongLong()));
                if (sex && sex->recordsProgramImport)
                    work.FIELDPUT(QStringLiteral("GESCHLECHT"), sex->letter);
            }
            if (work.FIELDGET(QStringLiteral("GEBURTSTAG")).toString().trimmed().isEmpty()) {
                const QDate born = work.FIELDGET(QStringLiteral("GEB_DATUM")).toDate();
                if (born.isValid())
                    work.FIELDPUT(QStringLiteral("GEBURTSTAG"), data::birthDateText(born));
            }
            // Unlike the two fields above, EMAIL_S is written in every record; an ADRESSE_ID
            // missing from mails yields an empty text.
            work.FIELDPUT(QStringLiteral("EMAIL_S"),
                          mails.value(work.FIELDGET(QStringLiteral("ADRESSE_ID")).toLongLong()));
            if (work.lastError())
                return work.lastError()->message;
        }
        // Built after the loop because GESCHLECHT, which the loop may fill, is part of the
        // BESTAND1 key. SETORDER then names the order in which the copy below reads the records:
        // class, sex, surname, first name.
        if (!work.CREATEORDER(QStringLiteral("BESTAND1"), QString(), QStringLiteral("KLASSE+GESCHLECHT+ZUNAME_S+VORNAME_S"))
            || !work.CREATEORDER(QStringLiteral("BESTAND2"), QString(), QStringLiteral("KLASSE+ZUNAME_S+VORNAME_S"))
            || !work.SETORDER(QStringLiteral("BESTAND1")))
            return errorText(work, QStringLiteral("Der Index von BestandX kann nicht angelegt werden."));

        const QString sortedPath = filePath(QStringLiteral("xyz.dbf"));
        if (dbf::Status s = dbf::DBCREATE(sortedPath, structure))
            return s->message;
        MYDBSERVER sorted(sortedPath, false);
        // The empty predicate takes every record, in the order selected on work.
        if (!sorted.USED() || !sorted.MYAPPENDDB(work, {}, QStringLiteral("Daten übertragen"), &error))
            return error.isEmpty() ? errorText(sorted, QStringLiteral("xyz kann nicht angelegt werden.")) : error;
        if (!sorted.CLOSE() || !work.CLOSE())
            return QStringLiteral("Die Arbeitsdateien können nicht geschrieben werden.");
    }
    return std::nullopt;
}

std::optional<StagedSummary> ImportStaging::summarise(const QString &name, bool trimNames, QString *reason)
{
    dbf::DBSERVER table(filePath(name), true, true);
    if (!table.USED()) {
        *reason = errorText(table, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(name));
        return std::nullopt;
    }
    StagedSummary summary;
    QString previous;
    bool first = true;
    for (bool moved = table.GOTOP(); moved && !table.ISEOF(); moved = table.SKIP(1)) {
        const QString klasse = table.FIELDGET(QStringLiteral("KLASSE")).toString();
        ++summary.count;
        // A name is added at each change of class, so the records of a class must lie together:
        // 9a, 9a, 9b gives "9a, 9b", but 9a, 9b, 9a gives "9a, 9b, 9a". The test of first is
        // needed because an empty class in the first record would equal the initial previous. The
        // untrimmed values are compared; trimming affects only the text shown.
        if (first || klasse != previous) {
            const QString shown = trimNames ? klasse.trimmed() : klasse;
            summary.classList += (first ? QString() : QStringLiteral(", ")) + shown;
            previous = klasse;
            first = false;
        }
    }
    return summary;
}

std::optional<QString> ImportStaging::stageCandidates(const QString &sourceFile, bool withPresent, LiveHold &hold)
{
    const QString stagedPath = filePath(kCandidates);
    if (dbf::Status s = dbf::DBCREATE(stagedPath, data::qvpwHsSchema().structure()))
        return s->message;
    MYDBSERVER staged(stagedPath, false);
    if (!staged.USED())
        return errorText(staged, QStringLiteral("Die neue Kandidatendatei kann nicht angelegt werden."));
    QString error;
    // Reset before the optional copy, so that without present candidates, or without a live file,
    // verify expects the new records alone.
    mPresent = 0;
    if (withPresent) {
        // Read through the table the hold already has open, as the hold has sole use of the live
        // file. A null pointer means there is no such file, and the staged one starts empty.
        if (dbf::DBSERVER *present = hold.candidates()) {
            const std::optional<quint32> n = staged.MYAPPENDDB(*present, {}, QString(), &error);
            if (!n)
                return error;
            mPresent = *n;
        }
    }
    dbf::DBSERVER source(filePath(sourceFile), true, true);
    if (!source.USED())
        return errorText(source, QStringLiteral("Die Arbeitsdatei kann nicht gelesen werden."));
    if (!staged.MYAPPENDDB(source, {}, QString(), &error))
        return error;
    // Must be closed before complete opens the same file for sole use.
    if (!staged.CLOSE())
        return errorText(staged, QStringLiteral("Die neue Kandidatendatei kann nicht geschrieben werden."));
    return std::nullopt;
}

std::optional<QString> ImportStaging::complete(bool pruneClasses)
{
    // Taken from the staging folder, not from the live data, so the staged class table has to be
    // in place before this step.
    const std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(path());
    if (!classes)
        return QStringLiteral("Die Datei KLASSEN.DBF kann nicht gelesen werden.");
    {
        dbf::DBSERVER staged(filePath(kCandidates), false);
        if (!staged.USED())
            return errorText(staged, QStringLiteral("Die neue Kandidatendatei kann nicht geöffnet werden."));
        auto put = [&staged](const char *field, const QString &value) {
            staged.FIELDPUT(QString::fromLatin1(field), value);
        };
        for (bool moved = staged.GOTOP(); moved && !staged.ISEOF(); moved = staged.SKIP(1)) {
            // The religion pass: a RELUNTER that holds text is never changed.
            if (staged.FIELDGET(QStringLiteral("RELUNTER")).toString().trimmed().isEmpty())
                put("RELUNTER", religionTextFor(int(staged.FIELDGET(QStringLiteral("RELUNT_ID")).toLongLong())));
            // GETSCHULART: the class of exactly this name.
            const QString klasse = staged.FIELDGET(QStringLiteral("KLASSE")).toString();
            const domain::ClassDefinition *exact =
                domain::findClassDefinition(*classes, klasse, domain::ClassMatch::Exact);
            // Without an exact match the type is empty, and it is written all the same, replacing
            // whatever SCHULART held.
            const QString schoolType = exact ? exact->art.trimmed() : QString();
            put("SCHULART", schoolType);
            // EINLESENWERTE.
            const QString profile = profileTextFor(int(staged.FIELDGET(QStringLiteral("PROFIL_ID")).toLongLong()));
            // A number without a text leaves PROFIL as it was; PROFFACH below follows the same
            // rule.
            if (!profile.isEmpty())
                put("PROFIL", profile);
            const QString gmsProfile = gmsProfileTextFor(int(staged.FIELDGET(QStringLiteral("PROFGMSID")).toLongLong()));
            if (!gmsProfile.isEmpty())
                put("PROFFACH", gmsProfile);
            // The default G goes to blank fields of every type except "2". That includes an empty
            // type, so a pupil whose class was not found exactly gets it too.
            if (schoolType != QLatin1String("2") && staged.FIELDGET(QStringLiteral("NIVEAU")).toString().trimmed().isEmpty())
                put("NIVEAU", QStringLiteral("G"));
            // This lookup also accepts a prefix match, so a pupil can get a class teacher although
            // SCHULART stayed empty. With no match at all KL_LEHRER is cleared.
            const domain::ClassDefinition *teacherClass =
                domain::findClassDefinition(*classes, klasse, domain::ClassMatch::ExactOrPrefix);
            put("KL_LEHRER", teacherClass ? teacherClass->lehrer : QString());
            if (staged.FIELDGET(QStringLiteral("VORNAMEN_S")).toString().trimmed().isEmpty())
                put("VORNAMEN_S", staged.FIELDGET(QStringLiteral("VORNAME_S")).toString());
            if (staged.lastError())
                return staged.lastError()->message;
        }
        // Closed before the class table is pruned and before buildIndexes needs sole use of this
        // file.
        if (!staged.CLOSE())
            return errorText(staged, QStringLiteral("Die neue Kandidatendatei kann nicht geschrieben werden."));
    }
    if (pruneClasses) {
        // A class list that cannot be read counts as a failure, just like a refused pruning.
        const std::optional<QStringList> list = data::readClassList(path());
        if (!list || !domain::CLEARKLASSEN(*list, path()))
            return QStringLiteral("Die Klassendatei kann nicht bereinigt werden.");
    }
    return std::nullopt;
}

std::optional<QString> ImportStaging::buildIndexes()
{
    // Comes after complete, so the tags are built over the final field values. value(0) yields an
    // entry without tags if the schema lists no index file.
    if (std::optional<QString> e = buildProductionIndex(filePath(kCandidates), data::qvpwHsSchema().indexFiles.value(0).tags))
        return e;
    return buildProductionIndex(filePath(kClasses), data::klassenSchema().indexFiles.value(0).tags);
}

std::optional<QString> ImportStaging::verify(quint32 newCandidates)
{
    // mPresent was set by stageCandidates, which must have run on this object before. Example: 120
    // present candidates and 30 new ones require 150 records, and a table of 149 is reported as an
    // error.
    if (std::optional<QString> e = readBack(filePath(kCandidates), mPresent + newCandidates))
        return e;
    // No count is given for the class table, because complete may have pruned it.
    return readBack(filePath(kClasses), std::nullopt);
}

SwapOutcome ImportStaging::swapIn(LiveHold &hold)
{
    // One journal, under the candidates file, names the files of both
    // tables: the database check puts both back after a crash.
    return swapTablesIn({QStringLiteral("QVPW_HS"), QStringLiteral("Klassen")}, kCandidates,
                        [&hold] { hold.release(); });
}

SwapOutcome ImportStaging::stageAndSwapIn(const QString &sourceFile, bool withPresent, bool pruneClasses,
                                          quint32 newCandidates, LiveHold &hold, QString *reason)
{
    auto failed = [reason](const QString &text) {
        *reason = text;
        return SwapOutcome::Failed;
    };
    // The step runs in the initialiser, and the fault hook is asked only when the step succeeded.
    // A failure from the hook has no text of its own, so value_or supplies one. The three steps
    // below use the same pattern.
    if (std::optional<QString> e = stageCandidates(sourceFile, withPresent, hold); e || importFault(ImportStep::Staging, 0))
        return failed(e.value_or(QStringLiteral("Die neue Kandidatendatei kann nicht angelegt werden.")));
    if (std::optional<QString> e = complete(pruneClasses); e || importFault(ImportStep::Completion, 0))
        return failed(e.value_or(QStringLiteral("Die Schülerdaten können nicht ergänzt werden.")));
    if (std::optional<QString> e = buildIndexes(); e || importFault(ImportStep::IndexBuild, 0))
        return failed(e.value_or(QStringLiteral("Der Index kann nicht angelegt werden.")));
    if (std::optional<QString> e = verify(newCandidates); e || importFault(ImportStep::Verify, 0))
        return failed(e.value_or(QStringLiteral("Die neuen Dateien sind nicht vollständig.")));
    const SwapOutcome swapped = swapIn(hold);
    // Only Failed gets a reason here; Done and Died are passed on with *reason untouched.
    if (swapped == SwapOutcome::Failed)
        return failed(QStringLiteral("Die Dateien können nicht ausgetauscht werden."));
    return swapped;
}

std::optional<QString> ImportStaging::indexAndCheck(const QString &name, const QList<dbf::TagSpec> &tags)
{
    // An index another engine wrote is not taken over: ours is built anew.
    dropIndexFiles({QFileInfo(name).completeBaseName()});
    // The hook is asked only after a successful build, and value_or gives its failure a text.
    if (std::optional<QString> e = buildProductionIndex(filePath(name), tags); e || importFault(ImportStep::IndexBuild, 0))
        return e.value_or(QStringLiteral("Der Index kann nicht angelegt werden."));
    if (std::optional<QString> e = readBack(filePath(name), std::nullopt); e || importFault(ImportStep::Verify, 0))
        return e.value_or(QStringLiteral("Die neuen Dateien sind nicht vollständig."));
    return std::nullopt;
}

// Collects the files, raises the barcode counter, opens the journal, moves the live files to
// backups and then the staged ones into their places. On success the callback runs, the journal is
// committed and the backups are deleted; on failure the moves are taken back.
SwapOutcome ImportStaging::swapTablesIn(const QStringList &bases, const QString &journalTable,
                                        const std::function<void()> &beforeCommit)
{
    QList<SwapFile> files;
    for (const QString &base : bases)
        addTableFiles(files, mDataFolder, path(), base);
    QList<dbcheck::SwapJournal::Entry> entries;
    // Files without an old version are entered too, with hadOld false.
    for (const SwapFile &f : std::as_const(files))
        entries.append(dbcheck::SwapJournal::Entry{f.live, f.hadOld});
    // The counter goes past the incoming barcodes before any of them is
    // live: a process ended right after the swap never leaves it behind.
    QStringList staged;
    for (const QString &base : bases)
        staged.append(filePath(base + QStringLiteral(".dbf")));
    if (!data::raiseBarcodeCounter(mDataFolder, staged))
        return SwapOutcome::Failed;
    const QString liveTable = pathresolver::resolve(QDir(mDataFolder).filePath(journalTable));
    std::unique_ptr<dbcheck::SwapJournal> journal =
        dbcheck::SwapJournal::begin(liveTable, filePath(QStringLiteral("swap")), entries);
    // No file has been moved up to this point, so both early returns leave the live tables as they
    // were and need no undoing.
    if (!journal)
        return SwapOutcome::Failed;

    // Counts on through both loops, so the fault hook can pick out a single move: with three old
    // and two new files, steps 1 to 3 move files aside and steps 4 and 5 move files in.
    int step = 0;
    // Both lists point into files, which must not be changed from here on, or the pointers could
    // dangle.
    QList<const SwapFile *> movedAside;
    QList<const SwapFile *> movedIn;
    bool ok = true;
    // Every old file is moved aside before the first new one goes in, so a new table never stands
    // beside an old index or memo file under the live names.
    for (const SwapFile &f : std::as_const(files)) {
        if (!f.hadOld)
            continue;
        ++step;
        if (!dbcheck::replaceFile(f.live, dbcheck::backupPathFor(f.live))) {
            ok = false;
            break;
        }
        movedAside.append(&f);
        // Leaves at once, without undoing the moves or committing the journal, just as a process
        // ending at this point would.
        if (importFault(ImportStep::DieInSwap, step))
            return SwapOutcome::Died;
        // The file is already in movedAside, so this failure also puts the move just made back.
        if (importFault(ImportStep::Swap, step)) {
            ok = false;
            break;
        }
    }
    for (const SwapFile &f : std::as_const(files)) {
        if (!ok)
            break;
        // The old file, if any, is already in its backup; with no staged successor the live name
        // simply stays free.
        if (f.fresh.isEmpty())
            continue;
        ++step;
        if (!dbcheck::replaceFile(f.fresh, f.live)) {
            ok = false;
            break;
        }
        movedIn.append(&f);
        if (importFault(ImportStep::DieInSwap, step))
            return SwapOutcome::Died;
        if (importFault(ImportStep::Swap, step)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        bool undone = true;
        // The new files have to leave the live names before the backups return to them. Each move
        // stands before undone in the expression, so all of them are tried even after one has
        // failed.
        for (const SwapFile *f : std::as_const(movedIn))
            undone = dbcheck::replaceFile(f->live, f->fresh) && undone;
        for (const SwapFile *f : std::as_const(movedAside))
            undone = dbcheck::replaceFile(dbcheck::backupPathFor(f->live), f->live) && undone;
        // A swap that could not be put back by hand stays journalled for the
        // database check.
        if (undone)
            journal->commit();
        return SwapOutcome::Failed;
    }
    // Reached only with every file in place; a failed or cut-off swap has returned before, without
    // running the callback.
    if (beforeCommit)
        beforeCommit();
    // The journal ends before the backups are deleted: as long as it stands, the database check
    // may still need them to put the old files back.
    journal->commit();
    for (const SwapFile *f : std::as_const(movedAside))
        QFile::remove(dbcheck::backupPathFor(f->live));
    return SwapOutcome::Done;
}

void runClosingChecks(const QString &dataFolder)
{
    // GETEXISTKLASSEN takes no folder, so it runs only when the import went into the current data
    // folder.
    if (QDir(dataFolder) == QDir(data::currentDataFolder()))
        data::GETEXISTKLASSEN();
    QString error;
    const QDateTime now(domain::today(), QTime::currentTime());
    // A protocol that cannot be written is shown as an error but does not end the checks; the
    // barcode counter is reset either way.
    if (const std::optional<QString> protocol =
            writeCompletenessProtocol(dataFolder, globalText(QStringLiteral("DATSORT")), now, &error))
        TransferDisplays::current().showProtocol(*protocol);
    else
        UserInterface::current().error(QStringLiteral("Fehler"), error);
    data::resetBarcodeCounter(dataFolder);
}

} // namespace transfer
