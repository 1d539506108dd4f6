/*
 * Repeats pread, pwrite and write until the whole size has been moved, and starts a call again
 * when a signal interrupted it. The functions share no state, and the descriptor passed in stays
 * open and belongs to the caller. A transfer that fails may already have moved part of the data.
 */
#include "fileio.h"

#include "platform/system/uniquefd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileio {

bool preadAll(int fd, char *buffer, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, buffer, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // At the end of the file pread returns 0 without setting errno, so a stale value would
            // otherwise reach the caller.
            if (n == 0)
                errno = EIO;
            return false;
        }
        buffer += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool pwriteAll(int fd, const char *buffer, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, buffer, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeAll(int fd, const char *buffer, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, buffer, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= n;
    }
    return true;
}

int openWithoutAccessTime(const char *path, int flags, int mode)
{
    const int fd = ::open(path, flags | O_NOATIME, mode);
    // Only EPERM leads to the second open; other errors, such as ENOENT, are returned at once.
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::open(path, flags, mode);
}

bool syncFolder(const QString &folder)
{
    const UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

} // namespace fileio
