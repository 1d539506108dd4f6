// The index lock of a compound index file and the mark of changes pending:
// how an open takes the lock and gives it back (CdxLockState), what it reads
// of the file header as it takes it, and what the release writes (the
// change counter, the mark, the pending-keys slots; CdxMarkState). The
// file's layout and the rules of shared use are described in cdxfile.h.
#include "cdxfile.h"

#include "platform/dbf/cdxheaderlayout.h"
#include "platform/dbf/filelock.h"
#include "platform/system/fileio.h"
#include "platform/system/invariant.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbf {

using namespace cdxlayout;

namespace {

// What an open keeps of an index file's pages at most (CdxPageCache::weight):
// 150,000 pages' bytes, or about a quarter as many decoded nodes (some 90 MB).
constexpr size_t kNodeCacheLimit = 150000;

bool exclusiveState(CdxLockState state)
{
    return state == CdxLockState::Writing || state == CdxLockState::SoleWriting;
}

} // namespace

CdxFile::Lock::~Lock()
{
    if (mFile)
        (void)mFile->release();
}

CdxStatus CdxFile::Lock::unlock()
{
    CdxFile *file = std::exchange(mFile, nullptr);
    return file ? file->release() : CdxStatus{};
}

CdxResult<CdxFile::Lock> CdxFile::lock(bool forWriting)
{
    if (auto st = acquire(forWriting); st.failed())
        return st.error();
    return Lock(this);
}

void CdxFile::setLockState(CdxLockState to, int depth)
{
    QV_INVARIANT(cdxTransitionAllowed(kCdxLockTransitions, mLockState, to), "unerlaubter Wechsel der Indexsperre");
    QV_INVARIANT((to == CdxLockState::Unlocked) == (depth == 0) && depth >= 0,
                 "Tiefe der Indexsperre passt nicht zu ihrem Zustand");
    mLockState = to;
    mLockDepth = depth;
}

void CdxFile::setMarkState(CdxMarkState to)
{
    QV_INVARIANT(cdxTransitionAllowed(kCdxMarkTransitions, mMarkState, to), "unerlaubter Wechsel der Änderungsmarke");
    QV_INVARIANT(to != CdxMarkState::Kept || holdsWriteLock(), "Änderungsmarke behalten ohne Schreibsperre");
    mMarkState = to;
}

bool CdxFile::holdsWriteLock() const
{
    return mLockDepth > 0 && exclusiveState(mLockState);
}

void CdxFile::keepMark()
{
    if (holdsWriteLock() && mMarkState == CdxMarkState::Clear)
        setMarkState(CdxMarkState::Kept);
}

CdxStatus CdxFile::acquire(bool exclusive)
{
    QV_INVARIANT(holdsLock() == (mLockDepth > 0), "Tiefe der Indexsperre passt nicht zu ihrem Zustand");
    if (mLockDepth > 0) {
        if (exclusive && !exclusiveState(mLockState))
            return invalid(QStringLiteral("Schreibzugriff unter einer Lesesperre"));
        setLockState(mLockState, mLockDepth + 1);
        return {};
    }
    if (exclusive && mReadOnly)
        return invalid(QStringLiteral("die Datei ist nur zum Lesen geöffnet"));
    if (mSoleUser && mCountersKnown) {
        // Nobody else opens the file while its table is held exclusively:
        // no lock to take and nothing to read anew.
        setLockState(exclusive ? CdxLockState::SoleWriting : CdxLockState::SoleReading, 1);
        return {};
    }
    for (int attempt = 0;; ++attempt) {
        const int code = filelock::lock(mFd, kLockOffset, 1,
                                        exclusive ? filelock::Mode::Exclusive : filelock::Mode::Shared,
                                        filelock::timeoutMs());
        if (code == EAGAIN || code == EACCES)
            return CdxError{CdxError::Kind::Locked,
                            QStringLiteral("Die Indexdatei %1 ist an einem anderen Arbeitsplatz gesperrt.")
                                .arg(QDir::toNativeSeparators(mPath)),
                            code};
        if (code != 0)
            return ioError(QStringLiteral("gesperrt"), code);
        setLockState(exclusive ? CdxLockState::Writing : CdxLockState::Reading, 1);
        if (auto st = refreshState(); st.failed()) {
            release();
            return st;
        }
        if (!mRetired || attempt > 0)
            return {};
        // Another workstation put a new file in this one's place.
        release();
        followReplacement();
    }
}

bool CdxFile::unchangedWithoutLock()
{
    if (mSoleUser || !mCountersKnown || mLockDepth > 0 || (mCounter & 1u))
        return false;
    unsigned char head[24] = {};
    if (::pread(mFd, head, sizeof head, 0) != ssize_t(sizeof head))
        return false;
    return le32(head + 8) == mCounter && std::memcmp(head + kRetiredOffset, kRetiredMark, sizeof kRetiredMark) != 0;
}

CdxStatus CdxFile::retire(const QString &path)
{
    auto opened = open(path, false);
    if (!opened)
        return opened.error();
    CdxFile &file = **opened;
    auto guard = file.lock(true);
    if (!guard)
        return guard.error();
    return file.writeBytes(kRetiredOffset, kRetiredMark, sizeof kRetiredMark);
}

void CdxFile::followReplacement()
{
    // Another workstation may have deleted the file and built a new one
    // under its name (the index check does): from then on the name counts.
    struct stat byName {};
    struct stat mine {};
    if (::stat(QFile::encodeName(mPath).constData(), &byName) != 0 || ::fstat(mFd, &mine) != 0)
        return;
    if (byName.st_ino == mine.st_ino && byName.st_dev == mine.st_dev)
        return;
    const int fd = fileio::openWithoutAccessTime(QFile::encodeName(mPath).constData(),
                                                 (mReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return;
    ::close(mFd);
    mFd = fd;
    mCountersKnown = false;
    mHeadKnown = false;
    mReservedSlot = -1;
    ++mReopenCount;
    dropCaches();
}

CdxStatus CdxFile::release()
{
    QV_INVARIANT(holdsLock() && mLockDepth > 0, "Indexsperre freigegeben, die nicht gehalten wird");
    if (mLockDepth <= 0)
        return {};
    if (mLockDepth > 1) {
        setLockState(mLockState, mLockDepth - 1);
        return {};
    }
    // The change is written out with the lock still held (the depth at 0:
    // no write of the release waits for the end of the change any more).
    mLockDepth = 0;
    const bool exclusive = exclusiveState(mLockState);
    CdxStatus result;
    if (exclusive)
        result = writePending();
    if (mDirty && exclusive) {
        // Even again: the change is complete. A mark a killed writer left
        // stays (odd) until the file has been compared with its table, and
        // so does one of a change whose pages could not all be written.
        if (mPendingFailed)
            mCounter = (mCounter | 1u) + 2;
        else
            mCounter = keepsMark() || mHoldMark || slotsInUse() ? (mCounter | 1u) + 2 : (mCounter | 1u) + 1;
        // The change is complete: no sign of a cut-off writer is left.
        const bool clearFlag = mSetWriterFlag && !keepsMark() && !mPendingFailed;
        mPendingFailed = false;
        CdxStatus written;
        if (mHeadKnown && (mSlotsDirty || clearFlag)) {
            // Counter, writer flag and slots lie side by side: one write.
            std::array<unsigned char, kStateBytes> bytes = mHead;
            putLe32(bytes.data() + 8, mCounter);
            if (clearFlag)
                std::memset(bytes.data() + kWriterFlagOffset, 0, 4);
            for (size_t i = 0; i < size_t(kPendingSlots); ++i)
                putLe32(bytes.data() + kSlotsOffset + 4 * i, mSlots[i]);
            written = writeThrough(8, bytes.data() + 8, kStateBytes - 8);
        } else {
            if (mSlotsDirty) {
                unsigned char slotBytes[4 * kPendingSlots];
                for (size_t i = 0; i < size_t(kPendingSlots); ++i)
                    putLe32(slotBytes + 4 * i, mSlots[i]);
                written = writeThrough(kSlotsOffset, slotBytes, sizeof slotBytes);
            }
            if (clearFlag && written.ok()) {
                const unsigned char zero[4] = {};
                written = writeThrough(kWriterFlagOffset, zero, 4);
            }
            if (written.ok()) {
                unsigned char counter[4];
                putLe32(counter, mCounter);
                written = writeThrough(8, counter, 4);
            }
        }
        if (written.ok() && clearFlag)
            mWriterFlag = false;
        if (written.failed() && result.ok())
            result = written;
        mSlotsDirty = false;
        mDirty = false;
    }
    if (mMarkState == CdxMarkState::Kept)
        setMarkState(CdxMarkState::Clear);
    mSetWriterFlag = false;
    if (mLockState == CdxLockState::Reading || mLockState == CdxLockState::Writing)
        filelock::unlock(mFd, kLockOffset, 1);
    setLockState(CdxLockState::Unlocked, 0);
    return result;
}

CdxStatus CdxFile::refreshState()
{
    // One read of the header tells whether anything changed: every writer
    // steps the counter under the write lock. Only then are the cached
    // pages dropped and the file's size asked for.
    unsigned char head[kStateBytes] = {};
    ssize_t got = ::pread(mFd, head, sizeof head, 0);
    if (got < 0)
        return ioError(QStringLiteral("gelesen"), errno);
    if (got < 16 && mCountersKnown)
        return corrupt(QStringLiteral("der Dateikopf fehlt"));
    if (got < 16)
        got = 0;
    const std::uint32_t counter = le32(head + 8);
    mHeadKnown = std::size_t(got) >= kStateBytes;
    if (mHeadKnown)
        std::memcpy(mHead.data(), head, kStateBytes);
    mRetired = got >= 24 && std::memcmp(head + kRetiredOffset, kRetiredMark, sizeof kRetiredMark) == 0;
    // Pages read ahead and never asked for go first when the cache is full.
    if (mCountersKnown && counter == mCounter && mCache.weight() > kNodeCacheLimit)
        mCache.eraseReadAhead();
    if (!mCountersKnown || counter != mCounter || mCache.weight() > kNodeCacheLimit) {
        struct stat info {};
        if (::fstat(mFd, &info) != 0)
            return ioError(QStringLiteral("gelesen"), errno);
        dropCaches();
        mFileSize = std::uint64_t(info.st_size);
    }
    mCounter = counter;
    mFreeList = le32(head + 4);
    mCountersKnown = got >= 16;
    // Nobody else holds the lock now, so an odd counter is the mark of a
    // writer that died with changes pending, unless records appended
    // elsewhere and still being filled in explain it.
    bool found = mCountersKnown && (counter & 1u);
    if (found && std::size_t(got) >= kStateBytes) {
        found = readPendingState(head);
    } else {
        // An even counter: no slot is taken but maybe this open's own.
        for (int i = 0; i < kPendingSlots; ++i) {
            if (i != mOwnSlot)
                mSlots[size_t(i)] = 0;
            mSlotLive[size_t(i)] = i == mOwnSlot;
        }
        mWriterFlag = false;
    }
    setMarkState(found ? CdxMarkState::Found : CdxMarkState::Clear);
    return {};
}

bool CdxFile::readPendingState(const unsigned char *head)
{
    mWriterFlag = le32(head + kWriterFlagOffset) != 0;
    bool taken = false;
    bool killed = mWriterFlag;
    for (int i = 0; i < kPendingSlots; ++i) {
        const size_t k = size_t(i);
        mSlots[k] = le32(head + kSlotsOffset + 4 * k);
        if (i == mOwnSlot)
            mSlots[k] = mOwnRecno; // this open's slot is freed by this open alone
        mSlotLive[k] = mSlots[k] != 0 && (i == mOwnSlot || filelock::isHeld(mFd, kSlotLockBase + i, 1));
        taken = taken || mSlots[k] != 0;
        killed = killed || (mSlots[k] != 0 && !mSlotLive[k]);
    }
    return killed || !taken;
}

bool CdxFile::slotsInUse() const
{
    return std::any_of(mSlots.begin(), mSlots.end(), [](std::uint32_t recno) { return recno != 0; });
}

void CdxFile::writeSlots()
{
    // Written by the release, after the change's pages, with the counter.
    mSlotsDirty = true;
    mDirty = true;
}

CdxResult<bool> CdxFile::beginPendingKeys(std::uint32_t recno)
{
    if (!holdsWriteLock())
        return invalid(QStringLiteral("Änderungsmarke ohne Schreibsperre"));
    if (mOwnSlot >= 0 || mSoleUser || recno == 0)
        return false;
    // The slot this open kept from its last append first: its lock is held.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kPendingSlots; ++i) {
            const size_t k = size_t(i);
            if (mSlots[k] != 0)
                continue;
            if (pass == 0 ? i != mReservedSlot
                          : i == mReservedSlot
                                || filelock::tryLock(mFd, kSlotLockBase + i, 1, filelock::Mode::Exclusive) != 0)
                continue;
            mSlots[k] = recno;
            mSlotLive[k] = true;
            writeSlots();
            // The release writes the slot and sets the mark (slots taken keep
            // the counter odd), before the record is written; a caller that
            // must know it reached the file lets go with Lock::unlock.
            mOwnSlot = i;
            mOwnRecno = recno;
            mReservedSlot = -1;
            return true;
        }
    }
    return false;
}

CdxStatus CdxFile::endPendingKeys()
{
    if (mOwnSlot < 0)
        return {};
    if (!holdsWriteLock())
        return invalid(QStringLiteral("Änderungsmarke ohne Schreibsperre"));
    const size_t k = size_t(mOwnSlot);
    mSlots[k] = 0;
    mSlotLive[k] = false;
    // The keys' pages reach the file before the slot is freed (the release
    // writes them first). The slot's lock stays for this open's next append.
    writeSlots();
    mReservedSlot = mOwnSlot;
    mOwnSlot = -1;
    mOwnRecno = 0;
    return {};
}

bool CdxFile::pendingElsewhere(std::uint32_t recno) const
{
    for (int i = 0; i < kPendingSlots; ++i) {
        if (i != mOwnSlot && mSlots[size_t(i)] == recno && mSlotLive[size_t(i)])
            return true;
    }
    return false;
}

CdxStatus CdxFile::markPending()
{
    if (!holdsWriteLock())
        return invalid(QStringLiteral("Änderungsmarke ohne Schreibsperre"));
    if (mCounter & 1u) {
        if (mMarkState == CdxMarkState::Found || mWriterFlag || mOwnSlot >= 0)
            return {};
        // The mark is kept by records appended elsewhere: a writer cut off
        // now must still be found, so it says that it is at work. (One
        // that holds a slot itself is found by its slot.)
        const unsigned char one[4] = {1, 0, 0, 0};
        if (auto st = writeBytes(kWriterFlagOffset, one, 4); st.failed())
            return st;
        mWriterFlag = true;
        mSetWriterFlag = true;
        return {};
    }
    mCounter |= 1u;
    unsigned char bytes[4];
    putLe32(bytes, mCounter);
    return writeBytes(8, bytes, 4);
}

CdxStatus CdxFile::letGoOfMark()
{
    if (!mHoldMark)
        return {};
    mHoldMark = false;
    if (!(mCounter & 1u) || mMarkState == CdxMarkState::Found)
        return {};
    auto guard = lock(true);
    if (!guard)
        return guard.error();
    mDirty = true;
    return {};
}

CdxStatus CdxFile::clearMark()
{
    if (!holdsWriteLock())
        return invalid(QStringLiteral("Änderungsmarke ohne Schreibsperre"));
    setMarkState(CdxMarkState::Clear);
    // Slots whose holders died go with the mark; live ones keep it set.
    bool freed = false;
    for (int i = 0; i < kPendingSlots; ++i) {
        const size_t k = size_t(i);
        if (mSlots[k] != 0 && !mSlotLive[k] && i != mOwnSlot) {
            mSlots[k] = 0;
            freed = true;
        }
    }
    if (freed)
        writeSlots();
    if (mWriterFlag) {
        const unsigned char zero[4] = {};
        if (auto st = writeBytes(kWriterFlagOffset, zero, 4); st.failed())
            return st;
        mWriterFlag = false;
    }
    if (mCounter & 1u)
        mDirty = true;
    return {};
}

} // namespace dbf
