#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/stagingfolders.h"

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "maintenance/dbcheck/indexcheck.h"
#include "maintenance/dbcheck/indexservice.h"
#include "maintenance/dbcheck/restorelock.h"
#include "maintenance/dbcheck/structurecompare.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "maintenance/dbcheck/tablemigration.h"
#include "platform/dbf/changejournal.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace dbcheck {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFixedFiles = QStringLiteral("FIXEDFILES");
const QString kCheckTitle = QStringLiteral("Datenbank überprüfen");
const QString kStructureTitle = QStringLiteral("Datenbankstruktur ändern");
// Passes of one check: create, migrate or check, and the check after them.
constexpr int kMaxPasses = 4;
constexpr quint32 kMigrationWindowAbove = 100;
constexpr quint32 kRebuildWindowAbove = 1000;
constexpr int kPathNotFound = 3;

// The check's own error guard: while it lives, the table engine reports to
// it instead of the handler in force before, which it keeps for the errors
// the check hands on.
class ErrorGuard {
public:
    ErrorGuard() : mKept(dbf::setErrorListener(&ignore)) {}
    ~ErrorGuard() { dbf::setErrorListener(mKept); }
    ErrorGuard(const ErrorGuard &) = delete;
    ErrorGuard &operator=(const ErrorGuard &) = delete;

    // Hands error to the handler that was in force before the check.
    void handOn(const dbf::Error &error) const
    {
        if (mKept)
            mKept(error);
    }

private:
    // The check looks at the errors the servers keep; nothing to do here.
    static void ignore(const dbf::Error &) {}

    dbf::ErrorListener mKept;
};

// The part of fileName after the last "\", "/" or ":" and before the last ".".
QString fileBaseName(const QString &fileName)
{
    QString name = fileName;
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')),
                                    name.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0)
        name = name.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    return name;
}

void recordFixedFile(const QString &fileName)
{
    const QVariant list = GETGLOBAL(kFixedFiles);
    if (!list.isValid())
        return;
    QStringList names = list.toStringList();
    names.append(fileBaseName(fileName.trimmed().toUpper()));
    SETGLOBAL(kFixedFiles, names);
}

QString baseWithoutExtension(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName());
}

// An encrypted form of the table lies beside it (the table is stored
// encrypted between program runs).
std::optional<QString> encryptedForm(const QString &tablePath)
{
    return pathresolver::findExisting(baseWithoutExtension(tablePath) + QStringLiteral(".QVA"));
}

QString repeatLater()
{
    return QStringLiteral("Bitte wiederholen Sie die Prüfung der Datenbanken, wenn die anderen Arbeitsplätze das "
                          "Programm beendet haben.");
}

// Asks once what to do about a missing memo file; true: end the program.
bool askAboutMissingMemo(const dbf::Error &error)
{
    const QString text = QStringLiteral("Eine FPT-Datei fehlt!") + kCrLf + error.fileName + kCrLf + kCrLf
        + QStringLiteral("Ohne diese Datei kann die Tabelle nicht benutzt werden. Programm beenden?") + kCrLf
        + QStringLiteral("(Mit \"Nein\" arbeiten Sie ohne diese Tabelle weiter.)");
    return UserInterface::current().question(QStringLiteral("Ernster Fehler!"), text, UserInterface::Answer::Yes)
        == UserInterface::Answer::Yes;
}

// Runs the order check on the open server and rebuilds the production index
// when a tag differs. Closes the server.
void checkOrders(data::SchemaServer &server, bool callerProgress, CheckReport &report)
{
    IndexService *service = indexService();
    const QList<data::IndexListEntry> indexList = server.INDEXLIST();
    const QString tablePath = server.fileName();
    if (!service || indexList.isEmpty()) {
        server.CLOSE();
        return;
    }
    const StoredIndex stored = service->readTags(tablePath);
    // Tags as the class wants them may still hold entries a killed writer
    // or another program left behind: compare them with the records.
    if (!ordersDiffer(indexList, stored)) {
        const dbf::Status agreement = service->compareWithTable(tablePath);
        if (agreement.ok() || agreement.error().kind != dbf::ErrorKind::Corrupt) {
            server.CLOSE();
            return;
        }
    }
    const quint32 records = server.RECCOUNT();
    // The build needs the table to itself.
    server.CLOSE();

    const bool own = !callerProgress && records > kRebuildWindowAbove;
    const QString message = QStringLiteral("Neuer Index anlegen für ") + tablePath + QStringLiteral(".");
    if (own)
        UserInterface::current().progressStart(kCheckTitle, message, false);
    if (own || callerProgress)
        UserInterface::current().progressUpdate(0, message);
    const dbf::Status status = CREATEINDEX(tablePath, tagsToCreate(indexList), records, own || callerProgress);
    if (own)
        UserInterface::current().progressFinish();

    if (status.ok()) {
        report.reindexed = true;
        return;
    }
    if (status.error().kind == dbf::ErrorKind::InUse || status.error().kind == dbf::ErrorKind::Locked) {
        report.inUse = true;
        UserInterface::current().information(
            kCheckTitle, QStringLiteral("Der Index der Datei %1 konnte nicht neu angelegt werden, weil die Datei "
                                        "anderweitig gerade benutzt wird.")
                                 .arg(tablePath)
                + kCrLf + repeatLater());
        return;
    }
    report.failed = true;
    UserInterface::current().information(
        kCheckTitle, QStringLiteral("Der Index der Datei %1 konnte nicht neu angelegt werden:").arg(tablePath) + kCrLf
            + status.error().message + kCrLf + QStringLiteral("Der bisherige Index bleibt erhalten."));
}

// A table shorter than its header says (a full disk, a copy broken off):
// the engine opened it for reading only. Nothing here can bring the missing
// records back, so the check changes nothing (no migration, no index built
// from the records left) and tells the user what is missing. True when so.
bool tellIfCutShort(const dbf::DBSERVER &server)
{
    const dbf::TableFile *file = server.tableFile();
    if (!file || file->header().recordCount <= file->knownCount())
        return false;
    UserInterface::current().warning(
        kCheckTitle,
        QStringLiteral("Die Datei %1 ist beschädigt: sie enthält nur %2 der %3 Datensätze, die ihr Dateikopf nennt.")
                .arg(QDir::toNativeSeparators(file->path()))
                .arg(file->knownCount())
                .arg(file->header().recordCount)
            + kCrLf
            + QStringLiteral("Die Datei wird nicht verändert und kann nur gelesen werden; Eingaben werden nicht "
                             "gespeichert.")
            + kCrLf
            + QStringLiteral("Bitte lesen Sie eine Datensicherung ein."));
    return true;
}

enum class PassEnd { Done, Again };

// Tells the user what taking back a change cut short came to, and notes it.
void tellSettled(const dbf::changejournal::Settled &settled, CheckReport &report)
{
    using dbf::changejournal::Outcome;
    const QString tables = settled.tables.join(QStringLiteral(", "));
    switch (settled.outcome) {
    case Outcome::None:
        return;
    case Outcome::Live:
        report.inUse = true;
        return;
    case Outcome::RolledBack:
        UserInterface::current().information(
            kCheckTitle, QStringLiteral("Eine Änderung der Dateien %1 wurde durch einen Abbruch nicht beendet. Sie "
                                        "wurde zurückgenommen; die Dateien sind wieder wie vor der Änderung.")
                             .arg(tables));
        return;
    case Outcome::Failed:
        report.failed = true;
        UserInterface::current().warning(
            kCheckTitle, QStringLiteral("Eine abgebrochene Änderung der Dateien %1 konnte noch nicht zurückgenommen "
                                        "werden:")
                                 .arg(tables)
                + kCrLf + (settled.error ? settled.error->message : QString()) + kCrLf + repeatLater());
        return;
    case Outcome::Damaged:
        report.failed = true;
        UserInterface::current().warning(kCheckTitle,
                                         (settled.error ? settled.error->message : QString()) + kCrLf
                                             + QStringLiteral("Bitte wenden Sie sich an die Betreuung."));
        return;
    }
}

// Undoes a migration's swap that a crash cut short; false when the table
// must not be checked now (a swap is running elsewhere, or the undo failed).
bool recoverCutShortSwap(const QString &tablePath, CheckReport &report)
{
    switch (SwapJournal::recover(tablePath)) {
    case SwapJournal::Recovery::None:
        return true;
    case SwapJournal::Recovery::InProgress:
        report.inUse = true;
        return false;
    case SwapJournal::Recovery::Restored:
        UserInterface::current().information(
            kCheckTitle, QStringLiteral("Die Strukturänderung der Datei %1 wurde unterbrochen. Die bisherige Datei "
                                        "wurde wiederhergestellt.")
                             .arg(tablePath));
        return true;
    case SwapJournal::Recovery::Failed:
        report.failed = true;
        UserInterface::current().warning(
            kCheckTitle, QStringLiteral("Die Strukturänderung der Datei %1 wurde unterbrochen und konnte nicht "
                                        "rückgängig gemacht werden.")
                                 .arg(tablePath)
                + kCrLf
                + QStringLiteral("Die bisherigen Dateien liegen als \"~<Dateiname>.bak\" im Datenverzeichnis. "
                                 "Die Datei wird nicht verändert."));
        return false;
    case SwapJournal::Recovery::Damaged:
        report.failed = true;
        UserInterface::current().warning(
            kCheckTitle, QStringLiteral("Das Protokoll %1 einer Strukturänderung der Datei %2 ist beschädigt oder nennt "
                                        "Dateien, die keine Strukturänderung anlegt.")
                                 .arg(QDir::toNativeSeparators(SwapJournal::journalPath(tablePath)),
                                      QDir::toNativeSeparators(tablePath))
                + kCrLf
                + QStringLiteral("Es wird nicht ausgeführt; keine Datei wird verändert. Bitte wenden Sie sich an die "
                                 "Betreuung."));
        return false;
    }
    return true;
}

// Where the class's table lies in the data folder.
QString tablePathOf(const data::TableSchema &schema)
{
    return pathresolver::resolveIn(data::currentDataFolder(), schema.openedName);
}

// Creates the missing table of error; Again when the next pass should check it.
PassEnd createMissingTable(const data::TableSchema &schema, const dbf::Error &error, const ErrorGuard &guard,
                           CheckReport &report)
{
    const QString tablePath = error.fileName;
    if (pathresolver::exists(SwapJournal::journalPath(tablePath))
        || restoreRunning(QFileInfo(tablePath).absolutePath())) {
        // Another workstation is swapping the table's files, or the whole
        // folder's, this very moment.
        report.inUse = true;
        return PassEnd::Done;
    }
    if (const std::optional<QString> encrypted = encryptedForm(tablePath)) {
        // Creating an empty table here would later be encrypted over the real data.
        report.failed = true;
        UserInterface::current().warning(
            kCheckTitle, QStringLiteral("Die Datei %1 fehlt, es liegt aber die verschlüsselte Datei %2 vor.")
                                 .arg(tablePath, *encrypted)
                + kCrLf + QStringLiteral("Die Datei wird nicht neu angelegt. Bitte lassen Sie die Daten zuerst "
                                         "entschlüsseln."));
        return PassEnd::Done;
    }
    if (dbf::Status status = dbf::TableFile::create(tablePath, schema.structure()); status.failed()) {
        // It appeared meanwhile (another workstation, a restore): never
        // replaced, checked again as it is.
        if (status.error().kind == dbf::ErrorKind::Exists)
            return PassEnd::Again;
        report.failed = true;
        dbf::reportError(status.error());
        guard.handOn(status.error());
        return PassEnd::Done;
    }
    report.created = true;
    const QList<dbf::TagSpec> tags = tagsToCreate(indexListOf(schema));
    if (dbf::Status status = CREATEINDEX(tablePath, tags, 0, false); status.failed()) {
        report.failed = true;
        return PassEnd::Done;
    }
    return PassEnd::Again;
}

// Migrates the table of the open server (which it closes) to the class's
// structure; Again when it was migrated.
PassEnd migrate(data::SchemaServer &server, const dbf::Structure &target, bool callerProgress, CheckReport &report)
{
    const QString tablePath = server.fileName();
    const QList<dbf::TagSpec> tags = tagsToCreate(server.INDEXLIST());
    server.CLOSE();

    MigrationRequest request;
    request.tablePath = tablePath;
    request.target = target;
    request.tags = tags;
    request.ownProgressAbove = kMigrationWindowAbove;
    request.callerProgress = callerProgress;
    request.progressMessage = QStringLiteral("Datenbankstruktur ändern für ")
        + QFileInfo(tablePath).completeBaseName().toUpper() + QStringLiteral(".");
    const MigrationResult result = CHANGEDBSTRUCTURE(request);
    switch (result.outcome) {
    case MigrationResult::Outcome::Migrated:
        report.migrated = true;
        return PassEnd::Again;
    case MigrationResult::Outcome::InUse:
        report.inUse = true;
        break;
    case MigrationResult::Outcome::Failed:
        report.failed = true;
        break;
    }
    UserInterface::current().information(kStructureTitle, result.message);
    return PassEnd::Done;
}

} // namespace

void CheckReport::merge(const CheckReport &other)
{
    created |= other.created;
    migrated |= other.migrated;
    reindexed |= other.reindexed;
    inUse |= other.inUse;
    failed |= other.failed;
    damaged |= other.damaged;
    endProgram |= other.endProgram;
}

CheckReport DBCHECK(const QString &fileName, const QString &className, bool callerProgress)
{
    CheckReport report;
    if (fileName.trimmed().isEmpty())
        return report;
    const data::TableSchema *schema = data::schemaByClassName(className);
    if (!schema)
        return report;

    ErrorGuard guard;
    // A change cut short is taken back before the table is checked, migrated or indexed.
    const dbf::changejournal::Settled settled = dbf::changejournal::settleTable(tablePathOf(*schema));
    tellSettled(settled, report);
    if (settled.outcome == dbf::changejournal::Outcome::Live || settled.outcome == dbf::changejournal::Outcome::Failed)
        return report;
    if (!recoverCutShortSwap(tablePathOf(*schema), report))
        return report;
    bool migratedBefore = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        std::unique_ptr<data::SchemaServer> server = data::createThinServer(schema->thinClassName, true, false);
        if (!server || !server->USED()) {
            const std::optional<dbf::Error> error = server ? server->lastError() : std::nullopt;
            if (!error) {
                report.failed = true;
                break;
            }
            if (error->kind == dbf::ErrorKind::MissingTable) {
                if (createMissingTable(*schema, *error, guard, report) == PassEnd::Again)
                    continue;
                break;
            }
            if (error->kind == dbf::ErrorKind::InUse || error->kind == dbf::ErrorKind::Locked) {
                report.inUse = true;
                break;
            }
            if (error->kind == dbf::ErrorKind::MissingMemo) {
                report.failed = true;
                report.endProgram = askAboutMissingMemo(*error);
                break;
            }
            report.failed = true;
            if (error->osCode == kPathNotFound)
                guard.handOn(*error); // no data folder: the user must hear of it
            break;
        }

        if (tellIfCutShort(*server)) {
            report.failed = true;
            report.damaged = true;
            server->CLOSE();
            break;
        }

        const dbf::Structure target = FIELDDESC2STRUCT(server->FIELDDESC());
        if (!AEQUAL(target, server->DBSTRUCT())) {
            if (migratedBefore) {
                // The new table reads back otherwise than it was made: never migrate in a circle.
                report.failed = true;
                break;
            }
            recordFixedFile(fileName);
            if (migrate(*server, target, callerProgress, report) == PassEnd::Again) {
                migratedBefore = true;
                continue;
            }
            break;
        }
        checkOrders(*server, callerProgress, report);
        break;
    }
    return report;
}

CheckReport settleCutShortChanges(const QString &folder)
{
    CheckReport report;
    ErrorGuard guard;
    for (const dbf::changejournal::FolderEntry &entry : dbf::changejournal::settleFolder(folder))
        tellSettled(entry.settled, report);
    return report;
}

CheckReport checkAllTables(bool callerProgress)
{
    SETGLOBAL(kFixedFiles, QStringList());
    CheckReport all;
    const QString folder = data::currentDataFolder();
    all.merge(settleCutShortChanges(folder));
    for (const data::TableSchema *schema : data::allSchemas()) {
        const QString fileName = folder.isEmpty() ? schema->openedName : pathresolver::resolveIn(folder, schema->openedName);
        all.merge(DBCHECK(fileName, schema->thinClassName, callerProgress));
        if (all.endProgram)
            break;
    }
    // Swaps cut short are undone by now; the temporary files of killed
    // packs, migrations and index builds and the staging folders of killed
    // imports can go.
    if (!all.endProgram) {
        dbf::removeAbandoned(folder);
        removeAbandonedStagingFolders(folder);
    }
    return all;
}

} // namespace dbcheck
