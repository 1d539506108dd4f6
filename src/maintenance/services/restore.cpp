/*
 * Reads a backup from a medium back into the data folder. The user's choice is first turned into
 * an archive path and the folder of its marker, then the backup's version is compared with the
 * installed one, and only after that does the swap module replace the data. Refusals before that
 * point return without touching the data folder. The dialogs, drive test, password and clock come
 * from the two service structures, and the follow-up work runs only after success.
 */
#include "restore.h"

#include "archiveops.h"
#include "backuplayout.h"
#include "restoreswap.h"

#include "base/startupchecks.h"
#include "platform/system/drives.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

UserInterface &ui()
{
    return UserInterface::current();
}

void nothingRestored()
{
    ui().information(QStringLiteral("Info"), QStringLiteral("Es wird nichts eingelesen."));
}

// At most 256 bytes are read, whatever the file's size. A file that cannot be opened gives an
// empty array, which callers treat like a marker without content.
QByteArray readMarker(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(256);
}

} // namespace

// The list has seven entries in day order, so day 1 is at index 0; a day without a usable marker
// keeps its place with the text for an empty slot.
QList<SlotInfo> TAGEINFOS(const QString &mountPoint)
{
    QList<SlotInfo> found;
    for (int day = 1; day <= 7; ++day) {
        SlotInfo slot;
        slot.text = backuplayout::emptySlotText();
        if (const std::optional<QString> marker = backuplayout::findMarker(backuplayout::slotFolder(mountPoint, day))) {
            const QByteArray record = readMarker(*marker);
            // A shorter record counts as no backup, so slotText is not called with a cut-off
            // marker.
            if (record.size() >= 18) {
                slot.text = backuplayout::slotText(record);
                slot.present = true;
            }
        }
        found.append(slot);
    }
    return found;
}

Restore::Restore(QString dataFolder, QString version, MediaServices media, RestoreServices services)
    : mDataFolder(std::move(dataFolder)), mVersion(std::move(version)), mMedia(std::move(media)),
      mServices(std::move(services))
{
}

void Restore::RESTORE()
{
    const QString medium = chooseBackupMedium(mMedia, mDataFolder, restoreswap::othersActiveText());
    if (!medium.isEmpty())
        RESTORE_ZIP(medium);
}

// showDialog, driveReady, password and now are called without a test and must be set;
// chooseFolder, checkInAgain and fileCheck may be empty. True means that the data was replaced; a
// refusal, a cancel or an error gives false after its own message, except for an empty folder
// choice, which ends silently.
bool Restore::RESTORE_ZIP(const QString &medium)
{
    const RestoreChoice choice = mServices.showDialog(medium);
    if (choice.result != 1) {
        nothingRestored();
        return false;
    }
    const QString drive = choice.LAUFWERK.trimmed();
    if (!mMedia.driveReady(drive)) {
        ui().warning(QStringLiteral("Fehler"),
                     QStringLiteral("Laufwerk ") + QDir::toNativeSeparators(drive) + QStringLiteral(" nicht gefunden!"));
        return false;
    }
    // toInt gives 0 for an empty or non-numeric TAG, which falls through to the last branch with
    // its notice. 1 to 7 are the weekday slots, 8 is a folder of the user's own choice.
    const int day = choice.TAG.trimmed().toInt();
    QString archive;
    QString markerFolder;
    if (day >= 1 && day <= 7) {
        markerFolder = backuplayout::slotFolder(drive, day);
        archive = backuplayout::archiveOf(markerFolder);
    } else if (day == 8) {
        QString folder = mServices.chooseFolder ? mServices.chooseFolder() : QString();
        if (folder.isEmpty())
            return false;
        // Network paths by name have no place here: shares are mounted.
        if (folder.startsWith(QStringLiteral("\\\\")) || folder.contains(QStringLiteral("://"))) {
            ui().information(QStringLiteral("Info"), QStringLiteral("Ausgewählter Pfad:\r\n") + folder + QStringLiteral("\r\n")
                                                         + QStringLiteral("UNC-Pfade werden nicht unterstützt!")
                                                         + QStringLiteral("\r\n")
                                                         + QStringLiteral("Der Vorgang wird abgebrochen!"));
            return false;
        }
        folder = folder.trimmed();
        // With the slash left on, absolutePath() of "/a/b/" would be "/a/b" and not the parent
        // "/a" that the marker search below needs. The size test keeps the root "/" from becoming
        // empty.
        if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        const std::optional<QString> found =
            pathresolver::findExisting(QDir(folder).filePath(backuplayout::archiveName()));
        if (!found || !QFileInfo(*found).isFile()) {
            ui().warning(QStringLiteral("Info"),
                         QStringLiteral("Im angegebenen Verzeichnis sind keine Daten für QV-Prüf-HS zu finden!"));
            return false;
        }
        archive = *found;
        // A folder copied from a slot keeps the marker one level up.
        markerFolder = backuplayout::findMarker(folder) ? folder : QFileInfo(folder).absolutePath();
        // Replacing the data is asked for here as for a weekday slot.
        if (ui().questionWithCancel(QStringLiteral("Abfrage"),
                                    QStringLiteral("Wollen Sie die gewählte Sicherung tatsächlich einlesen"),
                                    UserInterface::Answer::Cancel)
            != UserInterface::Answer::Yes) {
            nothingRestored();
            return false;
        }
    } else {
        ui().information(QStringLiteral("Info"), QStringLiteral("Es wurde kein Tag zum Einlesen gewählt."));
        return false;
    }

    // A backup of a newer version would lose its newer fields in the check.
    if (const std::optional<QString> marker = backuplayout::findMarker(markerFolder)) {
        const QString backupVersion = backuplayout::markerVersion(readMarker(*marker));
        if (!backupVersion.isEmpty() && CHECKVERSION(backupVersion, mVersion)) {
            ui().warning(QStringLiteral("Hinweis"),
                         QStringLiteral("Die Sicherheitskopie stammt von der Programmversion ") + backupVersion
                             + QStringLiteral(", installiert ist die Version ") + mVersion.trimmed()
                             + QStringLiteral(".\r\nSie kann erst nach einem Update eingelesen werden."));
            return false;
        }
    }

    restoreswap::Hooks hooks;
    // The hook is set only when failAt is, and hands the step on as a plain int. It captures this,
    // which holds because the hooks are used within this call.
    if (failAt)
        hooks.fail = [this](restoreswap::Step step, int index) { return failAt(int(step), index); };
    restoreswap::Outcome outcome;
    {
        ui().busyStart(QStringLiteral("Sicherheitskopie"), busyTextFor(QStringLiteral("Daten werden eingelesen.")));
        domain::SANDUHR(0);
        // The outcome is only stored here and judged after the busy display has ended, so that no
        // message box opens while it is still showing.
        outcome = restoreswap::restoreInto(mDataFolder, archive, mMedia.password(), mMedia.now(), hooks);
        ui().busyFinish();
        domain::SANDUHR(1);
    }
    // Tested before ok, so that other active users lead to a plain notice and not to the error
    // warning.
    if (outcome.othersActive) {
        ui().information(QStringLiteral("Info"), outcome.message);
        return false;
    }
    if (!outcome.ok) {
        ui().warning(QStringLiteral("Fehler"), outcome.message);
        return false;
    }
    // Runs only after a successful swap and before the final message; the file check waits until
    // the user has closed that message.
    if (mServices.checkInAgain)
        mServices.checkInAgain();
    ui().information(QStringLiteral("Information"), QStringLiteral("Sicherheitskopie wurde eingelesen."));
    if (mServices.fileCheck)
        mServices.fileCheck();
    return true;
}

} // namespace maintenance
