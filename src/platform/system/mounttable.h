// The mounted volumes of the machine, where the program looks for "drives":
// the removable media for backups and transfer archives and the volumes a
// file is copied to. The production table reads /proc/self/mounts and
// /sys/block/*/removable; tests install a fake.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One mounted volume.
struct MountEntry {
    QString device;      // "/dev/sdb1", "//server/share"
    QString mountPoint;  // "/media/anna/STICK"
    QString fsType;      // "vfat", "ext4", "cifs"
    bool readOnly = false;
    bool removable = false;  // the disk says its medium can be removed

    friend bool operator==(const MountEntry &, const MountEntry &) = default;
};

class MountTable {
public:
    virtual ~MountTable() = default;
    // The mounted volumes in the order the system lists them.
    virtual QList<MountEntry> mounts() const = 0;
    // Bytes free for this user on the volume holding path; 0 when unknown.
    virtual quint64 freeBytes(const QString &path) const = 0;

    // The table in force; never null (the system's unless one is installed).
    static const MountTable &current();
    // Installs table (not owned); nullptr restores the system's.
    static void install(const MountTable *table);
};

// The entries of a mount list in the format of /proc/self/mounts (device,
// mount point, type, options, ...; blanks in names written as \040).
// isRemovable tells for a device whether its disk is removable. Lines that
// are not complete are passed over.
QList<MountEntry> parseMountList(const QByteArray &text, const std::function<bool(const QString &device)> &isRemovable);

// Whether the disk of the block device (/dev/sdb1 -> /sys/block/sdb) says
// its medium is removable; false when the system does not say.
bool blockDeviceRemovable(const QString &device);
