#include "maintenance/dbcheck/swapjournal.h"

#include "platform/dbf/filelock.h"
#include "platform/system/fileio.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dbcheck {

namespace {

const QByteArray kMagic = "QVSWAP 1";

// Removes the files of folder whose names match pattern in any letter case.
void removeMatching(const QDir &folder, const QString &pattern)
{
    QDir dir(folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::Hidden);
    for (const QString &name : dir.entryList())
        QFile::remove(dir.filePath(name));
}

} // namespace

bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString backupPathFor(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("~") + info.fileName() + QStringLiteral(".bak"));
}

QString SwapJournal::journalPath(const QString &tablePath)
{
    return tablePath + QStringLiteral(".swap");
}

std::unique_ptr<SwapJournal> SwapJournal::begin(const QString &tablePath, const QString &temporaryBase,
                                                const QList<Entry> &entries)
{
    QByteArray text = kMagic + '\n';
    text += "TEMP\t" + temporaryBase.toUtf8() + '\n';
    for (const Entry &e : entries)
        text += "FILE\t" + QByteArray(e.hadOld ? "1" : "0") + '\t' + e.live.toUtf8() + '\n';

    // Written and locked under a name of its own, then renamed into place, so
    // that the journal is never seen unlocked while its swap runs.
    const QString path = journalPath(tablePath);
    const QString pending = temporaryBase + QStringLiteral(".swap");
    const QByteArray pendingName = QFile::encodeName(pending);
    const int fd = ::open(pendingName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    if (dbf::filelock::tryLock(fd, 0, 1, dbf::filelock::Mode::Exclusive) != 0 || !fileio::writeAll(fd, text.constData(), text.size())
        || ::fsync(fd) != 0 || !replaceFile(pending, path)) {
        ::close(fd);
        ::unlink(pendingName.constData());
        return nullptr;
    }
    return std::unique_ptr<SwapJournal>(new SwapJournal(path, fd));
}

SwapJournal::~SwapJournal()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool SwapJournal::commit()
{
    const bool removed = QFile::remove(mPath);
    ::close(mFd);
    mFd = -1;
    return removed;
}

SwapJournal::Recovery SwapJournal::recover(const QString &tablePath)
{
    const std::optional<QString> journal = pathresolver::findExisting(journalPath(tablePath));
    if (!journal) {
        // A completed swap may have left its backups when it was cut short
        // after the journal was gone.
        if (pathresolver::exists(tablePath)) {
            const QFileInfo info(tablePath);
            removeMatching(info.dir(), QStringLiteral("~") + info.completeBaseName() + QStringLiteral(".*.bak"));
        }
        return Recovery::None;
    }

    const int fd = ::open(QFile::encodeName(*journal).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Recovery::Failed;
    const int locked = dbf::filelock::tryLock(fd, 0, 1, dbf::filelock::Mode::Exclusive);
    if (locked != 0) {
        ::close(fd);
        return (locked == EAGAIN || locked == EACCES) ? Recovery::InProgress : Recovery::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly)) {
        ::close(fd);
        return Recovery::Failed;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kMagic) {
        file.close();
        ::close(fd);
        return Recovery::Failed;
    }

    bool undone = true;
    QString temporaryBase;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2 && parts[0] == "TEMP") {
            temporaryBase = QString::fromUtf8(parts[1]);
        } else if (parts.size() == 3 && parts[0] == "FILE") {
            const QString live = QString::fromUtf8(parts[2]);
            if (parts[1] == "1") {
                // Not yet moved aside when the backup is missing: the live file is the old one.
                if (QFileInfo::exists(backupPathFor(live)) && !replaceFile(backupPathFor(live), live))
                    undone = false;
            } else if (QFileInfo::exists(live) && !QFile::remove(live)) {
                undone = false;
            }
        }
    }
    file.close();
    ::close(fd);
    if (!undone)
        return Recovery::Failed;
    if (!temporaryBase.isEmpty()) {
        const QFileInfo info(temporaryBase);
        removeMatching(info.dir(), info.fileName() + QStringLiteral(".*"));
    }
    QFile::remove(*journal);
    return Recovery::Restored;
}

} // namespace dbcheck
