// Drives, storage media and file copies. A "drive" is a mounted volume and
// is named by its mount point ("/media/anna/STICK"); where the program
// stored a drive letter it stores that path. The volumes come from
// MountTable::current(), which tests replace.
#pragma once

#include "platform/system/mounttable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace domain {

// The kinds of volume, numbered as the program has always numbered drive types.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct DriveEntry {
    QString root;  // mount point
    DriveType type = DriveType::Unknown;

    friend bool operator==(const DriveEntry &, const DriveEntry &) = default;
};

// The kind of a mounted volume: network file systems are remote, optical
// discs CD-ROMs, removable disks removable, other block devices fixed.
DriveType driveTypeOf(const MountEntry &entry);

// The drives of the machine in the order the system lists them: every
// mounted block device (loop devices of packaged programs left out) and
// network volume, each mount point once. System folders such as /proc are
// no drives. With rootsOnly the types are left Unknown.
QList<DriveEntry> GETDRIVELIST(bool rootsOnly = false);

// The mount points of all drives, in list order.
QStringList GETALLDISKS();

// The mount points of the removable drives, in list order.
QStringList GETREMOVABLEDISKS();

// The drives the storage-medium dialog shows; GETKOPIERZIEL fills it, the
// dialog's "alle Laufwerke anzeigen" replaces it with GETALLDISKS().
QStringList &offeredDrives();

// The storage-medium dialog: shown with the offered drives, returns the
// chosen mount point, or nothing when the user cancelled. The windows
// install it; without one every choice counts as cancelled.
using MediumChooser = std::function<std::optional<QString>(const QStringList &offered)>;
void setMediumChooser(MediumChooser chooser);

// The message shown when the machine has no drive at all.
QString noMediumMessage();

// Lets the user choose a storage medium: the removable drives, or all
// drives when there is none. With no drive at all it warns ("Wichtiger
// Hinweis") and returns "". Returns the chosen mount point, "" on cancel.
QString GETKOPIERZIEL();

// The mount point of the volume that holds path (the longest mount point
// that path lies in); "" when none does.
QString volumeOf(const QString &path);

// True when a file can be created and removed at the root of the volume
// that holds path. False for an empty path, a volume mounted read-only or
// one that refuses the test file. Nothing is left behind.
bool ISDRIVEWRITABLE(const QString &path);

// True when the folder drive exists and can be listed.
bool DRIVE_OK(const QString &drive);

// True when a test file can be created and removed in the folder drive.
bool DRIVEWRITE(const QString &drive);

// Checks a medium with prompts (title "Diskettenprüfung"): asks twice to
// insert it before "Zugriff auf Diskette NICHT möglich !"; with mode "write"
// asks twice to remove the write protection before "Schreiben auf Diskette
// NICHT möglich !". True when the medium is there (and writable).
bool DISK_OK(const QString &drive, const QString &mode);

// The mount points of all drives that can be listed.
QStringList ALLDRIVES();

// Result of a copy.
struct CopyResult {
    bool ok = false;
    int copied = 0;   // files copied
    QString message;  // German reason when not ok
};

// Copies the file source onto the file target through a file beside target
// that is renamed over it only when all of source (as large as when it was
// opened) is written and on the disk; on failure an old target stays as it
// was. False, with the German reason in *message when given, otherwise.
bool copyFileWhole(const QString &source, const QString &target, QString *message = nullptr);

// Copies source, a file or a pattern with "*" and "?" in its file name
// only, to target: into target when it is a folder (keeping the names),
// else onto the file target (a single file only). Existing files are
// replaced without a question; each file is written beside its place and
// renamed over it when complete. Folders are not copied. Fails, leaving the
// files not yet copied alone, when nothing matches, the pattern reaches
// into another folder, the target's volume has too little free space, or a
// read or write fails.
CopyResult SHCOPY2(const QString &source, const QString &target);

// The busy cursor: n of 0 shows it, any other n the normal cursor. The
// windows install the handler (true: busy).
void setBusyCursorHandler(std::function<void(bool busy)> handler);
void SANDUHR(int n);

} // namespace domain
