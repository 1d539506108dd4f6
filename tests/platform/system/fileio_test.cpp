/*
 * Checks that a file can be opened for reading without its access time moving. A helper writes a
 * file into a temporary folder and ages its access time, so that an update by a read would show
 * when the stat results before and after it are compared. The other tests cover a file of another
 * owner, which must still open and read, and a missing one, which must give -1 and leave the
 * reason in errno.
 */
#include "platform/system/fileio.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file of ours whose access time lies two days back: a plain read would
// move it under every atime policy but noatime.
QString agedFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("SCHULE.DBF"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Inhalt der Tabelle");
    f.close();
    // utimensat takes the access time first and the modification time second; UTIME_OMIT leaves
    // the second as the write above set it.
    timespec times[2] = {{time(nullptr) - 2 * 24 * 3600, 0}, {0, UTIME_OMIT}};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    return path;
}

time_t accessTime(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_atime;
}

TEST(OpenWithoutAccessTime, ReadsOfTheOwnerLeaveTheAccessTime)
{
    QTemporaryDir dir;
    const QString path = agedFile(dir);
    const time_t before = accessTime(path);
    const int fd = fileio::openWithoutAccessTime(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char buffer[8];
    ASSERT_TRUE(fileio::preadAll(fd, buffer, sizeof buffer, 0));
    ::close(fd);
    EXPECT_EQ(accessTime(path), before);
}

TEST(OpenWithoutAccessTime, AFileOfAnotherOwnerOpensAsUsual)
{
    // /etc/passwd belongs to root and is readable by all; root itself
    // tries as the unprivileged user nobody in a child process.
    const char *foreign = "/etc/passwd";
    struct stat st {};
    if (::stat(foreign, &st) != 0 || st.st_uid != 0)
        GTEST_SKIP() << "no readable file of root";
    auto opensAndReads = [&] {
        const int fd = fileio::openWithoutAccessTime(foreign, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char c;
        const bool read = ::pread(fd, &c, 1, 0) == 1;
        ::close(fd);
        return read;
    };
    if (::getuid() != 0) {
        EXPECT_TRUE(opensAndReads());
        return;
    }
    // A process that gives up root this way cannot take it back, so a child does it and the test
    // program keeps its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 2 means the rights could not be dropped, 1 that opening or reading failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(opensAndReads() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OpenWithoutAccessTime, AMissingFileFailsWithItsError)
{
    QTemporaryDir dir;
    // Cleared first, so that the ENOENT below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_EQ(fileio::openWithoutAccessTime(QFile::encodeName(dir.filePath(QStringLiteral("FEHLT.DBF"))).constData(),
                                            O_RDONLY),
              -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
