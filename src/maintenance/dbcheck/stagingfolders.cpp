#include "stagingfolders.h"

#include "data/schemaregistry.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/filelock.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/pathresolver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dbcheck {

namespace {

const QString kMarker = QStringLiteral(".in-use");

// Whether a running import holds the folder: its marker is locked by
// somebody else. False also when there is no marker.
enum class Holder { Nobody, Running, NoMarker };

Holder holderOf(const QString &folder)
{
    const QByteArray marker = QFile::encodeName(QDir(folder).filePath(kMarker));
    const int fd = ::open(marker.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Holder::NoMarker;
    const int locked = dbf::filelock::tryLock(fd, 0, 1, dbf::filelock::Mode::Exclusive);
    ::close(fd);
    return locked == 0 ? Holder::Nobody : Holder::Running;
}

// Whether a table of the data folder has a swap journal, matched by its
// exact name: the pending journal of a migration ("~<table>_<hex>.swap")
// is a temporary file, not a swap in progress.
bool swapJournalPresent(const QDir &data)
{
    for (const data::TableSchema *schema : data::allSchemas()) {
        if (pathresolver::findExisting(SwapJournal::journalPath(data.filePath(schema->openedName))))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<StagingFolderLock> StagingFolderLock::take(const QString &folder)
{
    // Locked under a name of its own and then renamed into place, so that
    // the marker is never seen unlocked while its import runs.
    const QByteArray marker = QFile::encodeName(QDir(folder).filePath(kMarker));
    const QByteArray pending = marker + ".pending";
    const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return nullptr;
    if (dbf::filelock::tryLock(fd, 0, 1, dbf::filelock::Mode::Exclusive) != 0
        || ::rename(pending.constData(), marker.constData()) != 0) {
        ::close(fd);
        ::unlink(pending.constData());
        return nullptr;
    }
    return std::unique_ptr<StagingFolderLock>(new StagingFolderLock(fd));
}

StagingFolderLock::~StagingFolderLock()
{
    if (mFd >= 0)
        ::close(mFd);
}

QString stagingFolderPattern()
{
    return datafoldernames::importStagingPrefix() + QLatin1Char('*');
}

int removeAbandonedStagingFolders(const QString &dataFolder, int graceSeconds)
{
    const QDir data(dataFolder);
    if (dataFolder.isEmpty() || !data.exists() || swapJournalPresent(data))
        return 0;
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &info :
         data.entryInfoList({stagingFolderPattern()}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString folder = info.absoluteFilePath();
        switch (holderOf(folder)) {
        case Holder::Running:
            continue;
        case Holder::NoMarker:
            if (info.lastModified().toUTC().secsTo(now) < graceSeconds)
                continue;
            break;
        case Holder::Nobody:
            break;
        }
        // Links inside are removed as links; their targets stay.
        if (QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace dbcheck
