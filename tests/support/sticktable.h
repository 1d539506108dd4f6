// A mount table with one USB stick mounted at a folder of the test, installed
// while it lives, for the tests that write to or read from removable media.
#pragma once

#include "platform/system/mounttable.h"

#include <QList>
#include <QString>

namespace testfixtures {

class StickTable : public MountTable {
public:
    explicit StickTable(const QString &mount) : mMount(mount) { install(this); }
    ~StickTable() override { install(nullptr); }
    QList<MountEntry> mounts() const override
    {
        return QList<MountEntry>(alsoMounted)
               << MountEntry{QStringLiteral("/dev/sdz1"), mMount, QStringLiteral("vfat"), readOnly, true};
    }
    quint64 freeBytes(const QString &) const override { return free; }

    bool readOnly = false;
    quint64 free = quint64(1) << 30;
    // Volumes listed before the stick (a system disk, say).
    QList<MountEntry> alsoMounted;

private:
    QString mMount;
};

} // namespace testfixtures
