#include "maintenance/dbcheck/swapjournal.h"

#include "maintenance/dbcheck/indexservice.h"
#include "platform/dbf/filelock.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/fileio.h"
#include "platform/system/pathresolver.h"
#include "platform/system/plainfilename.h"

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

// Journals name their files by plain names of the journal's own folder. A
// journal of the first version named them by full paths.
const QByteArray kMagic = "QVSWAP 2";
const QByteArray kFirstMagic = "QVSWAP 1";
// Far more than any swap writes: a larger file is none of ours.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

// Removes the files of folder whose names match pattern in any letter case.
void removeMatching(const QDir &folder, const QString &pattern)
{
    QDir dir(folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::Hidden);
    for (const QString &name : dir.entryList())
        QFile::remove(dir.filePath(name));
}

// Whether name is a file of a table a swap exchanges: a table, memo or
// index file (as the index service names the tables' index files).
bool isTableFileName(const QString &name, const QDir &folder)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    for (const char *ext : {"dbf", "fpt", "cdx"})
        if (suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    const IndexService *service = indexService();
    if (!service || suffix.isEmpty())
        return false;
    const QString index = service->indexFileFor(folder.filePath(info.completeBaseName() + QStringLiteral(".dbf")));
    return suffix.compare(QFileInfo(index).suffix(), Qt::CaseInsensitive) == 0;
}

// The plain name a journal line gives: as it stands, or in a journal of the
// first version the name of a full path that lies in the journal's own
// folder. Empty when the value names anything else.
QString nameIn(const QString &value, const QDir &folder, bool firstVersion)
{
    if (plainfilename::isPlainFileName(value))
        return value;
    if (!firstVersion)
        return QString();
    const QFileInfo info(value);
    if (!info.isAbsolute() || QDir::cleanPath(value) != value)
        return QString();
    const QString own = folder.canonicalPath();
    if (own.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != own)
        return QString();
    return plainfilename::isPlainFileName(info.fileName()) ? info.fileName() : QString();
}

// One file of the swap as the journal names it, checked.
struct JournalFile {
    QString live;    // in the journal's folder, no link
    QString backup;  // its backup there, no link
    bool hadOld = false;
};

// What a journal says, every name checked before anything is touched;
// nullopt when any line names something a swap never writes.
struct JournalContent {
    QString temporaryBase; // empty when the journal names none
    QList<JournalFile> files;
};

std::optional<JournalContent> readContent(const QByteArray &text, const QDir &folder)
{
    const QList<QByteArray> lines = text.split('\n');
    const bool firstVersion = lines.first() == kFirstMagic;
    if (!firstVersion && lines.first() != kMagic)
        return std::nullopt;
    JournalContent content;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2 && parts[0] == "TEMP" && content.temporaryBase.isEmpty()) {
            // Its files go with an undone swap: only ever those of a set.
            const QString base = nameIn(QString::fromUtf8(parts[1]), folder, firstVersion);
            if (!datafoldernames::isTemporaryBase(base))
                return std::nullopt;
            content.temporaryBase = base;
        } else if (parts.size() == 3 && parts[0] == "FILE" && (parts[1] == "0" || parts[1] == "1")) {
            const QString name = nameIn(QString::fromUtf8(parts[2]), folder, firstVersion);
            if (!isTableFileName(name, folder))
                return std::nullopt;
            const std::optional<QString> live = plainfilename::pathInFolder(folder.path(), name);
            const std::optional<QString> backup = plainfilename::pathInFolder(folder.path(), datafoldernames::swapBackupName(name));
            if (!live || !backup)
                return std::nullopt;
            content.files.append(JournalFile{*live, *backup, parts[1] == "1"});
        } else {
            return std::nullopt;
        }
    }
    return content;
}

} // namespace

bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString backupPathFor(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(datafoldernames::swapBackupName(info.fileName()));
}

QString SwapJournal::journalPath(const QString &tablePath)
{
    return tablePath + datafoldernames::swapJournalSuffix();
}

std::unique_ptr<SwapJournal> SwapJournal::begin(const QString &tablePath, const QString &temporaryBase,
                                                const QList<Entry> &entries)
{
    const QString folder = QFileInfo(tablePath).absolutePath();
    const auto beside = [&folder](const QString &path) { return QFileInfo(path).absolutePath() == folder; };
    QByteArray text = kMagic + '\n';
    // The temporary set's files lie beside the table (a migration's); an
    // import stages elsewhere and clears its own folder.
    const QString temporaryName = QFileInfo(temporaryBase).fileName();
    if (beside(temporaryBase) && datafoldernames::isTemporaryBase(temporaryName))
        text += "TEMP\t" + temporaryName.toUtf8() + '\n';
    for (const Entry &e : entries) {
        // Every file a recovery touches lies beside the journal.
        if (!beside(e.live) || !plainfilename::isPlainFileName(QFileInfo(e.live).fileName()))
            return nullptr;
        text += "FILE\t" + QByteArray(e.hadOld ? "1" : "0") + '\t' + QFileInfo(e.live).fileName().toUtf8() + '\n';
    }

    // Written and locked under a name of its own, then renamed into place, so
    // that the journal is never seen unlocked while its swap runs.
    const QString path = journalPath(tablePath);
    const QString pending = temporaryBase + QStringLiteral(".swap");
    const QByteArray pendingName = QFile::encodeName(pending);
    const int fd = ::open(pendingName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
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
    // The journal lies in the shared folder: whoever can write there, or
    // hands over a backup, can put one there. It is followed only when
    // every file it names is a table's file of its own folder.
    const QDir folder = QFileInfo(*journal).dir();
    if (QFileInfo(*journal).isSymLink())
        return Recovery::Damaged;
    const int fd = ::open(QFile::encodeName(*journal).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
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
    const QByteArray text = file.read(kMaxJournalBytes + 1);
    const std::optional<JournalContent> content =
        text.size() > kMaxJournalBytes ? std::nullopt : readContent(text, folder);
    if (!content) {
        file.close();
        ::close(fd);
        return Recovery::Damaged;
    }

    bool undone = true;
    for (const JournalFile &f : content->files) {
        if (f.hadOld) {
            // Not yet moved aside when the backup is missing: the live file is the old one.
            if (QFileInfo::exists(f.backup) && !replaceFile(f.backup, f.live))
                undone = false;
        } else if (QFileInfo::exists(f.live) && !QFile::remove(f.live)) {
            undone = false;
        }
    }
    file.close();
    ::close(fd);
    if (!undone)
        return Recovery::Failed;
    if (!content->temporaryBase.isEmpty()) {
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(content->temporaryBase + QLatin1Char('.'), Qt::CaseInsensitive))
                QFile::remove(folder.filePath(name));
    }
    QFile::remove(*journal);
    return Recovery::Restored;
}

} // namespace dbcheck
