// The lock of a restore in the data folder: "_Ruecksicherung.lck", locked by
// the restoring process from before it unpacks until its exchange is done or
// undone. Every workstation sees it: a start that finds it held stops, the
// database check creates no table meanwhile, and nobody but the holder
// touches the restore's staging folder. The holder removes the file before
// it lets go; a process that locked a file no longer under that name tries
// again, so two processes never both believe they hold the lock. Like every
// ".lck" file it is no part of a backup.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace dbcheck {

class RestoreLock {
public:
    enum class Result { Taken, Busy, Failed };
    // Locks the data folder's restore lock, creating the file when missing;
    // waits up to waitMs for another holder (0: tries once). result tells
    // why nullptr came back.
    static std::unique_ptr<RestoreLock> take(const QString &dataFolder, int waitMs, Result *result);
    ~RestoreLock();
    RestoreLock(const RestoreLock &) = delete;
    RestoreLock &operator=(const RestoreLock &) = delete;

private:
    RestoreLock(int fd, QByteArray path) : mFd(fd), mPath(std::move(path)) {}
    int mFd = -1;
    QByteArray mPath;
};

QString restoreLockFileName();  // "_Ruecksicherung.lck"

// True while another process holds the restore lock of dataFolder. Only
// looks: a restore about to start is never kept from taking the lock.
bool restoreRunning(const QString &dataFolder);

} // namespace dbcheck
