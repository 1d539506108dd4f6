/*
 * Opens, reads, appends to, rewrites and creates table files at the byte level, with advisory
 * locks between processes. A shared open goes to the file for each record and each append; a
 * writable exclusive open gathers appended records in mTail until flush writes them. mWrittenCount
 * divides the two: records up to it are on file, those from there to mCount are in mTail. zap and
 * pack flush first, build the whole new file in memory and hand it to replaceWith, which renames
 * it into place and opens it again. create and recreate work on a path alone and need no open
 * table.
 */
#include "tablefile.h"

#include "platform/dbf/filelock.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/pathresolver.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/fileio.h"

using fileio::preadAll;
using fileio::pwriteAll;
using fileio::writeAll;

namespace dbf {

namespace {

// The date of a shared append's header update, asked of the clock at most
// once a second: the local date reads the time zone file at every ask.
QDate appendDate()
{
    using clock = std::chrono::steady_clock;
    // Kept per thread, so no lock is needed. The steady clock measures the age because setting the
    // system time does not move it; after midnight the old date can be returned for up to a
    // second.
    static thread_local clock::time_point asked;
    static thread_local QDate date;
    const clock::time_point now = clock::now();
    if (!date.isValid() || now - asked >= std::chrono::seconds(1)) {
        date = QDate::currentDate();
        asked = now;
    }
    return date;
}

Error inUse(const QString &operation, const QString &path)
{
    return makeError(ErrorKind::InUse, operation, path,
                     QStringLiteral("Die Datei %1 wird anderweitig benutzt.").arg(path), OsSharingViolation, 0,
                     GenCodeOpen);
}

// A temporary file beside target, for files that replace target by rename.
QString siblingTemp(const QString &target)
{
    // The name lies in the target's own directory because link(2) cannot cross file systems, and
    // the process id keeps two processes from writing the same temporary file.
    return target + QStringLiteral(".tmp%1").arg(::getpid());
}

} // namespace

QString TableFile::memoPathFor(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    // Only the last extension is cut off: a.b.dbf gives a.b, so its memo file is a.b.fpt. When
    // none exists, KUNDEN.DBF yields KUNDEN.FPT and kunden.dbf yields kunden.fpt.
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    if (std::optional<QString> found = pathresolver::findExisting(base + QStringLiteral(".fpt")))
        return *found;
    // New memo files follow the case of the table's extension.
    return base + (info.suffix() == info.suffix().toUpper() && !info.suffix().isEmpty() ? QStringLiteral(".FPT")
                                                                                           : QStringLiteral(".fpt"));
}

Error TableFile::ioError(const QString &operation, const QString &what, int err) const
{
    return makeOsError(operation, mPath, err, what);
}

Error TableFile::needsWrite(const QString &operation, const QString &field) const
{
    return makeError(ErrorKind::ReadOnly, operation, mPath,
                     QStringLiteral("Die Tabelle %1 ist nur zum Lesen geöffnet.").arg(mPath), 0, 0, GenCodeReadOnly,
                     field);
}

Error TableFile::needsExclusive(const QString &operation) const
{
    return makeError(ErrorKind::NeedsExclusive, operation, mPath,
                     QStringLiteral("Die Tabelle %1 muss dafür exklusiv geöffnet sein.").arg(mPath), 0, 0,
                     GenCodeShared);
}

Result<std::unique_ptr<TableFile>> TableFile::open(const QString &path, const OpenOptions &options)
{
    const QString op = QStringLiteral("DBSERVER");
    const QByteArray native = QFile::encodeName(path);
    // An exclusive lock needs a descriptor open for writing.
    const bool writable = !options.readOnly || !options.shared;
    int fd = fileio::openWithoutAccessTime(native.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return makeOsError(op, path, errno, QStringLiteral("Öffnen"));

    // From here on the table owns the descriptor, so each early return below closes it through the
    // destructor. The destructor's flush then finds no collected records and writes none.
    std::unique_ptr<TableFile> table(new TableFile);
    table->mFd = fd;
    table->mPath = path;
    table->mOptions = options;

    // Each open keeps a lock on this one byte for as long as it lasts: shared opens take it in
    // shared mode and get along with each other, while an exclusive open conflicts with both
    // kinds. It is tried without waiting, so a conflict is reported at once as InUse.
    const int lockResult = filelock::tryLock(
        fd, filelock::ShareRegion, 1, options.shared ? filelock::Mode::Shared : filelock::Mode::Exclusive);
    if (lockResult == EAGAIN || lockResult == EACCES)
        return inUse(op, path);
    if (lockResult != 0)
        return table->ioError(op, QStringLiteral("Sperren"), lockResult);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return table->ioError(op, QStringLiteral("Öffnen"), errno);
    const qint64 size = st.st_size;
    QByteArray fixed(HeaderSize, '\0');
    if (size < HeaderSize || !preadAll(fd, fixed.data(), HeaderSize, 0))
        return makeError(ErrorKind::Corrupt, op, path,
                         QStringLiteral("Die Tabelle %1 ist beschädigt: der Dateikopf ist unvollständig.").arg(path),
                         0, SubCodeCorrupt, GenCodeCorruption);
    // The header is read twice: the fixed part tells how long the whole header is, and only then
    // can the field descriptions behind it be read and parsed.
    Result<TableHeader> fixedHeader = parseFixedHeader(fixed, path);
    if (!fixedHeader)
        return fixedHeader.error();
    const int headerLength = fixedHeader->headerLength;
    // A usable header has at least one byte after its fixed part and lies wholly within the file.
    // The check also bounds the buffer allocated next, as the length comes from the file itself.
    if (headerLength < HeaderSize + 1 || headerLength > size)
        return makeError(ErrorKind::Corrupt, op, path,
                         QStringLiteral("Die Tabelle %1 ist beschädigt: der Dateikopf ist unvollständig.").arg(path),
                         0, SubCodeCorrupt, GenCodeCorruption);
    QByteArray headerBytes(headerLength, '\0');
    if (!preadAll(fd, headerBytes.data(), headerLength, 0))
        return table->ioError(op, QStringLiteral("Lesen"), errno);
    Result<TableHeader> header = parseHeader(headerBytes, path);
    if (!header)
        return header.error();
    table->mHeader = header.value();

    // The size after the header: an append by another workstation between
    // the two reads makes the file longer, never the count larger than it.
    if (::fstat(fd, &st) != 0)
        return table->ioError(op, QStringLiteral("Öffnen"), errno);
    // The division drops a record that is only partly there. With a header of 296 bytes, records
    // of 50 and a file of 1000, 704 / 50 gives 14 whole records; the remaining 4 bytes do not
    // count.
    const qint64 available = (qint64(st.st_size) - headerLength) / table->mHeader.recordLength;
    table->mHeldRecords = std::max<qint64>(available, 0);
    table->mCount = table->mHeader.recordCount;
    if (qint64(table->mHeader.recordCount) > available) {
        table->mWarning = makeError(
            ErrorKind::Corrupt, op, path,
            QStringLiteral("Die Tabelle %1 ist beschädigt: der Dateikopf nennt %2 Sätze, die Datei enthält nur %3. "
                           "Sie wurde nur zum Lesen geöffnet.")
                .arg(path)
                .arg(table->mHeader.recordCount)
                .arg(available),
            0, SubCodeCorrupt, GenCodeCorruption);
        table->mCount = quint32(available);
        // Set before the memo file is opened below, so that it is opened read-only too, and
        // collectsAppends() answers false for this table.
        table->mOptions.readOnly = true;
    }
    // Nothing is collected yet, so every known record counts as being on file.
    table->mWrittenCount = table->mCount;

    if (table->mHeader.hasMemoFields()) {
        // The version decides which memo file is looked for first: .dbt for the dBASE III memo
        // version, .fpt for the others. Only for plain dBASE III is .dbt tried as a second choice,
        // and dbt then follows the file found, since it selects the format passed to
        // MemoFile::open.
        bool dbt = table->mHeader.version == VersionDbase3Memo;
        const QString base = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName();
        const QString expected = base + (dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt"));
        std::optional<QString> memoPath = pathresolver::findExisting(expected);
        if (!memoPath && table->mHeader.version == VersionDbase3) {
            // Some writers mark a table with a .dbt memo file as plain dBASE III.
            memoPath = pathresolver::findExisting(base + QStringLiteral(".dbt"));
            dbt = memoPath.has_value();
        }
        if (!memoPath)
            return makeError(ErrorKind::MissingMemo, op, expected,
                             QStringLiteral("Die Memodatei zur Tabelle %1 fehlt.").arg(path), 0, SubCodeMemoMissing,
                             GenCodeOpen);
        Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(
            *memoPath, table->mOptions.readOnly, dbt ? MemoFile::Format::Dbt : MemoFile::Format::Fpt);
        if (!memo)
            return memo.error();
        table->mMemo = std::move(memo.value());
        // Memos must be held back exactly when records are: both then reach the disk in flush, in
        // the order set there.
        table->mMemo->setBuffered(table->collectsAppends());
    }
    return table;
}

TableFile::~TableFile()
{
    if (mFd >= 0) {
        (void)flush();
        ::close(mFd);
    }
}

Status TableFile::flush()
{
    // The memos first: the records about to be written point at them.
    if (mMemo) {
        if (Status s = mMemo->flush(); s.failed())
            return s;
    }
    if (mTail.isEmpty())
        return {};
    const QString op = QStringLiteral("COMMIT");
    // The block starts where the end-of-file marker stood and overwrites it. With a header of 296
    // bytes, records of 50 and 10 records written, that is byte 796.
    const qint64 offset = mHeader.headerLength + qint64(mWrittenCount) * mHeader.recordLength;
    mTail.append(char(EndOfFile));
    const bool written = pwriteAll(mFd, mTail.constData(), mTail.size(), offset);
    // The marker is taken off again whether or not the write worked, so mTail holds whole records
    // only. After a failure the records stay collected, and a later flush writes them to the same
    // place.
    mTail.chop(1);
    if (!written)
        return ioError(op, QStringLiteral("Schreiben"), errno);
    char head[8];
    putCountAndDate(head, mCount, QDate::currentDate());
    // Only bytes 1 to 7, the date and the record count, are written. Byte 0 holds the version and
    // stays as it is on file; head[0] was never filled in here.
    if (!pwriteAll(mFd, head + 1, 7, 1))
        return ioError(op, QStringLiteral("Schreiben"), errno);
    // Moves the dividing line only after both writes succeeded. Until then readRecord must go on
    // finding these records in mTail.
    mWrittenCount = mCount;
    mHeldRecords = std::max(mHeldRecords, qint64(mCount));
    // The buffer keeps its size for the next block of records.
    mTail.resize(0);
    return {};
}

Result<quint32> TableFile::refreshCount()
{
    // Nobody else can append to a table this open holds exclusively.
    if (!mOptions.shared && (mSoleCountKnown || !mTail.isEmpty()))
        return mCount;
    char head[8];
    if (!preadAll(mFd, head, 8, 0))
        return ioError(QStringLiteral("RECCOUNT"), QStringLiteral("Lesen"), errno);
    const qint64 claimed = readLE32(head + 4);
    // The records the file holds only need asking for when the header
    // claims more than the file held when last asked (records are written
    // before the count).
    if (claimed > mHeldRecords) {
        struct stat st {};
        if (::fstat(mFd, &st) != 0)
            return ioError(QStringLiteral("RECCOUNT"), QStringLiteral("Lesen"), errno);
        mHeldRecords = std::max<qint64>((qint64(st.st_size) - mHeader.headerLength) / mHeader.recordLength, 0);
    }
    // The header is never believed beyond the records the file holds: if it claims 12 and there
    // are 10 whole ones, the count is 10.
    mCount = quint32(std::clamp<qint64>(claimed, 0, mHeldRecords));
    // This line is reached only with an empty mTail: shared and read-only opens collect nothing,
    // and an exclusive open with collected records has returned above. So all counted records are
    // on file.
    mWrittenCount = mCount;
    mSoleCountKnown = true;
    return mCount;
}

Status TableFile::readRecord(quint32 recno, char *buffer) const
{
    // The test for a non-empty mTail matters on a shared open: appendRecord raises mCount there
    // without moving mWrittenCount, and such records must be read from the file. In mTail, the
    // record after mWrittenCount sits at offset 0; with 10 written, record 12 starts one record
    // length in.
    if (recno > mWrittenCount && !mTail.isEmpty() && recno <= mCount) {
        std::memcpy(buffer, mTail.constData() + qint64(recno - mWrittenCount - 1) * mHeader.recordLength,
                    size_t(mHeader.recordLength));
        return {};
    }
    // Record numbers start at 1, so the caller must not pass 0; a number past the end of the file
    // shows up as a failed read.
    const qint64 offset = mHeader.headerLength + qint64(recno - 1) * mHeader.recordLength;
    if (!preadAll(mFd, buffer, mHeader.recordLength, offset))
        return makeOsError(QStringLiteral("GOTO"), mPath, errno, QStringLiteral("Lesen"));
    return {};
}

Status TableFile::readRecords(quint32 first, quint32 count, char *buffer) const
{
    if (!mTail.isEmpty() && first + count - 1 > mWrittenCount) {
        // The collected part from memory, the rest from the file.
        const quint32 onFile = first <= mWrittenCount ? mWrittenCount - first + 1 : 0;
        for (quint32 i = onFile; i < count; ++i) {
            if (Status s = readRecord(first + i, buffer + qint64(i) * mHeader.recordLength); s.failed())
                return s;
        }
        count = onFile;
        if (count == 0)
            return {};
    }
    const qint64 offset = mHeader.headerLength + qint64(first - 1) * mHeader.recordLength;
    if (!preadAll(mFd, buffer, qint64(count) * mHeader.recordLength, offset))
        return makeOsError(QStringLiteral("GOTO"), mPath, errno, QStringLiteral("Lesen"));
    return {};
}

Status TableFile::writeRecordBytes(quint32 recno, int offset, const char *bytes, int length)
{
    if (mOptions.readOnly)
        return needsWrite(QStringLiteral("COMMIT"));
    // A record still in mTail is changed there and reaches the file with the next flush. The memos
    // need no flush in this case, as flush writes them ahead of the records anyway.
    if (recno > mWrittenCount && !mTail.isEmpty() && recno <= mCount) {
        std::memcpy(mTail.data() + qint64(recno - mWrittenCount - 1) * mHeader.recordLength + offset, bytes,
                    size_t(length));
        return {};
    }
    // A record on file must not point at memos still in memory.
    if (mMemo) {
        if (Status s = mMemo->flush(); s.failed())
            return s;
    }
    // offset and length are taken as given: the caller must keep them within recordLength, or the
    // write runs into the next record.
    const qint64 position = mHeader.headerLength + qint64(recno - 1) * mHeader.recordLength + offset;
    if (!pwriteAll(mFd, bytes, length, position))
        return ioError(QStringLiteral("COMMIT"), QStringLiteral("Schreiben"), errno);
    return {};
}

Result<quint32> TableFile::appendRecord(const char *record, const std::function<Status(quint32)> &whileLocked,
                                        const std::function<Status(quint32)> &beforeWrite,
                                        const std::function<void()> &beforeWait)
{
    const QString op = QStringLiteral("APPEND");
    if (mOptions.readOnly)
        return needsWrite(op);
    // An exclusive open holds the whole table from its open on: no lock.
    const bool shared = mOptions.shared;
    int lockResult = 0;
    if (shared) {
        // The lock is first tried without waiting, so that beforeWait runs only when somebody else
        // holds it. The second call then waits, up to the configured timeout.
        lockResult = filelock::tryLock(mFd, filelock::HeaderRegion, 1, filelock::Mode::Exclusive);
        if (lockResult == EAGAIN || lockResult == EACCES) {
            if (beforeWait)
                beforeWait();
            lockResult = filelock::lock(mFd, filelock::HeaderRegion, 1, filelock::Mode::Exclusive,
                                        filelock::timeoutMs());
        }
    }
    if (lockResult != 0)
        return makeError(ErrorKind::Locked, op, mPath,
                         QStringLiteral("Die Tabelle %1 konnte zum Anfügen nicht gesperrt werden.").arg(mPath),
                         OsLockViolation, 0, GenCodeAppendLock);
    // Releases the header lock on every way out below, error returns included. It is declared
    // before the callbacks run, so whileLocked still works under the lock; on an exclusive open it
    // does nothing.
    struct Unlock {
        int fd;
        bool locked;
        ~Unlock()
        {
            if (locked)
                filelock::unlock(fd, filelock::HeaderRegion, 1);
        }
    } unlock{mFd, shared};

    // A collected append touches neither the record area nor the header of the file, so the work
    // is a copy into mTail. The record gets its final number at once, and readRecord finds it
    // there.
    if (collectsAppends()) {
        // Nobody else writes: the count is known and the header is written on flush.
        if (!mSoleCountKnown && mTail.isEmpty()) {
            if (Result<quint32> c = refreshCount(); !c)
                return c.error();
        }
        // The count is a 32-bit number; one more record would wrap it to 0.
        if (mCount == 0xFFFFFFFFu)
            return makeError(ErrorKind::Io, op, mPath, QStringLiteral("Die Tabelle %1 ist voll.").arg(mPath));
        // Runs before anything has changed, so an error here leaves the table and its count as
        // they were.
        if (beforeWrite) {
            if (Status s = beforeWrite(mCount + 1); s.failed())
                return s.error();
        }
        mTail.append(record, mHeader.recordLength);
        ++mCount;
        // The record is already in mTail and counted, so the callback can read it by its number.
        // Its error is returned, but the record is not taken back.
        if (whileLocked) {
            if (Status s = whileLocked(mCount); s.failed())
                return s.error();
        }
        return mCount;
    }

    char head[8];
    if (!preadAll(mFd, head, 8, 0))
        return ioError(op, QStringLiteral("Lesen"), errno);
    // The count is read under the lock rather than taken from mCount, since another workstation
    // may have appended in the meantime. Two writers with the same old count would put their
    // records in the same place.
    const quint32 count = readLE32(head + 4);
    if (count == 0xFFFFFFFFu)
        return makeError(ErrorKind::Io, op, mPath, QStringLiteral("Die Tabelle %1 ist voll.").arg(mPath));
    if (beforeWrite) {
        if (Status s = beforeWrite(count + 1); s.failed())
            return s.error();
    }
    // The new record begins on the old end-of-file marker. With a header of 296 bytes, records of
    // 50 and a count of 10, record 11 starts at byte 796 and the new marker lands at 846.
    const qint64 offset = mHeader.headerLength + qint64(count) * mHeader.recordLength;
    // Record and marker share one buffer, so they go out together through a single pwriteAll.
    QByteArray bytes(mHeader.recordLength + 1, Qt::Uninitialized);
    std::memcpy(bytes.data(), record, size_t(mHeader.recordLength));
    bytes[mHeader.recordLength] = char(EndOfFile);
    if (!pwriteAll(mFd, bytes.constData(), bytes.size(), offset))
        return ioError(op, QStringLiteral("Schreiben"), errno);
    // The count follows the record: until this write, readers go by the old count and do not see
    // the new bytes. The eight header bytes read above are reused, and byte 0 is left out of the
    // write.
    putCountAndDate(head, count + 1, appendDate());
    if (!pwriteAll(mFd, head + 1, 7, 1))
        return ioError(op, QStringLiteral("Schreiben"), errno);
    mCount = count + 1;
    // Raised along with the count, so that refreshCount need not ask for the file size after each
    // of our own appends.
    mHeldRecords = std::max(mHeldRecords, qint64(mCount));
    if (whileLocked) {
        if (Status s = whileLocked(mCount); s.failed())
            return s.error();
    }
    return mCount;
}

Status TableFile::setStructuralIndexFlag(bool present)
{
    const QString op = QStringLiteral("SETINDEX");
    if (mOptions.readOnly)
        return needsWrite(op);
    // Waits for the lock up to the timeout. Appends on shared opens use the same region, so their
    // header writes and this one take turns.
    if (filelock::lock(mFd, filelock::HeaderRegion, 1, filelock::Mode::Exclusive, filelock::timeoutMs()) != 0)
        return makeError(ErrorKind::Locked, op, mPath,
                         QStringLiteral("Der Kopf der Tabelle %1 konnte nicht gesperrt werden.").arg(mPath),
                         OsLockViolation, 0, GenCodeLock);
    char flags = 0;
    Status result;
    if (!preadAll(mFd, &flags, 1, 28)) {
        result = ioError(op, QStringLiteral("Lesen"), errno);
    } else {
        // The flag byte is read from the file and only bit 0 is changed; its other bits go back as
        // they were. For example, 0x02 becomes 0x03 when set, and 0x02 again when cleared.
        flags = char(present ? (flags | 0x01) : (flags & ~0x01));
        if (!pwriteAll(mFd, &flags, 1, 28))
            result = ioError(op, QStringLiteral("Schreiben"), errno);
        else
            mHeader.flags = static_cast<unsigned char>(flags);
    }
    // Errors above are gathered in result instead of being returned, so that this single unlock is
    // reached on each path after the lock was taken.
    filelock::unlock(mFd, filelock::HeaderRegion, 1);
    return result;
}

Status TableFile::lockRecord(quint32 recno)
{
    if (!mOptions.shared)
        return {};
    // Each record has a lock byte of its own at RecordRegion + recno, so locks on different
    // records do not disturb each other. If the lock is still held elsewhere after the timeout,
    // the caller gets Locked.
    const int result = filelock::lock(mFd, filelock::RecordRegion + recno, 1, filelock::Mode::Exclusive,
                                      filelock::timeoutMs());
    if (result != 0)
        return makeError(ErrorKind::Locked, QStringLiteral("COMMIT"), mPath,
                         QStringLiteral("Satz %1 der Tabelle %2 ist gesperrt.").arg(recno).arg(mPath),
                         OsLockViolation, 0, GenCodeLock);
    return {};
}

void TableFile::unlockRecord(quint32 recno)
{
    if (mOptions.shared)
        filelock::unlock(mFd, filelock::RecordRegion + recno, 1);
}

Status TableFile::lockMemo()
{
    if (!mOptions.shared)
        return {};
    // The lock is taken on the table's descriptor, not on the memo file's, so those who write
    // memos must all go through the table to exclude one another.
    const int result =
        filelock::lock(mFd, filelock::MemoRegion, 1, filelock::Mode::Exclusive, filelock::timeoutMs());
    if (result != 0)
        return makeError(ErrorKind::Locked, QStringLiteral("COMMIT"), mPath,
                         QStringLiteral("Die Memodatei der Tabelle %1 ist gesperrt.").arg(mPath), OsLockViolation, 0,
                         GenCodeLock);
    return {};
}

void TableFile::unlockMemo()
{
    if (mOptions.shared)
        filelock::unlock(mFd, filelock::MemoRegion, 1);
}

Status TableFile::replaceWith(const QByteArray &contents, const QString &operation)
{
    // The new contents hold every record in clear: under a name the next
    // database check recognises, should this process be killed before the rename.
    const std::unique_ptr<TemporarySet> temporaries = TemporarySet::claim(mPath);
    if (!temporaries)
        return makeOsError(operation, mPath, errno, QStringLiteral("Anlegen"));
    const QString temp = temporaries->path(QLatin1Char('.') + QFileInfo(mPath).suffix());
    const QByteArray native = QFile::encodeName(temp);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return makeOsError(operation, temp, errno, QStringLiteral("Anlegen"));
    // The contents are forced to disk before the rename. Otherwise a power failure could leave the
    // table's name pointing at a file whose data never arrived.
    const bool ok = writeAll(fd, contents.constData(), contents.size()) && ::fsync(fd) == 0;
    // Saved here because close and unlink may overwrite errno before the error is built.
    const int err = errno;
    ::close(fd);
    // rename swaps the name in one step: the path leads to the complete old file or the complete
    // new one. When writing or renaming fails, the old table is still in place and only the
    // temporary file is removed.
    if (!ok || ::rename(native.constData(), QFile::encodeName(mPath).constData()) != 0) {
        const int renameErr = ok ? errno : err;
        ::unlink(native.constData());
        return makeOsError(operation, mPath, renameErr, QStringLiteral("Schreiben"));
    }
    return reopenAfterReplace(operation);
}

Status TableFile::reopenAfterReplace(const QString &operation)
{
    // After the rename mFd still refers to the old file, which no longer has a name, so the table
    // must be opened again. The header need not be parsed anew: the field layout was copied
    // unchanged, and only date and count differ.
    const int fd = ::open(QFile::encodeName(mPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return makeOsError(operation, mPath, errno, QStringLiteral("Öffnen"));
    ::close(mFd);
    mFd = fd;
    // The lock held so far belongs to the old file and does not cover the new one.
    filelock::tryLock(mFd, filelock::ShareRegion, 1, filelock::Mode::Exclusive);
    // Both values describe the old file. Clearing them makes refreshCount read the header and ask
    // for the new size. It also needs an empty mTail, or it would return the old count; zap and
    // pack see to that by flushing first.
    mSoleCountKnown = false;
    mHeldRecords = 0;
    return refreshCount().ok() ? Status() : Status(ioError(operation, QStringLiteral("Lesen"), errno));
}

Status TableFile::zap()
{
    const QString op = QStringLiteral("ZAP");
    if (mOptions.readOnly)
        return needsWrite(op);
    if (mOptions.shared)
        return needsExclusive(op);
    if (Status s = flush(); s.failed())
        return s;
    // The header is copied from the file rather than built anew, so that the field descriptions
    // and everything else in it stay byte for byte; only date and count are then changed.
    QByteArray contents(mHeader.headerLength, '\0');
    if (!preadAll(mFd, contents.data(), mHeader.headerLength, 0))
        return ioError(op, QStringLiteral("Lesen"), errno);
    putCountAndDate(contents.data(), 0, QDate::currentDate());
    contents.append(char(EndOfFile));
    // The table first: should the memo file then fail, no record points into it.
    if (Status s = replaceWith(contents, op); s.failed())
        return s;
    if (mMemo) {
        // Path and format are copied out before the memo object is destroyed. It has to go first,
        // since its descriptor would stay with the old memo file once that is replaced.
        const QString memoPath = mMemo->path();
        const MemoFile::Format format = mMemo->format();
        mMemo.reset();
        if (format == MemoFile::Format::Dbt) {
            // dBASE III memo file: a 512-byte header with the next free block 1.
            QByteArray header(512, '\0');
            writeLE32(header.data(), 1);
            QSaveFile file(memoPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || !file.commit())
                return makeError(ErrorKind::Io, op, memoPath,
                                 QStringLiteral("Die Memodatei %1 konnte nicht geleert werden.").arg(memoPath));
        } else if (Status s = MemoFile::create(memoPath); s.failed()) {
            return s;
        }
        Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(memoPath, false, format);
        if (!memo)
            return memo.error();
        mMemo = std::move(memo.value());
        // Buffering is a setting of the MemoFile object, so the new one has to be told again, as
        // in open.
        mMemo->setBuffered(collectsAppends());
    }
    return {};
}

Status TableFile::pack(const std::function<bool(quint32, const char *)> &drop)
{
    const QString op = QStringLiteral("PACK");
    if (mOptions.readOnly)
        return needsWrite(op);
    if (mOptions.shared)
        return needsExclusive(op);
    if (Status s = flush(); s.failed())
        return s;
    if (Result<quint32> c = refreshCount(); !c)
        return c.error();
    QByteArray contents(mHeader.headerLength, '\0');
    if (!preadAll(mFd, contents.data(), mHeader.headerLength, 0))
        return ioError(op, QStringLiteral("Lesen"), errno);
    const int length = mHeader.recordLength;
    // Room for all records and the marker is reserved at once, so the buffer does not grow by
    // copying. The whole packed table is held in memory until it is written.
    contents.reserve(mHeader.headerLength + qint64(mCount) * length + 1);
    QByteArray record(length, Qt::Uninitialized);
    quint32 kept = 0;
    for (quint32 recno = 1; recno <= mCount; ++recno) {
        if (Status s = readRecord(recno, record.data()); s.failed())
            return s;
        // A deleted record has '*' in its first byte, and drop is not asked about it. drop sees
        // the number from before packing. The rest move up: if 2 of 4 records is dropped, 3
        // becomes 2 and 4 becomes 3, so record numbers kept elsewhere no longer fit.
        if (record.at(0) == '*' || (drop && drop(recno, record.constData())))
            continue;
        contents.append(record);
        ++kept;
    }
    contents.append(char(EndOfFile));
    // Put in last because the number of kept records is known only after the loop.
    putCountAndDate(contents.data(), kept, QDate::currentDate());
    return replaceWith(contents, op);
}

namespace {

Error alreadyThere(const QString &operation, const QString &path)
{
    return makeError(ErrorKind::Exists, operation, path, QStringLiteral("Die Datei %1 besteht bereits.").arg(path),
                     OsFileExists, 0, GenCodeCreate);
}

// Writes contents under a temporary name beside path and links it to path;
// Exists when path exists (then nothing is changed).
Status linkNew(const QString &path, const QByteArray &contents, const QString &operation)
{
    const QByteArray native = QFile::encodeName(path);
    const QString temp = siblingTemp(path);
    const QByteArray tempNative = QFile::encodeName(temp);
    const int fd = ::open(tempNative.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return makeOsError(operation, temp, errno, QStringLiteral("Anlegen"));
    const bool ok = writeAll(fd, contents.constData(), contents.size()) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tempNative.constData());
        return makeOsError(operation, path, err, QStringLiteral("Anlegen"));
    }
    // link gives the finished file its real name and fails with EEXIST if that name is taken,
    // where rename would replace the other file. The temporary name is removed either way; after a
    // success the data live on under path.
    const int linked = ::link(tempNative.constData(), native.constData());
    const int linkErr = errno;
    ::unlink(tempNative.constData());
    if (linked != 0)
        return linkErr == EEXIST ? alreadyThere(operation, path) : makeOsError(operation, path, linkErr, QStringLiteral("Anlegen"));
    return {};
}

bool needsMemo(const Structure &structure)
{
    for (const FieldSpec &f : structure) {
        // A lower-case m counts as well. The cast keeps a type byte above 127 from turning into a
        // negative number.
        if (QChar::toUpper(static_cast<unsigned char>(f.type)) == 'M')
            return true;
    }
    return false;
}

} // namespace

Status TableFile::create(const QString &path, const Structure &structure)
{
    const QString op = QStringLiteral("DBCREATE");
    if (std::optional<QString> problem = checkStructure(structure))
        return makeError(ErrorKind::InvalidArgument, op, path, *problem, 0, 0, GenCodeCreate);
    // One spelling per file: QVPW_HS.dbf beside QVPW_HS.DBF would be a
    // second table under the same name.
    if (pathresolver::findExisting(path))
        return alreadyThere(op, path);

    QByteArray contents = buildHeader(structure, QDate::currentDate());
    contents.append(char(EndOfFile));
    if (needsMemo(structure)) {
        // The memo file is made before the table, so that nobody can find a new table without its
        // memo file, which open would refuse with MissingMemo.
        const QString memoPath = memoPathFor(path);
        const std::optional<QString> found = pathresolver::findExisting(memoPath);
        // Something other than a regular file under the memo name, such as a directory, is an
        // error here, before the table is created.
        if (found && !QFileInfo(*found).isFile())
            return makeError(ErrorKind::Io, op, memoPath,
                             QStringLiteral("Die Memodatei %1 konnte nicht angelegt werden: an ihrer Stelle liegt "
                                            "keine Datei.")
                                 .arg(memoPath),
                             0, 0, GenCodeWrite);
        if (!found) {
            Status s = linkNew(memoPath, MemoFile::emptyFile(), op);
            // Exists means that another process created the memo file after the search above. It
            // is kept just like one found at once, and the table is still created.
            if (s.failed() && s.error().kind != ErrorKind::Exists)
                return s;
        }
    }
    return linkNew(path, contents, op);
}

Status TableFile::recreate(const QString &path, const Structure &structure)
{
    const QString op = QStringLiteral("DBCREATE");
    if (std::optional<QString> problem = checkStructure(structure))
        return makeError(ErrorKind::InvalidArgument, op, path, *problem, 0, 0, GenCodeCreate);
    const QByteArray native = QFile::encodeName(path);
    // Refuse to replace a table that somebody has open.
    const int existing = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (existing >= 0) {
        // Each open table holds this byte in shared or exclusive mode, so the exclusive lock is
        // refused while anybody has the table open.
        const int lockResult = filelock::tryLock(existing, filelock::ShareRegion, 1, filelock::Mode::Exclusive);
        ::close(existing);
        if (lockResult == EAGAIN || lockResult == EACCES)
            return inUse(op, path);
    }
    // A missing file is no error, so recreate also works where there was no table. The old files
    // must be gone before create runs: it refuses an existing table and would keep an existing
    // memo file with its contents.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return makeOsError(op, path, errno, QStringLiteral("Löschen"));
    if (needsMemo(structure)) {
        const QString memoPath = memoPathFor(path);
        if (::unlink(QFile::encodeName(memoPath).constData()) != 0 && errno != ENOENT)
            return makeOsError(op, memoPath, errno, QStringLiteral("Löschen"));
    }
    return create(path, structure);
}

} // namespace dbf
