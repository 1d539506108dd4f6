/*
 * Guards a data folder with an exclusive lock on the first byte of a file in it. Taking the lock
 * opens or creates the file, locks it and then confirms that the path still leads to the locked
 * file. The returned object owns the descriptor, and destroying it removes the file and releases
 * the lock. The separate probe asks the kernel about the same byte without locking it.
 */
#include "restorelock.h"

#include "platform/dbf/filelock.h"
#include "platform/system/datafoldernames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbcheck {

namespace {

QByteArray lockPath(const QString &dataFolder)
{
    return QFile::encodeName(QDir(dataFolder).filePath(restoreLockFileName()));
}

} // namespace

QString restoreLockFileName()
{
    return datafoldernames::restoreLockName();
}

std::unique_ptr<RestoreLock> RestoreLock::take(const QString &dataFolder, int waitMs, Result *result)
{
    const auto answer = [result](Result r) {
        if (result)
            *result = r;
        return nullptr;
    };
    const QByteArray path = lockPath(dataFolder);
    // A pass repeats only when the locked file is no longer the one under the path. Each pass may
    // wait up to waitMs again, so the limit bounds the attempts, not the total time.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return answer(Result::Failed);
        const int locked = waitMs > 0 ? dbf::filelock::lock(fd, 0, 1, dbf::filelock::Mode::Exclusive, waitMs)
                                      : dbf::filelock::tryLock(fd, 0, 1, dbf::filelock::Mode::Exclusive);
        if (locked != 0) {
            ::close(fd);
            // These two codes mean that another holder kept the byte locked; other errors count as
            // Failed.
            return answer(locked == EAGAIN || locked == EACCES ? Result::Busy : Result::Failed);
        }
        // The previous holder may have removed the file between our open
        // and our lock: then the lock is on a file nobody else finds.
        struct stat held {};
        // Device and inode must both match, since an inode number is unique only within its file
        // system.
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            if (result)
                *result = Result::Taken;
            return std::unique_ptr<RestoreLock>(new RestoreLock(fd, path));
        }
        ::close(fd);
    }
    return answer(Result::Failed);
}

RestoreLock::~RestoreLock()
{
    // Removed while still locked, so that nobody locks it in between.
    ::unlink(mPath.constData());
    ::close(mFd);
}

bool restoreRunning(const QString &dataFolder)
{
    // Opened without O_CREAT, so looking never leaves a lock file behind; a missing file means no
    // restore.
    const int fd = ::open(lockPath(dataFolder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Zeroed because open file description locks require l_pid to be 0.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    // The kernel sets l_type to F_UNLCK when the write lock could be placed, otherwise it
    // describes the conflicting lock.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace dbcheck
