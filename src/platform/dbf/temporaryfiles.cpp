/*
 * Keeps the temporary files of a run together under one base name, with a locked journal as the
 * sign that the run is alive. claim() picks a free base, writes and locks the journal and hands
 * the open descriptor to a TemporarySet, whose destructor deletes the files and then the journal.
 * removeAbandoned() is the counterpart for runs that died: it takes the lock itself before
 * deleting anything, and skips a set whose lock it cannot get. Both sides must therefore lock the
 * same range of the same file.
 */
#include "temporaryfiles.h"

#include "platform/dbf/filelock.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dbf {

namespace {

const QString kJournalExtension = datafoldernames::temporaryJournalExtension();

// "~QVPW_HS_3fa9c1.dbf": the base and the rest.
const QRegularExpression &temporaryPattern()
{
    return datafoldernames::temporaryFilePattern();
}

// The hidden name a journal is written under before it is linked into place.
QString pendingJournal(const QString &base)
{
    // The leading dot keeps the name apart from the final journal; baseInUse and removeAbandoned
    // look for the same form.
    const QFileInfo info(base);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + kJournalExtension);
}

// Whether any file of folder begins with baseName (any letter case, so that
// no two sets share a base on a share that ignores case).
bool baseInUse(const QDir &folder, const QString &baseName)
{
    // Hidden is needed because a pending journal starts with a dot and would be missing from the
    // list otherwise.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(baseName, Qt::CaseInsensitive)
            || name.startsWith(QLatin1Char('.') + baseName, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Locks the journal at path when nobody holds it; the descriptor, or -1.
int lockIfUnheld(const QString &path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link instead of locking the file it points to.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (filelock::tryLock(fd, 0, 1, filelock::Mode::Exclusive) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Creates path exclusively and locks it; the descriptor, or -1.
int createLocked(const QString &path)
{
    // With O_EXCL an existing file makes the open fail with EEXIST, so of two runs choosing the
    // same name only one gets it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return -1;
    if (filelock::tryLock(fd, 0, 1, filelock::Mode::Exclusive) != 0) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return -1;
    }
    return fd;
}

// Compares the whole captured base and not just the beginning of the name, so a set with a longer
// base is left alone. The file named keep is passed over.
void removeFilesOf(const QDir &folder, const QString &baseName, const QString &keep)
{
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = temporaryPattern().match(name);
        if (match.hasMatch() && match.captured(1) == baseName && name != keep)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

// Tries up to 64 random bases. A collision leads to another attempt; other failures return nullptr
// at once.
std::unique_ptr<TemporarySet> TemporarySet::claim(const QString &tablePath)
{
    const QFileInfo table(tablePath);
    const QDir folder = table.dir();
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Six hex digits with leading zeros: for KUNDEN.DBF the number 0x1f gives
        // "~KUNDEN_00001f".
        const QString baseName = QStringLiteral("~%1_%2")
                                     .arg(table.completeBaseName())
                                     .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        // Only a first look, since another run may take the base right after it. The exclusive
        // creation below settles that case.
        if (baseInUse(folder, baseName))
            continue;
        const QString base = folder.filePath(baseName);
        const QString pending = pendingJournal(base);
        const int fd = createLocked(pending);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        const QByteArray text = "QVTEMP 1\nTABLE\t" + table.fileName().toUtf8() + "\nBASE\t" + baseName.toUtf8()
            + "\nFILES\t" + baseName.toUtf8() + ".*\n";
        const QByteArray journal = QFile::encodeName(base + kJournalExtension);
        // The text is complete before the journal gets its final name, so nobody finds a
        // half-written one there.
        const bool written = fileio::writeAll(fd, text.constData(), text.size());
        // The link never replaces a journal that appeared meanwhile.
        bool placed = written && ::link(QFile::encodeName(pending).constData(), journal.constData()) == 0;
        // These codes mean that the file system offers no hard links. Renaming gives the same file
        // its final name, and fd stays valid for it.
        if (!placed && written && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS))
            placed = ::rename(QFile::encodeName(pending).constData(), journal.constData()) == 0;
        ::unlink(QFile::encodeName(pending).constData());
        if (!placed) {
            ::close(fd);
            if (written && errno == EEXIST)
                continue;
            return nullptr;
        }
        // The constructor is private, so make_unique cannot be used. The set now owns fd.
        return std::unique_ptr<TemporarySet>(new TemporarySet(base, fd));
    }
    return nullptr;
}

TemporarySet::~TemporarySet()
{
    // After abandon() there is no descriptor, and the files must stay.
    if (mFd < 0)
        return;
    const QFileInfo info(mBase);
    // The journal goes last and stays locked meanwhile. If the run is killed halfway, the
    // remaining files still have a journal by which removeAbandoned finds them.
    removeFilesOf(info.dir(), info.fileName(), info.fileName() + kJournalExtension);
    QFile::remove(mBase + kJournalExtension);
    ::close(mFd);
}

void TemporarySet::abandon()
{
    if (mFd >= 0)
        ::close(mFd);
    // Marks the set as released, so the destructor deletes nothing and does not close the
    // descriptor again.
    mFd = -1;
}

QStringList removeAbandoned(const QString &folderPath)
{
    QStringList removed;
    const QDir folder(folderPath);
    // An empty path has to be caught, because QDir would take it as the current directory.
    if (folderPath.isEmpty() || !folder.exists())
        return removed;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QHash<QString, QStringList> sets;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')) && name.endsWith(kJournalExtension)) {
            // A journal never linked into place: its run died before it began.
            const QString path = folder.filePath(name);
            // The pattern describes names without the dot. Hidden files that do not match it are
            // not touched.
            if (temporaryPattern().match(name.mid(1)).hasMatch()) {
                // A pending journal that is still locked belongs to a claim() in progress.
                const int fd = lockIfUnheld(path);
                if (fd >= 0) {
                    if (QFile::remove(path))
                        removed.append(name);
                    ::close(fd);
                }
            }
            continue;
        }
        const QRegularExpressionMatch match = temporaryPattern().match(name);
        // Groups by base whatever the extension, so files whose journal is gone still form a set.
        if (match.hasMatch())
            sets[match.captured(1)].append(name);
    }
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        const QString journal = folder.filePath(it.key() + kJournalExtension);
        // Without a journal left, the clean-up claims the base itself, so
        // that no new run can take it while its files go.
        int fd = QFileInfo::exists(journal) ? lockIfUnheld(journal) : createLocked(journal);
        // The journal is held by a running process or cannot be opened or created; the whole set
        // stays.
        if (fd < 0)
            continue;
        for (const QString &name : it.value()) {
            // The journal is left for the end, so the lock covers the base while the other files
            // go.
            if (name != it.key() + kJournalExtension && QFile::remove(folder.filePath(name)))
                removed.append(name);
        }
        // A journal created just above for the clean-up was not in the listing, so it is deleted
        // but not reported.
        if (QFile::remove(journal) && it.value().contains(it.key() + kJournalExtension))
            removed.append(it.key() + kJournalExtension);
        ::close(fd);
    }
    return removed;
}

} // namespace dbf
