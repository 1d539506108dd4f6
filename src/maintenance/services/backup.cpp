/*
 * Copies the data folder into an encrypted archive on a medium, one slot per weekday, so that each
 * slot is replaced when its weekday comes round again. BACKUP lets chooseBackupMedium refuse or
 * ask for the medium, then BACKUP_ZIP checks the drive, the data and the space, packs under a
 * temporary name, verifies and renames. The rename is the turning point: a failure before it
 * leaves the old archive in place, one after it only costs a warning. Clock, password and drive
 * queries come through MediaServices, while messages go straight to the current UserInterface.
 */
#include "backup.h"

#include "archiveops.h"
#include "backuplayout.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "data/checkin.h"
#include "platform/system/fileio.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "platform/dbf/changejournal.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"
#include "platform/zip/ziparchive.h"
#include "base/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace maintenance {

namespace {

UserInterface &ui()
{
    return UserInterface::current();
}

QString shownMedium(const QString &mountPoint)
{
    return QDir::toNativeSeparators(mountPoint);
}

// Writes bytes to path through a temporary file of the backup's set, renamed
// over path when it is complete and on the medium: a kill leaves the old
// file, and what it leaves of the new one goes with the set.
bool writeWhole(const dbf::TemporarySet &set, const QString &extension, const QString &path, const QByteArray &bytes)
{
    // The temporary name belongs to the set claimed beside the archive, on the same volume as
    // path; rename cannot cross file systems.
    const QString temporary = set.path(extension);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The order matters: flush hands Qt's buffer to the system and fsync pushes it to the medium,
    // so the rename below never puts a half-written file in place. A short write, as on a full
    // medium, ends the chain and path keeps its old content.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    return written
        && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// Every file and folder of the data folder that goes into the archive.
struct Inventory {
    // Names without a path, files of the top level only; verification later looks for them in the
    // archive. Files in subfolders count in bytes but are not listed.
    QStringList topFiles;
    qint64 bytes = 0;
};

// Walks the top level first, because the reserved names are filtered there only, and then sums up
// the accepted folders recursively. Symbolic links are skipped at both levels, so their targets
// add nothing to the total.
Inventory inventoryOf(const QString &dataFolder)
{
    Inventory inventory;
    const QDir root(dataFolder);
    QDirIterator it(dataFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList pending;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The same predicate filters the packing in BACKUP_ZIP. If the two differed, verification
        // could demand a file that was deliberately left out.
        if (info.isSymLink() || !backuplayout::belongsToBackup(info.fileName(), info.isDir()))
            continue;
        if (info.isDir()) {
            pending.append(info.absoluteFilePath());
        } else if (info.isFile()) {
            inventory.topFiles.append(info.fileName());
            inventory.bytes += info.size();
        }
    }
    for (const QString &folder : pending) {
        QDirIterator sub(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (sub.hasNext()) {
            sub.next();
            if (!sub.fileInfo().isSymLink())
                inventory.bytes += sub.fileInfo().size();
        }
    }
    return inventory;
}

// Removes the temporary archives of backups that were killed, from every
// weekday slot of the medium: sets nobody holds any more (a running backup
// holds its own), and the names earlier builds packed under, beside the
// archive ("ZODidar_OD_X_Komplett.zip.tmp", libzip's "....zip.tmp.XXXXXX").
void removeStaleTemporaryArchives(const QString &mountPoint)
{
    // The trailing dot keeps the finished archive from matching: "ZODidar_OD_X_Komplett.zip"
    // itself stays, "ZODidar_OD_X_Komplett.zip.tmp" goes.
    const QString legacyPrefix = backuplayout::archiveName() + QLatin1Char('.');
    // All seven slots are visited, not just today's, since a backup killed on a Monday would
    // otherwise keep its space until the next Monday. Slots not yet created are skipped.
    for (int day = 1; day <= 7; ++day) {
        const QString daten = backuplayout::slotFolder(mountPoint, day) + QStringLiteral("/Daten");
        if (!QFileInfo(daten).isDir())
            continue;
        dbf::removeAbandoned(daten);
        for (const QFileInfo &left : QDir(daten).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (left.fileName().startsWith(legacyPrefix, Qt::CaseInsensitive) && !left.isSymLink())
                QFile::remove(left.filePath());
        }
    }
}

} // namespace

// A blank mount point is rejected before any drive query; after that a volume must be known for
// the path and DRIVE_OK must agree.
bool ISDRIVEREADY(const QString &mountPoint)
{
    if (mountPoint.trimmed().isEmpty())
        return false;
    return !domain::volumeOf(mountPoint).isEmpty() && domain::DRIVE_OK(mountPoint);
}

MediaServices defaultMediaServices()
{
    MediaServices services;
    services.now = [] { return QDateTime::currentDateTime(); };
    services.checkedIn = [](const QString &folder) { return data::countCheckedIn(folder); };
    services.dataWindowOpen = [] { return globalFlag(QStringLiteral("FENSTEROFFEN")); };
    services.password = [] { return installation::backupArchivePassword().toUtf8(); };
    services.chooseMedium = [] { return domain::GETKOPIERZIEL(); };
    // The menu hooks do nothing by default but have to be set: chooseBackupMedium calls them
    // unchecked, and calling an empty std::function throws.
    services.holdMenu = [] {};
    services.releaseMenu = [] {};
    services.freeBytes = [](const QString &mount) { return qint64(MountTable::current().freeBytes(mount)); };
    services.driveReady = [](const QString &mount) { return ISDRIVEREADY(mount); };
    services.driveWritable = [](const QString &mount) { return domain::ISDRIVEWRITABLE(mount); };
    return services;
}

Backup::Backup(QString dataFolder, QString perMachineFolder, QString version, MediaServices services)
    : mDataFolder(std::move(dataFolder)), mPerMachineFolder(std::move(perMachineFolder)),
      mVersion(std::move(version)), mServices(std::move(services))
{
}

// The checks run from the first that needs no user action to the chooser, so nobody picks a medium
// for a backup that is then refused. Each refusal shows its own message, which is why an empty
// result needs no further one from the caller.
QString chooseBackupMedium(const MediaServices &media, const QString &dataFolder, const QString &othersCheckedInText)
{
    const std::optional<int> others = media.checkedIn(dataFolder);
    // An unknown count is treated like a count that is too high. A count of 0 or 1 passes, 2 is
    // refused.
    if (!others || *others > 1) {
        ui().information(QStringLiteral("Info"), othersCheckedInText);
        return QString();
    }
    // Tables a window holds open may have records not yet written.
    if (media.dataWindowOpen()) {
        ui().information(QStringLiteral("Hinweis"), QStringLiteral("Bitte zuerst das Fenster schließen."));
        return QString();
    }
    if (media.password().isEmpty()) {
        ui().warning(QStringLiteral("Hinweis"), missingBackupPasswordText());
        return QString();
    }
    // Set only after every refusal has been passed, and before the chooser opens.
    SETGLOBAL(QStringLiteral("ISBACKUP"), true);
    media.holdMenu();
    const QString medium = media.chooseMedium();
    media.releaseMenu();
    return medium;
}

void Backup::BACKUP()
{
    const QString medium = chooseBackupMedium(
        mServices, mDataFolder,
        QStringLiteral("Es sind noch andere Anwender angemeldet. Damit kann keine Sicherung angelegt werden."));
    // The result is dropped because BACKUP_ZIP tells the user about success and failure itself.
    if (!medium.isEmpty())
        BACKUP_ZIP(medium);
}

// Runs in a fixed order: check the drive, settle interrupted changes, take stock, prepare the
// slot, pack, verify, rename, record. Callable without chooseBackupMedium, so it checks drive and
// password itself.
bool Backup::BACKUP_ZIP(const QString &mountPoint)
{
    const QString shown = shownMedium(mountPoint);
    if (!mServices.driveReady(mountPoint)) {
        ui().warning(QStringLiteral("Fehler"), QStringLiteral("Laufwerk ") + shown + QStringLiteral(" nicht gefunden!"));
        return false;
    }
    if (!mServices.driveWritable(mountPoint)) {
        ui().warning(QStringLiteral("Fehler"),
                     QStringLiteral("Auf Laufwerk ") + shown + QStringLiteral(" kann nicht geschrieben werden!"));
        return false;
    }
    // Taken once, so slot, marker and ini entry agree even when the work passes midnight: a backup
    // started on Sunday at 23:58 has day 7 and stays in the Sonntag slot.
    const QDateTime start = mServices.now();
    const int day = start.date().dayOfWeek();

    // A change cut short is taken back first: the copy holds whole changes
    // only. While one runs, or one cannot be taken back now, no copy is made.
    for (const dbf::changejournal::FolderEntry &entry : dbf::changejournal::settleFolder(mDataFolder)) {
        if (entry.settled.outcome == dbf::changejournal::Outcome::Live) {
            ui().information(QStringLiteral("Hinweis"),
                             QStringLiteral("An einem anderen Arbeitsplatz wird gerade eine Änderung der Daten "
                                            "geschrieben. Bitte legen Sie die Sicherheitskopie an, wenn sie beendet ist."));
            return false;
        }
        if (entry.settled.outcome == dbf::changejournal::Outcome::Failed) {
            ui().warning(QStringLiteral("Fehler"),
                         QStringLiteral("Eine abgebrochene Änderung der Dateien %1 konnte noch nicht zurückgenommen "
                                        "werden:\r\n%2\r\nDie Sicherheitskopie wurde nicht angelegt.")
                             .arg(entry.settled.tables.join(QStringLiteral(", ")),
                                  entry.settled.error ? entry.settled.error->message : QString()));
            return false;
        }
    }

    // Taken after the journals are settled, because taking back a change can alter the files and
    // their sizes.
    const Inventory inventory = inventoryOf(mDataFolder);
    // Only top-level files count as data; a folder holding nothing but subfolders is reported as
    // empty.
    if (inventory.topFiles.isEmpty()) {
        ui().information(QStringLiteral("Information"), QStringLiteral("Es sind keine Daten zum Sichern vorhanden!"));
        return false;
    }

    const QString top = QDir(mountPoint).filePath(QStringLiteral("QV-Backups"));
    const QString slot = backuplayout::slotFolder(mountPoint, day);
    const QString daten = slot + QStringLiteral("/Daten");
    if (!QFileInfo(top).isDir())
        ui().information(QStringLiteral("Hinweis"), QStringLiteral("Verzeichnis QV-BACKUPS und die notwendigen "
                                                                   "Unterverzeichnisse werden angelegt!"));
    // Creates every missing level at once and also succeeds when the folder is already there.
    if (!QDir().mkpath(daten)) {
        ui().warning(QStringLiteral("Fehler"),
                     QStringLiteral("Auf Laufwerk ") + shown + QStringLiteral(" kann nicht geschrieben werden!"));
        return false;
    }
    // Compares uncompressed sizes with the free space while the old archive still takes up its
    // own, since both exist side by side until the rename. Exactly enough space passes.
    if (mServices.freeBytes(mountPoint) < inventory.bytes) {
        ui().warning(QStringLiteral("Hinweis"),
                     QStringLiteral("Nicht genügend Platz auf Laufwerk ") + shown + QStringLiteral(" vorhanden!"));
        return false;
    }

    const QString archive = backuplayout::archiveOf(slot);
    // For failures before the rename only, as the text promises that the old backup is unchanged.
    // It returns false so that callers can write "return fail(...)".
    const auto fail = [&](const QString &reason) {
        ui().warning(QStringLiteral("Fehler"),
                     QStringLiteral("Die Sicherheitskopie konnte nicht angelegt werden.\r\n") + reason
                         + QStringLiteral("\r\nDie bisherige Sicherung dieses Wochentags bleibt unverändert."));
        return false;
    };
    // The new archive is packed under a temporary set beside the old one,
    // held while the backup lives; what a killed backup left goes first.
    removeStaleTemporaryArchives(mountPoint);
    // Has to live until the end of the method: Stand.txt and the marker are written through the
    // same set after the archive has been renamed.
    const std::unique_ptr<dbf::TemporarySet> set = dbf::TemporarySet::claim(archive);
    if (!set)
        return fail(QStringLiteral("Im Ordner %1 kann keine Datei angelegt werden: %2.")
                        .arg(QDir::toNativeSeparators(daten), systemerror::text(errno)));
    const QString temporary = set->path(QStringLiteral(".zip"));

    // Read once and used for both packing and verifying, so the check runs with the very password
    // the archive was written with.
    const QByteArray password = mServices.password();
    if (password.isEmpty()) {
        ui().warning(QStringLiteral("Hinweis"), missingBackupPasswordText());
        return false;
    }
    ziparchive::PackOptions options;
    options.include = [](const QString &relative, bool folder) { return backuplayout::belongsToBackup(relative, folder); };
    ziparchive::Result result;
    {
        // No return may be placed between here and busyFinish, or the busy box and the wait cursor
        // would stay on.
        ui().busyStart(QStringLiteral("Sicherheitskopie"), busyTextFor(QStringLiteral("Daten werden gesichert!")));
        domain::SANDUHR(0);
        // An unset failAt is false and the real step runs; a set one that returns true puts a
        // failed Result in the step's place, and the normal error path follows.
        result = (failAt && failAt(Step::Pack))
                     ? ziparchive::Result{false, QStringLiteral("Das Archiv kann nicht geschrieben werden.")}
                     : ziparchive::packFolder(mDataFolder, temporary, password, options);
        if (result.ok) {
            ui().busyText(busyTextFor(QStringLiteral("Sicherheitskopie wird geprüft.")));
            // Reached only after a successful pack. The list dates from before packing, so a
            // top-level file lost in between shows up here.
            result = (failAt && failAt(Step::Verify))
                         ? ziparchive::Result{false, QStringLiteral("Das Archiv ist beschädigt.")}
                         : ziparchive::verifyArchive(temporary, password, inventory.topFiles);
        }
        ui().busyFinish();
        domain::SANDUHR(1);
    }
    if (!result.ok)
        return fail(result.message);
    if (failAt && failAt(Step::Rename))
        return fail(QStringLiteral("Das Archiv kann nicht an seinen Platz gebracht werden."));
    // Replaces the old archive in one step; a reader finds either the old one or the new one under
    // this name.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(archive).constData()) != 0)
        return fail(QStringLiteral("Das Archiv kann nicht an seinen Platz gebracht werden: %1.")
                        .arg(systemerror::text(errno)));
    fileio::syncFolder(daten);

    // Stand.txt carries the time of completion, while the marker and the ini file carry the start.
    const QDateTime finished = mServices.now();
    const QString stamp = finished.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('_')
                          + finished.toString(QStringLiteral("HH:mm:ss"));
    // From here on the new archive is in place, so a failed write only clears recorded; it neither
    // stops the method nor changes its result.
    bool recorded = writeWhole(*set, QStringLiteral(".txt"), daten + QStringLiteral("/Stand.txt"), stamp.toLatin1());
    // The marker belongs in the slot folder; one found inside Daten is removed.
    if (const std::optional<QString> stray = backuplayout::findMarker(daten))
        QFile::remove(*stray);
    // An existing marker is overwritten under its present spelling. On a case-sensitive file
    // system a fixed name could leave two markers side by side.
    const QString marker = backuplayout::findMarker(slot).value_or(slot + QLatin1Char('/') + backuplayout::markerName());
    // The write stands before "&& recorded" so that the marker is attempted even when Stand.txt
    // failed.
    recorded = writeWhole(*set, QStringLiteral(".marker"), marker,
                          backuplayout::markerRecord(start, backuplayout::mediumLetter(mountPoint), mVersion))
               && recorded;
    fileio::syncFolder(slot);

    // This record of the last backup lives in the per-machine folder, not on the medium, and is
    // written only after the archive has been renamed.
    INIFILE ini(pathresolver::resolveIn(mPerMachineFolder, QStringLiteral("ZODidar_OD.ini")));
    const QString section = QStringLiteral("Sicherheitskopie");
    ini.WRITESTRING(section, QStringLiteral("Datum"), start.toString(QStringLiteral("dd.MM.yyyy")));
    ini.WRITESTRING(section, QStringLiteral("Uhrzeit"), start.toString(QStringLiteral("HH:mm:ss")));
    ini.WRITESTRING(section, QStringLiteral("Laufwerk"), mountPoint);
    ini.WRITESTRING(section, QStringLiteral("Schuljahr"), QString());

    if (!recorded)
        ui().warning(QStringLiteral("Hinweis"),
                     QStringLiteral("Die Sicherheitskopie wurde angelegt, aber Stand.txt oder die Kennungsdatei "
                                    "konnten nicht geschrieben werden."));
    ui().information(QStringLiteral("Information"),
                     QStringLiteral("Sicherheitskopie wurde angelegt!\r\nLaufwerk ") + shown);
    return true;
}

} // namespace maintenance
