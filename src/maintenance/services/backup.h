// The backup of the data folder onto a storage medium (BACKUP and
// BACKUP_ZIP), into the weekday slot of the backup layout.
//
// The archive is written to a temporary name in the slot, verified (read
// back whole with its CRCs and the password, every file present), flushed
// and renamed over the slot's archive; only then Stand.txt, the marker, the
// record of the last backup and the success message follow. On any failure
// the slot stays as it was and the user is told why.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace maintenance {

// What the backup and the restore ask of the program around them; the
// defaults are the program's own, tests replace them.
struct MediaServices {
    std::function<QDateTime()> now;                                   // the clock
    std::function<std::optional<int>(const QString &)> checkedIn;     // workstations checked in
    std::function<bool()> dataWindowOpen;                             // FENSTEROFFEN
    std::function<QByteArray()> password;                             // the backup archive password
    std::function<QString()> chooseMedium;                            // GETKOPIERZIEL: mount point or ""
    std::function<void()> holdMenu;                                   // while the chooser is open
    std::function<void()> releaseMenu;
    std::function<qint64(const QString &mountPoint)> freeBytes;       // free space of a medium
    std::function<bool(const QString &mountPoint)> driveReady;        // ISDRIVEREADY
    std::function<bool(const QString &mountPoint)> driveWritable;     // ISDRIVEWRITABLE
};

// The program's services (data::countCheckedIn, the global store, the
// installation file, the mount table, domain::GETKOPIERZIEL).
MediaServices defaultMediaServices();

// A mounted volume is ready when it is mounted and its root can be listed.
bool ISDRIVEREADY(const QString &mountPoint);

// The start of the backup and of the restore: refused, with its message,
// while other workstations are checked in (othersCheckedInText), a data
// window is open or no archive password is set; otherwise ISBACKUP is set
// and the user chooses the medium, the menu held meanwhile. The chosen mount
// point; empty when refused or cancelled.
QString chooseBackupMedium(const MediaServices &media, const QString &dataFolder, const QString &othersCheckedInText);

class Backup {
public:
    // Steps a test can make fail.
    enum class Step { Pack, Verify, Rename };

    Backup(QString dataFolder, QString perMachineFolder, QString version, MediaServices services);

    // The command: the refusals, the chooser, then BACKUP_ZIP.
    void BACKUP();
    // The backup onto the medium at mountPoint; true when the slot holds the
    // new backup.
    bool BACKUP_ZIP(const QString &mountPoint);

    // Returning true makes the step fail (tests).
    std::function<bool(Step)> failAt;

private:
    QString mDataFolder;
    QString mPerMachineFolder;
    QString mVersion;
    MediaServices mServices;
};

} // namespace maintenance
