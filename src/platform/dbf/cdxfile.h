// A FoxPro compound index file (.cdx): read, written and kept up to date.
//
// Layout (all pages 512 bytes, offsets in bytes):
//   0     file header, 1024 bytes: the header of the tag directory, itself a
//         compact B-tree whose keys are the tag names (10 bytes, blank
//         padded) and whose record numbers are the offsets of the tags'
//         headers; its free-list pointer heads the chain of free pages
//         (each free page holds the next one's offset in its first four
//         bytes); bytes 8..11 count the changes to the file.
//   ...   for every tag a 1024-byte header (root page, key length, options
//         unique 0x01 / FOR 0x08 / compact 0x20 / compound 0x40, descending
//         flag, the key and FOR expression texts) and the pages of its
//         B-tree (see cdxnode.h).
//
// Descending tags store their keys ascending like every tag; only the walk
// runs backwards. Unique tags hold one entry per key: that of the lowest
// record number given to them.
//
// Shared use: every change holds a lock on a byte range far past the end
// of the file (exclusive for writing) and every read that needs a page from
// the file a shared one; when it takes the lock, it reads the header once
// and compares the change counter with the one it last saw; a change made
// by another open of the file drops every cached page, an unchanged counter
// keeps them (no further read, no stat). A read whose pages are all cached
// reads only the header, without the lock: an unchanged, even counter means
// that no writer has completed a change since the pages were read, and none
// has marked the file for a change of table and index (see markPending); the
// pages then show the file as it stands, or as it stood before a change
// still under way, which a read under the lock would have waited for. A
// file about to be replaced by a new one of its name is marked first
// (retire), so that the opens follow it by name. The counter also
// carries the mark of changes pending (odd while a writer's change of table
// and index is under way, see markPending). Readers never follow sibling
// links: a move goes to the neighbour within the leaf it stands in, when
// nothing changed since and the neighbour lies beyond it, and otherwise
// descends from the root again, so a cursor sees another workstation's
// changes on its next move. An entry a descent finds that does not lie
// beyond the one the move started from is a damaged file (Corrupt), so a
// walk only ever goes on in its direction and can not loop.
//
// Pages are held in a CdxPageCache. Reads decode the pages they pass and
// keep the nodes; changes work on the pages' bytes alone: a descent halves
// the interior pages' entries in place, a leaf is read in order up to the
// place of its new entry (cdxLeafLocate) and takes it there in its bytes,
// and only a leaf that must be split is decoded. A page written keeps its
// new bytes in the cache, its node is decoded again when a read needs it.
//
// Damaged files are reported as CdxError::Kind::Corrupt naming the file;
// nothing is read outside a page or outside the file.
#pragma once

#include "platform/dbf/cdxerror.h"
#include "platform/dbf/cdxkey.h"
#include "platform/dbf/cdxkeylist.h"
#include "platform/dbf/cdxnode.h"
#include "platform/dbf/cdxpagecache.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dbf {

// One index entry: a key of the tag's length and its record number.
struct CdxEntry {
    QByteArray key;
    std::uint32_t recno = 0;

    friend bool operator==(const CdxEntry &, const CdxEntry &) = default;
};

// What a tag says about itself.
struct CdxTagInfo {
    QString name;            // upper case
    QString keyExpression;   // as stored
    QString forExpression;   // empty when the tag has none
    bool unique = false;
    bool descending = false;
    int keyLength = 0;
    std::uint32_t headerOffset = 0;
};

// What a new tag is made of.
struct CdxTagDefinition {
    QString name;
    QString keyExpression;
    QString forExpression;
    bool unique = false;
    bool descending = false;
    int keyLength = 0;
    CdxKeyType keyType = CdxKeyType::Character;
};

// Outcome of a seek: the entry the cursor lands on (none past the end) and
// whether its key begins with the value sought.
struct CdxSeekResult {
    bool found = false;
    std::optional<CdxEntry> entry;
};

// What an open holds of the index lock. Reads hold it shared, changes
// exclusive; an open whose table is held exclusively (a sole user) takes no
// lock on the file and reads no header anew, but holds the lock the same
// way. Holds nest (the reads of a change, a record written into several
// tags): only the outermost one takes the lock and gives it back.
enum class CdxLockState : std::uint8_t {
    Unlocked,
    Reading,     // the lock byte locked shared
    Writing,     // the lock byte locked exclusive
    SoleReading, // no lock on the file: no other open of it exists
    SoleWriting,
};

// What this open knows of the mark of changes pending (see
// CdxFile::markPending), and so what the release of its write lock does
// with it.
enum class CdxMarkState : std::uint8_t {
    Clear, // none found: the release of a change clears the mark the change set
    Found, // found set when the lock was taken, left by a writer killed half-way:
           // every release keeps it until clearMark
    Kept,  // this hold's change failed half-way (keepMark): its release keeps the mark
};

// The changes of state allowed: a state stays as it is, or moves along one
// of these. The lock: taken by the outermost hold, given back by it. The
// mark: Found or Clear as the lock is taken, Kept only from Clear under the
// write lock, back to Clear by its release or by clearMark. Every change is
// checked (QV_INVARIANT) as it is made.
template <typename State>
struct CdxTransition {
    State from;
    State to;
};
inline constexpr CdxTransition<CdxLockState> kCdxLockTransitions[] = {
    {CdxLockState::Unlocked, CdxLockState::Reading},     {CdxLockState::Unlocked, CdxLockState::Writing},
    {CdxLockState::Unlocked, CdxLockState::SoleReading}, {CdxLockState::Unlocked, CdxLockState::SoleWriting},
    {CdxLockState::Reading, CdxLockState::Unlocked},     {CdxLockState::Writing, CdxLockState::Unlocked},
    {CdxLockState::SoleReading, CdxLockState::Unlocked}, {CdxLockState::SoleWriting, CdxLockState::Unlocked},
};
inline constexpr CdxTransition<CdxMarkState> kCdxMarkTransitions[] = {
    {CdxMarkState::Clear, CdxMarkState::Found},
    {CdxMarkState::Found, CdxMarkState::Clear},
    {CdxMarkState::Clear, CdxMarkState::Kept},
    {CdxMarkState::Kept, CdxMarkState::Clear},
};
// Whether the table allows from -> to (staying is always allowed).
template <typename State, std::size_t N>
constexpr bool cdxTransitionAllowed(const CdxTransition<State> (&table)[N], State from, State to)
{
    if (from == to)
        return true;
    for (const CdxTransition<State> &t : table) {
        if (t.from == from && t.to == to)
            return true;
    }
    return false;
}

class CdxFile;

// One tag of an open file. Cheap to copy; it finds its tag again by name
// after another open of the file replaced it. Moves are in the tag's
// order (backwards for descending tags).
class CdxTag {
public:
    // The tag's information as of this handle's last operation.
    const CdxTagInfo &info() const { return mInfo; }
    CdxKeyType keyType() const { return mType; }
    int keyLength() const { return mInfo.keyLength; }

    // First / last entry in tag order; none when the tag is empty.
    CdxResult<std::optional<CdxEntry>> first();
    CdxResult<std::optional<CdxEntry>> last();
    // The entry after / before from in tag order (from need not be in the
    // tag any more); none at the end.
    CdxResult<std::optional<CdxEntry>> next(const CdxEntry &from);
    CdxResult<std::optional<CdxEntry>> previous(const CdxEntry &from);
    // Moves at to the entry after it (forward) or before it in tag order,
    // as next and previous find it; false, with at left as it was, when
    // there is none. Walks use it to reuse the entry they hold. next,
    // previous and advance fail with Corrupt rather than give an entry that
    // does not lie beyond from (a damaged tree).
    CdxResult<bool> advance(CdxEntry &at, bool forward);
    // The first entry in tag order whose key begins with value (found), or
    // else the entry a soft seek lands on: the first one that follows value
    // in tag order (none past the end). value may be shorter than the key.
    CdxResult<CdxSeekResult> seek(QByteArrayView value);
    // Like seek, but the last entry whose key begins with value.
    CdxResult<CdxSeekResult> seekLast(QByteArrayView value);
    // Every entry in tag order.
    CdxResult<std::vector<CdxEntry>> entries();

    // Adds an entry. A unique tag keeps, for each key, the entry with the
    // lowest record number. Adding an entry that is there already is no
    // change. Fails with Invalid for a key of another length.
    CdxStatus insert(QByteArrayView key, std::uint32_t recno);
    // Removes an entry; no change when it is not there.
    CdxStatus remove(QByteArrayView key, std::uint32_t recno);

    // An entry to put into a tag.
    struct Coming {
        CdxTag *tag;
        QByteArrayView key;
        std::uint32_t recno;
    };
    // Puts each entry into its tag (tags of one file, each once; Invalid
    // otherwise), as insert would one after the other, but with the trees
    // descended a level at a time together, so that the reads of their
    // pages and the waits for their bytes overlap. Stops at the first error.
    static CdxStatus insertAll(const std::vector<Coming> &entries);

private:
    friend class CdxFile;
    CdxTag(CdxFile *file, CdxTagInfo info, CdxKeyType type, std::uint64_t generation)
        : mFile(file), mInfo(std::move(info)), mType(type), mGeneration(generation) {}
    // Where in a leaf the entry this handle last returned lies; see CdxFile::Place.
    struct Place {
        std::uint64_t stamp = 0;
        std::uint32_t page = 0;
        int index = 0;
    };
    CdxStatus refresh();
    // The entry next to from in the leaf of the last move (step +1 or -1),
    // when nothing changed since and it follows from in that direction;
    // otherwise the move must descend from the root.
    // Writes it into to (which may be from itself) and says whether it did.
    bool stepWithinLeaf(const CdxEntry &from, int step, CdxEntry &to);
    // The entry after (forward) or before from in tag order, descending
    // from the root (under the lock or from the cache); Corrupt when the
    // entry found does not lie beyond from in that direction.
    CdxResult<std::optional<CdxEntry>> neighbour(const CdxEntry &from, bool forward);
    template <typename R, typename F>
    R underReadLock(F &&body);
    template <typename F>
    CdxStatus underWriteLock(QByteArrayView key, F &&body);

    CdxFile *mFile = nullptr;
    CdxTagInfo mInfo;
    CdxKeyType mType = CdxKeyType::Character;
    std::uint64_t mGeneration = 0;
    Place mPlace;
};

class CdxFile {
public:
    // Creates an empty compound index at path, replacing any file there.
    static CdxResult<std::unique_ptr<CdxFile>> create(const QString &path);
    // Opens an existing compound index; Corrupt when its header is not one.
    static CdxResult<std::unique_ptr<CdxFile>> open(const QString &path, bool readOnly = false);
    ~CdxFile();
    CdxFile(const CdxFile &) = delete;
    CdxFile &operator=(const CdxFile &) = delete;

    const QString &path() const { return mPath; }
    bool isReadOnly() const { return mReadOnly; }

    // The tags in directory order (by name).
    CdxResult<QList<CdxTagInfo>> tags();
    // The tag of that name (any letter case); none when the file has no such tag.
    CdxResult<std::optional<CdxTagInfo>> findTag(const QString &name);
    // A handle on the tag of that name whose keys are of type; Invalid when
    // there is no such tag.
    CdxResult<CdxTag> tag(const QString &name, CdxKeyType type);

    // Creates a tag holding entries (in any order; unique tags keep the
    // lowest record number per key). A tag of the same name is replaced.
    // Invalid for a bad name, key length, key or expression texts.
    CdxStatus createTag(const CdxTagDefinition &definition, std::vector<CdxEntry> entries);
    // The same with the keys gathered in one buffer (the list is sorted in place).
    CdxStatus createTag(const CdxTagDefinition &definition, CdxKeyList &keys);
    // Removes a tag and frees its pages; Invalid when there is no such tag.
    CdxStatus deleteTag(const QString &name);

    // Holds the index lock across several operations (a record write that
    // changes many tags), so that no other open sees the half-done change.
    class Lock {
    public:
        Lock(Lock &&other) noexcept : mFile(other.mFile) { other.mFile = nullptr; }
        Lock &operator=(Lock &&) = delete;
        ~Lock();
        // Lets go now, and says whether the change reached the file (the
        // header's fields are written with the release).
        CdxStatus unlock();

    private:
        friend class CdxFile;
        explicit Lock(CdxFile *file) : mFile(file) {}
        CdxFile *mFile;
    };
    // Takes the lock (exclusive for writing). Locked when another open
    // holds it for longer than the wait time.
    CdxResult<Lock> lock(bool forWriting);

    // How often the file was found replaced by a new file of the same name
    // and opened anew (its tags may differ from before).
    int reopenCount() const { return mReopenCount; }

    // Marks the index file at path as replaced, before a new file is put in
    // its place (renamed over it, or after it was deleted): every open of
    // it then opens the file of that name anew at its next operation.
    // Whoever replaces an index file calls this first; the opens themselves
    // never ask the file system by name.
    static CdxStatus retire(const QString &path);

    // The table of this index is held exclusively: no other open of the
    // file can exist, so operations take no lock and read no header anew.
    void setSoleUser(bool sole) { mSoleUser = sole; }

    // Counter of changes made through any open of the file, as last seen.
    std::uint32_t changeCounter() const { return mCounter; }

    // The mark of changes pending: a writer sets it (under the write lock)
    // before the table's record changes and the keys follow, and the
    // release of the lock clears it with the change counter's next step;
    // the counter is odd while it is set. Found set when the lock was
    // taken, it was left by a writer killed half-way: the file may be out
    // of step with its table. It then stays set through further writes
    // until clearMark, after the file was compared with its table or built
    // anew. Both need the write lock.
    CdxStatus markPending();
    CdxStatus clearMark();
    // Leaves the mark set at the release of the lock (a change that failed
    // half-way); nothing outside the write lock.
    void keepMark();

    // Under the write lock, pages changed wait in memory (a page changed
    // several times is written once, neighbouring pages with one write)
    // until the change is done: writePending writes them, and so does every
    // write of part of a page before it (the header's fields), so the file
    // sees its writes in their order; the release of the lock writes what
    // is left before it steps the change counter. A holder of the lock
    // calls writePending at the end of its change to learn of a failed
    // write (a failure found by the release leaves the mark set).
    CdxStatus writePending();
    // Whether the mark was found set when the lock was last taken.
    bool foundMark() const { return mMarkState == CdxMarkState::Found; }
    // Keeps the mark set through the releases of the lock until
    // letGoOfMark: the table of a sole user collects appended records in
    // memory, and until they are written the keys may name records the
    // table file does not hold yet.
    void holdMark() { mHoldMark = true; }
    bool holdsMark() const { return mHoldMark; }
    // The table has written what it collected: the mark is cleared.
    CdxStatus letGoOfMark();

    // Records appended through a shared open whose keys are not in the
    // file yet: they go in at the record's first write, when its values
    // are known (see CdxIndexSet). Each such record has a slot in unused
    // bytes of the file header, and the open that appended it holds a lock
    // of the slot's own while the record waits, so that a slot whose
    // holder died (keys that will never come) is told from one whose
    // record is still being filled in. While a slot is taken the mark of
    // changes pending stays set; a mark found set with every slot held and
    // no writer's change cut off is no sign of a killed writer.
    static constexpr int kPendingSlots = 16;
    // Under the write lock: takes a free slot for recno and sets the mark.
    // False when every slot is taken or this open holds one already.
    CdxResult<bool> beginPendingKeys(std::uint32_t recno);
    // Under the write lock, once the keys are in: frees this open's slot.
    CdxStatus endPendingKeys();
    // Whether this open holds a slot.
    bool holdsPendingKeys() const { return mOwnSlot >= 0; }
    // Records another open appended and is still filling in (as found when
    // the lock was last taken): their keys are that open's to put in.
    bool pendingElsewhere(std::uint32_t recno) const;

    // --- Low-level access for the structure check ---
    struct TagHeader {
        std::uint32_t root = 0;
        std::uint32_t freeList = 0;
        std::uint32_t counter = 0;
        int keyLength = 0;
        std::uint8_t options = 0;
        bool descending = false;
        QString keyExpression;
        QString forExpression;
    };
    // First page of the free list (0 or 0xFFFFFFFF when empty).
    std::uint32_t freeListHead() const { return mFreeList; }
    // Size of the file in bytes when the lock was last taken.
    std::uint64_t fileSize() const { return mFileSize; }
    // Reads and parses a tag header (0 for the directory); Corrupt when it
    // lies outside the file or does not parse.
    CdxResult<TagHeader> readTagHeader(std::uint32_t offset);
    // Reads one page; Corrupt when it lies outside the file or is not aligned.
    CdxStatus readPage(std::uint32_t offset, unsigned char *page);
    // The directory entries (tag name padded to 10 bytes, header offset).
    CdxResult<std::vector<CdxEntry>> directoryEntries();
    // An error of kind Corrupt naming this file.
    CdxError corrupt(const QString &detail) const;

private:
    friend class CdxTag;

    // A tree: the directory (header 0) or one tag.
    struct TreeContext {
        std::uint32_t headerOffset = 0;
        int keyLength = 0;
        CdxKeyType type = CdxKeyType::Character;
        bool unique = false;
    };
    struct PathStep {
        std::uint32_t page = 0;
        int index = 0;
    };
    // The pages from the root down to a leaf, and the entry taken in each.
    // Trees deeper than this are refused as damaged.
    static constexpr int kMaxDepth = 32;
    class Path {
    public:
        void push_back(PathStep step) { mSteps[size_t(mSize++)] = step; }
        PathStep &back() { return mSteps[size_t(mSize - 1)]; }
        const PathStep &back() const { return mSteps[size_t(mSize - 1)]; }
        PathStep &operator[](int i) { return mSteps[size_t(i)]; }
        const PathStep &operator[](int i) const { return mSteps[size_t(i)]; }
        int size() const { return mSize; }
        bool empty() const { return mSize == 0; }

    private:
        std::array<PathStep, kMaxDepth> mSteps;
        int mSize = 0;
    };
    using Less = std::function<bool(QByteArrayView key, std::uint32_t recno)>;

    CdxFile(QString path, int fd, bool readOnly);

    CdxStatus acquire(bool exclusive);
    // Moves the lock (and the nesting count) to to, checked against the table.
    void setLockState(CdxLockState to, int depth);
    void setMarkState(CdxMarkState to);
    bool holdsLock() const { return mLockState != CdxLockState::Unlocked; }
    // Whether the mark stays set at the release of this hold's change.
    bool keepsMark() const { return mMarkState != CdxMarkState::Clear; }
    // Whether the file is as this open last saw it under the lock, asked
    // without taking the lock: the header's change counter unchanged and
    // even (no writer's change pending) and no mark of a replaced file.
    // Only for shared opens outside the lock; one read of the header.
    bool unchangedWithoutLock();
    void followReplacement();
    CdxStatus release();
    CdxStatus refreshState();
    // Reads the slots and the writer flag from header bytes and tells a
    // mark left by a killed writer (true) from one kept by live slots.
    bool readPendingState(const unsigned char *head);
    bool slotsInUse() const;
    // Marks the slots for the release to write.
    void writeSlots();
    void dropCaches();

    CdxError ioError(const QString &what, int osCode) const;
    // Reads the page at offset into page and up to ahead - 1 pages after it
    // into the cache, not decoded.
    CdxStatus readPages(std::uint32_t offset, unsigned char *page, size_t ahead);
    CdxError invalid(const QString &detail) const;

    CdxResult<std::uint32_t> rootOf(const TreeContext &tree);
    CdxStatus setRoot(const TreeContext &tree, std::uint32_t root);
    CdxResult<const CdxNode *> node(const TreeContext &tree, std::uint32_t page);
    using CachedNode = CdxCachedPage;
    // The page at offset as cached (read when it is not), its node decoded.
    CdxResult<CachedNode *> cachedNode(const TreeContext &tree, std::uint32_t page);
    // The same, its node not decoded (read with up to ahead - 1 pages after
    // it when it is not cached): a change works on the page's bytes.
    CdxResult<CachedNode *> cachedPage(std::uint32_t page, size_t ahead);
    CdxStatus writeNode(const TreeContext &tree, std::uint32_t page, const CdxNode &node);
    // Writes a page (under the write lock: it waits for the end of the
    // change) and keeps its bytes in the cache, not decoded: readers decode
    // it when they need it, changes work on its bytes.
    CdxStatus writePage(std::uint32_t page, const unsigned char *bytes);
    bool holdsWriteLock() const;
    // Puts a page among those waiting for the end of the change.
    void queuePage(std::uint32_t page, const void *data);
    // The bytes waiting for the page at offset; nullptr when none wait.
    unsigned char *pendingPage(std::uint32_t offset);
    CdxStatus writeBytes(std::uint64_t offset, const void *data, size_t size);
    // Writes to the file at once; cached pages in the range are forgotten
    // unless they show what is written (the pending pages).
    CdxStatus writeThrough(std::uint64_t offset, const void *data, size_t size, bool pagesCached = false);
    CdxResult<std::uint32_t> allocatePage();
    CdxStatus freePage(std::uint32_t page);
    // Frees the pages of a tag taken out of the directory: its tree and its header.
    CdxStatus releaseTagPages(const CdxTagInfo &tag);
    CdxStatus writeDirectoryHeader();

    CdxResult<Path> descend(const TreeContext &tree, const Less &less);
    // descend for any comparison (the writes' own, inlined).
    template <typename L>
    CdxResult<Path> descendWith(const TreeContext &tree, const L &less);
    // The entry found and, when place is given, the leaf page and index it
    // lies at with the current stamp.
    using Place = CdxTag::Place;
    CdxResult<std::optional<CdxEntry>> entryAt(const TreeContext &tree, const Path &path, Place *place = nullptr);
    CdxResult<std::optional<CdxEntry>> entryBefore(const TreeContext &tree, const Path &path,
                                                   Place *place = nullptr);
    CdxResult<std::optional<CdxEntry>> lowerBound(const TreeContext &tree, const Less &less, Place *place = nullptr);
    CdxResult<std::optional<CdxEntry>> lastBefore(const TreeContext &tree, const Less &less, Place *place = nullptr);
    CdxStatus collect(const TreeContext &tree, std::vector<CdxEntry> &out,
                      std::vector<std::uint32_t> *pages);

    // The path to the leaf where (key, recno) belongs, for a change: read
    // from the pages' bytes, nothing decoded; the leaf's index is left 0.
    CdxStatus descendForChange(const TreeContext &tree, QByteArrayView key, std::uint32_t recno, Path &path);
    // One level of it: bytes are those of page, which becomes the child on
    // the way to (key, recno); atLeaf once page is the leaf.
    CdxStatus descendStep(const TreeContext &tree, const unsigned char *bytes, QByteArrayView key,
                          std::uint32_t recno, Path &path, std::uint32_t &page, bool &atLeaf);
    CdxStatus insertEntry(const TreeContext &tree, QByteArrayView key, std::uint32_t recno);
    // The part of insertEntry after the descent (not for unique tags).
    CdxStatus insertAlong(const TreeContext &tree, QByteArrayView key, std::uint32_t recno, Path &path);
    CdxStatus removeEntry(const TreeContext &tree, QByteArrayView key, std::uint32_t recno);
    // Writes the node at path[level], split in two when it does not fit.
    CdxStatus storeNode(const TreeContext &tree, Path &path, int level, CdxNode node);
    // Splits the node at path[level], which does not fit into a page.
    CdxStatus splitNode(const TreeContext &tree, Path &path, int level, CdxNode node);
    CdxStatus shrinkNode(const TreeContext &tree, Path &path, int level, CdxNode node);
    // The node at path[level] now ends with (lastKey, lastRecno): the
    // entries that name it on the way up take them.
    CdxStatus fixSeparator(const TreeContext &tree, Path &path, int level, QByteArrayView lastKey,
                           std::uint32_t lastRecno);
    // The node at page now follows newLeft, a page split off the node that
    // it followed: its left link names newLeft. leaf: the kind of node it
    // must be.
    CdxStatus linkAfter(std::uint32_t page, std::uint32_t newLeft, bool leaf);
    // Puts the entries of the two halves of a split child into the parent
    // at path[level]: its entry for the left half takes that half's last
    // entry, and the right half's follows it.
    CdxStatus addSplitToParent(const TreeContext &tree, Path &path, int level, const CdxNode &left,
                               const CdxNode &right, std::uint32_t rightPage);
    CdxResult<std::uint32_t> buildTree(const TreeContext &tree, const CdxKeyList &sorted);

    CdxResult<CdxTagInfo> tagInfoAt(const QByteArray &paddedName, std::uint32_t headerOffset);
    CdxResult<std::optional<CdxTagInfo>> findTagLocked(const QString &name);
    static TreeContext directoryTree();
    TreeContext treeOf(const CdxTag &tag) const;

    QString mPath;
    int mFd = -1;
    bool mReadOnly = false;
    CdxLockState mLockState = CdxLockState::Unlocked;
    int mLockDepth = 0;      // holds nested in the outermost one, itself included
    CdxMarkState mMarkState = CdxMarkState::Clear;
    bool mDirty = false;
    bool mRetired = false;   // the header carries the mark of a replaced file
    bool mSoleUser = false;
    bool mHoldMark = false;  // every release leaves the counter odd until letGoOfMark
    // A read answered from the cached pages alone (see CdxTag::underReadLock):
    // a page or tag header that is not cached is not read but missed.
    bool mCacheOnly = false;
    bool mMissed = false;
    bool mWalkingTree = false; // collect visits every page of a tree: pages are read ahead
    std::uint32_t mCounter = 0;
    std::uint32_t mFreeList = 0;
    std::uint64_t mFileSize = 0;
    std::uint64_t mGeneration = 1; // raised whenever cached state is dropped or tags change
    // Raised by every write through this open and whenever cached pages go:
    // a leaf place taken at an equal stamp still shows what the file holds.
    std::uint64_t mStamp = 1;
    bool mCountersKnown = false;
    int mReopenCount = 0;
    // The pending-keys slots as last read under the lock (with this open's
    // own changes since), whether each one's holder was alive then, and
    // whether a writer's change was cut off while slots were taken.
    std::array<std::uint32_t, kPendingSlots> mSlots{};
    std::array<bool, kPendingSlots> mSlotLive{};
    bool mWriterFlag = false;
    bool mSetWriterFlag = false; // this hold set it
    int mOwnSlot = -1;
    std::uint32_t mOwnRecno = 0;
    // The slot whose lock this open keeps after its record's keys went in,
    // free on file, so that the next append takes it without a lock call.
    int mReservedSlot = -1;
    bool mSlotsDirty = false; // the slots are written with the release
    // The header's state bytes as on file (read with the lock, then this
    // open's own writes), so that the release writes counter, writer flag
    // and slots with one write.
    std::array<unsigned char, 92> mHead{};
    bool mHeadKnown = false;
    CdxPageCache mCache;
    CdxLeafSpot mSpot; // where an entry goes in a leaf (large: kept for the next change)
    std::unordered_map<std::uint32_t, TagHeader> mHeaders;
    // Pages written under the write lock and not yet on file: their offsets
    // in the order first written, their bytes beside them, and by page
    // number where each one stands (see pendingPage).
    std::vector<std::uint32_t> mPendingOffsets;
    std::vector<std::array<unsigned char, kCdxPageSize>> mPendingBytes;
    std::vector<std::uint32_t> mPendingIndex;
    std::vector<std::uint32_t> mPendingOrder; // for writePending
    std::vector<unsigned char> mRun; // consecutive pending pages, for one write
    bool mPendingFailed = false;      // a pending page could not be written
};

} // namespace dbf
