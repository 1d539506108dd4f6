// FoxPro memo file (.fpt).
//
// Header (512 bytes): [0..3] next free block, big endian; [6..7] block size,
// big endian (FoxPro writes 64). Blocks are counted from the start of the
// file, so the first data block is the first that begins at or after byte
// 512 (512 / block size, rounded up where the block size does not divide
// 512). A memo occupies whole blocks: [0..3] type (1 text, 0 picture),
// [4..7] length, big endian, then the bytes, padded with zeros to the block
// boundary.
//
// A changed memo always goes to new blocks at the header's next free block
// (never below the end of the file); the header is advanced, and only then
// does the caller point the record at it. A writer killed on the way leaves
// the old record with its old memo, and at most unused blocks. Old blocks
// stay unused until the table is packed. Allocation reads the free-block
// pointer anew under the table's memo lock, so several workstations never
// hand out the same blocks.
//
// On a table held exclusively (setBuffered) new memos collect in memory and
// reach the file on flush(), the blocks first and the header after them;
// the table flushes them before any record that points at them is written.
//
// dBASE III tables (0x83) keep their memos in a .dbt file instead: 512-byte
// blocks, [0..3] next free block little endian, each memo's text ended by
// 0x1A 0x1A. Changed memos there always go to new blocks at the end.
#pragma once

#include "platform/dbf/dbferror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace dbf {

class MemoFile {
public:
    enum class Format { Fpt, Dbt };

    // Opens an existing memo file. Fails with MissingMemo (sub-code 2035)
    // when it does not exist, Corrupt when its header is impossible.
    static Result<std::unique_ptr<MemoFile>> open(const QString &path, bool readOnly, Format format = Format::Fpt);
    // Writes a new empty memo file (block size 64) to path, replacing it.
    static Status create(const QString &path);
    // The bytes of a new empty memo file.
    static QByteArray emptyFile();

    ~MemoFile();
    MemoFile(const MemoFile &) = delete;
    MemoFile &operator=(const MemoFile &) = delete;

    // The bytes of the memo starting at block; empty for block 0. Fails
    // with Corrupt when the block or its length lies past the end of file.
    Result<QByteArray> read(quint32 block) const;
    // The same bytes without a copy of their own: the view lies in this
    // file's read buffer and holds until the next read or write.
    Result<QByteArrayView> view(quint32 block) const;

    // Stores bytes in new blocks (oldBlock, the memo they replace, is left
    // as it is) and returns the block now holding them (0 for empty bytes).
    // The caller holds the table's memo lock.
    Result<quint32> write(quint32 oldBlock, const QByteArray &bytes);
    // Stores several memos like write, one after the other, with one read of
    // the header and one write of their blocks before one of the header;
    // returns their blocks in order (0 for empty ones).
    Result<std::vector<quint32>> write(const std::vector<QByteArray> &memos);

    // Collects new memos in memory until flush() (only for a table this
    // process holds exclusively; .dbt files always write at once).
    void setBuffered(bool buffered) { mBuffered = buffered && mFormat == Format::Fpt; }
    // Writes the collected memos and then the header's next free block.
    Status flush();
    bool hasPending() const { return !mTail.isEmpty(); }

    const QString &path() const { return mPath; }
    int blockSize() const { return mBlockSize; }
    Format format() const { return mFormat; }

private:
    MemoFile() = default;
    Error ioError(const QString &what, int err) const;
    qint64 firstBlock() const;
    // The first block a new memo of needed blocks may take: the header's
    // next free block, never below the end of the file; "full" past 2^32.
    Result<qint64> nextFreeBlock(qint64 needed) const;
    // Writes data (blocks long) at block next, then the header's next free block.
    Status writeBlocks(qint64 next, const QByteArray &data, qint64 blocks);

    Result<QByteArrayView> readDbt(quint32 block, qint64 fileSize) const;
    Result<quint32> appendDbt(const QByteArray &bytes, qint64 fileSize);

    QString mPath;
    Format mFormat = Format::Fpt;
    int mFd = -1;
    int mBlockSize = 64;
    bool mReadOnly = false;
    mutable qint64 mKnownSize = 0; // the file's size as last asked for
    // Memos are read into this buffer, kept from one read to the next: a
    // walk over every record then allocates nothing for its memos' bytes.
    mutable QByteArray mReadBuffer;
    bool mBuffered = false;
    QByteArray mTail;         // memos not yet written, from block mTailStart on
    qint64 mTailStart = 0;
};

} // namespace dbf
