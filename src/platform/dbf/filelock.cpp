/*
 * Takes, probes and releases byte-range locks through fcntl. apply() makes a single attempt on a
 * region built by region(), and tryLock() and unlock() go through it. lock() repeats tryLock()
 * until it succeeds, fails for a reason other than a conflict, or reaches its deadline.
 */
#include "filelock.h"

#include <QThread>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace dbf::filelock {

namespace {

int gTimeoutMs = 5000;

struct flock region(qint64 offset, qint64 length, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    // The F_OFD commands demand a pid of 0 and fail with EINVAL otherwise.
    fl.l_pid = 0;
    return fl;
}

int apply(int fd, qint64 offset, qint64 length, short type)
{
    struct flock fl = region(offset, length, type);
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

int tryLock(int fd, qint64 offset, qint64 length, Mode mode)
{
    return apply(fd, offset, length, mode == Mode::Shared ? F_RDLCK : F_WRLCK);
}

int lock(int fd, qint64 offset, qint64 length, Mode mode, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    int pauseUs = 50;
    while (true) {
        const int result = tryLock(fd, offset, length, mode);
        if (result == 0 || (result != EAGAIN && result != EACCES))
            return result;
        if (clock::now() >= deadline)
            return result;
        QThread::usleep(pauseUs);
        // The pause doubles from 50 µs up to 5 ms, so short conflicts end quickly and long ones
        // cost little CPU.
        pauseUs = std::min(pauseUs * 2, 5000);
    }
}

int timeoutMs()
{
    return gTimeoutMs;
}

void setTimeoutMs(int milliseconds)
{
    gTimeoutMs = std::max(0, milliseconds);
}

bool isHeld(int fd, qint64 offset, qint64 length)
{
    // A write lock conflicts with shared and exclusive locks alike, so asking for one finds both.
    struct flock fl = region(offset, length, F_WRLCK);
    while (::fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        if (errno != EINTR)
            return false;
    }
    return fl.l_type != F_UNLCK;
}

void unlock(int fd, qint64 offset, qint64 length)
{
    apply(fd, offset, length, F_UNLCK);
}

} // namespace dbf::filelock
