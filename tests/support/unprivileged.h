// Runs a piece of a test without the superuser's privileges. File and
// folder permissions do not bind the superuser, and CI runs the tests as
// root, so a test of a read-only file or folder would prove nothing there.
// As root, runWithoutPrivileges hands the given folders to the unprivileged
// user "nobody", forks, drops to that user in the child and runs the body
// there; the child's failures are printed as usual and make the parent fail.
// As any other user the body runs in the test process itself.
//
// "nobody" reaches only what lies in folders others may enter: a clone in a
// home folder of mode 0700 is out of its reach. So the body reads nothing of
// the checkout: what it needs from there is copied (copyTree) into a folder
// it is handed, and a handed folder that "nobody" could not reach fails the
// test with a message naming the closed folder.
#pragma once

#include "testenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qvtest {

enum class Privileges {
    Kept,       // not the superuser: the body ran here
    Dropped,    // the body ran in a child as "nobody"
    Impossible, // no unprivileged user to become: the body did not run
};

namespace unprivileged_detail {

inline bool handOver(const QString &path, uid_t uid, gid_t gid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

inline bool handOverTree(const QString &folder, uid_t uid, gid_t gid)
{
    bool ok = handOver(folder, uid, gid);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = handOver(it.next(), uid, gid) && ok;
    return ok;
}

// The first folder of path and the folders above it that uid may not
// pass, or "". Only the permissions for others and for the owner count: the
// way to a test's folders does not go by groups.
inline QString closedFolderOnTheWay(const QString &path, uid_t uid)
{
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!folder.isEmpty()) {
        struct stat st {};
        const bool passable = ::stat(QFile::encodeName(folder).constData(), &st) == 0
            && (st.st_uid == uid ? (st.st_mode & S_IXUSR) != 0 : (st.st_mode & S_IXOTH) != 0);
        if (!passable)
            return folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return QString();
}

} // namespace unprivileged_detail

// Copies the folder from with everything in it to to (created); false when
// a file or folder could not be copied.
inline bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        ok = (it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(source, target)) && ok;
    }
    return ok;
}

// folders: what the body needs to reach (its temporary folders); the common
// data folder of the test process is handed over as well.
inline Privileges runWithoutPrivileges(const QStringList &folders, const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        return Privileges::Kept;
    }
    const struct passwd *user = ::getpwnam("nobody");
    if (!user || user->pw_uid == 0)
        return Privileges::Impossible;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    QStringList reach = folders;
    if (!commonDataFolder().isEmpty())
        reach.append(commonDataFolder());
    for (const QString &folder : reach) {
        if (!unprivileged_detail::handOverTree(folder, uid, gid))
            return Privileges::Impossible;
    }
    for (const QString &folder : reach) {
        // The folder itself is the test's to close; the way to it must be open.
        const QString closed = unprivileged_detail::closedFolderOnTheWay(QFileInfo(folder).absolutePath(), uid);
        if (!closed.isEmpty()) {
            for (const QString &handed : reach)
                unprivileged_detail::handOverTree(handed, 0, 0);
            ADD_FAILURE() << "\"nobody\" cannot reach " << folder.toStdString() << ": others may not enter "
                          << closed.toStdString() << "; copy what the body needs into a temporary folder";
            return Privileges::Dropped;
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0)
        return Privileges::Impossible;
    if (child == 0) {
        // Exit code 3: the privileges could not be dropped.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0
            || ::setuid(0) == 0)
            ::_exit(3);
        body();
        const bool failed = ::testing::Test::HasFailure();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    for (const QString &folder : reach)
        unprivileged_detail::handOverTree(folder, 0, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return Privileges::Impossible;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as \"nobody\" failed (its messages are above)";
    return Privileges::Dropped;
}

} // namespace qvtest
