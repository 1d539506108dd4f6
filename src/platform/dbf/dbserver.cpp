/*
 * Keeps a cursor over one table: the current record lies in a buffer, field access works on that
 * buffer, and a change reaches the file when the cursor moves, commits, unlocks or closes.
 * writeBack is the centre of this: it locks the record, reads it afresh, lays only the changed
 * fields over it and lets the index maintainers follow. The moves share the candidate functions,
 * which take record numbers from the order if one is set and from plain counting otherwise, and
 * the seek functions, which load candidates until one is visible. Failures come back as false with
 * the record in mLastError, which most public calls clear on entry, so an error worth keeping has
 * to be saved across a nested call.
 */
#include "dbserver.h"

#include "platform/dbf/changejournal.h"
#include "platform/dbf/expression.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/dbf/filelock.h"
#include "platform/dbf/recordcontext.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dbf {

namespace {

// These three are shared by all cursors of the process. Left empty, relative names are not put
// under a folder, OPEN falls back to openIndexes, and lock waits go unannounced.
QString gDefaultDirectory;
DBSERVER::ProductionIndexOpener gProductionIndexOpener;
LockWaitHandler gLockWaitHandler;

// filelock::lock of one byte with the engine's timeout; the lock-wait
// handler hears of a wait before and after it.
int lockOrWait(int fd, qint64 offset, filelock::Mode mode, const QString &path)
{
    // The attempt without waiting comes first so that the handler hears only of real waits, not of
    // the usual case where the lock is free.
    const int first = filelock::tryLock(fd, offset, 1, mode);
    // EAGAIN and EACCES are the two codes by which POSIX file locking reports a conflict; 0 for
    // success leaves here as well.
    if (first != EAGAIN && first != EACCES)
        return first;  // got it, or a failure that no wait mends
    // A copy: the handler may install another one while it runs.
    const LockWaitHandler handler = gLockWaitHandler;
    if (handler)
        handler(path, true);
    // The handler gets its closing call whether the wait ended with the lock or with a timeout, so
    // whatever it shows can be taken away in both cases.
    const int result = filelock::lock(fd, offset, 1, mode, filelock::timeoutMs());
    if (handler)
        handler(path, false);
    return result;
}

} // namespace

LockWaitHandler setLockWaitHandler(LockWaitHandler handler)
{
    // The old handler goes back to the caller, who can install it again when done.
    LockWaitHandler previous = std::move(gLockWaitHandler);
    gLockWaitHandler = std::move(handler);
    return previous;
}

DBSERVER::DBSERVER() = default;

DBSERVER::DBSERVER(const QString &file, bool shared, bool readOnly)
{
    // A constructor has no result to hand back, so a failed open shows only in USED() and the last
    // error.
    OPEN(file, shared, readOnly);
}

DBSERVER::~DBSERVER()
{
    // Pending changes are still written here. If that fails, no caller can ask for the error any
    // more; only the error listener hears of it.
    if (USED())
        CLOSE();
}

void DBSERVER::setDefaultDirectory(const QString &folder)
{
    gDefaultDirectory = folder;
}

QString DBSERVER::defaultDirectory()
{
    return gDefaultDirectory;
}

void DBSERVER::setProductionIndexOpener(ProductionIndexOpener opener)
{
    gProductionIndexOpener = std::move(opener);
}

Status DBCREATE(const QString &file, const Structure &structure, const QString &driver, bool ansi)
{
    // Both parameters are accepted for the callers' sake and have no effect on the file created.
    Q_UNUSED(driver);
    Q_UNUSED(ansi);
    const QString path = DBSERVER::resolveTablePath(file);
    Status status = TableFile::recreate(path, structure);
    if (status.failed())
        reportError(status.error());
    return status;
}

// Turns a name as callers write it into a path. With the default directory "/daten", "KUNDEN\ADR"
// becomes "/daten/KUNDEN/ADR.dbf" before pathresolver has its turn; a name that has a suffix keeps
// it. The backslashes must go first, because outside Windows QFileInfo does not take them for
// separators.
QString DBSERVER::resolveTablePath(const QString &file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative() && !gDefaultDirectory.isEmpty())
        path = QDir(gDefaultDirectory).filePath(path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dbf");
    return pathresolver::resolve(path);
}

// True means that the table is open, not that all went well: a missing index or a fall back to
// read-only leaves an error in mLastError beside the true. On false the cursor is closed.
bool DBSERVER::OPEN(const QString &file, bool shared, bool readOnly)
{
    if (USED())
        CLOSE();
    mLastError.reset();
    const QString path = resolveTablePath(file);
    // A change cut short is taken back before anybody reads the table; one
    // cut short just before this open took the table for itself is too.
    changejournal::settleBeforeUse(path);
    Result<std::unique_ptr<TableFile>> opened = TableFile::open(path, OpenOptions{shared, readOnly});
    // Only an exclusive open needs this second look, since from now on no other workstation can
    // settle the journal. The table is closed for the settling and opened again, so that header
    // and record count are read from the settled file.
    if (opened && !shared && changejournal::present(path)) {
        opened.value().reset();
        changejournal::settleBeforeUse(path);
        opened = TableFile::open(path, OpenOptions{shared, readOnly});
    }
    if (!opened)
        return fail(opened.error());
    mFile = std::move(opened.value());
    // Only the last suffix is cut off: "kunden.alt.dbf" gives the alias "KUNDEN.ALT".
    mAlias = QFileInfo(path).completeBaseName().toUpper();
    const QList<FieldLayout> &fields = mFile->fields();
    mPositions.clear();
    mPositions.reserve(fields.size());
    // Positions count from 1 as in xBase, which leaves 0 free for "no such field" in FIELDPOS.
    for (int i = 0; i < fields.size(); ++i) {
        // The first of two fields of one name (a damaged header) is found.
        if (!mPositions.contains(fields.at(i).name))
            mPositions.insert(fields.at(i).name, i + 1);
    }
    mAliases = QList<QString>(fields.size());
    mDataFields.assign(size_t(fields.size()), std::nullopt);
    // The blank record serves as the image for APPEND and as the buffer at end of file. Its first
    // byte stays a space, the mark of a record that is not deleted; each field then gets the blank
    // form of its type, and system fields are binary and start as zero bytes.
    mBlankRecord = QByteArray(mFile->recordLength(), ' ');
    for (const FieldLayout &f : fields)
        fieldcodec::blank(f, mBlankRecord.data() + f.offset);
    for (const FieldLayout &f : mFile->header().systemFields)
        std::memset(mBlankRecord.data() + f.offset, 0, size_t(f.width));
    // This must follow the setup of fields and blank record, because it copies the one and sizes
    // the change flags by the other.
    resetState();
    // An installed opener takes the place of openIndexes; the two are not combined.
    if (gProductionIndexOpener) {
        if (Status s = gProductionIndexOpener(*this); s.failed())
            fail(s.error()); // the table stays open; the caller learns why the index is missing
    } else if (Status s = openIndexes(); s.failed()) {
        fail(s.error()); // the table stays open without its damaged index
    }
    if (mFile->warning())
        fail(*mFile->warning()); // opened read-only: the caller learns why
    // GOTOP clears mLastError on entry, so the warning is carried around it and put back unless
    // the move met an error of its own.
    const std::optional<Error> warning = mLastError;
    GOTOP();
    if (warning && !mLastError)
        mLastError = warning;
    return true;
}

// Puts the cursor on no record at all: number 0, both end flags set, nothing pending. After CLOSE
// the file is already gone, so the change flags shrink to none.
void DBSERVER::resetState()
{
    mRecord = mBlankRecord;
    mChanged.assign(size_t(mFile ? mFile->fields().size() : 0), 0);
    mPendingMemo.assign(mChanged.size(), std::nullopt);
    mDeleteChanged = false;
    mDirty = false;
    mRecno = 0;
    mEof = true;
    mBof = true;
}

// Returns false in every case so that callers can write "return fail(...)". It notes the error for
// this cursor and passes it on to the process-wide listener.
bool DBSERVER::fail(const Error &error) const
{
    mLastError = error;
    reportError(error);
    return false;
}

bool DBSERVER::ensureOpen(const QString &operation) const
{
    if (mFile)
        return true;
    return fail(makeError(ErrorKind::NotOpen, operation, QString(),
                          QStringLiteral("Die Tabelle ist nicht geöffnet."), 0, 0, GenCodeArgument));
}

QString DBSERVER::fileName() const
{
    return mFile ? mFile->path() : QString();
}

bool DBSERVER::isShared() const
{
    return mFile && mFile->isShared();
}

bool DBSERVER::isReadOnly() const
{
    return mFile && mFile->isReadOnly();
}

bool DBSERVER::CLOSE()
{
    if (!mFile)
        return true;
    mLastError.reset();
    // The flush stands first in the second expression so that it runs even when the write-back
    // failed; records collected earlier still get to the file.
    bool written = writeBack();
    written = flushFile() && written;
    if (mJournal)
        mJournal->forget(*this);
    // Observers are told while the table is still open, so they can read from it a last time.
    // UNLOCK needs the file descriptor and must also come before the reset.
    announce(Notification::Closed);
    UNLOCK();
    mFile.reset();
    mMaintainers.clear();
    mOrder.reset();
    mIndexes.reset();
    mOrderName.clear();
    mOrderCondition.reset();
    mFilter = nullptr;
    mFilterText.clear();
    resetState();
    return written;
}

bool DBSERVER::COMMIT()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("COMMIT")))
        return false;
    return writeBack() && flushFile();
}

// Drops the edits and reads the record again, so the buffer afterwards shows the file's present
// state, including what other workstations wrote meanwhile, and not the state before the first
// edit.
bool DBSERVER::discardChanges()
{
    if (!mFile)
        return false;
    std::fill(mChanged.begin(), mChanged.end(), 0);
    std::fill(mPendingMemo.begin(), mPendingMemo.end(), std::nullopt);
    mDeleteChanged = false;
    mDirty = false;
    if (mEof || mRecno == 0)
        return true;
    return load(mRecno);
}

// The table's own data goes first, and if that fails the maintainers are not told. One failing
// maintainer does not keep the others from flushing.
bool DBSERVER::flushFile()
{
    if (Status s = mFile->flush(); s.failed())
        return fail(s.error());
    bool ok = true;
    for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers)
        if (Status s = m->tableFlushed(); s.failed())
            ok = fail(s.error());
    return ok;
}

// Must run before the buffer is touched. Only the first change since the last write-back takes the
// copy; later ones find mDirty set and leave it, so mAsRead keeps the record as it was before any
// edit.
void DBSERVER::beginChange()
{
    if (!mDirty)
        mAsRead = mRecord;
}

// Compares the record as the file holds it now with the record as this cursor read it, and returns
// true when the pending write must not happen. Call it with the record locked, or the answer may
// be outdated at once.
bool DBSERVER::refusesWrite(const QByteArray &fresh)
{
    const QByteArray &read = recordAsRead();
    // Example: the mark was ' ' when read, is '*' now, and this cursor changed only a name, so the
    // write is refused. A cursor that itself changed the mark is let through.
    if (!mDeleteChanged && fresh.at(0) == '*' && read.at(0) != '*') {
        // In this mode the edits are dropped and the cursor takes over the deleted record. False
        // here does not mean that there is something to write, which is why writeBack looks at
        // mDirty again afterwards.
        if (mPassOverDeletedElsewhere) {
            std::fill(mChanged.begin(), mChanged.end(), 0);
            std::fill(mPendingMemo.begin(), mPendingMemo.end(), std::nullopt);
            mDirty = false;
            mRecord = fresh;
            return false;
        }
        fail(makeError(ErrorKind::DeletedElsewhere, QStringLiteral("COMMIT"), mFile->path(), deletedElsewhereText(),
                       0, SubCodeDeletedElsewhere, GenCodeWrite));
        return true;
    }
    // Set only for the duration of commitIfUnchanged; an ordinary write-back does not mind foreign
    // changes in other fields.
    if (!mUnchangedFields)
        return false;
    const QList<FieldLayout> &fields = mFile->fields();
    for (int position : *mUnchangedFields) {
        if (position < 1 || position > fields.size())
            continue;
        const FieldLayout &f = fields.at(position - 1);
        // Raw bytes are compared, not values. For a memo field these are the block number, which
        // still reveals a changed text because changed memos go to new blocks.
        if (std::memcmp(fresh.constData() + f.offset, read.constData() + f.offset, size_t(f.width)) == 0)
            continue;
        fail(makeError(ErrorKind::ChangedElsewhere, QStringLiteral("COMMIT"), mFile->path(),
                       QStringLiteral("Das Feld %1 von Satz %2 der Tabelle %3 wurde inzwischen an einem anderen "
                                      "Arbeitsplatz geändert.")
                           .arg(f.name)
                           .arg(mRecno)
                           .arg(mFile->path()),
                       0, SubCodeChangedElsewhere, GenCodeWrite, f.name));
        return true;
    }
    return false;
}

// Writes only if the given fields still hold in the file what this cursor read, for values
// computed from them. Positions count from 1, and those out of range are ignored.
bool DBSERVER::commitIfUnchanged(const std::vector<int> &readFields)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("COMMIT")))
        return false;
    // The pointer refers to the caller's list and is taken back right after the write-back, so
    // that no later write is held to it.
    mUnchangedFields = &readFields;
    const bool written = writeBack();
    mUnchangedFields = nullptr;
    return written && flushFile();
}

// Takes the record afresh from the file but keeps this cursor's edits in the listed fields. With
// fields 1 and 3 changed and keep = {3}, field 1 shows the file's value, field 3 the edit, and
// only field 3 is still pending.
bool DBSERVER::rereadRecord(const std::vector<int> &keep)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("GOTO")))
        return false;
    if (mEof || mRecno == 0)
        return discardChanges();
    QByteArray fresh(mFile->recordLength(), Qt::Uninitialized);
    if (Status s = mFile->readRecord(mRecno, fresh.data()); s.failed())
        return fail(s.error());
    std::vector<unsigned char> kept(mChanged.size(), 0);
    // The old flag is copied rather than set to 1, so a listed field that was never edited does
    // not become a pending change.
    for (int position : keep)
        if (position >= 1 && size_t(position) <= kept.size())
            kept[size_t(position - 1)] = mChanged[size_t(position - 1)];
    QByteArray merged = fresh;
    const QList<FieldLayout> &fields = mFile->fields();
    bool anyKept = false;
    for (int i = 0; i < fields.size(); ++i) {
        if (!kept[size_t(i)]) {
            mPendingMemo[size_t(i)].reset();
            continue;
        }
        anyKept = true;
        const FieldLayout &f = fields.at(i);
        // An edited memo needs no copying: its text waits in mPendingMemo, and the record keeps
        // the file's block number until the write-back.
        if (f.type != 'M')
            std::memcpy(merged.data() + f.offset, mRecord.constData() + f.offset, size_t(f.width));
    }
    mChanged = std::move(kept);
    // A pending deletion or recall is given up as well; the mark is now the one in the file.
    mDeleteChanged = false;
    mDirty = anyKept;
    // The fresh bytes become the base of comparison. With the old copy, the next write would be
    // refused for the same foreign change that the caller has just taken in.
    mAsRead = fresh;
    mRecord = merged;
    // The fresh bytes may carry another key, so the order must not go on from the place it
    // remembered.
    if (mOrder)
        mOrder->forget();
    announce(Notification::FieldChanged);
    return true;
}

std::vector<int> DBSERVER::changedFields() const
{
    std::vector<int> positions;
    for (size_t i = 0; i < mChanged.size(); ++i)
        if (mChanged[i])
            positions.push_back(int(i) + 1);
    return positions;
}

// A maintainer may hold back the keys of a newly appended record until its fields are filled in.
bool DBSERVER::keysPending() const
{
    return std::any_of(mMaintainers.begin(), mMaintainers.end(),
                       [&](const std::shared_ptr<IndexMaintainer> &m) { return m->keysPending(mRecno); });
}

// Brings the pending edits of the current record into the file. True also stands for "nothing to
// do". On a failure before the record is written the edits stay pending, so a later call tries
// again.
bool DBSERVER::writeBack()
{
    // A record appended with its keys deferred is written back even when
    // nothing changed, so that its keys go in.
    if (!mFile || (!mDirty && (mEof || !keysPending())))
        return true;
    // At end of file there is no record that could take the edits.
    if (mEof || mRecno == 0) {
        mDirty = false;
        return true;
    }
    if (mFile->isReadOnly())
        return fail(mFile->needsWrite(QStringLiteral("COMMIT")));
    settleCutShortChange();
    if (Status s = mFile->lockRecord(mRecno); s.failed())
        return fail(s.error());
    // Gives the record lock back on every way out, including the early returns below.
    struct Unlock {
        TableFile *file;
        quint32 recno;
        ~Unlock() { file->unlockRecord(recno); }
    } unlock{mFile.get(), mRecno};

    const QList<FieldLayout> &fields = mFile->fields();
    QByteArray fresh(mFile->recordLength(), Qt::Uninitialized);
    // Read under the lock, so no other workstation that respects the lock can change the record
    // between this read and the write.
    if (Status s = mFile->readRecord(mRecno, fresh.data()); s.failed())
        return fail(s.error());
    if (mDirty && refusesWrite(fresh))
        return false;
    if (!mDirty && !keysPending())
        return true; // a pass over a record deleted elsewhere dropped its changes
    // The file's bytes are the base, not the buffer. If another workstation changed field 2 and
    // this cursor field 5, both changes survive.
    QByteArray updated = fresh;
    // The bytes to write run from low up to but not including high, and the start values describe
    // an empty range. Changed fields at offset 11, width 10, and offset 31, width 5, give 11 to
    // 36: one write of 25 bytes, with the fresh bytes in the gap.
    int low = mFile->recordLength();
    int high = 0;
    if (mDeleteChanged) {
        updated[0] = mRecord.at(0);
        low = 0;
        high = 1;
    }
    // Changed memos go to new blocks all at once.
    std::vector<int> memoFields;
    // Runs parallel to memoFields: entry k of both belongs to the same field, and the block
    // numbers come back in this order.
    std::vector<QByteArray> memoBytes;
    for (int i = 0; i < fields.size(); ++i) {
        if (!mChanged[size_t(i)])
            continue;
        const FieldLayout &f = fields.at(i);
        if (f.type == 'M') {
            if (!mFile->memo())
                continue;
            memoFields.push_back(i);
            memoBytes.push_back(fieldcodec::toCodePage(mPendingMemo[size_t(i)].value_or(QString())));
        } else {
            std::memcpy(updated.data() + f.offset, mRecord.constData() + f.offset, size_t(f.width));
        }
        low = std::min(low, f.offset);
        high = std::max(high, f.offset + f.width);
    }
    // The texts are written before the record that points to them. If a later step fails, the
    // record in the file still names its old blocks.
    if (!memoFields.empty()) {
        if (Status s = mFile->lockMemo(); s.failed())
            return fail(s.error());
        Result<std::vector<quint32>> blocks = mFile->memo()->write(memoBytes);
        // Released before the result is looked at, so that a failed write does not leave the memo
        // file locked.
        mFile->unlockMemo();
        if (!blocks)
            return fail(blocks.error());
        for (size_t k = 0; k < memoFields.size(); ++k) {
            const FieldLayout &f = fields.at(memoFields[k]);
            fieldcodec::putMemoBlock(f, updated.data() + f.offset, blocks.value()[k]);
        }
    }
    // The journal gets the old and the new image before the record changes; without its entry the
    // write does not take place.
    if (mJournal) {
        if (Status s = mJournal->noteWrite(*this, mRecno, QByteArrayView(fresh), QByteArrayView(updated)); s.failed())
            return fail(s.error());
    }
    if (!writeRecord(mRecno, fresh, updated, low, high))
        return false;
    // The buffer takes over the merged record, and with it the changes other workstations made in
    // other fields.
    mRecord = updated;
    if (mOrder)
        mOrder->forget(); // the record's key may have moved it within the order
    std::fill(mChanged.begin(), mChanged.end(), 0);
    std::fill(mPendingMemo.begin(), mPendingMemo.end(), std::nullopt);
    mDeleteChanged = false;
    mDirty = false;
    // writeRecord returns true even when an index could not follow, leaving the error in
    // mLastError. Of these errors only a lock conflict turns the result to false; the record
    // itself is written by then and the edits are no longer pending.
    return !mLastError.has_value() || mLastError->kind != ErrorKind::Locked;
}

// Writes in three steps: all maintainers prepare, the bytes go out, the maintainers follow.
// Preparation can still stop the write; after the bytes are written an index failure is only
// reported, since the record stands.
bool DBSERVER::writeRecord(quint32 recno, const QByteArray &fresh, const QByteArray &updated, int low, int high)
{
    if (Status s = prepareWrite(recno, QByteArrayView(fresh), QByteArrayView(updated), false); s.failed())
        return fail(s.error());
    // The range is empty when only deferred keys are due; then the file stays untouched and the
    // maintainers still get their call.
    if (high > low) {
        if (Status s = mFile->writeRecordBytes(recno, low, updated.constData() + low, high - low); s.failed()) {
            abandonWrite();
            return fail(s.error());
        }
    }
    for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers) {
        if (Status s = m->recordChanged(recno, QByteArrayView(fresh), QByteArrayView(updated)); s.failed())
            fail(s.error());
    }
    return true;
}

// Run before taking locks or writing, because another workstation may have broken off in the
// middle of a change since OPEN. A cursor with a journal of its own skips this, as does an
// exclusive one, whose table was settled on opening.
void DBSERVER::settleCutShortChange()
{
    if (!mJournal && mFile && mFile->isShared())
        changejournal::settleBeforeUse(mFile->path());
}

// Either all maintainers are prepared or none. If the third of three fails, the first two get
// writeAbandoned and the third does not, so a maintainer whose preparation fails has to clean up
// after itself.
Status DBSERVER::prepareWrite(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord, bool append)
{
    for (size_t i = 0; i < mMaintainers.size(); ++i) {
        const Status s = append ? mMaintainers[i]->prepareAppend(recno, newRecord)
                                : mMaintainers[i]->prepareChange(recno, oldRecord, newRecord);
        if (s.failed()) {
            for (size_t j = 0; j < i; ++j)
                mMaintainers[j]->writeAbandoned();
            return s;
        }
    }
    return {};
}

void DBSERVER::abandonWrite()
{
    for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers)
        m->writeAbandoned();
}

// Overwrites the buffer without looking at pending edits, so callers write back or discard first.
// After a failed read the cursor stands at end of file and not on a half-filled buffer.
bool DBSERVER::load(quint32 recno)
{
    if (Status s = mFile->readRecord(recno, mRecord.data()); s.failed()) {
        goEof();
        return fail(s.error());
    }
    mRecno = recno;
    mEof = false;
    return true;
}

// End of file counts as the record after the last, as in xBase: with 10 records the number is 11.
// The blank buffer makes fields read as empty. mBof is left to the caller.
void DBSERVER::goEof()
{
    std::memcpy(mRecord.data(), mBlankRecord.constData(), size_t(mBlankRecord.size()));
    mRecno = mFile->knownCount() + 1;
    mEof = true;
}

// Judges the record in the buffer, so it must be loaded before. Deleted records are hidden from
// every walk, with or without a filter; GOTO does not ask here and still reaches them.
bool DBSERVER::isVisible() const
{
    if (mRecord.at(0) == '*')
        return false;
    return !mFilter || mFilter(*this);
}

quint32 DBSERVER::fromOrder(quint32 recno)
{
    // The order has reported its error already.
    if (recno == 0)
        if (Status error = mOrder->takeError(); error.failed())
            mLastError = error.error();
    return recno;
}

// The four candidate functions return a record number, or 0 when there is none in that direction.
// They do not check visibility.
quint32 DBSERVER::firstCandidate()
{
    if (mOrder)
        return fromOrder(mOrder->first());
    return mFile->knownCount() >= 1 ? 1 : 0;
}

quint32 DBSERVER::lastCandidate()
{
    if (mOrder)
        return fromOrder(mOrder->last());
    return mFile->knownCount();
}

// The order also gets the record's bytes, so the buffer must still hold the record the step starts
// from.
quint32 DBSERVER::nextCandidate(quint32 recno)
{
    if (mOrder)
        return fromOrder(mOrder->next(recno, QByteArrayView(mRecord)));
    if (recno >= mFile->knownCount()) {
        // Another workstation may have appended meanwhile.
        Result<quint32> count = mFile->refreshCount();
        if (!count || recno >= count.value())
            return 0;
    }
    return recno + 1;
}

quint32 DBSERVER::previousCandidate(quint32 recno)
{
    if (mOrder)
        return fromOrder(mOrder->previous(recno, QByteArrayView(mRecord)));
    return recno > 1 ? recno - 1 : 0;
}

// An order can turn down a record it led to itself, when the record's present bytes no longer fit
// the entry.
bool DBSERVER::isCandidate(quint32 recno)
{
    return isVisible() && (!mOrder || mOrder->holds(recno, QByteArrayView(mRecord)));
}

bool DBSERVER::seekVisibleForward(quint32 start)
{
    // Every step of an order goes on from the entry it stands on, so even
    // over an index that lists records under stale keys the walk ends.
    quint32 recno = start;
    while (recno != 0) {
        if (recno > mFile->knownCount()) {
            // The number may belong to a record appended elsewhere since the count was last read,
            // so the count is refreshed before the record is taken for missing.
            Result<quint32> count = mFile->refreshCount();
            if (!count || recno > count.value()) {
                // Without an order all further numbers are missing too, so the walk ends; with
                // one, the next entry may well name an existing record.
                if (!count || !mOrder)
                    break;
                // An entry for a record the table does not hold.
                recno = nextCandidate(recno);
                continue;
            }
        }
        if (!load(recno))
            return false;
        if (isCandidate(recno))
            return true;
        recno = nextCandidate(recno);
    }
    goEof();
    // Running off the end is a success here: the cursor stands at end of file and the caller sees
    // it in mEof.
    return !mLastError; // a damaged index ended the walk
}

// Unlike the forward walk, finding nothing gives false even without an error, and the buffer is
// then left on the last record looked at, which may be a hidden one. Callers must place the cursor
// anew.
bool DBSERVER::seekVisibleBackward(quint32 start)
{
    quint32 recno = start;
    while (recno != 0) {
        if (recno > mFile->knownCount()) {
            // An order may name a record this cursor has not seen appended yet.
            Result<quint32> count = mFile->refreshCount();
            if (!count || recno > count.value()) {
                recno = previousCandidate(recno);
                continue;
            }
        }
        if (!load(recno))
            return false;
        if (isCandidate(recno))
            return true;
        recno = previousCandidate(recno);
    }
    if (mLastError)
        goEof(); // a damaged index ended the walk
    return false;
}

// Common start of GOTOP and GOBOTTOM. The edits go out while the cursor still stands on their
// record, and the refreshed count lets the walk see records appended elsewhere.
bool DBSERVER::beginMove(const QString &operation)
{
    mLastError.reset();
    if (!ensureOpen(operation) || !writeBack())
        return false;
    if (Result<quint32> c = mFile->refreshCount(); !c)
        return fail(c.error());
    return true;
}

bool DBSERVER::GOTOP()
{
    if (!beginMove(QStringLiteral("GOTOP")))
        return false;
    const bool ok = seekVisibleForward(firstCandidate());
    // Both flags are set only when no visible record exists.
    mBof = mEof;
    announce(Notification::RecordMoved);
    return ok;
}

bool DBSERVER::GOBOTTOM()
{
    if (!beginMove(QStringLiteral("GOBOTTOM")))
        return false;
    if (!seekVisibleBackward(lastCandidate())) {
        // Without an error the table simply shows no record; that counts as success, with both end
        // flags set.
        if (mLastError)
            return false;
        goEof();
        mBof = true;
    } else {
        mBof = false;
    }
    announce(Notification::RecordMoved);
    return true;
}

// Moves by visible records: with record 3 of 5 deleted, SKIP(2) from record 1 lands on 4. Running
// into either end is no failure.
bool DBSERVER::SKIP(int count)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SKIP")) || !writeBack())
        return false;
    if (count == 0) {
        // SKIP(0) reads the current record again, which brings in what other workstations wrote to
        // it.
        if (!mEof)
            load(mRecno);
        announce(Notification::RecordMoved);
        return !mLastError;
    }
    mBof = false;
    if (count > 0) {
        for (int i = 0; i < count && !mEof; ++i) {
            const quint32 next = nextCandidate(mRecno);
            if (!seekVisibleForward(next))
                return false;
        }
    } else {
        for (int i = 0; i < -count; ++i) {
            // From end of file the first step back leads to the last visible record, so SKIP(-1)
            // after record 5 of 5 gives 5, not 4.
            if (mEof) {
                if (Result<quint32> c = mFile->refreshCount(); !c)
                    return fail(c.error());
                if (!seekVisibleBackward(lastCandidate())) {
                    if (mLastError)
                        return false;
                    goEof();
                    mBof = true;
                    break;
                }
                continue;
            }
            const quint32 here = mRecno;
            const quint32 previous = previousCandidate(here);
            if (!seekVisibleBackward(previous)) {
                if (mLastError)
                    return false;
                // Before the first record: stay on the first one.
                if (!seekVisibleForward(firstCandidate()))
                    return false;
                mBof = true;
                break;
            }
        }
    }
    announce(Notification::RecordMoved);
    return true;
}

// Reaches any record by number, whether deleted, filtered out or absent from the order. A number
// outside the table leads to end of file and still returns true.
bool DBSERVER::GOTO(quint32 recno)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("GOTO")) || !writeBack())
        return false;
    mBof = false;
    // The order has to find its place again from the new record instead of going on from the old
    // one.
    if (mOrder)
        mOrder->forget();
    // The count is read again only when the number lies beyond what is known, which spares a file
    // access for the usual jump.
    if (recno < 1 || recno > mFile->knownCount()) {
        if (Result<quint32> c = mFile->refreshCount(); !c)
            return fail(c.error());
    }
    if (recno < 1 || recno > mFile->knownCount()) {
        goEof();
    } else if (!load(recno)) {
        return false;
    }
    announce(Notification::RecordMoved);
    return true;
}

quint32 DBSERVER::RECCOUNT()
{
    if (!mFile)
        return 0;
    // Asks the file, since others may append at any time. If that fails the last known count is
    // better than 0, and the error is in mLastError.
    Result<quint32> count = mFile->refreshCount();
    if (!count) {
        fail(count.error());
        return mFile->knownCount();
    }
    return count.value();
}

// Counts by walking the whole table with the observers silenced, then returns to the old place.
// The cost grows with the table, and pending edits are written on the way.
quint32 DBSERVER::visibleCount()
{
    if (!ensureOpen(QStringLiteral("COUNT")))
        return 0;
    const quint32 here = mRecno;
    const bool wasEof = mEof;
    SUSPENDNOTIFICATION();
    quint32 count = 0;
    for (GOTOP(); !mEof && !mLastError; SKIP(1))
        ++count;
    if (wasEof)
        goEof();
    else
        GOTO(here);
    // Lowered by one instead of reset, so that a suspension begun by the caller stays in force.
    --mSuspended;
    return count;
}

int DBSERVER::FCOUNT() const
{
    return mFile ? int(mFile->fields().size()) : 0;
}

QString DBSERVER::FIELDNAME(int position) const
{
    if (!mFile || position < 1 || position > FCOUNT())
        return QString();
    return mFile->fields().at(position - 1).name;
}

int DBSERVER::FIELDPOS(const QString &name) const
{
    // The name is tried as given first, which spares the trimming and upper-casing for callers
    // that already use the stored spelling. Aliases lie in the same map and are found too.
    if (const auto it = mPositions.constFind(name); it != mPositions.cend())
        return it.value();
    return mPositions.value(name.trimmed().toUpper(), 0);
}

QVariant DBSERVER::FIELDINFO(int kind, int position) const
{
    if (!mFile || position < 1 || position > FCOUNT())
        return QVariant();
    const FieldLayout &f = mFile->fields().at(position - 1);
    switch (kind) {
    case DBS_NAME:
        return f.name;
    case DBS_TYPE:
        return QString(QLatin1Char(f.type));
    case DBS_LEN:
        return f.width;
    case DBS_DEC:
        return f.decimals;
    case DBS_ALIAS:
        return mAliases.at(position - 1).isEmpty() ? f.name : mAliases.at(position - 1);
    default:
        return QVariant();
    }
}

// Refuses an alias that already leads to another field: "NAME" for field 2 fails if field 1 is
// called NAME. One that already leads to this field succeeds without being stored. A former alias
// stays in mPositions and still finds its field.
bool DBSERVER::setFieldAlias(int position, const QString &alias)
{
    if (!mFile || position < 1 || position > FCOUNT() || alias.trimmed().isEmpty())
        return false;
    const QString upper = alias.trimmed().toUpper();
    const int existing = FIELDPOS(upper);
    if (existing != 0)
        return existing == position;
    mAliases[position - 1] = upper;
    mPositions.insert(upper, position);
    return true;
}

Structure DBSERVER::DBSTRUCT() const
{
    return mFile ? mFile->header().structure() : Structure();
}

// Checks and reports in one go; null means the error is already noted. The pointer goes into the
// open table's field list and must not be kept beyond CLOSE.
const FieldLayout *DBSERVER::layoutAt(int position, const QString &operation) const
{
    if (!ensureOpen(operation))
        return nullptr;
    if (position < 1 || position > FCOUNT()) {
        fail(makeError(ErrorKind::InvalidArgument, operation, mFile->path(),
                       QStringLiteral("Die Tabelle %1 hat kein Feld Nummer %2.").arg(mFile->path()).arg(position), 0,
                       0, GenCodeArgument));
        return nullptr;
    }
    return &mFile->fields().at(position - 1);
}

QVariant DBSERVER::readMemo(int index) const
{
    // Text that is not yet written comes first, so a caller sees its own edit. The index counts
    // from 0 here, unlike the positions of the public calls.
    if (const std::optional<QString> &pending = mPendingMemo[size_t(index)])
        return *pending;
    if (mEof || !mFile->memo())
        return QString();
    const FieldLayout &f = mFile->fields().at(index);
    const quint32 block = fieldcodec::memoBlock(f, mRecord.constData() + f.offset);
    Result<QByteArrayView> bytes = mFile->memo()->view(block);
    if (!bytes) {
        Error e = bytes.error();
        e.field = f.name;
        fail(e);
        return QString();
    }
    return fieldcodec::decodeMemo(*bytes);
}

// Leaves mLastError of an earlier call as it is. A caller who wants to know whether this read
// failed must start from a cleared error, as APPENDDB does through the moves before it.
QVariant DBSERVER::FIELDGET(int position) const
{
    if (mFile && position >= 1 && position <= int(mChanged.size())) {
        const FieldLayout &f = mFile->fields().at(position - 1);
        if (f.type == 'M')
            return readMemo(position - 1);
        return fieldcodec::decode(f, mRecord.constData() + f.offset);
    }
    // Called only for its error report; the checks above have already failed.
    layoutAt(position, QStringLiteral("FIELDGET"));
    return QVariant();
}

QVariant DBSERVER::FIELDGET(const QString &name) const
{
    const int position = FIELDPOS(name);
    if (position == 0) {
        if (ensureOpen(QStringLiteral("FIELDGET")))
            fail(makeError(ErrorKind::InvalidArgument, QStringLiteral("FIELDGET"), mFile->path(),
                           QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(mFile->path(), name), 0, 0,
                           GenCodeArgument, name));
        return QVariant();
    }
    return FIELDGET(position);
}

// Changes the buffer only; the file follows with the next write-back. Returns the value as read
// back from the buffer, in the form the field can hold, or an invalid value on failure.
QVariant DBSERVER::FIELDPUT(int position, const QVariant &value)
{
    mLastError.reset();
    const FieldLayout *f = layoutAt(position, QStringLiteral("FIELDPUT"));
    if (!f)
        return QVariant();
    if (mFile->isReadOnly()) {
        fail(mFile->needsWrite(QStringLiteral("FIELDPUT"), f->name));
        return QVariant();
    }
    if (mEof)
        return QVariant(); // nothing to put into at end of file, as xBase
    const int index = position - 1;
    beginChange();
    if (f->type == 'M') {
        // The text waits beside the record, which has room only for a block number, and that
        // number exists only once the write-back has stored the text. An invalid value empties the
        // memo.
        mPendingMemo[size_t(index)] = value.isValid() ? value.toString() : QString();
    } else {
        if (Status s = fieldcodec::encode(*f, value, mRecord.data() + f->offset); s.failed()) {
            // The codec knows the field but not the table, so the path is added here.
            s.error().fileName = mFile->path();
            fail(s.error());
            return QVariant();
        }
    }
    mChanged[size_t(index)] = 1;
    mDirty = true;
    announce(Notification::FieldChanged);
    return FIELDGET(position);
}

QVariant DBSERVER::FIELDPUT(const QString &name, const QVariant &value)
{
    const int position = FIELDPOS(name);
    if (position == 0) {
        mLastError.reset();
        if (ensureOpen(QStringLiteral("FIELDPUT")))
            fail(makeError(ErrorKind::InvalidArgument, QStringLiteral("FIELDPUT"), mFile->path(),
                           QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(mFile->path(), name), 0, 0,
                           GenCodeArgument, name));
        return QVariant();
    }
    return FIELDPUT(position, value);
}

// Writes back the current record, appends a blank one and leaves the cursor on it, ready for
// FIELDPUT. False can also mean that the record was appended but an index or the flush failed.
bool DBSERVER::APPEND()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("APPEND")))
        return false;
    settleCutShortChange();
    // The index files' locks of the write-back may stay for the append (it
    // takes them again at once); they go when the append is made, given up,
    // or has to wait for the table's header lock.
    auto holdIndexes = [this](bool hold) {
        for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers)
            m->holdForAppend(hold);
    };
    // Covers the return below when the write-back fails. On other ways the release runs again
    // after the explicit one, so holdForAppend must put up with repeated calls.
    struct LetGo {
        std::function<void(bool)> hold;
        ~LetGo() { hold(false); }
    } letGo{holdIndexes};
    holdIndexes(true);
    if (!writeBack())
        return false;
    std::optional<Error> indexError;
    bool prepared = false;
    Result<quint32> recno = mFile->appendRecord(
        mBlankRecord.constData(),
        [&](quint32 appended) -> Status {
            // The record is already in the file at this point, so an index failure does not undo
            // the append. The first error is kept for later and the remaining maintainers still
            // get their keys.
            for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers) {
                if (Status s = m->recordAppended(appended, QByteArrayView(mBlankRecord)); s.failed() && !indexError)
                    indexError = s.error();
            }
            return {};
        },
        [&](quint32 coming) -> Status {
            // The change's journal hears of the record before it is written.
            if (mJournal) {
                if (Status s = mJournal->noteAppend(*this, coming); s.failed())
                    return s;
            }
            // Keys computed and index files locked before the record is written.
            if (Status s = prepareWrite(coming, QByteArrayView(), QByteArrayView(mBlankRecord), true); s.failed())
                return s;
            // Tells the failure branch below whether there are preparations to call off; a failed
            // prepareWrite has already undone its own.
            prepared = true;
            return {};
        },
        [&] { holdIndexes(false); });
    holdIndexes(false);
    if (!recno) {
        if (prepared)
            abandonWrite();
        return fail(recno.error());
    }
    std::memcpy(mRecord.data(), mBlankRecord.constData(), size_t(mBlankRecord.size()));
    mRecno = recno.value();
    mEof = false;
    mBof = false;
    if (indexError)
        fail(*indexError);
    // Records collected by an exclusive open are written in blocks of this size.
    constexpr qsizetype kCollectLimit = 256 * 1024;
    // The limit is 262144 bytes, reached after about 525 appends of 500-byte records; without it a
    // long run of appends would pile up in memory.
    if (mFile->collectedBytes() >= kCollectLimit)
        flushFile();
    announce(Notification::RecordAppended);
    return !mLastError;
}

bool DBSERVER::DELETE()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("DELETE")))
        return false;
    if (mFile->isReadOnly())
        return fail(mFile->needsWrite(QStringLiteral("DELETE")));
    if (mEof)
        return false;
    if (mRecord.at(0) != '*') {
        beginChange();
        mRecord[0] = '*';
        // Toggled, not set: DELETE and then RECALL before a write-back brings it back to false,
        // and the mark is not written at all.
        mDeleteChanged = !mDeleteChanged;
        mDirty = true;
    }
    announce(Notification::RecordDeleted);
    return true;
}

bool DBSERVER::RECALL()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("RECALL")))
        return false;
    if (mFile->isReadOnly())
        return fail(mFile->needsWrite(QStringLiteral("RECALL")));
    if (mEof)
        return false;
    // A record that is not deleted stays untouched, so a needless RECALL causes no write.
    if (mRecord.at(0) == '*') {
        beginChange();
        mRecord[0] = ' ';
        mDeleteChanged = !mDeleteChanged;
        mDirty = true;
    }
    announce(Notification::RecordDeleted);
    return true;
}

bool DBSERVER::DELETED() const
{
    return mFile && !mEof && mRecord.at(0) == '*';
}

// Deletes the visible records that meet the condition, or all visible ones if the predicate is
// empty. Each SKIP writes the mark just set. It stops at the first failure, with the earlier
// deletions in place, and ends on the first visible record.
bool DBSERVER::DELETE(const RecordPredicate &condition)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("DELETE")))
        return false;
    SUSPENDNOTIFICATION();
    bool ok = GOTOP();
    while (ok && !mEof) {
        if (!condition || condition(*this))
            ok = DELETE();
        ok = ok && SKIP(1);
    }
    ok = ok && writeBack();
    --mSuspended;
    // Saved because the GOTOP below clears it.
    const std::optional<Error> error = mLastError;
    GOTOP();
    if (error)
        mLastError = error;
    announce(Notification::FileChanged);
    return ok && !error;
}

bool DBSERVER::ZAP()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("ZAP")))
        return false;
    // Pending changes of a record about to vanish are dropped.
    mDirty = false;
    // Records collected by the exclusive open go out first, so that none is left to be written
    // after the table has been emptied.
    if (!flushFile())
        return false;
    if (Status s = mFile->zap(); s.failed())
        return fail(s.error());
    for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers)
        if (Status s = m->tableRebuilt(); s.failed())
            fail(s.error());
    // Clears change flags and memo texts as well, then goEof sets the number to the count plus
    // one, which is 1 for the empty table.
    resetState();
    goEof();
    announce(Notification::FileChanged);
    return !mLastError;
}

bool DBSERVER::PACK()
{
    return PACK(RecordPredicate());
}

// The predicate gets this cursor itself, placed on each record in turn, so it can use FIELDGET.
// The buffer is overwritten for that, which is one reason why edits must be written before.
bool DBSERVER::PACK(const RecordPredicate &drop)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("PACK")) || !writeBack() || !flushFile())
        return false;
    std::function<bool(quint32, const char *)> dropRecord;
    if (drop) {
        dropRecord = [this, &drop](quint32 recno, const char *record) {
            std::memcpy(mRecord.data(), record, size_t(mRecord.size()));
            mRecno = recno;
            mEof = false;
            return drop(*this);
        };
    }
    // Without a predicate the function passed is empty, and the choice of records is left to
    // TableFile::pack.
    const Status packed = mFile->pack(dropRecord);
    if (drop)
        goEof(); // the records the predicate looked at are gone or renumbered
    if (Status s = packed; s.failed())
        return fail(s.error());
    for (const std::shared_ptr<IndexMaintainer> &m : mMaintainers)
        if (Status s = m->tableRebuilt(); s.failed())
            fail(s.error());
    const std::optional<Error> error = mLastError;
    SUSPENDNOTIFICATION();
    GOTOP();
    --mSuspended;
    if (error)
        mLastError = error;
    announce(Notification::FileChanged);
    return !mLastError;
}

// Copies the visible records of the source, matching fields by name. Target fields without a
// partner stay blank, source fields without one are left out. A failure ends the copying; the
// records finished before it remain.
bool DBSERVER::APPENDDB(DBSERVER &source)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("APPENDDB")))
        return false;
    if (!source.USED())
        return fail(makeError(ErrorKind::NotOpen, QStringLiteral("APPENDDB"), QString(),
                              QStringLiteral("Die Quelltabelle ist nicht geöffnet."), 0, 0, GenCodeArgument));
    // Pairs of (target position, source position), and whether the bytes
    // can be copied as they are.
    struct Pair {
        int target;
        int source;
        bool raw;
    };
    std::vector<Pair> pairs;
    const QList<FieldLayout> &targetFields = mFile->fields();
    const QList<FieldLayout> &sourceFields = source.mFile->fields();
    for (int i = 0; i < targetFields.size(); ++i) {
        // FIELDPOS knows aliases too, so a source field can be matched through an alias that
        // equals the target's name.
        const int s = source.FIELDPOS(targetFields.at(i).name);
        if (s == 0)
            continue;
        const FieldLayout &t = targetFields.at(i);
        const FieldLayout &sf = sourceFields.at(s - 1);
        // A memo's bytes are a block number that means something only in the source's memo file,
        // so its text always goes through FIELDGET and FIELDPUT.
        const bool raw = t.type != 'M' && t.type == sf.type && t.width == sf.width && t.decimals == sf.decimals;
        pairs.push_back({i + 1, s, raw});
    }
    // Appending a table to itself must not visit the records it appends.
    const bool sameFile = QFileInfo(source.fileName()).canonicalFilePath() == QFileInfo(fileName()).canonicalFilePath();
    const quint32 sourceCount = source.RECCOUNT();
    SUSPENDNOTIFICATION();
    source.SUSPENDNOTIFICATION();
    bool ok = source.GOTOP();
    if (!ok)
        fail(*source.lastError());
    while (ok && !source.ISEOF() && !(sameFile && source.RECNO() > sourceCount)) {
        ok = APPEND();
        for (size_t p = 0; ok && p < pairs.size(); ++p) {
            const Pair &pair = pairs[p];
            if (pair.raw) {
                const FieldLayout &t = targetFields.at(pair.target - 1);
                const FieldLayout &sf = sourceFields.at(pair.source - 1);
                // The raw copy bypasses FIELDPUT, so it does the same bookkeeping here; without
                // the flag the write-back would leave the field out.
                beginChange();
                std::memcpy(mRecord.data() + t.offset, source.mRecord.constData() + sf.offset, size_t(t.width));
                mChanged[size_t(pair.target - 1)] = 1;
                mDirty = true;
                continue;
            }
            const QVariant value = source.FIELDGET(pair.source);
            if (source.lastError()) {
                fail(*source.lastError());
                ok = false;
                break;
            }
            FIELDPUT(pair.target, value);
            if (mLastError) {
                Error e = *mLastError;
                e.operation = QStringLiteral("APPENDDB");
                // The error names the target's field and file; the source record is added so that
                // the user can find the offending value.
                e.message += QStringLiteral(" (Satz %1 von %2)").arg(source.RECNO()).arg(source.fileName());
                fail(e);
                ok = false;
            }
        }
        ok = ok && writeBack();
        if (ok) {
            ok = source.SKIP(1);
            if (!ok)
                fail(*source.lastError());
        }
    }
    // The source cursor has moved, so its observers get a Reset that also ends any suspension its
    // owner had begun. The target only takes back its own step.
    source.RESETNOTIFICATION();
    --mSuspended;
    announce(Notification::FileChanged);
    return ok;
}

std::optional<RecordPredicate> DBSERVER::compileCondition(const QString &text, const QString &operation)
{
    QString message;
    std::optional<Expression> expression = Expression::compile(text, DBSTRUCT(), &message);
    // An expression can be valid and yet yield a text or a number; only a logical result serves as
    // a condition.
    if (expression && expression->resultType() != 'L') {
        message = QStringLiteral("Der Ausdruck \"%1\" ist keine Bedingung.").arg(text);
        expression.reset();
    }
    if (!expression) {
        fail(makeError(ErrorKind::InvalidArgument, operation, mFile->path(),
                       message.isEmpty() ? QStringLiteral("Der Ausdruck \"%1\" ist ungültig.").arg(text) : message, 0,
                       0, GenCodeArgument));
        return std::nullopt;
    }
    // The predicate owns the compiled expression and gets the cursor as an argument, so it holds
    // no pointer to this object. It reads the record buffer and the memo file, not memo texts that
    // are still pending.
    return RecordPredicate([compiled = std::move(*expression)](const DBSERVER &server) {
        const BufferRecordContext record(server.mFile->fields(), QByteArrayView(server.mRecord), server.mRecno,
                                         server.mFile->memo());
        return compiled.isTrue(record);
    });
}

bool DBSERVER::SETFILTER(const QString &text)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETFILTER")))
        return false;
    if (text.trimmed().isEmpty())
        return SETFILTER(RecordPredicate());
    std::optional<RecordPredicate> predicate = compileCondition(text, QStringLiteral("SETFILTER"));
    if (!predicate)
        return false;
    if (!SETFILTER(std::move(*predicate)))
        return false;
    // Set last, because the overload just called clears the text. A filter given as a predicate
    // thus has no text.
    mFilterText = text;
    return true;
}

bool DBSERVER::DELETE(const QString &condition)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("DELETE")))
        return false;
    std::optional<RecordPredicate> predicate = compileCondition(condition, QStringLiteral("DELETE"));
    return predicate && DELETE(*predicate);
}

// Locks one record for this user until UNLOCK; 0 means the current one. Locks add up, and asking
// again for a held one succeeds at once.
bool DBSERVER::RLOCK(quint32 recno)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("RLOCK")))
        return false;
    settleCutShortChange();
    if (recno == 0)
        recno = mRecno;
    // At end of file the current number is the count plus one and is turned down here. The
    // refreshed count admits a record that another workstation has just appended.
    if (recno == 0 || recno > RECCOUNT())
        return fail(makeError(ErrorKind::InvalidArgument, QStringLiteral("RLOCK"), mFile->path(),
                              QStringLiteral("Satz %1 gibt es in %2 nicht.").arg(recno).arg(mFile->path()), 0, 0,
                              GenCodeArgument));
    if (mFileLocked || std::find(mRecordLocks.begin(), mRecordLocks.end(), recno) != mRecordLocks.end())
        return true;
    auto locked = [this](quint32 which) {
        return makeError(ErrorKind::Locked, QStringLiteral("RLOCK"), mFile->path(),
                         QStringLiteral("Satz %1 der Tabelle %2 ist von einem anderen Arbeitsplatz gesperrt.")
                             .arg(which)
                             .arg(mFile->path()),
                         OsLockViolation, 0, GenCodeLock);
    };
    const int fd = mFile->fd();
    // The first record lock also takes the file byte in shared mode. Several users can hold it so
    // at once, but it keeps FLOCK, which wants the same byte exclusively, from succeeding.
    if (mRecordLocks.empty() && lockOrWait(fd, filelock::UserFileRegion, filelock::Mode::Shared, mFile->path()) != 0)
        return fail(locked(recno));
    if (lockOrWait(fd, filelock::UserRecordRegion + recno, filelock::Mode::Exclusive, mFile->path()) != 0) {
        // Only the first lock brought the file byte along; if earlier record locks exist, it must
        // stay with them.
        if (mRecordLocks.empty())
            filelock::unlock(fd, filelock::UserFileRegion, 1);
        return fail(locked(recno));
    }
    mRecordLocks.push_back(recno);
    return true;
}

bool DBSERVER::FLOCK()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("FLOCK")))
        return false;
    if (mFileLocked)
        return true;
    // Own record locks hold the file byte in shared mode and are given up before it is taken
    // exclusively. If the lock then fails, they are not restored.
    UNLOCK();
    settleCutShortChange();
    if (lockOrWait(mFile->fd(), filelock::UserFileRegion, filelock::Mode::Exclusive, mFile->path()) != 0)
        return fail(makeError(ErrorKind::Locked, QStringLiteral("FLOCK"), mFile->path(),
                              QStringLiteral("Die Tabelle %1 ist von einem anderen Arbeitsplatz gesperrt.")
                                  .arg(mFile->path()),
                              OsLockViolation, 0, GenCodeLock));
    mFileLocked = true;
    return true;
}

void DBSERVER::UNLOCK()
{
    if (!mFile)
        return;
    // The edits go out while the locks still hold, so the next user to lock the record reads them.
    writeBack();
    const int fd = mFile->fd();
    for (quint32 recno : mRecordLocks)
        filelock::unlock(fd, filelock::UserRecordRegion + recno, 1);
    // Both kinds of lock rest on the same file byte, so one release serves either.
    if (!mRecordLocks.empty() || mFileLocked)
        filelock::unlock(fd, filelock::UserFileRegion, 1);
    mRecordLocks.clear();
    mFileLocked = false;
}

// Does not move the cursor: it may stand on a record that the new filter hides until the next
// move. An empty predicate removes the filter.
bool DBSERVER::SETFILTER(RecordPredicate predicate)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETFILTER")) || !writeBack())
        return false;
    mFilter = std::move(predicate);
    mFilterText.clear();
    announce(Notification::FileChanged);
    return true;
}

// After the swap the parameter holds the former order, which goes to the caller, who can put it
// back later. The record stays the same; only the next step follows the new order.
std::unique_ptr<Order> DBSERVER::setOrder(std::unique_ptr<Order> order)
{
    writeBack();
    std::swap(order, mOrder);
    return order;
}

// Maintainers are called in the order they were added, both for preparing and for following a
// write.
void DBSERVER::addIndexMaintainer(std::shared_ptr<IndexMaintainer> maintainer)
{
    if (maintainer)
        mMaintainers.push_back(std::move(maintainer));
}

void DBSERVER::removeIndexMaintainer(const IndexMaintainer *maintainer)
{
    std::erase_if(mMaintainers, [maintainer](const auto &m) { return m.get() == maintainer; });
}

// Observers are not owned and must detach before they are destroyed. Attaching twice has no
// effect, so each hears an event once.
void DBSERVER::attach(ServerObserver *observer)
{
    if (observer && !mObservers.contains(observer))
        mObservers.append(observer);
}

void DBSERVER::detach(ServerObserver *observer)
{
    mObservers.removeAll(observer);
}

void DBSERVER::RESETNOTIFICATION()
{
    // Ends all nested suspensions at once, unlike the counting down used inside the cursor's own
    // methods.
    mSuspended = 0;
    announce(Notification::Reset);
}

void DBSERVER::announce(Notification what)
{
    // Events during a suspension are dropped, not kept for later, which is why the longer
    // operations announce FileChanged at their end.
    if (mSuspended > 0 || mObservers.isEmpty())
        return;
    // A copy, so that an observer may attach or detach from within notify; such changes count from
    // the next event on.
    const QList<ServerObserver *> observers = mObservers;
    for (ServerObserver *o : observers)
        o->notify(*this, what, mRecno);
}

bool DBSERVER::SETDATAFIELD(int position, const DATAFIELD &field)
{
    if (!mFile || position < 1 || position > FCOUNT())
        return false;
    mDataFields[size_t(position - 1)] = field;
    return true;
}

// Null when the table is closed, the position is out of range or nothing was set. The pointer goes
// into the cursor's own list and holds at most until the next OPEN, which empties the entries.
const DATAFIELD *DBSERVER::DATAFIELDAT(int position) const
{
    if (!mFile || position < 1 || position > FCOUNT() || !mDataFields[size_t(position - 1)])
        return nullptr;
    return &*mDataFields[size_t(position - 1)];
}

} // namespace dbf
