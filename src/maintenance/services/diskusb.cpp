/*
 * Copies named files from the data folder into QV-Export/<subfolder> on a medium and checks
 * whether such files are there. The constructor settles the paths and whether the medium can be
 * written; SPEICHERN and VORHANDEN each leave their outcome in a member instead of returning it.
 */
#include "diskusb.h"

#include "base/globalstore.h"
#include "platform/system/drives.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

bool ISDIRECTORY(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// An empty dataFolder falls back to the global CDATPFAD. The folder test comes first, so the write
// check runs only for an existing medium.
DISKUSB::DISKUSB(const QString &, const QString &medium, const QString &subfolder, const QString &dataFolder)
    : mMedium(medium.trimmed()), mSubfolder(subfolder.trimmed()),
      mDataFolder(dataFolder.isEmpty() ? globalText(QStringLiteral("CDATPFAD")) : dataFolder)
{
    mWritable = ISDIRECTORY(mMedium) && domain::ISDRIVEWRITABLE(mMedium);
}

void DISKUSB::SPEICHERN(const QStringList &names)
{
    UserInterface &ui = UserInterface::current();
    const QString root = QDir::cleanPath(mMedium);
    const QString exportFolder = QDir(root).filePath(QStringLiteral("QV-Export"));
    const QString target = QDir(exportFolder).filePath(mSubfolder);
    // The parent has to come first, because mkdir creates a single level.
    for (const QString &folder : {exportFolder, target}) {
        if (!ISDIRECTORY(folder)) {
            ui.information(QStringLiteral("Info"), QStringLiteral("Es wird ein Unterverzeichnis ")
                                                       + QDir::toNativeSeparators(folder)
                                                       + QStringLiteral("\r\nzum Abspeichern der Daten angelegt!"));
            QDir().mkdir(folder);
        }
    }
    bool overwriteAll = false;
    // An empty list counts as no success, since nothing was copied.
    bool all = !names.isEmpty();
    for (const QString &name : names) {
        const QString destination = QDir(target).filePath(name);
        // The user is asked once, at the first file already present; a Yes covers all later ones.
        // Any other answer ends the loop, and files copied before it stay on the medium.
        if (QFileInfo::exists(destination) && !overwriteAll) {
            if (ui.question(QStringLiteral("Warnung"),
                            QStringLiteral("Die Datei ") + name + QStringLiteral(" ist\r\nbereits auf dem Speichermedium ")
                                + QDir::toNativeSeparators(root)
                                + QStringLiteral(" vorhanden!\r\nSoll sie (und die folgenden) überschrieben werden ?"),
                            UserInterface::Answer::Yes)
                != UserInterface::Answer::Yes) {
                all = false;
                break;
            }
            overwriteAll = true;
        }
        const QString source = pathresolver::resolveIn(mDataFolder, name);
        // The copy stands before "&& all" so that one failure does not stop the rest: if the
        // second of three files fails, the third is still copied and mSuccess ends as false.
        all = domain::copyFileWhole(source, destination) && all;
    }
    mSuccess = all;
}

void DISKUSB::VORHANDEN(const QStringList &names)
{
    const QString folder = QDir(QDir(QDir::cleanPath(mMedium)).filePath(QStringLiteral("QV-Export"))).filePath(mSubfolder);
    // Starts as true and is only ever lowered, so one missing name decides the result and an empty
    // list counts as present.
    mFilesThere = true;
    for (const QString &name : names) {
        // The lookup goes through findExisting rather than the literal path; a folder of that name
        // does not count.
        const std::optional<QString> found = pathresolver::findExisting(QDir(folder).filePath(name));
        mFilesThere = mFilesThere && found && QFileInfo(*found).isFile();
    }
}

} // namespace maintenance
