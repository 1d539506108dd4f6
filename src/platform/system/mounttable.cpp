/*
 * Lists the mounted volumes from the kernel's text table and asks sysfs whether their disks are
 * removable. Callers get a table from MountTable::current(), which prefers an installed one to the
 * static system table. The system table reads the list anew on each call and hands
 * blockDeviceRemovable to parseMountList, which itself opens no file.
 */
#include "mounttable.h"

#include "platform/system/stringfunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class SystemMountTable final : public MountTable {
public:
    QList<MountEntry> mounts() const override
    {
        QFile file(QStringLiteral("/proc/self/mounts"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return parseMountList(file.readAll(), &blockDeviceRemovable);
    }
    quint64 freeBytes(const QString &path) const override { return DISKFREEBYTES(path); }
};

// Returns a reference to the static pointer, so install() can assign through it and current()
// reads the same variable.
const MountTable *&installed()
{
    static const MountTable *table = nullptr;
    return table;
}

// The octal escapes of the mount list (\040 blank, \011 tab, \012 newline, \134 backslash).
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three more characters: "\040" is octal 32, a blank. Anything that does
        // not parse as octal keeps its backslash.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    // Decoding waits until all bytes are collected, so a multi-byte character stays whole.
    return QFile::decodeName(out);
}

} // namespace

const MountTable &MountTable::current()
{
    static SystemMountTable system;
    return installed() ? *installed() : system;
}

void MountTable::install(const MountTable *table)
{
    installed() = table;
}

QList<MountEntry> parseMountList(const QByteArray &text, const std::function<bool(const QString &device)> &isRemovable)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        // Blanks inside names are still escaped here, so the split must come before unescaped().
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        MountEntry entry;
        entry.device = unescaped(fields.at(0));
        entry.mountPoint = unescaped(fields.at(1));
        entry.fsType = QString::fromLatin1(fields.at(2));
        // Options are compared whole, so "errors=remount-ro" does not count as read-only.
        entry.readOnly = fields.at(3).split(',').contains("ro");
        entry.removable = isRemovable && isRemovable(entry.device);
        entries.append(entry);
    }
    return entries;
}

bool blockDeviceRemovable(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // /sys/class/block/<name> is the partition's folder inside its disk's
    // folder; a whole disk has no "partition" file.
    const QString real = QFileInfo(device).canonicalFilePath();
    // Links under /dev are followed to the real device name; a path that does not resolve is used
    // as given.
    const QString name = QFileInfo(real.isEmpty() ? device : real).fileName();
    QString disk = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (disk.isEmpty())
        return false;
    // For sdb1 the resolved folder ends in sdb/sdb1, so its parent is the disk.
    if (QFileInfo::exists(disk + QStringLiteral("/partition")))
        disk = QFileInfo(disk).absolutePath();
    QFile removable(QStringLiteral("/sys/block/") + QFileInfo(disk).fileName() + QStringLiteral("/removable"));
    if (!removable.open(QIODevice::ReadOnly))
        return false;
    return removable.readAll().trimmed() == "1";
}
