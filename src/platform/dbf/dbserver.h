// The data server: a cursor over one open table, the object through which
// the whole program reads and writes its tables.
//
// - Values put into the current record (FIELDPUT) are read back at once and
//   reach the file when the cursor moves, on COMMIT or CLOSE. The write
//   locks the record, reads it anew and puts only the fields this cursor
//   changed over it, so two workstations editing different fields of one
//   record both keep their change. A record that another workstation
//   deleted since this cursor read it is never written into: the write is
//   refused (DeletedElsewhere), unless the cursor itself changes the
//   deletion mark (DELETE, RECALL: an undo writes deleted records on
//   purpose) or a bulk pass asked to pass over such records.
// - A calculation stores its results with commitIfUnchanged: they reach the
//   file only together with the values they were computed from.
// - Records marked as deleted are hidden from every pass (GOTOP, SKIP,
//   GOBOTTOM, DELETE with a condition, APPENDDB); RECCOUNT counts them.
// - At end of file the record is blank: text fields read as blanks, memo
//   fields as "", numbers, dates and logicals as an invalid QVariant.
// - Failures never throw: operations return false (or an invalid value)
//   and lastError() tells why; every error is also handed to the error
//   listener of dbferror.h.
//
// Names follow the xBase data server (GOTOP, SKIP, FIELDGET ...). The end
// of file test is ISEOF() because EOF is a C macro.
//
// Positions are 1-based as in xBase: FIELDGET(1) is the first field.
#pragma once

#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/dbferror.h"
#include "platform/dbf/fieldspec.h"
#include "platform/dbf/order.h"
#include "platform/dbf/tablefile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace dbf {

class ChangeJournal;
class DBSERVER;

// What an attached view hears of.
enum class Notification {
    RecordMoved,    // the cursor stands on another record
    FieldChanged,   // FIELDPUT on the current record
    RecordAppended,
    RecordDeleted,  // DELETE or RECALL of the current record
    FileChanged,    // many records changed (ZAP, PACK, DELETE with a condition, APPENDDB, filter)
    Reset,          // RESETNOTIFICATION: views should refresh everything
    Closed
};

class ServerObserver {
public:
    virtual ~ServerObserver() = default;
    virtual void notify(DBSERVER &server, Notification what, quint32 recno) = 0;
};

// A filter over the current record; the main form of filters in the program.
using RecordPredicate = std::function<bool(const DBSERVER &)>;

// Told before RLOCK or FLOCK waits for a lock that another workstation
// holds (waiting true, with the table's path), and again once the wait has
// ended, with or without the lock (waiting false); in the thread that
// waits. Windows use it to show the wait while their thread sleeps.
using LockWaitHandler = std::function<void(const QString &path, bool waiting)>;
// Installs handler (nullptr: nobody is told) and returns the one it
// replaces, so that a scoped handler can pass the calls on and put the old
// one back.
LockWaitHandler setLockWaitHandler(LockWaitHandler handler);

// FIELDINFO kinds.
inline constexpr int DBS_NAME = 1;
inline constexpr int DBS_TYPE = 2;
inline constexpr int DBS_LEN = 3;
inline constexpr int DBS_DEC = 4;
inline constexpr int DBS_ALIAS = 5;

// ORDERINFO kinds.
inline constexpr int DBOI_CONDITION = 1;  // FOR condition ("" for none)
inline constexpr int DBOI_EXPRESSION = 2; // key expression
inline constexpr int DBOI_NAME = 5;       // tag name
inline constexpr int DBOI_NUMBER = 6;     // order number (1-based)
inline constexpr int DBOI_BAGNAME = 7;    // index file name without folder

// Creates an empty table from structure rows as a FoxPro 2 table in
// Windows-1252 (the only driver and character set here; the arguments are
// accepted for the callers' sake), with its memo file when a field needs
// one. The name is resolved like DBSERVER's. A table somebody has open is
// not replaced (InUse). Errors are also handed to the error listener.
Status DBCREATE(const QString &file, const Structure &structure, const QString &driver = QStringLiteral("DBFCDX"),
                bool ansi = true);

class DBSERVER {
public:
    // Opens file (".dbf" is added to a name without extension; a name
    // without folder is looked up in the default directory; any letter
    // case), shared or exclusive, read-only or not, and goes to the first
    // record. On failure USED() is false and lastError() holds the error
    // (MissingTable with OS code 2, InUse with OS code 32, MissingMemo with
    // sub-code 2035, Corrupt, Unsupported).
    explicit DBSERVER(const QString &file, bool shared = true, bool readOnly = false);
    // A server that is not open yet; see OPEN.
    DBSERVER();
    virtual ~DBSERVER();
    DBSERVER(const DBSERVER &) = delete;
    DBSERVER &operator=(const DBSERVER &) = delete;

    // Opens like the constructor (closing a table open before).
    bool OPEN(const QString &file, bool shared = true, bool readOnly = false);

    // Folder for file names given without one (start-up sets the data folder).
    static void setDefaultDirectory(const QString &folder);
    static QString defaultDirectory();
    // The existing file a table name stands for, or where it would be.
    static QString resolveTablePath(const QString &file);

    // Called by every successful open before the first record is read: the
    // index layer opens the production index (the .cdx of the same base
    // name) here. An error it returns is reported; the table stays open.
    using ProductionIndexOpener = std::function<Status(DBSERVER &)>;
    static void setProductionIndexOpener(ProductionIndexOpener opener);

    // --- state
    bool USED() const { return mFile != nullptr; }
    // Writes pending changes and releases the file. False when the write failed
    // (the file is released all the same).
    bool CLOSE();
    // Writes pending changes of the current record.
    [[nodiscard]] bool COMMIT();
    // Drops the changes of the current record that have not reached the
    // file (after a refused write, so that the cursor can move again) and
    // reads the record anew. False when it cannot be read.
    bool discardChanges();
    // --- writes that depend on what was read
    // Writes the pending changes of the current record as COMMIT does, but
    // only when the fields at positions readFields (1-based) still hold in
    // the file what this cursor read there: a calculation that read them
    // stores its results only with the values it computed them from. When
    // another workstation changed one of them meanwhile, nothing is written,
    // the pending changes stay and the write fails with a ChangedElsewhere
    // error; the caller reads the record anew (rereadRecord) and computes
    // again. Without pending changes nothing is written and the result is
    // true.
    [[nodiscard]] bool commitIfUnchanged(const std::vector<int> &readFields);
    // Reads the current record anew from the file and puts the pending
    // changes of the fields at positions keep over it; every other pending
    // change, and a pending change of the deletion mark, is dropped. What the
    // file holds now counts as read from here on. False when the record
    // cannot be read.
    bool rereadRecord(const std::vector<int> &keep);
    // Positions (1-based) of the fields put since the record was read or
    // last written.
    std::vector<int> changedFields() const;
    // For bulk passes: a pending change of a record that another workstation
    // deleted since this cursor read it is dropped without an error instead
    // of being refused (nothing is written into the deleted record either way).
    void setPassOverDeletedElsewhere(bool passOver) { mPassOverDeletedElsewhere = passOver; }
    bool passesOverDeletedElsewhere() const { return mPassOverDeletedElsewhere; }

    const std::optional<Error> &lastError() const { return mLastError; }
    void clearError() { mLastError.reset(); }
    QString fileName() const;   // full path of the table
    QString ALIAS() const { return mAlias; }
    bool isShared() const;
    bool isReadOnly() const;

    // --- navigation (each writes pending changes first; false on failure)
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int count = 1);
    // Goes to record recno whether it is deleted or filtered out; beyond the
    // last record the server stands at end of file.
    bool GOTO(quint32 recno);
    bool ISEOF() const { return mEof; }
    bool BOF() const { return mBof; }
    quint32 RECNO() const { return mRecno; }
    // Records in the file, deleted ones included (read anew from the header).
    quint32 RECCOUNT();
    quint32 LASTREC() { return RECCOUNT(); }
    // Records that pass a walk: not deleted and passing the filter.
    quint32 visibleCount();

    // --- fields
    int FCOUNT() const;
    // Name in upper case; empty beyond the last field.
    QString FIELDNAME(int position) const;
    // Position of a field by name in any letter case (or its alias); 0 when
    // the table has no such field.
    int FIELDPOS(const QString &name) const;
    // DBS_NAME, DBS_TYPE ("C", "N", ...), DBS_LEN, DBS_DEC, DBS_ALIAS of a
    // field; an invalid QVariant for an unknown kind or position.
    QVariant FIELDINFO(int kind, int position) const;
    // Registers an alias for a field (FIELDINFO kind 5 as a setter).
    bool setFieldAlias(int position, const QString &alias);
    // The structure rows of the open table in file order.
    Structure DBSTRUCT() const;

    // The value of a field of the current record (see the value convention
    // in fieldcodec.h); an invalid QVariant and lastError() set for an
    // unknown field or an unreadable memo.
    QVariant FIELDGET(int position) const;
    QVariant FIELDGET(const QString &name) const;
    // Puts value into the current record and returns the value as it will be
    // stored (text cut and padded, number rounded). Returns an invalid
    // QVariant and sets lastError() when the value does not fit (the field
    // keeps its old value), the field is unknown, or the server stands at
    // end of file.
    QVariant FIELDPUT(int position, const QVariant &value);
    QVariant FIELDPUT(const QString &name, const QVariant &value);

    // --- records
    // Appends a blank record, which becomes current.
    [[nodiscard]] bool APPEND();
    // Marks the current record as deleted (written like a field change).
    [[nodiscard]] bool DELETE();
    // Marks every record that passes the walk and the condition as deleted
    // and goes to the first record.
    [[nodiscard]] bool DELETE(const RecordPredicate &condition);
    // The same with a condition text of the expression language.
    [[nodiscard]] bool DELETE(const QString &condition);
    [[nodiscard]] bool RECALL();
    bool DELETED() const;
    // Removes all records; needs an exclusive open (NeedsExclusive otherwise).
    [[nodiscard]] bool ZAP();
    // Drops deleted records; needs an exclusive open.
    [[nodiscard]] bool PACK();
    // The same, dropping also every record for which drop holds (the server
    // stands on it while drop looks): the new table is written beside the
    // old one and renamed over it, so that all of them go or none.
    [[nodiscard]] bool PACK(const RecordPredicate &drop);
    // Appends every visible record of source, copying fields of equal name
    // (any letter case); fields without a namesake stay blank. Stops at the
    // first value that does not fit and reports it.
    [[nodiscard]] bool APPENDDB(DBSERVER &source);

    // --- explicit locks, for read-modify-write sequences that several
    // workstations run on one record (a counter, a log slot). They exclude
    // only other explicit locks, not the engine's own short write locks.
    // RLOCK locks record recno (0: the current one), FLOCK the whole table;
    // both wait up to the lock timeout and fail with a Locked error.
    [[nodiscard]] bool RLOCK(quint32 recno = 0);
    [[nodiscard]] bool FLOCK();
    // Releases every explicit lock of this server (CLOSE does too).
    void UNLOCK();

    // --- filter
    // Later walks visit only records for which predicate holds (nullptr: all).
    bool SETFILTER(RecordPredicate predicate);
    // The same with a filter text of the expression language (field names in
    // any case, constants, .T., .F., comparisons, .AND., .OR.; see
    // expression.h). Empty text clears the filter. False, with an
    // InvalidArgument error carrying the parser's message, when the text is
    // not a valid logical expression over this table; the old filter stays.
    bool SETFILTER(const QString &text);
    bool CLEARFILTER() { return SETFILTER(RecordPredicate()); }
    bool hasFilter() const { return static_cast<bool>(mFilter); }
    // The text of a filter set as text; empty for none or a predicate.
    QString filterText() const { return mFilterText; }

    // --- orders and index maintenance (the index layer plugs in here)
    // Sets the walking order (nullptr: record order) and returns the old one.
    std::unique_ptr<Order> setOrder(std::unique_ptr<Order> order);
    Order *order() const { return mOrder.get(); }
    void addIndexMaintainer(std::shared_ptr<IndexMaintainer> maintainer);
    void removeIndexMaintainer(const IndexMaintainer *maintainer);
    // The bytes of the current record (as the cursor holds them, pending
    // changes included) and the table file, for the index layer.
    QByteArrayView recordBytes() const { return QByteArrayView(mRecord); }
    TableFile *tableFile() const { return mFile.get(); }

    // --- compound indexes and orders (cdxdbserver.cpp; see cdxindexset.h).
    // The production index (the .cdx of the table's name) opens with the
    // table and is kept up to date on every write; no order is set at open.
    // Opens the tags of a further index file; false with the error when it
    // is missing or damaged (Corrupt).
    bool SETINDEX(const QString &indexFile);
    // Walks the tag of that name (any letter case) from now on, without
    // moving; false (and no error) when no open index file holds it, false
    // with a Corrupt error when the tag can not be used.
    bool SETORDER(const QString &tagName, const QString &indexFile = QString());
    // Order number n (1-based in creation order over the open files); 0
    // walks record numbers. False when there is no such order.
    bool SETORDER(int orderNumber);
    // Closes every index file but the production index and walks record numbers.
    bool CLEARINDEX();
    // Name of the current order; empty in record order.
    QString ORDERNAME() const { return mOrder ? mOrderName : QString(); }
    // DBOI_* information of a tag (the current order when tagName is
    // empty); an invalid QVariant when there is no such tag.
    QVariant ORDERINFO(int kind, const QString &tagName = QString()) const;
    bool ORDERISUNIQUE(const QString &tagName = QString()) const;
    bool ORDERDESCEND(const QString &tagName = QString()) const;
    // Conditions of the next CREATEORDER: FOR condition, a block called
    // every evalInterval records while it builds (false stops it), the
    // descending flag. False, with the parser's message, for a FOR
    // condition that is not a valid logical expression over the table.
    bool SETORDERCONDITION(const QString &forCondition, std::function<bool()> evalBlock = {}, int evalInterval = 0,
                           bool descending = false);
    // Creates the order from every record (replacing a tag of that name) in
    // indexFile (empty: the production index, created when missing); the
    // new order becomes current and the server goes to its first record.
    bool CREATEORDER(const QString &tagName, const QString &indexFile, const QString &keyExpression,
                     bool unique = false);
    // Creates the orders of tags in indexFile as CREATEORDER would one
    // after the other, reading the table once for all of them; evalBlock
    // is called every evalInterval records of each tag's build (false
    // stops it, and then no order is created). Each tag brings its own FOR
    // condition and descending flag; one set by SETORDERCONDITION is
    // dropped. The last order becomes current and the server goes to its
    // first record.
    bool createOrders(const QList<TagSpec> &tags, const QString &indexFile, std::function<bool()> evalBlock = {},
                      int evalInterval = 0);
    // Builds every tag of the open index files anew; needs an exclusive open.
    bool REINDEX();
    // Seeks value in the current order: text is compared with the start
    // of the keys, numbers, dates and logicals with the whole key. The
    // first visible record of the order whose key begins with value becomes
    // current (the last one with last); a soft seek that finds none stands
    // on the next record of the order, an exact seek at end of file.
    // Returns FOUND().
    bool SEEK(const QVariant &value, bool softSeek = false, bool last = false);
    bool FOUND() const { return mFound; }
    // Structure check of the open index files; false with a Corrupt error
    // naming the damaged file.
    bool CHECKINDEX();
    // Extension of index files.
    static QString INDEXEXT() { return QStringLiteral(".cdx"); }
    CdxIndexSet *indexes() const { return mIndexes.get(); }

    // --- changes of several records (changejournal.h; dbserverjournal.cpp)
    // The change whose journal records this server's writes; nullptr when none.
    ChangeJournal *changeJournal() const { return mJournal; }
    // Bytes a change wrote into a record: at offset, what was there before
    // and what the change wrote.
    struct WrittenBytes {
        int offset = 0;
        QByteArray before;
        QByteArray after;
    };
    // Under the record's lock: puts before back into every span of record
    // recno that still holds after; a span written otherwise since keeps what
    // it holds. The indexes follow. False on a refused lock or write, or a
    // span outside the record (InvalidArgument).
    bool putBack(quint32 recno, const std::vector<WrittenBytes> &spans);

    // --- notifications
    void attach(ServerObserver *observer);
    void detach(ServerObserver *observer);
    // While suspended (counted), observers hear nothing.
    void SUSPENDNOTIFICATION() { ++mSuspended; }
    // Ends every suspension and tells observers to refresh.
    void RESETNOTIFICATION();

    // --- field specifications bound by server classes
    bool SETDATAFIELD(int position, const DATAFIELD &field);
    const DATAFIELD *DATAFIELDAT(int position) const;
    void SETHYPERLABEL(const HYPERLABEL &label) { mLabel = label; }
    const HYPERLABEL &hyperLabel() const { return mLabel; }

protected:
    // Sets lastError, hands the error to the listener and returns false.
    bool fail(const Error &error) const;

private:
    friend class ChangeJournal;
    void resetState();
    bool ensureOpen(const QString &operation) const;
    bool writeBack();
    // Writes bytes [low, high) of updated over record recno, whose bytes on
    // file are fresh, telling the index maintainers before and after. False
    // when the write was refused; an index error after it stays in lastError().
    bool writeRecord(quint32 recno, const QByteArray &fresh, const QByteArray &updated, int low, int high);
    // A change cut short beside the table is taken back before this server
    // writes to it (see changejournal.h); nothing for a server of a change.
    void settleCutShortChange();
    bool keysPending() const;
    // Called before the cursor changes its record: keeps the record as read
    // (the first change after a read or a write).
    void beginChange();
    // The record as this cursor read it, before its pending changes.
    const QByteArray &recordAsRead() const { return mDirty ? mAsRead : mRecord; }
    // Whether the file's record, read under the write lock, refuses the
    // pending write: deleted elsewhere, or a field of mUnchangedFields
    // changed. Sets the error.
    bool refusesWrite(const QByteArray &fresh);
    // Writes what the table collected in memory and tells the index layer.
    bool flushFile();
    bool load(quint32 recno);
    // Tells every index maintainer of the coming write (see IndexMaintainer);
    // on an error those already told hear that it will not happen.
    Status prepareWrite(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord, bool append);
    void abandonWrite();
    void goEof();
    bool isVisible() const;
    // Common start of GOTOP and GOBOTTOM: pending changes written, the
    // record count read anew.
    bool beginMove(const QString &operation);
    // The loaded record is visible and the order's entry for it current.
    bool isCandidate(quint32 recno);
    bool seekVisibleForward(quint32 start);
    bool seekVisibleBackward(quint32 start);
    // What the order answered; its error, when it gave 0 for one, becomes lastError().
    quint32 fromOrder(quint32 recno);
    quint32 nextCandidate(quint32 recno);
    quint32 previousCandidate(quint32 recno);
    quint32 firstCandidate();
    quint32 lastCandidate();
    void announce(Notification what);
    const FieldLayout *layoutAt(int position, const QString &operation) const;
    std::optional<RecordPredicate> compileCondition(const QString &text, const QString &operation);
    QVariant readMemo(int index) const;
    Status openIndexes();
    CdxIndexSet::Tag *orderTag(const QString &tagName) const;

    std::unique_ptr<TableFile> mFile;
    QString mAlias;
    QByteArray mRecord;        // current record as this cursor sees it
    QByteArray mAsRead;        // while mDirty: the record before this cursor's changes
    const std::vector<int> *mUnchangedFields = nullptr; // during commitIfUnchanged
    bool mPassOverDeletedElsewhere = false;
    QByteArray mBlankRecord;
    std::vector<unsigned char> mChanged; // per field: put since the last write
    std::vector<std::optional<QString>> mPendingMemo;
    bool mDeleteChanged = false;
    bool mDirty = false;
    quint32 mRecno = 0;
    bool mEof = true;
    bool mBof = true;
    RecordPredicate mFilter;
    QString mFilterText;
    std::unique_ptr<Order> mOrder;
    std::vector<std::shared_ptr<IndexMaintainer>> mMaintainers;
    std::shared_ptr<CdxIndexSet> mIndexes;
    QString mOrderName;
    std::optional<OrderCondition> mOrderCondition;
    bool mFound = false;
    QList<ServerObserver *> mObservers;
    std::vector<quint32> mRecordLocks;
    bool mFileLocked = false;
    int mSuspended = 0;
    // Upper-case names and aliases with their 1-based positions.
    QHash<QString, int> mPositions;
    QList<QString> mAliases;
    std::vector<std::optional<DATAFIELD>> mDataFields;
    HYPERLABEL mLabel;
    ChangeJournal *mJournal = nullptr;
    mutable std::optional<Error> mLastError;
};

// While it lives, a bulk pass over server passes over records that another
// workstation deleted meanwhile (setPassOverDeletedElsewhere); the server's
// setting before is restored.
class PassOverDeletedElsewhere {
public:
    explicit PassOverDeletedElsewhere(DBSERVER &server)
        : mServer(server), mBefore(server.passesOverDeletedElsewhere())
    {
        server.setPassOverDeletedElsewhere(true);
    }
    ~PassOverDeletedElsewhere() { mServer.setPassOverDeletedElsewhere(mBefore); }
    PassOverDeletedElsewhere(const PassOverDeletedElsewhere &) = delete;
    PassOverDeletedElsewhere &operator=(const PassOverDeletedElsewhere &) = delete;

private:
    DBSERVER &mServer;
    bool mBefore;
};

} // namespace dbf
