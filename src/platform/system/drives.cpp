/*
 * Lists the mounted drives, tests whether folders can be read or written, and copies files. Types,
 * volumes and free space come from the mount table, while the write tests create a real file.
 * GETKOPIERZIEL() gathers candidates, keeps them in offeredDrives() and hands them to the chooser,
 * which setMediumChooser() must have installed before. SHCOPY2() checks source, target folder and
 * space before it writes, then leaves each file to copyFileWhole().
 */
#include "drives.h"

#include "platform/system/stringfunctions.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace domain {

namespace {

const QSet<QString> &remoteFileSystems()
{
    static const QSet<QString> types = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),  QStringLiteral("cifs"),
                                        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
                                        QStringLiteral("davfs")};
    return types;
}

// Network mounts are recognised by file system type because their device, such as "server:/share",
// does not begin with "/dev/". Of the rest "/dev/sdb1" passes, while "tmpfs" and "/dev/loop3" do
// not.
bool isDrive(const MountEntry &entry)
{
    if (remoteFileSystems().contains(entry.fsType))
        return true;
    return entry.device.startsWith(QLatin1String("/dev/")) && !entry.device.startsWith(QLatin1String("/dev/loop"));
}

MediumChooser &chooser()
{
    // A static inside the function exists from the first call on, whatever order the program's
    // globals are set up in. It stays empty until setMediumChooser() fills it.
    static MediumChooser installed;
    return installed;
}

std::function<void(bool)> &busyHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

QString withoutTrailingSlash(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

bool liesIn(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    // The added slash keeps "/media/usb2" from counting as part of "/media/usb". The root is
    // handled above because "/" plus a slash would match no ordinary path.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The result points into mounts, so the caller must keep that list alive in a variable of its own
// while using it.
const MountEntry *mountOf(const QList<MountEntry> &mounts, const QString &path)
{
    const QString wanted = withoutTrailingSlash(path);
    const MountEntry *best = nullptr;
    for (const MountEntry &entry : mounts) {
        const QString point = withoutTrailingSlash(entry.mountPoint);
        // The longest mount point wins: "/media/usb/a.dbf" lies in "/" and in "/media/usb", and
        // the second is taken. At equal length the later entry wins, as a later mount covers an
        // earlier one at the same place.
        if (liesIn(wanted, point) && (!best || point.size() >= withoutTrailingSlash(best->mountPoint).size()))
            best = &entry;
    }
    return best;
}

bool canCreateFileIn(const QString &folder)
{
    QString name;
    if (!TEMPFILENAME(name, QStringLiteral("QVW"), folder))
        return false;
    // Removing a missing file fails, so true means that the file was really there and could be
    // deleted again.
    return QFile::remove(name);
}

bool hasWildcard(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}

} // namespace

// The order of the tests decides. An optical drive may also be marked removable, and a USB stick
// also has a "/dev/" device, so the more special type must be asked for first.
DriveType driveTypeOf(const MountEntry &entry)
{
    if (remoteFileSystems().contains(entry.fsType))
        return DriveType::Remote;
    if (entry.fsType == QLatin1String("iso9660") || entry.fsType == QLatin1String("udf")
        || entry.device.startsWith(QLatin1String("/dev/sr")))
        return DriveType::CdRom;
    if (entry.removable)
        return DriveType::Removable;
    if (entry.device.startsWith(QLatin1String("/dev/")))
        return DriveType::Fixed;
    return DriveType::Unknown;
}

QList<DriveEntry> GETDRIVELIST(bool rootsOnly)
{
    QList<DriveEntry> drives;
    QSet<QString> seen;
    for (const MountEntry &entry : MountTable::current().mounts()) {
        if (!isDrive(entry) || seen.contains(entry.mountPoint))
            continue;
        seen.insert(entry.mountPoint);
        // With rootsOnly the type is left Unknown, so a caller that filters by type has to pass
        // false.
        drives.append({entry.mountPoint, rootsOnly ? DriveType::Unknown : driveTypeOf(entry)});
    }
    return drives;
}

QStringList GETALLDISKS()
{
    QStringList roots;
    for (const DriveEntry &drive : GETDRIVELIST(false))
        roots.append(drive.root);
    return roots;
}

QStringList GETREMOVABLEDISKS()
{
    QStringList roots;
    for (const DriveEntry &drive : GETDRIVELIST(false)) {
        if (drive.type == DriveType::Removable)
            roots.append(drive.root);
    }
    return roots;
}

QStringList &offeredDrives()
{
    static QStringList drives;
    return drives;
}

void setMediumChooser(MediumChooser function)
{
    chooser() = std::move(function);
}

QString noMediumMessage()
{
    return QStringLiteral("Es sind keine entfernbaren Speichermedien\r\n(Diskette, USB-Sticks, etc.) vorhanden.\r\n"
                          "Abspeichern ist deshalb nicht möglich!");
}

// An empty result has three causes: no drive at all, which alone brings the warning, no chooser
// installed, or a chooser that returned nothing. Without removable media all drives are offered
// instead.
QString GETKOPIERZIEL()
{
    QStringList candidates = GETREMOVABLEDISKS();
    if (candidates.isEmpty())
        candidates = GETALLDISKS();
    if (candidates.isEmpty()) {
        UserInterface::current().warning(QStringLiteral("Wichtiger Hinweis"), noMediumMessage());
        return QString();
    }
    offeredDrives() = candidates;
    if (!chooser())
        return QString();
    return chooser()(offeredDrives()).value_or(QString());
}

QString volumeOf(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const QList<MountEntry> mounts = MountTable::current().mounts();
    // Paths are compared as text, so symbolic links are not followed, and a relative path matches
    // no absolute mount point.
    const MountEntry *entry = mountOf(mounts, path.trimmed());
    return entry ? entry->mountPoint : QString();
}

bool ISDRIVEWRITABLE(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QList<MountEntry> mounts = MountTable::current().mounts();
    const MountEntry *entry = mountOf(mounts, path.trimmed());
    if (!entry || entry->readOnly)
        return false;
    // The trial file goes to the root of the volume, not to path itself: for "/media/usb/backup"
    // it is created in "/media/usb". DRIVEWRITE() tries the folder it is given.
    return canCreateFileIn(entry->mountPoint);
}

bool DRIVE_OK(const QString &drive)
{
    const QString folder = drive.trimmed();
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // On a folder the execute permission is the right to enter it; without it the files inside
    // cannot be opened.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

bool DRIVEWRITE(const QString &drive)
{
    const QString folder = drive.trimmed();
    return !folder.isEmpty() && QFileInfo(folder).isDir() && canCreateFileIn(folder);
}

bool DISK_OK(const QString &drive, const QString &mode)
{
    UserInterface &ui = UserInterface::current();
    const QString title = QStringLiteral("Diskettenprüfung");
    const QString folder = drive.trimmed();
    // The test runs at most three times. The first two failures show the prompt, giving the user a
    // chance to act before the next test; the third shows the failure text and ends the loop.
    auto tryThreeTimes = [&](const std::function<bool()> &test, const QString &prompt, const QString &failure) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (test())
                return true;
            ui.information(title, attempt < 3 ? prompt : failure);
        }
        return false;
    };
    if (!tryThreeTimes([&] { return DRIVE_OK(folder); },
                       QStringLiteral("Bitte Diskette in Laufwerk ") + folder + QStringLiteral(" einlegen"),
                       QStringLiteral("Zugriff auf Diskette NICHT möglich !")))
        return false;
    // Any mode other than exactly "write" ends with the reading test.
    if (mode == QLatin1String("write")
        && !tryThreeTimes([&] { return DRIVEWRITE(folder) && ISDRIVEWRITABLE(folder); },
                          QStringLiteral("Bitte Schreibschutz entfernen"),
                          QStringLiteral("Schreiben auf Diskette NICHT möglich !")))
        return false;
    return true;
}

QStringList ALLDRIVES()
{
    QStringList roots;
    for (const QString &root : GETALLDISKS()) {
        if (DRIVE_OK(root))
            roots.append(root);
    }
    return roots;
}

bool copyFileWhole(const QString &source, const QString &target, QString *message)
{
    QString unused;
    QString &why = message ? *message : unused;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(source, systemerror::text(in));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in the target's place only at commit(), so
    // a failure before that leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2").arg(target, systemerror::text(out));
        return false;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            why = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(source, systemerror::text(in));
            return false;
        }
        if (block.isEmpty())
            break;
        if (out.write(block) != block.size()) {
            // The error text is fetched before cancelWriting(), which sets an error of its own.
            why = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(target, systemerror::text(out));
            out.cancelWriting();
            return false;
        }
        copied += block.size();
    }
    // What the buffer still holds must reach the disk before the commit
    // renames the copy into place: a full disk is found here.
    if (!out.flush()) {
        why = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(target, systemerror::text(out));
        out.cancelWriting();
        return false;
    }
    // A source that shrank or grew while it was read gives no copy.
    if (copied != in.size()) {
        out.cancelWriting();
        why = QStringLiteral("Die Datei %1 kann nicht vollständig gelesen werden.").arg(source);
        return false;
    }
    if (!out.commit()) {
        why = QStringLiteral("Die Datei %1 kann nicht gespeichert werden: %2").arg(target, systemerror::text(out));
        return false;
    }
    // Unlike the failures above, this one is found when the new file has already replaced the old
    // target.
    if (QFileInfo(target).size() != copied) {
        why = QStringLiteral("Die Datei %1 ist nach dem Kopieren nicht vollständig.").arg(target);
        return false;
    }
    return true;
}

CopyResult SHCOPY2(const QString &source, const QString &target)
{
    CopyResult result;
    const QFileInfo sourceInfo(source);
    const QString sourceFolder = sourceInfo.absolutePath();
    const QString pattern = sourceInfo.fileName();
    if (pattern.isEmpty() || hasWildcard(sourceFolder) || pattern == QLatin1String("..")
        || pattern == QLatin1String(".")) {
        result.message = QStringLiteral("Ungültige Quelle: %1").arg(source);
        return result;
    }
    QStringList files;
    if (hasWildcard(pattern)) {
        for (const QFileInfo &info :
             QDir(sourceFolder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            files.append(info.absoluteFilePath());
    } else if (sourceInfo.isFile()) {
        files.append(sourceInfo.absoluteFilePath());
    }
    if (files.isEmpty()) {
        result.message = QStringLiteral("Keine Datei gefunden: %1").arg(source);
        return result;
    }
    const bool intoFolder = QFileInfo(target).isDir();
    // A pattern needs an existing folder even if it finds one file; otherwise "*.dbf" would
    // sometimes create a file under the folder's name.
    if (!intoFolder && (files.size() > 1 || hasWildcard(pattern))) {
        result.message = QStringLiteral("Der Zielordner %1 existiert nicht.").arg(target);
        return result;
    }
    const QString targetFolder = intoFolder ? target : QFileInfo(target).absolutePath();
    qint64 needed = 0;
    for (const QString &file : files)
        needed += QFileInfo(file).size();
    // Files about to be overwritten are not deducted, since old and new copy exist side by side
    // until the commit.
    if (quint64(needed) > MountTable::current().freeBytes(targetFolder)) {
        result.message = QStringLiteral("Auf dem Ziel %1 ist nicht genug freier Speicherplatz.").arg(targetFolder);
        return result;
    }
    for (const QString &file : files) {
        const QString destination = intoFolder ? QDir(target).filePath(QFileInfo(file).fileName()) : target;
        // A file copied onto itself counts as done and is not touched.
        if (QFileInfo(destination).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
            ++result.copied;
            continue;
        }
        // Copies already made stay in place: if the third of five files fails, copied is 2 and ok
        // remains false.
        if (!copyFileWhole(file, destination, &result.message))
            return result;
        ++result.copied;
    }
    result.ok = true;
    return result;
}

void setBusyCursorHandler(std::function<void(bool busy)> handler)
{
    busyHandler() = std::move(handler);
}

void SANDUHR(int n)
{
    // Zero turns the busy cursor on and any other number turns it off. Calls are not counted, so
    // one SANDUHR(1) ends several SANDUHR(0).
    if (busyHandler())
        busyHandler()(n == 0);
}

} // namespace domain
