#include "replacedfile.h"

#include "fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReplacedFile::ReplacedFile(const QString &path, int attempts, int pauseMs)
{
    const QFileInfo info(path);
    mPath = info.isSymLink() ? info.symLinkTarget() : path;
    mNative = QFile::encodeName(mPath);
    for (int attempt = 0;; ++attempt) {
        // Create the file only when it is missing, and remember that we did:
        // a failed first write must not leave an empty file behind, which
        // would later pass for an existing one.
        int fd = ::open(mNative.constData(), O_RDWR | O_CLOEXEC);
        mCreatedNow = false;
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(mNative.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST && attempt < attempts)
                continue; // another writer created it just now
            mCreatedNow = fd >= 0;
        }
        if (fd < 0) {
            mFailure = Failure::Open;
            mError = errno;
            return;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            ::close(fd);
            if ((error == EAGAIN || error == EACCES || error == EINTR) && attempt < attempts) {
                QThread::msleep(static_cast<unsigned long>(pauseMs));
                continue;
            }
            mFailure = Failure::Locked;
            mError = error;
            return;
        }
        // Another writer may have replaced the file while we waited: then our
        // lock sits on the old file, and we start over on the new one.
        struct stat held {};
        struct stat current {};
        if (::fstat(fd, &held) == 0 && ::stat(mNative.constData(), &current) == 0 && held.st_dev == current.st_dev
            && held.st_ino == current.st_ino) {
            mFd = fd;
            return;
        }
        ::close(fd);
        if (attempt >= attempts) {
            mFailure = Failure::Unsettled;
            mError = EAGAIN;
            return;
        }
    }
}

ReplacedFile::~ReplacedFile()
{
    if (mFd < 0)
        return;
    // Still under the lock: no other writer's temporary file can be live.
    if (!mWritten) {
        ::unlink(QFile::encodeName(temporaryPath(mPath)).constData());
        if (mCreatedNow)
            ::unlink(mNative.constData());
    }
    ::close(mFd);
}

QString ReplacedFile::temporaryPath(const QString &path)
{
    return path + QStringLiteral(".tmp");
}

QByteArray ReplacedFile::read() const
{
    QByteArray bytes;
    if (mFd < 0)
        return bytes;
    char buffer[8192];
    ::lseek(mFd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(mFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

bool ReplacedFile::replace(const QByteArray &bytes, int mode)
{
    if (mFd < 0)
        return false;
    struct stat held {};
    ::fstat(mFd, &held);
    const QByteArray temporary = QFile::encodeName(temporaryPath(mPath));
    // What a killed writer left goes first; a link planted under the name
    // is removed, never followed.
    if (::unlink(temporary.constData()) != 0 && errno != ENOENT) {
        mError = errno;
        return false;
    }
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        mError = errno;
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    ::fchmod(fd, mode >= 0 ? mode_t(mode) : held.st_mode & 07777);
    errno = 0;
    bool ok = fileio::writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), mNative.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        mError = error;
        return false;
    }
    mWritten = true;
    (void)fileio::syncFolder(QFileInfo(mPath).absolutePath());
    return true;
}
