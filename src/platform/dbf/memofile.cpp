/*
 * Stores and fetches variable-length memo texts in block-structured files, in a big-endian format
 * with a length before each text and in a little-endian one whose texts end at a marker byte. New
 * memos take a run of blocks past both the header's free pointer and the end of the file; their
 * bytes are written first and the header after them. In buffered mode they gather in mTail under
 * block numbers that are already final, and flush() writes them out. Reads look in mTail first,
 * then in the file through mReadBuffer, with mKnownSize sparing most size queries.
 */
#include "memofile.h"

#include "platform/dbf/tableformat.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/fileio.h"
#include "platform/system/systemerrortext.h"

using fileio::preadAll;
using fileio::pwriteAll;
using fileio::writeAll;

namespace dbf {

namespace {

constexpr int MemoHeaderSize = 512;
constexpr int DefaultBlockSize = 64;
// Collected memos are written once they reach this size.
constexpr qint64 kTailLimit = 256 * 1024;
// The read buffer is kept up to this size.
constexpr qint64 kKeptBuffer = 64 * 1024;

// Appends a memo's blocks (type, length, bytes, zeros to the block boundary).
void appendBlocks(QByteArray &to, const QByteArray &bytes, qint64 blocks, int blockSize)
{
    // blocks must be the caller's rounded-up count for the same blockSize: with fewer, the memset
    // length below would wrap around. The write position is taken after the resize, which may move
    // the storage.
    const qsizetype start = to.size();
    to.resize(start + qsizetype(blocks) * blockSize, '\0');
    char *p = to.data() + start;
    writeBE32(p, 1);
    writeBE32(p + 4, quint32(bytes.size()));
    std::memcpy(p + 8, bytes.constData(), size_t(bytes.size()));
    std::memset(p + 8 + bytes.size(), 0, size_t(blocks * blockSize - 8 - bytes.size()));
}

} // namespace

Result<std::unique_ptr<MemoFile>> MemoFile::open(const QString &path, bool readOnly, Format format)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = fileio::openWithoutAccessTime(native.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, before building the error texts can overwrite it.
        const int err = errno;
        if (err == ENOENT)
            return makeError(ErrorKind::MissingMemo, QStringLiteral("DBSERVER"), path,
                             QStringLiteral("Die Memodatei %1 fehlt.").arg(path), 0, SubCodeMemoMissing,
                             GenCodeOpen);
        return makeOsError(QStringLiteral("DBSERVER"), path, err, QStringLiteral("Öffnen"));
    }
    // From here the object owns the descriptor, so the error returns below close it through the
    // destructor. The constructor is private, which rules out make_unique.
    std::unique_ptr<MemoFile> memo(new MemoFile);
    memo->mFd = fd;
    memo->mPath = path;
    memo->mReadOnly = readOnly;
    memo->mFormat = format;
    // This format's block size is fixed at 512, so its header is not read until a memo is
    // appended.
    if (format == Format::Dbt) {
        memo->mBlockSize = 512;
        return memo;
    }
    char header[8];
    if (!preadAll(fd, header, 8, 0))
        return makeError(ErrorKind::Corrupt, QStringLiteral("DBSERVER"), path,
                         QStringLiteral("Die Memodatei %1 ist beschädigt: der Dateikopf fehlt.").arg(path), 0,
                         SubCodeCorrupt, GenCodeCorruption);
    // The casts keep bytes from 0x80 up from being sign-extended where char is signed. Bytes 0x00
    // 0x40 give 64, and two zero bytes give 0, which is refused because every block calculation
    // divides by this value.
    const int blockSize = (static_cast<unsigned char>(header[6]) << 8) | static_cast<unsigned char>(header[7]);
    if (blockSize < 1)
        return makeError(ErrorKind::Corrupt, QStringLiteral("DBSERVER"), path,
                         QStringLiteral("Die Memodatei %1 ist beschädigt: Blockgröße 0.").arg(path), 0,
                         SubCodeCorrupt, GenCodeCorruption);
    memo->mBlockSize = blockSize;
    return memo;
}

QByteArray MemoFile::emptyFile()
{
    QByteArray header(MemoHeaderSize, '\0');
    // The free pointer counts blocks, not bytes: 512 / 64 = 8, the block right behind the header.
    writeBE32(header.data(), quint32(MemoHeaderSize / DefaultBlockSize));
    header[6] = char(DefaultBlockSize >> 8);
    header[7] = char(DefaultBlockSize & 0xff);
    return header;
}

Status MemoFile::create(const QString &path)
{
    const QByteArray header = emptyFile();
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed creation
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || !file.commit())
        return makeError(ErrorKind::Io, QStringLiteral("DBCREATE"), path,
                         QStringLiteral("Die Memodatei %1 konnte nicht angelegt werden: %2").arg(path, systemerror::text(file)),
                         0, 0, GenCodeWrite);
    return {};
}

// With 64-byte blocks this is (512 + 63) / 64 = 8; with 100-byte blocks it is 611 / 100 = 6, which
// starts at byte 600, since block 5 would begin inside the header.
qint64 MemoFile::firstBlock() const
{
    // The first block wholly after the header, also where the block size
    // does not divide it.
    return (MemoHeaderSize + mBlockSize - 1) / mBlockSize;
}

// A failed flush cannot be reported from here, so a caller that needs the result calls flush()
// itself first.
MemoFile::~MemoFile()
{
    (void)flush();
    if (mFd >= 0)
        ::close(mFd);
}

Status MemoFile::flush()
{
    if (mTail.isEmpty())
        return {};
    if (!pwriteAll(mFd, mTail.constData(), mTail.size(), mTailStart * mBlockSize))
        return ioError(QStringLiteral("Schreiben"), errno);
    char header[4];
    // mTail always holds whole blocks, so the division is exact. With mTailStart 8 and 192 bytes
    // of 64-byte blocks, the header receives 8 + 3 = 11.
    writeBE32(header, quint32(mTailStart + mTail.size() / mBlockSize));
    if (!pwriteAll(mFd, header, 4, 0))
        return ioError(QStringLiteral("Schreiben"), errno);
    mKnownSize = std::max(mKnownSize, mTailStart * mBlockSize + mTail.size());
    // Cleared only after both writes succeeded. After a failure the memos stay readable through
    // view(), and the next flush() writes them again to the same place.
    mTail.clear();
    return {};
}

Error MemoFile::ioError(const QString &what, int err) const
{
    return makeOsError(QStringLiteral("MEMO"), mPath, err, what);
}

Result<QByteArray> MemoFile::read(quint32 block) const
{
    Result<QByteArrayView> bytes = view(block);
    if (!bytes)
        return bytes.error();
    // The copy outlives later reads and writes, which reuse the storage behind the view.
    return bytes->toByteArray();
}

Result<QByteArrayView> MemoFile::view(quint32 block) const
{
    if (block == 0)
        return QByteArrayView();
    // Block numbers from mTailStart on may not be in the file yet. With mTailStart 100 and 64-byte
    // blocks, block 103 lies at byte 192 of mTail. The view points into mTail itself, so appending
    // or flushing invalidates it.
    if (!mTail.isEmpty() && qint64(block) >= mTailStart) {
        const qint64 at = (qint64(block) - mTailStart) * mBlockSize;
        if (at + 8 <= mTail.size()) {
            const quint32 length = readBE32(mTail.constData() + at + 4);
            if (at + 8 + qint64(length) <= mTail.size())
                return QByteArrayView(mTail.constData() + at + 8, qsizetype(length));
        }
    }
    const qint64 offset = qint64(block) * mBlockSize;
    // The size is asked for only when the memo seems to reach past the
    // size last known (the file only grows while it is open).
    auto sizeCovers = [&](qint64 end) -> std::optional<Error> {
        if (end <= mKnownSize)
            return std::nullopt;
        struct stat st {};
        if (::fstat(mFd, &st) != 0)
            return ioError(QStringLiteral("Lesen"), errno);
        // Success means only that the size is fresh, not that it reaches end; the callers compare
        // against mKnownSize themselves.
        mKnownSize = st.st_size;
        return std::nullopt;
    };
    if (mFormat == Format::Dbt) {
        // No length is stored in this format, so only the first byte can be asked for; readDbt()
        // then searches for the end of the text.
        if (auto e = sizeCovers(offset + 1))
            return *e;
        return readDbt(block, mKnownSize);
    }
    auto pastEnd = [&] {
        return makeError(ErrorKind::Corrupt, QStringLiteral("FIELDGET"), mPath,
                         QStringLiteral("Die Memodatei %1 ist beschädigt: Block %2 liegt hinter dem Dateiende.")
                             .arg(mPath)
                             .arg(block),
                         0, SubCodeCorrupt, GenCodeCorruption);
    };
    if (auto e = sizeCovers(offset + 8))
        return *e;
    // A block number that falls inside the header is as wrong as one past the end: with 64-byte
    // blocks, block 7 would start at byte 448.
    if (offset < MemoHeaderSize || offset + 8 > mKnownSize)
        return pastEnd();
    // Head and text of most memos come with one read.
    constexpr qint64 kFirstRead = 512;
    // Near the end of the file fewer than 512 bytes may be left, and asking for more would make
    // the read fail.
    const qint64 first = std::min(kFirstRead, mKnownSize - offset);
    if (mReadBuffer.capacity() > kKeptBuffer)
        mReadBuffer = QByteArray(); // an unusually long memo's storage is not kept
    mReadBuffer.resize(qsizetype(std::max<qint64>(kFirstRead, mReadBuffer.size())));
    if (!preadAll(mFd, mReadBuffer.data(), first, offset))
        return ioError(QStringLiteral("Lesen"), errno);
    const quint32 length = readBE32(mReadBuffer.constData() + 4);
    // The stored length is checked against the file before the buffer grows, so a damaged length
    // ends as Corrupt instead of as an allocation of up to 4 GB.
    if (auto e = sizeCovers(offset + 8 + qint64(length)))
        return *e;
    if (offset + 8 + qint64(length) > mKnownSize)
        return pastEnd();
    // Only the rest is read, behind the bytes already there, which resize keeps. A 1000-byte memo
    // needs 1008 bytes, so 496 more follow the first 512.
    if (8 + qint64(length) > first) {
        mReadBuffer.resize(qsizetype(8 + qint64(length)));
        if (!preadAll(mFd, mReadBuffer.data() + first, 8 + qint64(length) - first, offset + first))
            return ioError(QStringLiteral("Lesen"), errno);
    }
    return QByteArrayView(mReadBuffer.constData() + 8, qsizetype(length));
}

Result<quint32> MemoFile::write(quint32 oldBlock, const QByteArray &bytes)
{
    if (mReadOnly)
        return makeError(ErrorKind::ReadOnly, QStringLiteral("MEMO"), mPath,
                         QStringLiteral("Die Memodatei %1 ist nur zum Lesen geöffnet.").arg(mPath), 0, 0,
                         GenCodeReadOnly);
    // Empty text takes no blocks; 0 is the number that view() answers with an empty result.
    if (bytes.isEmpty())
        return quint32(0);
    // Eight bytes of type and length count as well: with 64-byte blocks, 56 bytes of text fit in
    // one block and 57 need two.
    const qint64 needed = (8 + bytes.size() + mBlockSize - 1) / mBlockSize;
    // Further memos continue the collected run without asking the file for its free block, which
    // holds only while nobody else can allocate there.
    if (mBuffered && !mTail.isEmpty()) {
        const qint64 block = mTailStart + mTail.size() / mBlockSize;
        if (block + needed > 0xFFFFFFFFLL)
            return makeError(ErrorKind::Io, QStringLiteral("MEMO"), mPath,
                             QStringLiteral("Die Memodatei %1 ist voll.").arg(mPath), 0, 0, GenCodeWrite);
        appendBlocks(mTail, bytes, needed, mBlockSize);
        if (mTail.size() >= kTailLimit) {
            if (Status s = flush(); s.failed())
                return s.error();
        }
        // The number stays valid whether or not the flush above ran, since flush() writes each
        // memo to the block promised here.
        return quint32(block);
    }
    QByteArray data;
    appendBlocks(data, bytes, needed, mBlockSize);

    if (mFormat == Format::Dbt) {
        struct stat st {};
        if (::fstat(mFd, &st) != 0)
            return ioError(QStringLiteral("Schreiben"), errno);
        return appendDbt(bytes, st.st_size);
    }

    // Never over the old blocks: until the record points at the new ones, a
    // kill must leave the old record with its old memo. The old blocks stay
    // unused until the table is packed.
    (void)oldBlock;

    // Starts a new run, also after a flush has emptied mTail. In buffered mode the header is not
    // advanced until flush().
    const Result<qint64> next = nextFreeBlock(needed);
    if (!next)
        return next.error();
    if (mBuffered) {
        mTailStart = next.value();
        mTail = std::move(data);
        if (mTail.size() >= kTailLimit) {
            if (Status s = flush(); s.failed())
                return s.error();
        }
        return quint32(next.value());
    }
    if (Status s = writeBlocks(next.value(), data, needed); s.failed())
        return s.error();
    return quint32(next.value());
}

Result<qint64> MemoFile::nextFreeBlock(qint64 needed) const
{
    struct stat st {};
    if (::fstat(mFd, &st) != 0)
        return ioError(QStringLiteral("Schreiben"), errno);
    char header[4];
    if (!preadAll(mFd, header, 4, 0))
        return ioError(QStringLiteral("Lesen"), errno);
    // Never hand out blocks below the end of the file: a pointer left behind
    // by a writer that died before updating the header would otherwise be
    // given out twice.
    const qint64 endBlock = (qint64(st.st_size) + mBlockSize - 1) / mBlockSize;
    // endBlock is rounded up so that a partly filled last block is not reused: 1000 bytes in
    // 64-byte blocks give block 16, at byte 1024. firstBlock() covers a header whose pointer lies
    // too low.
    const qint64 next = std::max({qint64(readBE32(header)), endBlock, firstBlock()});
    // Block numbers and the header's free pointer are 32 bits wide, so the pointer behind the new
    // blocks has to fit too.
    if (next + needed > 0xFFFFFFFFLL)
        return makeError(ErrorKind::Io, QStringLiteral("MEMO"), mPath,
                         QStringLiteral("Die Memodatei %1 ist voll.").arg(mPath), 0, 0, GenCodeWrite);
    return next;
}

Status MemoFile::writeBlocks(qint64 next, const QByteArray &data, qint64 blocks)
{
    // The blocks first, then the header that hands them out.
    if (!pwriteAll(mFd, data.constData(), data.size(), next * mBlockSize))
        return ioError(QStringLiteral("Schreiben"), errno);
    char header[4];
    writeBE32(header, quint32(next + blocks));
    if (!pwriteAll(mFd, header, 4, 0))
        return ioError(QStringLiteral("Schreiben"), errno);
    return {};
}

Result<std::vector<quint32>> MemoFile::write(const std::vector<QByteArray> &memos)
{
    // Preset to 0, which is the result for empty memos; the loops below skip them.
    std::vector<quint32> blocks(memos.size(), 0);
    qint64 total = 0;
    int nonEmpty = 0;
    for (const QByteArray &bytes : memos) {
        if (!bytes.isEmpty()) {
            total += (8 + bytes.size() + mBlockSize - 1) / mBlockSize;
            ++nonEmpty;
        }
    }
    // Single writes handle the read-only error, the collecting in mTail and the other format, and
    // one memo alone gains nothing from batching. If one fails midway, the memos stored before it
    // remain as unused blocks.
    if (mReadOnly || mBuffered || mFormat != Format::Fpt || nonEmpty < 2) {
        for (size_t i = 0; i < memos.size(); ++i) {
            Result<quint32> block = write(0, memos[i]);
            if (!block)
                return block.error();
            blocks[i] = block.value();
        }
        return blocks;
    }
    QByteArray data;
    data.reserve(qsizetype(total) * mBlockSize);
    for (const QByteArray &bytes : memos) {
        if (!bytes.isEmpty())
            appendBlocks(data, bytes, (8 + bytes.size() + mBlockSize - 1) / mBlockSize, mBlockSize);
    }
    const Result<qint64> next = nextFreeBlock(total);
    if (!next)
        return next.error();
    if (Status s = writeBlocks(next.value(), data, total); s.failed())
        return s.error();
    // Repeats the rounding used for packing, so the numbers match the data. Memos of 10, 0 and 100
    // bytes starting at block 20 with 64-byte blocks get 20, 0 and 21, and the header moves to 23.
    qint64 at = next.value();
    for (size_t i = 0; i < memos.size(); ++i) {
        if (memos[i].isEmpty())
            continue;
        blocks[i] = quint32(at);
        at += (8 + memos[i].size() + mBlockSize - 1) / mBlockSize;
    }
    return blocks;
}

Result<QByteArrayView> MemoFile::readDbt(quint32 block, qint64 fileSize) const
{
    const qint64 offset = qint64(block) * mBlockSize;
    // Block 0 is the header, so a memo cannot start there.
    if (offset < mBlockSize || offset >= fileSize)
        return makeError(ErrorKind::Corrupt, QStringLiteral("FIELDGET"), mPath,
                         QStringLiteral("Die Memodatei %1 ist beschädigt: Block %2 liegt hinter dem Dateiende.")
                             .arg(mPath)
                             .arg(block),
                         0, SubCodeCorrupt, GenCodeCorruption);
    if (mReadBuffer.capacity() > kKeptBuffer)
        mReadBuffer = QByteArray();
    mReadBuffer.resize(0); // keeps the storage
    char chunk[512];
    for (qint64 at = offset; at < fileSize; at += qint64(sizeof chunk)) {
        const qint64 n = std::min<qint64>(qint64(sizeof chunk), fileSize - at);
        if (!preadAll(mFd, chunk, n, at))
            return ioError(QStringLiteral("Lesen"), errno);
        // The first 0x1A ends the text and is left out of it; without one, the text runs to the
        // end of the file.
        const char *end = static_cast<const char *>(std::memchr(chunk, 0x1A, size_t(n)));
        mReadBuffer.append(chunk, end ? end - chunk : n);
        if (end)
            break;
    }
    // An empty memo reads as no text at all, not as empty text.
    return mReadBuffer.isEmpty() ? QByteArrayView() : QByteArrayView(mReadBuffer);
}

Result<quint32> MemoFile::appendDbt(const QByteArray &bytes, qint64 fileSize)
{
    char header[4];
    if (!preadAll(mFd, header, 4, 0))
        return ioError(QStringLiteral("Lesen"), errno);
    const qint64 endBlock = (fileSize + mBlockSize - 1) / mBlockSize;
    // The 1 keeps block 0 for the header even where the stored pointer is 0.
    const qint64 next = std::max<qint64>({readLE32(header), endBlock, 1});
    QByteArray data = bytes;
    data.append("\x1a\x1a", 2);
    // The outer modulo avoids a whole block of padding when the text and its end marks already
    // fill the last one: 510 + 2 bytes need none, 511 + 2 need 511.
    data.append(QByteArray((mBlockSize - data.size() % mBlockSize) % mBlockSize, '\0'));
    if (!pwriteAll(mFd, data.constData(), data.size(), next * mBlockSize))
        return ioError(QStringLiteral("Schreiben"), errno);
    writeLE32(header, quint32(next + data.size() / mBlockSize));
    if (!pwriteAll(mFd, header, 4, 0))
        return ioError(QStringLiteral("Schreiben"), errno);
    return quint32(next);
}

} // namespace dbf
