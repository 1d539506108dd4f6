// One open table file with its memo file: the byte level under the data
// server. It keeps no copy of the records, only the header as read at open
// (field layout) and the record count last seen; every record read goes to
// the file, so other workstations' writes are seen.
//
// Invariants kept on every write:
// - a record is appended by writing the record and the end-of-file marker
//   first and the header count last, all under the header lock, with the
//   count read anew under that lock; a writer killed half-way leaves a file
//   longer than its header says, which opens with the header's count;
// - record writes go through one pwrite of the bytes that changed, under
//   the record's lock (an exclusive open, which holds the whole table from
//   its open on, takes no header, record or memo locks);
// - an exclusive open that is not read-only collects appended records (and
//   new memos) in memory and writes them on flush(): memos first, then the
//   records with the end-of-file marker, then the header count; the data
//   server flushes on COMMIT and CLOSE, the table itself when the collected
//   records grow large. A writer killed before the flush loses the records
//   appended since the last flush, never one before it, and never leaves a
//   count beyond the records the file holds;
// - pack and zap write a complete new file beside the old one and rename it
//   over the old one, and only on an exclusive open.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/memofile.h"
#include "platform/dbf/tableformat.h"

#include <functional>
#include <memory>

namespace dbf {

struct OpenOptions {
    bool shared = true;    // false: exclusive use, refused while anybody else has the file open
    bool readOnly = false;
};

class TableFile {
public:
    // Opens path (an existing file name, already resolved). Fails with
    // MissingTable (OS code 2), InUse (OS code 32: another open conflicts
    // with the share mode), MissingMemo (sub-code 2035), Corrupt or
    // Unsupported. A table whose header claims more records than the file
    // holds is opened read-only with the records present; warning() then
    // holds the Corrupt error.
    static Result<std::unique_ptr<TableFile>> open(const QString &path, const OpenOptions &options);

    // Creates an empty table (and its memo file when a field needs one) as a
    // FoxPro 2 table. Never replaces a file: a table of that name in any
    // letter case, also one that appears while the new one is written (a
    // restore or another workstation), fails with Exists and stays as it is.
    // The file is written whole under a temporary name and linked into
    // place (link(2) refuses an existing name, on network shares too). A
    // memo file that is already there is kept: no record points into it.
    static Status create(const QString &path, const Structure &structure);
    // Replaces the table at path (and its memo file when a field needs one)
    // by an empty one: refused with InUse while anybody has it open.
    static Status recreate(const QString &path, const Structure &structure);

    // The memo file name belonging to a table file name (same base, .fpt,
    // resolved in any letter case).
    static QString memoPathFor(const QString &tablePath);

    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const QString &path() const { return mPath; }
    const TableHeader &header() const { return mHeader; }
    const QList<FieldLayout> &fields() const { return mHeader.fields; }
    int recordLength() const { return mHeader.recordLength; }
    bool isShared() const { return mOptions.shared; }
    bool isReadOnly() const { return mOptions.readOnly; }
    MemoFile *memo() const { return mMemo.get(); }
    const std::optional<Error> &warning() const { return mWarning; }
    int fd() const { return mFd; }

    // Record count as last read.
    quint32 knownCount() const { return mCount; }
    // Reads the header's record count again (capped to the records the file
    // holds completely) and returns it.
    Result<quint32> refreshCount();

    // Reads record recno (1-based) into buffer (recordLength bytes).
    Status readRecord(quint32 recno, char *buffer) const;
    // Reads count records from first on into buffer (count × recordLength
    // bytes) with one read.
    Status readRecords(quint32 first, quint32 count, char *buffer) const;
    // Writes length bytes at offset within record recno. The caller holds
    // the record lock.
    Status writeRecordBytes(quint32 recno, int offset, const char *bytes, int length);

    // Appends record under the header lock and returns its number;
    // beforeWrite, when given, runs with the new number before the record
    // is written (its error stops the append), whileLocked after the record
    // and the count and before the lock is released (the index layer adds
    // its keys there; its error is passed on, the record stays appended).
    // beforeWait, when given, runs when the header lock is not free at once,
    // before the append waits for it (a caller holding another lock lets
    // go of it there, so that no two workstations wait for each other).
    Result<quint32> appendRecord(const char *record,
                                 const std::function<Status(quint32 recno)> &whileLocked = {},
                                 const std::function<Status(quint32 recno)> &beforeWrite = {},
                                 const std::function<void()> &beforeWait = {});

    // Writes the records and memos an exclusive open has collected (see
    // above); nothing to do on a shared open.
    Status flush();
    // Whether appends are collected in memory (an exclusive, writable open).
    bool collectsAppends() const { return !mOptions.shared && !mOptions.readOnly; }
    // Bytes of appended records collected and not yet written.
    qsizetype collectedBytes() const { return mTail.size(); }

    // Sets or clears the header's "structural index" flag (byte 28, bit 0),
    // which tells other programs that a .cdx of the same name belongs to the
    // table. Written under the header lock.
    Status setStructuralIndexFlag(bool present);

    Status lockRecord(quint32 recno);
    void unlockRecord(quint32 recno);
    Status lockMemo();
    void unlockMemo();

    // Removes every record (exclusive open only); the memo file is emptied.
    Status zap();
    // Drops deleted records (exclusive open only), and those for which drop
    // holds given their number and bytes; the memo file keeps its blocks.
    Status pack(const std::function<bool(quint32 recno, const char *record)> &drop = {});

    // The error of a write (operation, and field where one is named) to a
    // table opened read-only.
    Error needsWrite(const QString &operation, const QString &field = QString()) const;

private:
    TableFile() = default;
    Error ioError(const QString &operation, const QString &what, int err) const;
    Error needsExclusive(const QString &operation) const;
    Status replaceWith(const QByteArray &contents, const QString &operation);
    Status reopenAfterReplace(const QString &operation);

    QString mPath;
    OpenOptions mOptions;
    int mFd = -1;
    TableHeader mHeader;
    quint32 mCount = 0;
    qint64 mHeldRecords = 0;      // whole records the file held when its size was last asked for
    bool mSoleCountKnown = false; // exclusive open: mCount is the count, no need to read it
    std::unique_ptr<MemoFile> mMemo;
    QByteArray mTail;          // appended records not yet written (exclusive open)
    quint32 mWrittenCount = 0; // records before the collected ones
    std::optional<Error> mWarning;
};

} // namespace dbf
