/*
 * Keeps the sorted trees of a compound index file: a directory tree, whose header lies at offset
 * 0, leads from a tag name to that tag's header, and the header names the root page of the tag's
 * own tree. A tag operation looks its tag up again if the generation moved, then walks pages taken
 * from the cache, from the queue of unwritten pages or from disk. Changes alter a copy of a page
 * and hand it back. Whole pages written under the write lock wait in the queue until a smaller or
 * larger write, or the outermost tag change, sends them to the file.
 */
#include "cdxfile.h"

#include "platform/dbf/cdxheaderlayout.h"
#include "platform/system/cp1252.h"
#include "platform/system/fileio.h"
#include "platform/system/systemerrortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace dbf {

using namespace cdxlayout;

namespace {

// Ten bytes are both the key length of the directory tree and the longest tag name: validTagName
// refuses an eleventh character, and open refuses a file whose directory header gives another
// length.
constexpr int kDirectoryKeyLength = 10;
// Bits of a header's option byte. The directory gets 0x80 + 0x40 + 0x20 = 0xE0, an ordinary tag
// 0x40 + 0x20 = 0x60 and a unique one 0x61; a FOR text adds 0x08. readTagHeader refuses a header
// without the compact bit.
constexpr std::uint8_t kOptionUnique = 0x01;
constexpr std::uint8_t kOptionFor = 0x08;
constexpr std::uint8_t kOptionCompact = 0x20;
constexpr std::uint8_t kOptionCompound = 0x40;
constexpr std::uint8_t kOptionDirectory = 0x80;
// Pages read at once when a page is not cached (4 KiB): a tag's pages mostly
// lie one after the other, and walks and seeks go on to them.
constexpr size_t kReadAheadPages = 8;
// The same for a change, which goes to one leaf of each tag it touches and
// rarely on to its neighbours: half as many, so that pages never asked for
// do not crowd the cache.
constexpr size_t kChangeReadAheadPages = 4;

// Two values mean that a chain ends: the list of free pages is ended with 0, the links between
// neighbouring nodes with kCdxNoPage. Zero can serve here because the directory header lies at
// that offset, so no tree page can have it.
bool noPage(std::uint32_t page) { return page == kCdxNoPage || page == 0; }

// The blank-padded directory key of a tag name.
QByteArray directoryKey(const QString &name, int length)
{
    // Trimming and upper case come before the padding, so " kunde" and "KUNDE" give the same key.
    // removeEntry compares whole keys byte for byte, so the key used to delete a tag must be
    // formed as it was when the tag was entered.
    return cdxCharacterKeyFromBytes(cp1252::encode(name.trimmed().toUpper()), length);
}

QString textFromPool(const unsigned char *pool, int position, int length)
{
    // The pool is the 512 bytes of the header's second half, and a range that leaves it gives an
    // empty text. The stored length counts the closing zero: "NAME" is stored with length 5, and
    // qstrnlen stops after 4.
    if (position < 0 || length <= 0 || position + length > 512)
        return {};
    const char *start = reinterpret_cast<const char *>(pool + position);
    const int size = int(qstrnlen(start, uint(length)));
    return cp1252::decode(QByteArrayView(start, size));
}

// Writes the 1024-byte header of a tag (or of the directory).
QByteArray headerBytes(std::uint32_t root, int keyLength, std::uint8_t options, bool descending,
                       const QByteArray &keyText, const QByteArray &forText)
{
    // The zero fill does work of its own: it leaves the free list (offset 4) and the counter
    // (offset 8) at zero and supplies the zero byte that ends each text in the pool.
    QByteArray bytes(kHeaderSize, '\0');
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    putLe32(p, root);
    putLe16(p + 12, std::uint16_t(keyLength));
    p[14] = options;
    p[15] = 1; // signature
    putLe16(p + 16, kHeaderSize);
    putLe16(p + 18, kCdxPageSize);
    putLe16(p + 502, descending ? 1 : 0);
    // Both lengths include the closing zero, and the FOR text follows the key text directly. For
    // the key NAME without a FOR text the key part is 5 bytes at position 0 and the FOR part 1
    // byte at position 5. The caller must see to it that both fit into 512 bytes, as createTag
    // does.
    const int keyPoolLength = int(keyText.size()) + 1;
    const int forPoolLength = int(forText.size()) + 1;
    putLe16(p + 504, std::uint16_t(keyPoolLength));
    putLe16(p + 506, std::uint16_t(forPoolLength));
    putLe16(p + 508, 0);
    putLe16(p + 510, std::uint16_t(keyPoolLength));
    std::memcpy(p + 512, keyText.constData(), size_t(keyText.size()));
    std::memcpy(p + 512 + keyPoolLength, forText.constData(), size_t(forText.size()));
    return bytes;
}

// Expects a name already trimmed and in upper case, since small letters are refused. KUNDE_1
// passes; 1KUNDE fails because a digit may not come first, and a name of eleven characters fails
// for its length.
bool validTagName(const QString &name)
{
    if (name.isEmpty() || name.size() > kDirectoryKeyLength)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- lifetime

CdxFile::CdxFile(QString path, int fd, bool readOnly)
    : mPath(std::move(path)), mFd(fd), mReadOnly(readOnly)
{
}

CdxFile::~CdxFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

CdxResult<std::unique_ptr<CdxFile>> CdxFile::create(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened without O_TRUNC: a file that already exists keeps its contents until the write lock
    // below is held, so a create that can not get the lock leaves the index as it was.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    if (fd < 0) {
        const int code = errno;
        return CdxError{CdxError::Kind::Io,
                        QStringLiteral("Die Indexdatei %1 kann nicht angelegt werden: %2.")
                            .arg(QDir::toNativeSeparators(path), systemerror::text(code)),
                        code};
    }
    // From here on the object owns the descriptor, so each early return below closes it through
    // the destructor.
    std::unique_ptr<CdxFile> file(new CdxFile(path, fd, false));
    {
        auto lock = file->lock(true);
        if (!lock)
            return lock.error();
        if (::ftruncate(fd, 0) != 0)
            return file->ioError(QStringLiteral("leeren"), errno);
        file->mFileSize = 0;
        file->dropCaches();
        // The header names offset 1024 as the directory's root, which is where the empty leaf is
        // written next. Together they make a file of 1024 + 512 = 1536 bytes without a tag.
        QByteArray header = headerBytes(kHeaderSize, kDirectoryKeyLength,
                                        kOptionDirectory | kOptionCompound | kOptionCompact, false, {}, {});
        if (auto st = file->writeBytes(0, header.constData(), size_t(header.size())); st.failed())
            return st.error();
        file->mFileSize = kHeaderSize;
        CdxNode root;
        // A tree without entries is one page that is root and leaf at once. The other tree
        // routines rely on that form, so there is no tree without a root page.
        root.attributes = kCdxAttrRoot | kCdxAttrLeaf;
        root.keyLength = kDirectoryKeyLength;
        if (auto st = file->writeNode(directoryTree(), kHeaderSize, root); st.failed())
            return st.error();
        file->mCounter = 0;
        file->mFreeList = 0;
    }
    return file;
}

CdxResult<std::unique_ptr<CdxFile>> CdxFile::open(const QString &path, bool readOnly)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = fileio::openWithoutAccessTime(native.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return CdxError{CdxError::Kind::Io,
                        QStringLiteral("Die Indexdatei %1 kann nicht geöffnet werden: %2.")
                            .arg(QDir::toNativeSeparators(path), systemerror::text(code)),
                        code};
    }
    std::unique_ptr<CdxFile> file(new CdxFile(path, fd, readOnly));
    auto lock = file->lock(false);
    if (!lock)
        return lock.error();
    // Reading the header at offset 0 also tests whether this is a usable index: compact bit, key
    // length, root and texts are checked there. The trees themselves are checked page by page as
    // they are used.
    auto header = file->readTagHeader(0);
    if (!header)
        return header.error();
    if (header->keyLength != kDirectoryKeyLength)
        return file->corrupt(QStringLiteral("das Tag-Verzeichnis hat die Schlüssellänge %1")
                                 .arg(header->keyLength));
    return file;
}

// ---------------------------------------------------------------- errors

CdxError CdxFile::corrupt(const QString &detail) const
{
    return CdxError{CdxError::Kind::Corrupt,
                    QStringLiteral("Die Indexdatei %1 ist beschädigt: %2.")
                        .arg(QDir::toNativeSeparators(mPath), detail),
                    0};
}

CdxError CdxFile::ioError(const QString &what, int osCode) const
{
    return CdxError{CdxError::Kind::Io,
                    QStringLiteral("Die Indexdatei %1 kann nicht %2 werden: %3.")
                        .arg(QDir::toNativeSeparators(mPath), what,
                             systemerror::text(osCode)),
                    osCode};
}

CdxError CdxFile::invalid(const QString &detail) const
{
    return CdxError{CdxError::Kind::Invalid,
                    QStringLiteral("Indexdatei %1: %2.").arg(QDir::toNativeSeparators(mPath), detail), 0};
}

// ---------------------------------------------------------------- pages

void CdxFile::dropCaches()
{
    // The two counters warn different holders of old knowledge: a new generation makes each CdxTag
    // look itself up in the directory again, and a new stamp makes a remembered place within a
    // leaf worthless. Pages waiting to be written are not touched.
    mCache.clear();
    mHeaders.clear();
    ++mGeneration;
    ++mStamp;
}

// Keeps one waiting copy for each page, so a page changed several times in one change is written
// once, with its last contents. The table mPendingIndex leads from the page number to the slot of
// its copy.
void CdxFile::queuePage(std::uint32_t page, const void *data)
{
    unsigned char *waiting = pendingPage(page);
    if (!waiting) {
        const std::size_t number = page / kCdxPageSize;
        // The table grows by an eighth more than needed, so that a growing file does not resize it
        // for each new page: page offset 40960 is number 80 and gives 80 + 1 + 10 = 91 places.
        if (number >= mPendingIndex.size())
            mPendingIndex.resize(number + 1 + number / 8, 0);
        mPendingIndex[number] = std::uint32_t(mPendingOffsets.size());
        mPendingOffsets.push_back(page);
        // The buffers outlive writePending, which empties the list of offsets alone; a new buffer
        // is made when more pages wait than ever before.
        if (mPendingBytes.size() < mPendingOffsets.size())
            mPendingBytes.emplace_back();
        waiting = mPendingBytes[mPendingOffsets.size() - 1].data();
    }
    std::memcpy(waiting, data, kCdxPageSize);
    // The size counts queued pages although the file may still be shorter. allocatePage depends on
    // this: it would otherwise hand out the same offset twice within one change.
    mFileSize = std::max<std::uint64_t>(mFileSize, std::uint64_t(page) + kCdxPageSize);
    mDirty = true;
    ++mStamp;
}

// The size of a write decides its path. A whole aligned page under the write lock is queued, while
// a four-byte pointer or a 1024-byte header first flushes the queue and then goes to the file. So
// the pages of a tree are written before the header field that makes them reachable.
CdxStatus CdxFile::writeBytes(std::uint64_t offset, const void *data, size_t size)
{
    if (holdsWriteLock() && size == size_t(kCdxPageSize) && offset % kCdxPageSize == 0) {
        // One page under the write lock: it waits for the end of the change.
        queuePage(std::uint32_t(offset), data);
        // A cached page shows the page as written (see writePage) or not at all.
        mCache.erase(std::uint32_t(offset));
        return {};
    }
    // Anything else reaches the file after the pages written before it.
    if (auto st = writePending(); st.failed())
        return st;
    return writeThrough(offset, data, size);
}

// The bytes must be the caller's own copy and not those of a cache slot: without the write lock,
// writeBytes drops the cached page before the slot is filled again here.
CdxStatus CdxFile::writePage(std::uint32_t page, const unsigned char *bytes)
{
    if (holdsWriteLock())
        queuePage(page, bytes);
    else if (auto st = writeBytes(page, bytes, kCdxPageSize); st.failed())
        return st;
    CachedNode &slot = mCache.take(page);
    std::memcpy(slot.bytes.data(), bytes, kCdxPageSize);
    // The slot may still carry the node decoded from the former contents; without this reset
    // cachedNode would go on returning it.
    mCache.setDecoded(slot, false);
    slot.readAhead = false;
    return {};
}

// The table is not cleared after a flush, so a place in it may be out of date. It counts when the
// slot it names is in use and holds this very offset; that test also makes the zeros of unused
// places harmless.
unsigned char *CdxFile::pendingPage(std::uint32_t offset)
{
    const std::size_t number = offset / kCdxPageSize;
    if (number >= mPendingIndex.size())
        return nullptr;
    const std::uint32_t at = mPendingIndex[number];
    return at < mPendingOffsets.size() && mPendingOffsets[at] == offset ? mPendingBytes[at].data() : nullptr;
}

CdxStatus CdxFile::writePending()
{
    if (mPendingOffsets.empty())
        return {};
    // In the order of the file, neighbouring pages with one write.
    mPendingOrder.resize(mPendingOffsets.size());
    // Positions are sorted and not the pages themselves, which saves moving 512 bytes at each
    // exchange.
    for (std::uint32_t i = 0; i < mPendingOrder.size(); ++i)
        mPendingOrder[i] = i;
    std::sort(mPendingOrder.begin(), mPendingOrder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return mPendingOffsets[a] < mPendingOffsets[b]; });
    CdxStatus result;
    for (std::size_t i = 0; i < mPendingOrder.size();) {
        const std::uint32_t start = mPendingOffsets[mPendingOrder[i]];
        std::size_t end = i + 1;
        // A run goes on while each offset is one page beyond the last. Waiting pages 1024, 1536,
        // 2048 and 4096 become one write of 1536 bytes at 1024 and one of 512 bytes at 4096.
        while (end < mPendingOrder.size()
               && mPendingOffsets[mPendingOrder[end]] == start + std::uint32_t(end - i) * kCdxPageSize)
            ++end;
        if (end == i + 1) {
            // The last argument keeps the cached pages: they already show the contents that are
            // being written here.
            result = writeThrough(start, mPendingBytes[mPendingOrder[i]].data(), kCdxPageSize, true);
        } else {
            mRun.resize((end - i) * kCdxPageSize);
            for (std::size_t k = i; k < end; ++k)
                std::memcpy(mRun.data() + (k - i) * kCdxPageSize, mPendingBytes[mPendingOrder[k]].data(),
                            kCdxPageSize);
            result = writeThrough(start, mRun.data(), mRun.size(), true);
        }
        if (result.failed())
            break;
        i = end;
    }
    // Cleared after a failure too, so the pages not yet written are given up. The caches are
    // dropped in that case, and later reads take what the file really holds.
    mPendingOffsets.clear();
    if (result.failed()) {
        // The cached pages show a change the file does not hold.
        mPendingFailed = true;
        dropCaches();
    }
    return result;
}

// Sends the bytes to the file at once, in as many parts as pwrite needs, and keeps the object's
// picture of the file in step. Callers from outside the queue must have flushed it first, as
// writeBytes does, or older queued pages would overwrite newer bytes.
CdxStatus CdxFile::writeThrough(std::uint64_t offset, const void *data, size_t size, bool pagesCached)
{
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(mFd, p + done, size - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError(QStringLiteral("geschrieben"), errno);
        }
        done += size_t(n);
    }
    mFileSize = std::max<std::uint64_t>(mFileSize, offset + size);
    mDirty = true;
    ++mStamp;
    static_assert(sizeof mHead == kStateBytes);
    // mHead mirrors the first bytes of the file. A write that begins there is copied in, cut off
    // at the end of the mirror.
    if (offset < kStateBytes) {
        const size_t n = std::min<size_t>(size, kStateBytes - size_t(offset));
        std::memcpy(mHead.data() + offset, p, n);
    }
    // Cached pages show what the file held before.
    if (!pagesCached) {
        const std::uint64_t end = offset + size;
        // Starts at the page that contains the offset, so that a write of a few bytes drops its
        // page as well. A header of 1024 bytes at 4096 drops 4096 and 4608.
        for (std::uint64_t page = offset / kCdxPageSize * kCdxPageSize; page < end; page += kCdxPageSize)
            mCache.erase(std::uint32_t(page));
    }
    return {};
}

CdxStatus CdxFile::readPage(std::uint32_t offset, unsigned char *page)
{
    return readPages(offset, page, 1);
}

CdxStatus CdxFile::readPages(std::uint32_t offset, unsigned char *page, size_t ahead)
{
    // Under mCacheOnly a page that is not cached is no real failure: mMissed is set and the error
    // has no text. underReadLock discards it and runs the operation again under the lock.
    if (mCacheOnly) {
        mMissed = true;
        return CdxError{CdxError::Kind::Io, QString(), 0};
    }
    // Tree pages start behind the directory header, lie on page borders and end within the file. A
    // link from a damaged page is caught here before anything is read through it.
    if (offset % kCdxPageSize != 0 || offset < std::uint32_t(kHeaderSize)
        || std::uint64_t(offset) + kCdxPageSize > mFileSize)
        return corrupt(QStringLiteral("Verweis auf Seite %1 außerhalb der Datei").arg(offset));
    // A queued page is newer than the file, so it must be looked for before the read.
    if (const unsigned char *waiting = pendingPage(offset)) {
        std::memcpy(page, waiting, kCdxPageSize);
        return {};
    }
    // Pages that follow the one asked for come with the same read and wait
    // in the cache, not decoded, until asked for (or dropped with the cache:
    // they are as valid as the decoded pages).
    ahead = std::min<size_t>(std::min<size_t>(ahead, kReadAheadPages), (mFileSize - offset) / kCdxPageSize);
    unsigned char buffer[kReadAheadPages * kCdxPageSize];
    // A single page is read straight into the caller's memory. More pages go through the local
    // buffer, because the caller has room for one.
    unsigned char *target = ahead > 1 ? buffer : page;
    const size_t wanted = ahead * kCdxPageSize;
    size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::pread(mFd, target + done, wanted - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError(QStringLiteral("gelesen"), errno);
        }
        // The end of the file is no error as long as the first page is complete: mFileSize may
        // count queued pages that the file does not hold yet, so the pages behind may be missing.
        if (n == 0)
            break;
        done += size_t(n);
    }
    if (done < size_t(kCdxPageSize))
        return corrupt(QStringLiteral("Seite %1 ist abgeschnitten").arg(offset));
    if (target == page)
        return {};
    std::memcpy(page, buffer, kCdxPageSize);
    // Goes on while a following page was read in full. With 1300 bytes read, the page at i = 1
    // ends at 1024 and is kept, the one at i = 2 would end at 1536 and is left out.
    for (size_t i = 1; (i + 1) * kCdxPageSize <= done; ++i) {
        const std::uint32_t at = offset + std::uint32_t(i * kCdxPageSize);
        // A page that is cached or queued already must not be replaced with the file's bytes,
        // which may be older than it.
        if (!mCache.find(at) && !pendingPage(at)) {
            CachedNode &slot = mCache.take(at);
            std::memcpy(slot.bytes.data(), buffer + i * kCdxPageSize, kCdxPageSize);
            slot.readAhead = true;
        }
    }
    return {};
}

// Reads the two pages of a header and checks what the tree routines build on: compact format, key
// length, a root inside the file and texts inside the pool. A header that passed is kept in
// mHeaders, so a caller that changes one on disk must correct or erase the copy there.
CdxResult<CdxFile::TagHeader> CdxFile::readTagHeader(std::uint32_t offset)
{
    if (auto it = mHeaders.find(offset); it != mHeaders.end())
        return it->second;
    if (mCacheOnly) {
        mMissed = true;
        return CdxError{CdxError::Kind::Io, QString(), 0};
    }
    if (offset % kCdxPageSize != 0 || std::uint64_t(offset) + kHeaderSize > mFileSize)
        return corrupt(QStringLiteral("Tag-Kopf bei %1 außerhalb der Datei").arg(offset));
    // The header is read from the file directly and not through readPages, so queued contents of
    // either of its pages have to be written first.
    if (pendingPage(offset) || pendingPage(offset + kCdxPageSize)) {
        if (auto st = writePending(); st.failed())
            return st.error();
    }
    unsigned char bytes[kHeaderSize];
    size_t done = 0;
    while (done < size_t(kHeaderSize)) {
        const ssize_t n = ::pread(mFd, bytes + done, kHeaderSize - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError(QStringLiteral("gelesen"), errno);
        }
        if (n == 0)
            return corrupt(QStringLiteral("Tag-Kopf bei %1 ist abgeschnitten").arg(offset));
        done += size_t(n);
    }
    TagHeader header;
    header.root = le32(bytes);
    header.freeList = le32(bytes + 4);
    header.counter = le32(bytes + 8);
    header.keyLength = le16(bytes + 12);
    header.options = bytes[14];
    header.descending = le16(bytes + 502) != 0;
    if (!(header.options & kOptionCompact))
        return corrupt(QStringLiteral("Tag-Kopf bei %1 ist nicht im kompakten Format").arg(offset));
    if (header.keyLength < 1 || header.keyLength > kCdxMaxKeyLength)
        return corrupt(QStringLiteral("unzulässige Schlüssellänge %1 im Tag-Kopf bei %2")
                           .arg(header.keyLength)
                           .arg(offset));
    // The root may not be 0 here. createTag writes a new header with root 0, so that header can be
    // read once setRoot has entered the finished tree.
    if (header.root % kCdxPageSize != 0 || header.root < std::uint32_t(kHeaderSize)
        || std::uint64_t(header.root) + kCdxPageSize > mFileSize)
        return corrupt(QStringLiteral("Wurzel des Tags bei %1 außerhalb der Datei").arg(offset));
    // Positions count from the start of the pool at byte 512. Key and FOR text each have their own
    // position and length, so either may come first.
    const int forPosition = le16(bytes + 504);
    const int forLength = le16(bytes + 506);
    const int keyPosition = le16(bytes + 508);
    const int keyLength = le16(bytes + 510);
    if (keyPosition + keyLength > 512 || forPosition + forLength > 512)
        return corrupt(QStringLiteral("Ausdrücke des Tag-Kopfs bei %1 außerhalb des Kopfs").arg(offset));
    header.keyExpression = textFromPool(bytes + 512, keyPosition, keyLength);
    header.forExpression = textFromPool(bytes + 512, forPosition, forLength);
    mHeaders[offset] = header;
    return header;
}

// Takes the root from the cached header without copying the whole TagHeader with its two texts;
// each descent starts with this call.
CdxResult<std::uint32_t> CdxFile::rootOf(const TreeContext &tree)
{
    if (auto it = mHeaders.find(tree.headerOffset); it != mHeaders.end())
        return it->second.root;
    auto header = readTagHeader(tree.headerOffset);
    if (!header)
        return header.error();
    return header->root;
}

CdxStatus CdxFile::setRoot(const TreeContext &tree, std::uint32_t root)
{
    // The root is the first field of a header, so four bytes are enough. As this is not a whole
    // page, writeBytes flushes the queue first: the nodes under the new root are in the file
    // before the header names it.
    unsigned char bytes[4];
    putLe32(bytes, root);
    if (auto st = writeBytes(tree.headerOffset, bytes, 4); st.failed())
        return st;
    if (auto it = mHeaders.find(tree.headerOffset); it != mHeaders.end())
        it->second.root = root;
    return {};
}

CdxResult<const CdxNode *> CdxFile::node(const TreeContext &tree, std::uint32_t page)
{
    auto cached = cachedNode(tree, page);
    if (!cached)
        return cached.error();
    // The node belongs to the cache. Callers that go on to write pages copy it first, as
    // removeEntry and shrinkNode do.
    return &(*cached)->node;
}

// Gives the raw bytes of a page without decoding them. Inserts use it all the way down, since they
// search and change the bytes directly; cachedNode builds the decoded form on top of it.
CdxResult<CdxFile::CachedNode *> CdxFile::cachedPage(std::uint32_t page, size_t ahead)
{
    if (CachedNode *cached = mCache.find(page)) {
        // Its bytes are looked at next, from the head and from the end
        // (interior entries are halved, leaf keys lie at the page's end):
        // all of its lines are asked for at once.
        for (int line = 0; line < kCdxPageSize; line += 64)
            __builtin_prefetch(cached->bytes.data() + line);
        cached->readAhead = false;
        return cached;
    }
    if (mCacheOnly) {
        mMissed = true;
        return CdxError{CdxError::Kind::Io, QString(), 0};
    }
    unsigned char bytes[kCdxPageSize];
    if (auto st = readPages(page, bytes, ahead); st.failed())
        return st.error();
    CachedNode &slot = mCache.take(page);
    std::memcpy(slot.bytes.data(), bytes, kCdxPageSize);
    return &slot;
}

// Returns the page decoded for this tree. A node decoded earlier is used again if key type and key
// length agree; otherwise the same bytes are decoded anew, for instance when releaseTagPages walks
// a numeric tag's pages as character keys.
CdxResult<CdxFile::CachedNode *> CdxFile::cachedNode(const TreeContext &tree, std::uint32_t page)
{
    CachedNode *cached = mCache.find(page);
    if (cached && cached->decoded && cached->type == tree.type && cached->node.keyLength == tree.keyLength)
        return cached;
    if (!cached) {
        // The pages that follow come with the same read (see readPage);
        // fewer under the write lock, unless a whole tree is walked.
        const bool change = holdsWriteLock() && !mWalkingTree;
        auto read = cachedPage(page, change ? kChangeReadAheadPages : kReadAheadPages);
        if (!read)
            return read.error();
        cached = *read;
    }
    cached->readAhead = false;
    // Decoded into the slot's node, whose memory is used again.
    mCache.setDecoded(*cached, false);
    // The slot was marked as not decoded just before, so a page that proves damaged halfway
    // through does not leave a partly filled node behind that later calls would accept.
    const QString problem = cdxDecodeNode(cached->bytes.data(), tree.keyLength, tree.type, cached->node);
    if (!problem.isEmpty())
        return corrupt(QStringLiteral("Seite %1: %2").arg(page).arg(problem));
    cached->type = tree.type;
    mCache.setDecoded(*cached, true);
    return cached;
}

CdxStatus CdxFile::writeNode(const TreeContext &tree, std::uint32_t page, const CdxNode &node)
{
    unsigned char bytes[kCdxPageSize];
    // Encoding fails when the entries need more than one page. The callers have split or shrunk
    // the node by then, so storeNode is the way in for a node that may have grown.
    if (!cdxEncodeNode(node, tree.type, bytes))
        return invalid(QStringLiteral("Knoten passt nicht in eine Seite"));
    return writePage(page, bytes);
}

// Takes the first page of the free list, whose first four bytes name the next free page, or
// appends a page of zeros to the file. The contents mean nothing yet; the caller must write a node
// over them.
CdxResult<std::uint32_t> CdxFile::allocatePage()
{
    if (!noPage(mFreeList)) {
        const std::uint32_t page = mFreeList;
        unsigned char bytes[kCdxPageSize];
        if (auto st = readPage(page, bytes); st.failed())
            return st.error();
        std::uint32_t next = le32(bytes);
        // The link is checked before it becomes the new head, so that a damaged list does not lead
        // the next allocation outside the file.
        if (!noPage(next) && (next % kCdxPageSize != 0 || std::uint64_t(next) + kCdxPageSize > mFileSize))
            return corrupt(QStringLiteral("Liste freier Seiten verweist außerhalb der Datei"));
        mFreeList = noPage(next) ? 0 : next;
        unsigned char head[4];
        putLe32(head, mFreeList);
        if (auto st = writeBytes(4, head, 4); st.failed())
            return st.error();
        mCache.erase(page);
        return page;
    }
    // Rounded up to a page border: a file of 1700 bytes gets its next page at 2048. Offsets have
    // 32 bits, and the test below refuses a page that would end beyond 0xFFFFFE00.
    const std::uint64_t page = (mFileSize + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
    if (page + kCdxPageSize > 0xFFFFFE00ull)
        return invalid(QStringLiteral("die Datei ist zu groß"));
    static const unsigned char zeros[kCdxPageSize] = {};
    // Writing the zeros makes mFileSize grow, so a second call within the same change, as when a
    // root is split, gets the next page and not this one again.
    if (auto st = writeBytes(page, zeros, kCdxPageSize); st.failed())
        return st.error();
    return std::uint32_t(page);
}

// Puts the page at the front of the free list. The link inside the page is written before the head
// in the file header; the four-byte write flushes the queued page, so the head does not name a
// page whose link is still missing.
CdxStatus CdxFile::freePage(std::uint32_t page)
{
    unsigned char bytes[kCdxPageSize] = {};
    putLe32(bytes, mFreeList);
    if (auto st = writeBytes(page, bytes, kCdxPageSize); st.failed())
        return st;
    mCache.erase(page);
    mFreeList = page;
    unsigned char head[4];
    putLe32(head, mFreeList);
    return writeBytes(4, head, 4);
}

// ---------------------------------------------------------------- tree walks

CdxFile::TreeContext CdxFile::directoryTree()
{
    // In the directory tree the record number of an entry is no record: it is the file offset of
    // the tag's header.
    return TreeContext{0, kDirectoryKeyLength, CdxKeyType::Character, false};
}

CdxFile::TreeContext CdxFile::treeOf(const CdxTag &tag) const
{
    return TreeContext{tag.mInfo.headerOffset, tag.mInfo.keyLength, tag.mType, tag.mInfo.unique};
}

CdxResult<CdxFile::Path> CdxFile::descend(const TreeContext &tree, const Less &less)
{
    return descendWith(tree, less);
}

// Walks from the root to a leaf and notes page and index at each level. less must hold for a first
// stretch of the sorted entries and for none after it; the path ends at the first entry for which
// it fails, or one past the last.
template <typename L>
CdxResult<CdxFile::Path> CdxFile::descendWith(const TreeContext &tree, const L &less)
{
    auto root = rootOf(tree);
    if (!root)
        return root.error();
    Path path;
    std::uint32_t page = *root;
    for (int depth = 0;; ++depth) {
        // Sound trees stay well below the limit; a page that links back to one above it would
        // otherwise keep this loop going for ever.
        if (depth >= kMaxDepth)
            return corrupt(QStringLiteral("der Baum ist zu tief oder enthält eine Schleife"));
        auto found = cachedNode(tree, page);
        if (!found)
            return found.error();
        const CdxNode &n = (*found)->node;
        int lo = 0;
        int hi = n.size();
        // Halving keeps entries before lo as smaller and entries from hi on as not smaller. With
        // the keys 10, 20, 30 and the search for 20, mid goes to 1 and then 0, and lo ends at 1.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (less(n.key(mid), n.recnos[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (n.isLeaf()) {
            path.push_back({page, lo});
            return path;
        }
        if (n.size() == 0)
            return corrupt(QStringLiteral("Seite %1 ist ein leerer innerer Knoten").arg(page));
        // An interior entry carries the last key of its child, so the first entry not smaller
        // names the right child. Beyond all of them the last child is taken: with 10, 20, 30 a
        // search for 35 goes to the child of 30 and ends one past its last entry.
        if (lo == n.size())
            lo = n.size() - 1;
        path.push_back({page, lo});
        page = n.children[lo];
    }
}

// Returns the entry the path points at, or none if it ends behind the last one. It need not look
// into the next leaf: in a sound tree a path ends past a leaf's entries just in the rightmost
// leaf.
CdxResult<std::optional<CdxEntry>> CdxFile::entryAt(const TreeContext &tree, const Path &path, Place *place)
{
    auto leaf = node(tree, path.back().page);
    if (!leaf)
        return leaf.error();
    const CdxNode &n = **leaf;
    const int index = path.back().index;
    if (index >= n.size())
        return std::optional<CdxEntry>();
    // The place is stamped with the present state of the file, so stepWithinLeaf can later tell
    // whether the leaf is still the same.
    if (place)
        *place = Place{mStamp, path.back().page, index};
    return std::optional<CdxEntry>(CdxEntry{n.key(index).toByteArray(), n.recnos[index]});
}

// Returns the entry just before the path's position. Within a leaf this is the neighbour to the
// left; from index 0 it climbs to the nearest level with something on the left and goes down the
// right edge of that subtree.
CdxResult<std::optional<CdxEntry>> CdxFile::entryBefore(const TreeContext &tree, const Path &path, Place *place)
{
    if (path.back().index > 0) {
        auto leaf = node(tree, path.back().page);
        if (!leaf)
            return leaf.error();
        const int index = std::min(path.back().index, (*leaf)->size()) - 1;
        if (index >= 0) {
            if (place)
                *place = Place{mStamp, path.back().page, index};
            return std::optional<CdxEntry>(CdxEntry{(*leaf)->key(index).toByteArray(), (*leaf)->recnos[index]});
        }
    }
    // With the indexes 1, 0, 0 from root to leaf, the middle level offers nothing on the left. The
    // root does: its child 0 is entered, and from there the last child is followed down to the
    // last entry of the leaf. If all indexes are 0, there is no entry before.
    for (int level = int(path.size()) - 2; level >= 0; --level) {
        if (path[level].index == 0)
            continue;
        auto parent = node(tree, path[level].page);
        if (!parent)
            return parent.error();
        std::uint32_t page = (*parent)->children[path[level].index - 1];
        for (int depth = level + 1;; ++depth) {
            if (depth >= kMaxDepth)
                return corrupt(QStringLiteral("der Baum ist zu tief oder enthält eine Schleife"));
            auto n = node(tree, page);
            if (!n)
                return n.error();
            if ((*n)->size() == 0)
                return corrupt(QStringLiteral("Seite %1 ist leer").arg(page));
            if ((*n)->isLeaf()) {
                const int last = (*n)->size() - 1;
                if (place)
                    *place = Place{mStamp, page, last};
                return std::optional<CdxEntry>(CdxEntry{(*n)->key(last).toByteArray(), (*n)->recnos[last]});
            }
            page = (*n)->children.back();
        }
    }
    return std::optional<CdxEntry>();
}

CdxResult<std::optional<CdxEntry>> CdxFile::lowerBound(const TreeContext &tree, const Less &less, Place *place)
{
    auto path = descend(tree, less);
    if (!path)
        return path.error();
    return entryAt(tree, *path, place);
}

CdxResult<std::optional<CdxEntry>> CdxFile::lastBefore(const TreeContext &tree, const Less &less, Place *place)
{
    auto path = descend(tree, less);
    if (!path)
        return path.error();
    return entryBefore(tree, *path, place);
}

// Walks the whole tree with a stack of its own and appends the entries of the leaves in key order,
// and to pages each page it meets. After an error both lists may be partly filled, so callers must
// not use them.
CdxStatus CdxFile::collect(const TreeContext &tree, std::vector<CdxEntry> &out,
                           std::vector<std::uint32_t> *pages)
{
    auto root = rootOf(tree);
    if (!root)
        return root.error();
    // Puts the flag back on each way out, errors included. While it is set, cachedNode reads the
    // full eight pages at once even under the write lock, as a complete walk will ask for them.
    struct Walking {
        bool &flag;
        bool was;
        ~Walking() { flag = was; }
    } walking{mWalkingTree, mWalkingTree};
    mWalkingTree = true;
    std::unordered_set<std::uint32_t> visited;
    struct Item {
        std::uint32_t page;
        int depth;
    };
    std::vector<Item> stack{{*root, 0}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.depth >= kMaxDepth)
            return corrupt(QStringLiteral("der Baum ist zu tief"));
        // A page that is reached twice, through a loop or from two parents, would give its entries
        // twice, and releaseTagPages would free it twice.
        if (!visited.insert(item.page).second)
            return corrupt(QStringLiteral("Seite %1 wird mehrfach verwendet").arg(item.page));
        if (pages)
            pages->push_back(item.page);
        auto found = node(tree, item.page);
        if (!found)
            return found.error();
        const CdxNode &n = **found;
        if (n.isLeaf()) {
            for (int i = 0; i < n.size(); ++i)
                out.push_back(CdxEntry{n.key(i).toByteArray(), n.recnos[i]});
            continue;
        }
        // The last child is pushed first, so the first one comes off the stack next and the
        // entries come out in ascending order.
        for (int i = n.size() - 1; i >= 0; --i)
            stack.push_back({n.children[i], item.depth + 1});
    }
    return {};
}

// ---------------------------------------------------------------- tree changes

CdxStatus CdxFile::descendForChange(const TreeContext &tree, QByteArrayView key, std::uint32_t recno, Path &path)
{
    auto root = rootOf(tree);
    if (!root)
        return root.error();
    // The loop has no limit of its own: descendStep counts the levels through the length of the
    // path. It also replaces page with the child to visit next.
    for (std::uint32_t page = *root;;) {
        auto found = cachedPage(page, kChangeReadAheadPages);
        if (!found)
            return found.error();
        bool atLeaf = false;
        if (auto st = descendStep(tree, (*found)->bytes.data(), key, recno, path, page, atLeaf); st.failed() || atLeaf)
            return st;
    }
}

// Goes down one level on raw page bytes: it notes the page in path and either sets atLeaf or puts
// the child into page. Being a single step, it lets insertAll move several trees down side by
// side.
CdxStatus CdxFile::descendStep(const TreeContext &tree, const unsigned char *bytes, QByteArrayView key,
                               std::uint32_t recno, Path &path, std::uint32_t &page, bool &atLeaf)
{
    if (path.size() >= kMaxDepth)
        return corrupt(QStringLiteral("der Baum ist zu tief oder enthält eine Schleife"));
    const int klen = tree.keyLength;
    const int attributes = le16(bytes);
    if (attributes & ~int(kCdxAttrRoot | kCdxAttrLeaf))
        return corrupt(QStringLiteral("Seite %1: unbekannte Seitenart %2").arg(page).arg(attributes));
    if (attributes & kCdxAttrLeaf) {
        // The index in the leaf stays 0 for now; insertAlong finds the real one in the compressed
        // entries.
        path.push_back({page, 0});
        atLeaf = true;
        return {};
    }
    const int count = le16(bytes + 2);
    if (count == 0)
        return corrupt(QStringLiteral("Seite %1 ist ein leerer innerer Knoten").arg(page));
    // The count comes from the page itself. Entries beyond the capacity would lie outside its 512
    // bytes, so this test has to come before the search.
    if (count > cdxInteriorCapacity(klen))
        return corrupt(QStringLiteral("Seite %1: %2 Schlüssel passen nicht in einen Knoten der Schlüssellänge %3")
                           .arg(page)
                           .arg(count)
                           .arg(klen));
    // An interior node's entries have one size: the first that does not
    // sort before (key, recno) is found by halving.
    const int entrySize = klen + 8;
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Behind the 12 bytes of the node's head each entry has the key, four bytes of record
        // number and four of child page, high byte first. With key length 10 an entry takes 18
        // bytes, so entry 3 starts at 66, its number at 76 and its child at 80.
        const unsigned char *entry = bytes + 12 + mid * entrySize;
        const int c = cdxCompareKeys(tree.type, QByteArrayView(entry, klen), key);
        if (c < 0 || (c == 0 && be32(entry + klen) < recno))
            lo = mid + 1;
        else
            hi = mid;
    }
    // A key greater than all others still belongs into the last child. fixSeparator raises the
    // entries above once it has been inserted.
    if (lo == count)
        lo = count - 1;
    path.push_back({page, lo});
    page = be32(bytes + 12 + lo * entrySize + klen + 4);
    return {};
}

// Inserts one entry into a tree, starting from the root. The caller must hold the write lock and
// bring a key of the tree's key length.
CdxStatus CdxFile::insertEntry(const TreeContext &tree, QByteArrayView key, std::uint32_t recno)
{
    const CdxKeyType type = tree.type;
    if (tree.unique) {
        auto existing = lowerBound(tree, [&](QByteArrayView k, std::uint32_t) {
            return cdxCompareKeys(type, k, key) < 0;
        });
        if (!existing)
            return existing.error();
        if (*existing && cdxCompareKeys(type, (*existing)->key, key) == 0) {
            // A unique tree keeps the lowest record number of a key. If A stands for record 7,
            // inserting A for 9 changes nothing, while inserting A for 3 removes 7 and stores 3.
            if ((*existing)->recno <= recno)
                return {};
            if (auto st = removeEntry(tree, (*existing)->key, (*existing)->recno); st.failed())
                return st;
        }
    }
    Path path;
    if (auto st = descendForChange(tree, key, recno, path); st.failed())
        return st;
    return insertAlong(tree, key, recno, path);
}

// Puts the entry into the leaf at the end of path. The path must come from a descent for this same
// key and record number, and the tree must not have changed since, because splits and new
// separators are carried up along it.
CdxStatus CdxFile::insertAlong(const TreeContext &tree, QByteArrayView key, std::uint32_t recno, Path &path)
{
    const CdxKeyType type = tree.type;
    const int level = path.size() - 1;
    const std::uint32_t page = path.back().page;
    auto leaf = cachedPage(page, kChangeReadAheadPages);
    if (!leaf)
        return leaf.error();
    CdxLeafSpot &spot = mSpot;
    const unsigned char *cached = (*leaf)->bytes.data();
    if (const QString problem = cdxLeafLocate(cached, tree.keyLength, type, key, recno, spot); !problem.isEmpty())
        return corrupt(QStringLiteral("Seite %1: %2").arg(page).arg(problem));
    path.back().index = spot.index;
    // The very same pair of key and record number is already there; inserting it again succeeds
    // without a write.
    if (spot.index < spot.count && spot.recno == recno
        && std::memcmp(spot.key, key.data(), size_t(tree.keyLength)) == 0)
        return {};
    // Mostly the entry fits into its leaf: the leaf's bytes are changed
    // where the entry goes.
    unsigned char bytes[kCdxPageSize];
    // The change is made in a copy, so the cached page keeps its old contents until writePage has
    // taken the new ones.
    std::memcpy(bytes, cached, kCdxPageSize);
    bool full = false;
    if (cdxLeafInsertAt(bytes, spot, key, recno, type, &full)) {
        if (auto st = writePage(page, bytes); st.failed())
            return st;
        // An entry that went in before another leaves the leaf's last entry as it was, and that
        // one alone is repeated in the levels above. A new last entry has to be carried up.
        if (spot.index < spot.count)
            return {};
        return fixSeparator(tree, path, level, key, recno);
    }
    CdxNode node;
    if (const QString problem = cdxDecodeNode(bytes, tree.keyLength, type, node); !problem.isEmpty())
        return corrupt(QStringLiteral("Seite %1: %2").arg(page).arg(problem));
    // The way for a leaf whose bytes could not be extended in place. If it was reported full, it
    // is split at once; otherwise encoding it anew may still make it fit, and storeNode finds that
    // out.
    node.insert(spot.index, key, recno);
    if (full)
        return splitNode(tree, path, level, std::move(node));
    return storeNode(tree, path, level, std::move(node));
}

// Removes exactly this pair of key and record number. A pair that is not there counts as success,
// so removing twice does no harm.
CdxStatus CdxFile::removeEntry(const TreeContext &tree, QByteArrayView key, std::uint32_t recno)
{
    const CdxKeyType type = tree.type;
    auto path = descend(tree, [&](QByteArrayView k, std::uint32_t r) {
        const int c = cdxCompareKeys(type, k, key);
        return c < 0 || (c == 0 && r < recno);
    });
    if (!path)
        return path.error();
    auto leaf = node(tree, path->back().page);
    if (!leaf)
        return leaf.error();
    const int index = path->back().index;
    if (index >= (*leaf)->size() || (*leaf)->recnos[index] != recno || (*leaf)->key(index) != key)
        return {};
    // The node found is the cached one. Erasing in a copy keeps the cache true to the page until
    // the change is written.
    CdxNode copy = **leaf;
    copy.erase(index);
    return shrinkNode(tree, *path, int(path->size()) - 1, std::move(copy));
}

// Carries a node's last key and record number into the entry above it. It goes on upwards just as
// long as that entry is itself the last of its node, since the next level repeats no other.
CdxStatus CdxFile::fixSeparator(const TreeContext &tree, Path &path, int level, QByteArrayView lastKey,
                                std::uint32_t lastRecno)
{
    // An interior entry is its key, record number and child side by side:
    // the page takes the new key and number where they stand.
    const int klen = tree.keyLength;
    for (; level > 0; --level) {
        const std::uint32_t page = path[level - 1].page;
        auto parent = cachedPage(page, kChangeReadAheadPages);
        if (!parent)
            return parent.error();
        const unsigned char *cached = (*parent)->bytes.data();
        const int count = le16(cached + 2);
        const int j = path[level - 1].index;
        if ((le16(cached) & kCdxAttrLeaf) || j >= count || count > cdxInteriorCapacity(klen))
            return corrupt(QStringLiteral("Seite %1 hat keinen Eintrag %2").arg(page).arg(j));
        const unsigned char *entry = cached + 12 + j * (klen + 8);
        // The entry above already says the same. The levels further up then agree with it too, and
        // nothing need be written.
        if (be32(entry + klen) == lastRecno && std::memcmp(entry, lastKey.data(), size_t(klen)) == 0)
            return {};
        unsigned char bytes[kCdxPageSize];
        std::memcpy(bytes, cached, kCdxPageSize);
        unsigned char *changed = bytes + 12 + j * (klen + 8);
        std::memcpy(changed, lastKey.data(), size_t(klen));
        putBe32(changed + klen, lastRecno);
        if (auto st = writePage(page, bytes); st.failed())
            return st;
        // Example: a leaf's last key goes from 40 to 45. If its parent entry is the last of three,
        // the grandparent repeated 40 as well and must be changed; if it is the second of three,
        // the work ends here.
        if (j < count - 1)
            return {};
    }
    return {};
}

// Sets the left link of page to newLeft without decoding the node. The page must be of the same
// kind as the new neighbour, leaf or interior, since links join nodes of one level.
CdxStatus CdxFile::linkAfter(std::uint32_t page, std::uint32_t newLeft, bool leaf)
{
    auto cached = cachedPage(page, kChangeReadAheadPages);
    if (!cached)
        return cached.error();
    const int attributes = le16((*cached)->bytes.data());
    if ((attributes & ~int(kCdxAttrRoot | kCdxAttrLeaf)) || bool(attributes & kCdxAttrLeaf) != leaf)
        return corrupt(QStringLiteral("Seite %1: unbekannte Seitenart %2").arg(page).arg(attributes));
    unsigned char bytes[kCdxPageSize];
    std::memcpy(bytes, (*cached)->bytes.data(), kCdxPageSize);
    putLe32(bytes + 4, newLeft);
    return writePage(page, bytes);
}

// After a split, the parent's entry for the old page must name the left half's last key, and a new
// entry for the right half follows it. level is the parent's level, and path[level].index points
// at the entry of the page that was split.
CdxStatus CdxFile::addSplitToParent(const TreeContext &tree, Path &path, int level, const CdxNode &left,
                                    const CdxNode &right, std::uint32_t rightPage)
{
    const std::uint32_t page = path[level].page;
    const int j = path[level].index;
    const int klen = tree.keyLength;
    const int entrySize = klen + 8;
    auto parent = cachedPage(page, kChangeReadAheadPages);
    if (!parent)
        return parent.error();
    const unsigned char *cached = (*parent)->bytes.data();
    const int count = le16(cached + 2);
    if ((le16(cached) & kCdxAttrLeaf) || j >= count || count > cdxInteriorCapacity(klen))
        return corrupt(QStringLiteral("Seite %1 hat keinen Eintrag %2").arg(page).arg(j));
    // The path now points at the new entry. If the parent must be split in its turn, splitNode
    // compares this index with the end of the node to recognise entries that were appended.
    path[level].index = j + 1;
    if (count < cdxInteriorCapacity(klen)) {
        // Room for one more: the entries behind move by one, in place.
        unsigned char bytes[kCdxPageSize];
        std::memcpy(bytes, cached, kCdxPageSize);
        unsigned char *entry = bytes + 12 + j * entrySize;
        // With 5 entries and j = 1, the entries 2, 3 and 4 move on by one place, which is 5 - 1 -
        // 1 = 3 entries. Entry j keeps its child, as the left half stays on the old page; its key
        // and number change.
        std::memmove(entry + 2 * entrySize, entry + entrySize, size_t((count - j - 1) * entrySize));
        std::memcpy(entry, left.key(left.size() - 1).data(), size_t(klen));
        putBe32(entry + klen, left.recnos.back());
        unsigned char *added = entry + entrySize;
        std::memcpy(added, right.key(right.size() - 1).data(), size_t(klen));
        putBe32(added + klen, right.recnos.back());
        putBe32(added + klen + 4, rightPage);
        putLe16(bytes + 2, std::uint16_t(count + 1));
        if (auto st = writePage(page, bytes); st.failed())
            return st;
        if (j + 1 < count)
            return {};
        // The new entry has become the last one of this node, so the levels above must repeat the
        // right half's last key.
        return fixSeparator(tree, path, level, right.key(right.size() - 1), right.recnos.back());
    }
    CdxNode full;
    if (const QString problem = cdxDecodeNode(cached, klen, tree.type, full); !problem.isEmpty())
        return corrupt(QStringLiteral("Seite %1: %2").arg(page).arg(problem));
    full.setEntry(j, left.key(left.size() - 1), left.recnos.back());
    full.insert(j + 1, right.key(right.size() - 1), right.recnos.back(), rightPage);
    return storeNode(tree, path, level, std::move(full));
}

// Writes a changed node back to the page at path[level] and sets the entries above it right, or
// splits it if it no longer fits into a page.
CdxStatus CdxFile::storeNode(const TreeContext &tree, Path &path, int level, CdxNode n)
{
    const std::uint32_t page = path[level].page;
    // Encoding tells whether the node fits, in the same pass.
    unsigned char bytes[kCdxPageSize];
    if (cdxEncodeNode(n, tree.type, bytes)) {
        if (auto st = writePage(page, bytes); st.failed())
            return st;
        // An empty node has no last key to carry up. shrinkNode lets just a root leaf come here
        // empty, and nothing lies above it.
        if (n.size() == 0)
            return {};
        return fixSeparator(tree, path, level, n.key(n.size() - 1), n.recnos.back());
    }
    return splitNode(tree, path, level, std::move(n));
}

// Divides a node that is too large: the first part stays on its page, the rest goes to a new one.
// The parent then gets a second entry, or a new root is made above both; the parent may split in
// turn, so this can go on up to the root.
CdxStatus CdxFile::splitNode(const TreeContext &tree, Path &path, int level, CdxNode n)
{
    const std::uint32_t page = path[level].page;
    // Entries appended at the end leave the left page full, so that
    // tags filled in key order stay dense; otherwise both halves share.
    const int size = n.size();
    // The size includes the new entry, so this asks whether the entry at the path's index is now
    // the last one.
    const bool appending = path[level].index == size - 1;
    int at = -1;
    if (n.isLeaf()) {
        // The number of entries does not tell whether part of a leaf fits, since keys are stored
        // with varying lengths. Both parts are therefore measured in bytes.
        auto fitsAt = [&](int k) {
            return cdxLeafBytes(n, tree.type, 0, k) <= kCdxLeafArea
                && cdxLeafBytes(n, tree.type, k, size) <= kCdxLeafArea;
        };
        if (appending && fitsAt(size - 1)) {
            at = size - 1;
        } else {
            for (int delta = 0; delta < size && at < 0; ++delta) {
                // Looks from the middle outwards for the most even division that fits. For 10
                // entries it tries 5, then 6 and 4, then 7 and 3; a part without entries is not
                // allowed.
                for (int k : {size / 2 + delta, size / 2 - delta}) {
                    if (k > 0 && k < size && fitsAt(k)) {
                        at = k;
                        break;
                    }
                }
            }
        }
    } else {
        // Interior entries all have one size, so counting is enough: 29 entries are divided into
        // 14 and 15, or into 28 and 1 when appending.
        at = appending ? size - 1 : size / 2;
    }
    if (at <= 0 || at >= size)
        return invalid(QStringLiteral("ein Knoten lässt sich nicht teilen"));

    CdxNode right = n.splitOff(at);
    // The new page is needed before any node is written, because both halves and the old right
    // neighbour link to it.
    auto rightPage = allocatePage();
    if (!rightPage)
        return rightPage.error();
    right.left = page;
    right.right = n.right;
    n.right = *rightPage;
    if (!noPage(right.right)) {
        // The old right neighbour now follows the new page: only its link changes.
        if (auto st = linkAfter(right.right, *rightPage, n.isLeaf()); st.failed())
            return st;
    }
    // A root has no parent to take the second entry. Both halves become ordinary nodes without
    // outer neighbours, and a new root with two entries goes to a page of its own, which makes the
    // tree one level higher.
    if (n.isRoot()) {
        n.attributes &= std::uint16_t(~kCdxAttrRoot);
        n.left = kCdxNoPage;
        right.right = kCdxNoPage;
        CdxNode root;
        root.attributes = kCdxAttrRoot;
        root.keyLength = tree.keyLength;
        root.insert(0, n.key(n.size() - 1), n.recnos.back(), page);
        root.insert(1, right.key(right.size() - 1), right.recnos.back(), *rightPage);
        auto rootPage = allocatePage();
        if (!rootPage)
            return rootPage.error();
        if (auto st = writeNode(tree, page, n); st.failed())
            return st;
        if (auto st = writeNode(tree, *rightPage, right); st.failed())
            return st;
        if (auto st = writeNode(tree, *rootPage, root); st.failed())
            return st;
        // The header is changed last, after both halves and the new root have been handed over.
        // setRoot's short write sends those queued pages out ahead of it.
        return setRoot(tree, *rootPage);
    }
    if (auto st = writeNode(tree, page, n); st.failed())
        return st;
    if (auto st = writeNode(tree, *rightPage, right); st.failed())
        return st;
    return addSplitToParent(tree, path, level - 1, n, right, *rightPage);
}

// Stores a node that has lost an entry. Nodes are not merged with their neighbours when they get
// small: a page is given up when it is empty, its entry in the parent goes with it, and the parent
// is treated the same way.
CdxStatus CdxFile::shrinkNode(const TreeContext &tree, Path &path, int level, CdxNode n)
{
    const std::uint32_t page = path[level].page;
    if (n.size() == 0 && !n.isRoot()) {
        if (level == 0)
            return corrupt(QStringLiteral("Seite %1 ist Wurzel ohne Wurzelkennung").arg(page));
        // The two neighbours are joined to each other before the page is freed; otherwise their
        // links would lead to a page in the free list.
        if (!noPage(n.left)) {
            auto left = node(tree, n.left);
            if (!left)
                return left.error();
            CdxNode copy = **left;
            copy.right = n.right;
            if (auto st = writeNode(tree, n.left, copy); st.failed())
                return st;
        }
        if (!noPage(n.right)) {
            auto right = node(tree, n.right);
            if (!right)
                return right.error();
            CdxNode copy = **right;
            copy.left = n.left;
            if (auto st = writeNode(tree, n.right, copy); st.failed())
                return st;
        }
        if (auto st = freePage(page); st.failed())
            return st;
        auto parent = node(tree, path[level - 1].page);
        if (!parent)
            return parent.error();
        CdxNode copy = **parent;
        if (path[level - 1].index >= copy.size())
            return corrupt(QStringLiteral("Seite %1 hat keinen Eintrag %2").arg(path[level - 1].page).arg(path[level - 1].index));
        copy.erase(path[level - 1].index);
        // Keeps the index inside the shortened parent: after erasing entry 3 of 4 it becomes 2,
        // and in a parent left empty it is 0.
        path[level - 1].index = std::max(0, std::min(path[level - 1].index, copy.size() - 1));
        return shrinkNode(tree, path, level - 1, std::move(copy));
    }
    if (n.isRoot() && !n.isLeaf()) {
        // When the last child is gone, the root page itself turns into an empty leaf. The page
        // stays the same, so the header need not change.
        if (n.size() == 0) {
            CdxNode leaf;
            leaf.attributes = kCdxAttrRoot | kCdxAttrLeaf;
            leaf.keyLength = tree.keyLength;
            return writeNode(tree, page, leaf);
        }
        if (n.size() == 1) {
            // A root with one child hands the root over to it.
            std::uint32_t oldRoot = page;
            std::uint32_t child = n.children[0];
            // One pass is usual, but the child may in turn be an interior node with a single
            // child. Then its page is freed as well and the next child is tried, until one is a
            // leaf or has several children.
            for (int depth = 0;; ++depth) {
                if (depth >= kMaxDepth)
                    return corrupt(QStringLiteral("der Baum ist zu tief"));
                auto found = node(tree, child);
                if (!found)
                    return found.error();
                CdxNode copy = **found;
                copy.attributes |= kCdxAttrRoot;
                // As root the node stands alone on its level, so links to former neighbours must
                // not remain.
                copy.left = kCdxNoPage;
                copy.right = kCdxNoPage;
                if (auto st = freePage(oldRoot); st.failed())
                    return st;
                if (!copy.isLeaf() && copy.size() == 1) {
                    oldRoot = child;
                    child = copy.children[0];
                    continue;
                }
                if (!copy.isLeaf() && copy.size() == 0) {
                    copy = CdxNode();
                    copy.attributes = kCdxAttrRoot | kCdxAttrLeaf;
                    copy.keyLength = tree.keyLength;
                }
                if (auto st = writeNode(tree, child, copy); st.failed())
                    return st;
                // The tree is now lower by the levels that were passed over, and the header has to
                // name the page that took over.
                return setRoot(tree, child);
            }
        }
    }
    return storeNode(tree, path, level, std::move(n));
}

// Builds a whole tree from the bottom up and returns its root page: first the leaves in order,
// then level after level of interior nodes until one node is left. The keys must already be
// sorted, and the caller still has to enter the root into the tag's header.
CdxResult<std::uint32_t> CdxFile::buildTree(const TreeContext &tree, const CdxKeyList &sorted)
{
    const int klen = tree.keyLength;
    // The leaves: each takes the next entries while they fit.
    struct Leaf {
        size_t from = 0, to = 0;
    };
    std::vector<Leaf> leaves;
    {
        Leaf current;
        int keyBytes = 0;
        std::uint32_t maxRecno = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
            // The first key of a leaf has no predecessor to share bytes with, so its size is
            // reckoned against an empty key.
            const bool first = current.to == current.from;
            const QByteArrayView previous = first ? QByteArrayView() : sorted.key(i - 1);
            const int stored = cdxStoredKeyBytes(previous, sorted.key(i), tree.type);
            const std::uint32_t newMax = std::max(maxRecno, sorted.recno(i));
            // The space per entry besides the key depends on the largest record number in the leaf
            // and applies to each entry in it. If it grows from 3 to 4 bytes at entry 101, all 101
            // are counted anew with 404 bytes.
            const int need = keyBytes + stored + int(current.to - current.from + 1) * cdxLeafInfoBytes(klen, newMax);
            if (!first && need > kCdxLeafArea) {
                leaves.push_back(current);
                current = Leaf{i, i};
                keyBytes = 0;
                maxRecno = 0;
                // The same entry is taken again as the first of the new leaf, because without a
                // predecessor its key takes a different number of bytes. i is at least 1 here, as
                // a first entry does not come into this branch.
                --i;
                continue;
            }
            current.to = i + 1;
            keyBytes += stored;
            maxRecno = newMax;
        }
        // Also runs for an empty list: one leaf from 0 to 0 is added, so that the tree gets its
        // empty root page.
        leaves.push_back(current);
    }

    // Free pages are used first; the rest of a level lies one page after the
    // other at the end of the file and is written with one write. encode
    // writes node i of the level into a page, given its neighbours' pages.
    std::vector<std::uint32_t> pages;
    // All page numbers of the level are settled before the first node is encoded, since each node
    // names its left and right neighbour. Afterwards pages holds the numbers in the order of the
    // nodes, until the next call overwrites them.
    auto placeLevel = [&](size_t count, const auto &encode) -> CdxStatus {
        pages.assign(count, 0);
        size_t reused = 0;
        while (reused < count && !noPage(mFreeList)) {
            auto page = allocatePage();
            if (!page)
                return page.error();
            pages[reused++] = *page;
        }
        const std::uint64_t firstPage = (mFileSize + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
        // The whole block is tested at once, before a byte of it is written.
        if (firstPage + std::uint64_t(count - reused) * kCdxPageSize > 0xFFFFFE00ull)
            return invalid(QStringLiteral("die Datei ist zu groß"));
        for (size_t i = reused; i < count; ++i)
            pages[i] = std::uint32_t(firstPage + (i - reused) * kCdxPageSize);
        std::vector<unsigned char> bytes((count - reused) * kCdxPageSize);
        for (size_t i = 0; i < count; ++i) {
            const std::uint32_t left = i > 0 ? pages[i - 1] : kCdxNoPage;
            const std::uint32_t right = i + 1 < count ? pages[i + 1] : kCdxNoPage;
            // A level with a single node is the top of the tree, so that node gets the root flag.
            // This holds for a lone leaf as well.
            const std::uint16_t root = count == 1 ? kCdxAttrRoot : 0;
            unsigned char single[kCdxPageSize];
            unsigned char *page = i < reused ? single : bytes.data() + (i - reused) * kCdxPageSize;
            if (!encode(i, root, left, right, page))
                return invalid(QStringLiteral("Knoten passt nicht in eine Seite"));
            if (i < reused) {
                // Reused pages may lie anywhere in the file, so each is written by itself.
                if (auto st = writeBytes(pages[i], single, kCdxPageSize); st.failed())
                    return st;
            }
        }
        if (!bytes.empty()) {
            if (auto st = writeBytes(firstPage, bytes.data(), bytes.size()); st.failed())
                return st;
        }
        return {};
    };

    if (auto st = placeLevel(leaves.size(), [&](size_t i, std::uint16_t root, std::uint32_t left,
                                                 std::uint32_t right, unsigned char *page) {
            const Leaf &leaf = leaves[i];
            return cdxEncodeLeaf(std::uint16_t(kCdxAttrLeaf | root), left, right, klen, tree.type,
                                 sorted.keyData(leaf.from), sorted.recnos() + leaf.from, int(leaf.to - leaf.from),
                                 page);
        });
        st.failed())
        return st.error();
    if (leaves.size() == 1)
        return pages[0];

    // Each interior entry is the last entry of its child. The children are
    // shared out evenly over the fewest nodes that hold them.
    const int capacity = cdxInteriorCapacity(klen);
    struct Child {
        QByteArray key;
        std::uint32_t recno = 0;
        std::uint32_t page = 0;
    };
    // The page numbers are copied out of pages here, because placing the next level fills that
    // list anew.
    std::vector<Child> children(leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i)
        children[i] = Child{sorted.key(leaves[i].to - 1).toByteArray(), sorted.recno(leaves[i].to - 1), pages[i]};
    for (;;) {
        // Rounded up: 70 children at a capacity of 28 need (70 + 27) / 28 = 3 nodes.
        const size_t count = (children.size() + capacity - 1) / size_t(capacity);
        std::vector<CdxNode> level(count);
        size_t next = 0;
        for (size_t u = 0; u < count; ++u) {
            // The remainder goes to the first nodes, one each: 70 children over 3 nodes give 24,
            // 23 and 23. No node is left with a single child while its neighbours are full.
            const size_t take = children.size() / count + (u < children.size() % count ? 1 : 0);
            CdxNode &parent = level[u];
            parent.attributes = 0;
            parent.keyLength = klen;
            parent.keys.reserve(qsizetype(take) * klen);
            for (size_t k = 0; k < take; ++k, ++next)
                parent.insert(parent.size(), children[next].key, children[next].recno, children[next].page);
        }
        if (auto st = placeLevel(count, [&](size_t i, std::uint16_t root, std::uint32_t left, std::uint32_t right,
                                             unsigned char *page) {
                CdxNode &node = level[i];
                node.attributes = root;
                node.left = left;
                node.right = right;
                return cdxEncodeNode(node, tree.type, page);
            });
            st.failed())
            return st.error();
        if (count == 1)
            return pages[0];
        std::vector<Child> upper(count);
        // For the next level up, each node just placed is a child, represented by its own last
        // entry.
        for (size_t i = 0; i < count; ++i)
            upper[i] = Child{level[i].key(level[i].size() - 1).toByteArray(), level[i].recnos.back(), pages[i]};
        children = std::move(upper);
    }
}

// ---------------------------------------------------------------- tags

CdxResult<std::vector<CdxEntry>> CdxFile::directoryEntries()
{
    std::vector<CdxEntry> entries;
    if (auto st = collect(directoryTree(), entries, nullptr); st.failed())
        return st.error();
    return entries;
}

// Turns a directory entry into the description of a tag. The name comes from the entry, everything
// else from the tag's header.
CdxResult<CdxTagInfo> CdxFile::tagInfoAt(const QByteArray &paddedName, std::uint32_t headerOffset)
{
    // Offset 0 holds the directory's own header. An entry pointing there would present the
    // directory as a tag, and deleting that tag would free the directory's pages.
    if (headerOffset == 0)
        return corrupt(QStringLiteral("Tag %1 verweist auf den Dateikopf").arg(QString::fromLatin1(paddedName.trimmed())));
    auto header = readTagHeader(headerOffset);
    if (!header)
        return header.error();
    CdxTagInfo info;
    info.name = cp1252::decode(paddedName).trimmed().toUpper();
    info.keyExpression = header->keyExpression;
    info.forExpression = header->forExpression;
    info.unique = header->options & kOptionUnique;
    info.descending = header->descending;
    info.keyLength = header->keyLength;
    info.headerOffset = headerOffset;
    return info;
}

// Searches the directory from front to back, without regard to upper and lower case, and gives no
// value if the name is missing. The caller holds the lock or, as in underReadLock, runs on cached
// pages alone.
CdxResult<std::optional<CdxTagInfo>> CdxFile::findTagLocked(const QString &name)
{
    const QString wanted = name.trimmed().toUpper();
    auto entries = directoryEntries();
    if (!entries)
        return entries.error();
    for (const CdxEntry &e : *entries) {
        if (cp1252::decode(e.key).trimmed().toUpper() != wanted)
            continue;
        auto info = tagInfoAt(e.key, e.recno);
        if (!info)
            return info.error();
        return std::optional<CdxTagInfo>(*info);
    }
    return std::optional<CdxTagInfo>();
}

CdxResult<QList<CdxTagInfo>> CdxFile::tags()
{
    auto guard = lock(false);
    if (!guard)
        return guard.error();
    auto entries = directoryEntries();
    if (!entries)
        return entries.error();
    QList<CdxTagInfo> result;
    for (const CdxEntry &e : *entries) {
        auto info = tagInfoAt(e.key, e.recno);
        if (!info)
            return info.error();
        result.append(*info);
    }
    return result;
}

CdxResult<std::optional<CdxTagInfo>> CdxFile::findTag(const QString &name)
{
    auto guard = lock(false);
    if (!guard)
        return guard.error();
    return findTagLocked(name);
}

CdxResult<CdxTag> CdxFile::tag(const QString &name, CdxKeyType type)
{
    auto guard = lock(false);
    if (!guard)
        return guard.error();
    auto info = findTagLocked(name);
    if (!info)
        return info.error();
    if (!*info)
        return invalid(QStringLiteral("kein Tag %1").arg(name));
    // The tag keeps a pointer to this file, so the file must live longer than the tag. The key
    // type comes from the caller because the header read here does not record it. The generation
    // lets the tag notice when its header may have moved.
    return CdxTag(this, **info, type, mGeneration);
}

CdxStatus CdxFile::createTag(const CdxTagDefinition &definition, std::vector<CdxEntry> entries)
{
    const int klen = definition.keyLength;
    for (const CdxEntry &e : entries) {
        if (e.key.size() != klen) {
            // Refused, after the checks of the definition, for the key's length.
            CdxKeyList misfit(int(e.key.size()), definition.keyType);
            // The empty list has the wrong key length on purpose. The other createTag then refuses
            // the call, and a faulty definition is still reported before the faulty key.
            return createTag(definition, misfit);
        }
    }
    CdxKeyList keys(klen, definition.keyType);
    keys.reserve(entries.size());
    for (const CdxEntry &e : entries)
        keys.add(e.key, e.recno);
    entries = {};
    return createTag(definition, keys);
}

// Writes a new tag or replaces the one of the same name. The definition is checked and the keys
// are sorted before the lock is taken, so the lock is not held for that work; the caller's list
// stays sorted afterwards.
CdxStatus CdxFile::createTag(const CdxTagDefinition &definition, CdxKeyList &keys)
{
    const QString name = definition.name.trimmed().toUpper();
    if (!validTagName(name))
        return invalid(QStringLiteral("ungültiger Tag-Name \"%1\"").arg(definition.name));
    const int klen = definition.keyLength;
    if (klen < 1 || klen > kCdxMaxKeyLength)
        return invalid(QStringLiteral("unzulässige Schlüssellänge %1").arg(klen));
    // The two texts and their closing zeros share 512 bytes: 300 + 210 + 2 just fits. A zero byte
    // within a text is refused because reading stops at it, and characters without a cp1252 code
    // would not come back as they were.
    const cp1252::Encoded keyText = cp1252::encodeChecked(definition.keyExpression.trimmed());
    const cp1252::Encoded forText = cp1252::encodeChecked(definition.forExpression.trimmed());
    if (keyText.bytes.isEmpty() || keyText.unmappable || forText.unmappable
        || keyText.bytes.contains('\0') || forText.bytes.contains('\0')
        || keyText.bytes.size() + forText.bytes.size() + 2 > 512)
        return invalid(QStringLiteral("ungültiger Schlüssel- oder FOR-Ausdruck für Tag %1").arg(name));
    if (keys.keyLength() != klen || keys.type() != definition.keyType)
        return invalid(QStringLiteral("Schlüssel der Länge %1 für Tag %2 mit Schlüssellänge %3")
                           .arg(keys.keyLength())
                           .arg(name)
                           .arg(klen));
    const CdxKeyType type = definition.keyType;
    keys.sortForTag(definition.unique);

    auto guard = lock(true);
    if (!guard)
        return guard.error();
    auto existing = findTagLocked(name);
    if (!existing)
        return existing.error();

    // The new tag is complete on disk before the directory points at it.
    const std::uint64_t headerOffset = (mFileSize + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
    if (headerOffset + kHeaderSize > 0xFFFFFE00ull)
        return invalid(QStringLiteral("die Datei ist zu groß"));
    std::uint8_t options = kOptionCompact | kOptionCompound;
    if (definition.unique)
        options |= kOptionUnique;
    if (!forText.bytes.isEmpty())
        options |= kOptionFor;
    // The root is entered as 0 until the tree is there. buildTree does not read this header, which
    // would not pass the checks of readTagHeader yet.
    QByteArray header = headerBytes(0, klen, options, definition.descending, keyText.bytes, forText.bytes);
    if (auto st = writeBytes(headerOffset, header.constData(), size_t(header.size())); st.failed())
        return st;
    const TreeContext tree{std::uint32_t(headerOffset), klen, type, definition.unique};
    auto root = buildTree(tree, keys);
    if (!root)
        return root.error();
    // A header read earlier from this offset would not describe the new tag; without it in the
    // cache, the next reader takes the finished one from the file.
    mHeaders.erase(tree.headerOffset);
    if (auto st = setRoot(tree, *root); st.failed())
        return st;

    const QByteArray dirKey = directoryKey(name, kDirectoryKeyLength);
    if (*existing) {
        // The old entry must go before the new one comes: both have the same key and differ in the
        // header offset alone, so the directory would otherwise list the name twice.
        if (auto st = removeEntry(directoryTree(), dirKey, (*existing)->headerOffset); st.failed())
            return st;
    }
    if (auto st = insertEntry(directoryTree(), dirKey, tree.headerOffset); st.failed())
        return st;
    // CdxTag objects made before this still hold the old header offset. The new generation makes
    // them look up the name again before they use it.
    ++mGeneration;
    if (*existing) {
        // The old tree is released last, when the directory no longer leads to it.
        if (auto st = releaseTagPages(**existing); st.failed())
            return st;
    }
    return {};
}

CdxStatus CdxFile::deleteTag(const QString &name)
{
    auto guard = lock(true);
    if (!guard)
        return guard.error();
    auto existing = findTagLocked(name);
    if (!existing)
        return existing.error();
    if (!*existing)
        return invalid(QStringLiteral("kein Tag %1").arg(name));
    const QByteArray dirKey = directoryKey((*existing)->name, kDirectoryKeyLength);
    // The directory entry goes first, so that no tag name leads to pages that are being put into
    // the free list.
    if (auto st = removeEntry(directoryTree(), dirKey, (*existing)->headerOffset); st.failed())
        return st;
    ++mGeneration;
    return releaseTagPages(**existing);
}

// Gives all pages of a tag back to the free list. The directory must not name the tag any more.
// The keys are of no interest here, so any key type will do for the walk, but the key length has
// to be right for the nodes to be decoded.
CdxStatus CdxFile::releaseTagPages(const CdxTagInfo &tag)
{
    // A damaged tree only costs its space: its pages stay unused.
    const TreeContext tree{tag.headerOffset, tag.keyLength, CdxKeyType::Character, false};
    std::vector<CdxEntry> ignored;
    std::vector<std::uint32_t> pages;
    // The pages are listed completely before the first is freed: freePage overwrites a node, and
    // with it the links to its children.
    if (collect(tree, ignored, &pages).ok()) {
        for (std::uint32_t page : pages)
            if (auto st = freePage(page); st.failed())
                return st;
    }
    mHeaders.erase(tree.headerOffset);
    // The header takes up 1024 bytes and the free list holds pages of 512, so it is returned as
    // two pages.
    for (std::uint32_t page : {tree.headerOffset, tree.headerOffset + kCdxPageSize})
        if (auto st = freePage(page); st.failed())
            return st;
    return {};
}

// ---------------------------------------------------------------- CdxTag

CdxStatus CdxTag::refresh()
{
    // The generation moves when the caches are dropped and when a tag is created or deleted. While
    // it stands still, header offset, key length and options in mInfo remain valid.
    if (mGeneration == mFile->mGeneration)
        return {};
    auto info = mFile->findTagLocked(mInfo.name);
    if (!info)
        return info.error();
    if (!*info)
        return mFile->invalid(QStringLiteral("kein Tag %1").arg(mInfo.name));
    mInfo = **info;
    mGeneration = mFile->mGeneration;
    return {};
}

// Runs body under the read lock, with the tag found again when the file changed.
template <typename R, typename F>
R CdxTag::underReadLock(F &&body)
{
    if (mFile->unchangedWithoutLock()) {
        // Nobody changed the file since this open last held the lock, so
        // the cached pages are what the file holds (a writer under way has
        // not set its pending mark yet, so has not changed anything either):
        // a body that finds every page it needs in the cache takes no lock.
        // Any page missing, or any error, and the body runs again under
        // the lock as usual.
        struct CacheOnly {
            CdxFile *file;
            ~CacheOnly() { file->mCacheOnly = false; }
        } scope{mFile};
        mFile->mCacheOnly = true;
        mFile->mMissed = false;
        if (refresh().ok()) {
            R result = body(mFile->treeOf(*this), mType);
            // Errors of this first attempt are not passed on, since they may just mean that a page
            // was not cached. The body may therefore run twice and must leave its input unchanged
            // unless it succeeds.
            if (result && !mFile->mMissed)
                return result;
        }
    }
    // mCacheOnly is down again at this point, because the scope object has ended with the block
    // above; with the flag still up, this second run could not read a page.
    auto guard = mFile->lock(false);
    if (!guard)
        return guard.error();
    if (auto st = refresh(); st.failed())
        return st.error();
    return body(mFile->treeOf(*this), mType);
}

CdxResult<std::optional<CdxEntry>> CdxTag::first()
{
    return underReadLock<CdxResult<std::optional<CdxEntry>>>([&](const CdxFile::TreeContext &tree, CdxKeyType type) -> CdxResult<std::optional<CdxEntry>> {
        (void)type;
        // The tree itself is stored in ascending order for each tag; a descending one is merely
        // read from the other end. A test that holds for all entries leads behind the last one,
        // and one that holds for none leads to the first.
        if (mInfo.descending)
            return mFile->lastBefore(tree, [](QByteArrayView, std::uint32_t) { return true; }, &mPlace);
        return mFile->lowerBound(tree, [](QByteArrayView, std::uint32_t) { return false; }, &mPlace);
    });
}

CdxResult<std::optional<CdxEntry>> CdxTag::last()
{
    return underReadLock<CdxResult<std::optional<CdxEntry>>>([&](const CdxFile::TreeContext &tree, CdxKeyType type) -> CdxResult<std::optional<CdxEntry>> {
        (void)type;
        if (mInfo.descending)
            return mFile->lowerBound(tree, [](QByteArrayView, std::uint32_t) { return false; }, &mPlace);
        return mFile->lastBefore(tree, [](QByteArrayView, std::uint32_t) { return true; }, &mPlace);
    });
}

bool CdxTag::stepWithinLeaf(const CdxEntry &from, int step, CdxEntry &to)
{
    // Valid only while nothing was written or dropped since the place was
    // taken; the entry must still be the one the cursor stands on, and the
    // neighbour must lie beyond it, so that even a damaged leaf can not
    // make a walk turn back.
    if (mPlace.stamp != mFile->mStamp)
        return false;
    // The leaf is taken from the cache as it is and no page is read. Any doubt gives false, and
    // the caller then searches from the root.
    const CdxFile::CachedNode *cached = mFile->mCache.find(mPlace.page);
    if (!cached || !cached->decoded || cached->type != mType || cached->node.keyLength != mInfo.keyLength)
        return false;
    const CdxNode &n = cached->node;
    const int at = mPlace.index;
    const int next = at + step;
    if (!n.isLeaf() || at < 0 || at >= n.size() || next < 0 || next >= n.size() || n.recnos[at] != from.recno
        || n.key(at) != QByteArrayView(from.key))
        return false;
    const int c = cdxCompareKeys(mType, n.key(next), from.key);
    const int order = c != 0 ? c : (n.recnos[next] < from.recno ? -1 : (n.recnos[next] > from.recno ? 1 : 0));
    // Both signs must agree: a step of 1 to a greater entry and a step of -1 to a smaller one give
    // 1. An equal entry gives 0 and one in the wrong direction gives -1, and both are refused.
    if (order * step <= 0)
        return false;
    mPlace.index = next;
    const QByteArrayView key = n.key(next);
    // In advance, from and to are the same object, so the key may be overwritten only now, after
    // the last comparison with from. With equal lengths the bytes are copied into the array that
    // is there.
    if (to.key.size() == key.size())
        std::memcpy(to.key.data(), key.data(), size_t(key.size()));
    else
        to.key = key.toByteArray();
    to.recno = n.recnos[next];
    return true;
}

// Finds the entry beside from by a new search, so from need not exist any more. Among (A,3), (A,5)
// and (B,1), the ascending neighbour of (A,5) is (B,1) and the other one (A,3).
CdxResult<std::optional<CdxEntry>> CdxTag::neighbour(const CdxEntry &from, bool forward)
{
    const CdxFile::TreeContext tree = mFile->treeOf(*this);
    const CdxKeyType type = mType;
    // Forward in a descending tag means towards smaller keys, and backward towards greater ones.
    const bool ascending = forward != mInfo.descending;
    CdxResult<std::optional<CdxEntry>> found = ascending
        ? mFile->lowerBound(tree, [&](QByteArrayView k, std::uint32_t r) {
              const int c = cdxCompareKeys(type, k, from.key);
              // The comparison includes the record number of from itself, so from is skipped here.
              // In the other direction it is left out, so the search stops in front of from.
              return c < 0 || (c == 0 && r <= from.recno);
          }, &mPlace)
        : mFile->lastBefore(tree, [&](QByteArrayView k, std::uint32_t r) {
              const int c = cdxCompareKeys(type, k, from.key);
              return c < 0 || (c == 0 && r < from.recno);
          }, &mPlace);
    if (!found || !*found)
        return found;
    // The entry a sound tree gives lies beyond from. A damaged one may give
    // one behind it (an interior entry naming the wrong child): a walk
    // that took it would come round to from again and never end.
    const CdxEntry &to = **found;
    const int c = cdxCompareKeys(type, to.key, from.key);
    const int order = c != 0 ? c : (to.recno < from.recno ? -1 : (to.recno > from.recno ? 1 : 0));
    if (ascending ? order <= 0 : order >= 0)
        return mFile->corrupt(QStringLiteral("Tag %1: der Eintrag nach Satz %2 liegt nicht in Richtung des Laufs")
                                  .arg(mInfo.name)
                                  .arg(from.recno));
    return found;
}

CdxResult<std::optional<CdxEntry>> CdxTag::next(const CdxEntry &from)
{
    return underReadLock<CdxResult<std::optional<CdxEntry>>>([&](const CdxFile::TreeContext &, CdxKeyType) -> CdxResult<std::optional<CdxEntry>> {
        // Within the leaf of the last move, the next entry is its neighbour;
        // only at the leaf's end does the move descend from the root.
        CdxEntry near;
        if (stepWithinLeaf(from, mInfo.descending ? -1 : 1, near))
            return std::optional<CdxEntry>(std::move(near));
        return neighbour(from, true);
    });
}

CdxResult<std::optional<CdxEntry>> CdxTag::previous(const CdxEntry &from)
{
    return underReadLock<CdxResult<std::optional<CdxEntry>>>([&](const CdxFile::TreeContext &, CdxKeyType) -> CdxResult<std::optional<CdxEntry>> {
        CdxEntry near;
        if (stepWithinLeaf(from, mInfo.descending ? 1 : -1, near))
            return std::optional<CdxEntry>(std::move(near));
        return neighbour(from, false);
    });
}

// Moves the entry in place and returns false at the end of the tag, leaving it unchanged then. It
// is set just when the move has succeeded, which underReadLock needs to be able to repeat the
// body.
CdxResult<bool> CdxTag::advance(CdxEntry &at, bool forward)
{
    return underReadLock<CdxResult<bool>>([&](const CdxFile::TreeContext &, CdxKeyType) -> CdxResult<bool> {
        // The step is -1 for forward in a descending tag and for backward in an ascending one,
        // otherwise 1.
        if (stepWithinLeaf(at, forward == mInfo.descending ? -1 : 1, at))
            return true;
        auto found = neighbour(at, forward);
        if (!found)
            return found.error();
        if (!*found)
            return false;
        at = std::move(**found);
        return true;
    });
}

// Goes to the first entry, in the tag's order, that starts with value. If there is none, found is
// false and entry is the next one behind the place where it would be, or empty at the end of the
// tag.
CdxResult<CdxSeekResult> CdxTag::seek(QByteArrayView value)
{
    return underReadLock<CdxResult<CdxSeekResult>>([&](const CdxFile::TreeContext &tree, CdxKeyType type) -> CdxResult<CdxSeekResult> {
        (void)type;
        auto before = [&](QByteArrayView k, std::uint32_t) { return cdxComparePrefix(type, k, value) < 0; };
        auto notAfter = [&](QByteArrayView k, std::uint32_t) { return cdxComparePrefix(type, k, value) <= 0; };
        // With the character keys AB, AC and B, seeking A gives AB in an ascending tag and AC in a
        // descending one. Seeking AD finds nothing and stops at B or, descending, at AC.
        auto found = mInfo.descending ? mFile->lastBefore(tree, notAfter, &mPlace)
                                      : mFile->lowerBound(tree, before, &mPlace);
        if (!found)
            return found.error();
        CdxSeekResult result;
        result.entry = *found;
        result.found = result.entry && cdxComparePrefix(type, result.entry->key, value) == 0;
        return result;
    });
}

// Goes to the last entry, in the tag's order, that starts with value. Without a match it answers
// as seek does, which takes a second search in the other direction.
CdxResult<CdxSeekResult> CdxTag::seekLast(QByteArrayView value)
{
    return underReadLock<CdxResult<CdxSeekResult>>([&](const CdxFile::TreeContext &tree, CdxKeyType type) -> CdxResult<CdxSeekResult> {
        (void)type;
        auto before = [&](QByteArrayView k, std::uint32_t) { return cdxComparePrefix(type, k, value) < 0; };
        auto notAfter = [&](QByteArrayView k, std::uint32_t) { return cdxComparePrefix(type, k, value) <= 0; };
        auto found = mInfo.descending ? mFile->lowerBound(tree, before, &mPlace)
                                      : mFile->lastBefore(tree, notAfter, &mPlace);
        if (!found)
            return found.error();
        CdxSeekResult result;
        // The search gives the nearest entry from the far side, which may have a different key; it
        // is used only if its start equals value.
        if (*found && cdxComparePrefix(type, (*found)->key, value) == 0) {
            result.found = true;
            result.entry = *found;
            return result;
        }
        // This search also sets mPlace anew, so that the remembered place belongs to the entry
        // returned and not to the one rejected above.
        auto soft = mInfo.descending ? mFile->lastBefore(tree, notAfter, &mPlace)
                                     : mFile->lowerBound(tree, before, &mPlace);
        if (!soft)
            return soft.error();
        result.entry = *soft;
        return result;
    });
}

CdxResult<std::vector<CdxEntry>> CdxTag::entries()
{
    return underReadLock<CdxResult<std::vector<CdxEntry>>>([&](const CdxFile::TreeContext &tree, CdxKeyType type) -> CdxResult<std::vector<CdxEntry>> {
        (void)type;
        std::vector<CdxEntry> out;
        if (auto st = mFile->collect(tree, out, nullptr); st.failed())
            return st.error();
        if (mInfo.descending)
            std::reverse(out.begin(), out.end());
        return out;
    });
}

// Runs body under the write lock for a key of the tag's length, with the
// tag found again when the file changed.
template <typename F>
CdxStatus CdxTag::underWriteLock(QByteArrayView key, F &&body)
{
    // The comparisons and copies further down read keyLength bytes from the key, so one of another
    // length must be turned away before that.
    if (key.size() != mInfo.keyLength)
        return mFile->invalid(QStringLiteral("Schlüssel der Länge %1 für Tag %2 mit Schlüssellänge %3")
                                  .arg(key.size())
                                  .arg(mInfo.name)
                                  .arg(mInfo.keyLength));
    auto guard = mFile->lock(true);
    if (!guard)
        return guard.error();
    if (auto st = refresh(); st.failed())
        return st;
    if (auto st = body(mFile->treeOf(*this)); st.failed())
        return st;
    // The outermost holder writes the change's pages (and learns of a failure).
    return mFile->mLockDepth == 1 ? mFile->writePending() : CdxStatus{};
}

// Inserts one entry into each of several tags of the same file under a single lock. The trees are
// walked down together, then changed one after the other.
CdxStatus CdxTag::insertAll(const std::vector<Coming> &entries)
{
    if (entries.empty())
        return {};
    // The first entry decides which file is locked; the check below holds the others to it.
    CdxFile &file = *entries.front().tag->mFile;
    auto guard = file.lock(true);
    if (!guard)
        return guard.error();
    struct Walk {
        const Coming *coming;
        CdxFile::TreeContext tree;
        CdxFile::Path path;
        std::uint32_t page = 0;
        const unsigned char *bytes = nullptr;
        bool atLeaf = false;
    };
    // Everything is checked before anything is written.
    for (const Coming &coming : entries) {
        CdxTag &tag = *coming.tag;
        if (tag.mFile != &file)
            return file.invalid(QStringLiteral("Einträge für Tags verschiedener Dateien"));
        if (coming.key.size() != tag.mInfo.keyLength)
            return file.invalid(QStringLiteral("Schlüssel der Länge %1 für Tag %2 mit Schlüssellänge %3")
                                    .arg(coming.key.size())
                                    .arg(tag.mInfo.name)
                                    .arg(tag.mInfo.keyLength));
        // Refreshing comes before the comparison of header offsets, because an old offset would
        // not show that two objects mean the same tag.
        if (auto st = tag.refresh(); st.failed())
            return st;
        for (const Coming *other = entries.data(); other != &coming; ++other) {
            // A path through a tree is good only until that tree changes.
            if (other->tag->mInfo.headerOffset == tag.mInfo.headerOffset)
                return file.invalid(QStringLiteral("zwei Einträge für Tag %1").arg(tag.mInfo.name));
        }
    }
    std::vector<Walk> walks;
    walks.reserve(entries.size());
    for (const Coming &coming : entries) {
        const CdxFile::TreeContext tree = file.treeOf(*coming.tag);
        if (tree.unique) {
            // A unique tag may first give up the entry of a higher record.
            if (auto st = file.insertEntry(tree, coming.key, coming.recno); st.failed())
                return st;
            continue;
        }
        auto root = file.rootOf(tree);
        if (!root)
            return root.error();
        walks.push_back({&coming, tree, {}, *root});
    }
    // Every tree a level at a time: all pages of a level are asked for
    // before any is looked at.
    for (bool descending = true; descending;) {
        // descending here means going down the trees, not the order of a tag. The loop runs until
        // each walk has reached its leaf; in a lower tree the walk waits while higher ones go on.
        descending = false;
        for (Walk &walk : walks) {
            if (walk.atLeaf)
                continue;
            auto cached = file.cachedPage(walk.page, kChangeReadAheadPages);
            if (!cached)
                return cached.error();
            // The pointer leads into the cache and is used in the second loop, so nothing that
            // drops or replaces these pages may come between the two.
            walk.bytes = (*cached)->bytes.data();
        }
        for (Walk &walk : walks) {
            if (walk.atLeaf)
                continue;
            if (auto st = file.descendStep(walk.tree, walk.bytes, walk.coming->key, walk.coming->recno, walk.path,
                                           walk.page, walk.atLeaf);
                st.failed())
                return st;
            descending = descending || !walk.atLeaf;
        }
    }
    // The trees are apart: a change of one leaves the paths through the others.
    for (Walk &walk : walks) {
        // The paths were found before any of these trees was changed. That is why two entries for
        // one tag are refused above: the first could split a node on the path of the second.
        if (auto st = file.insertAlong(walk.tree, walk.coming->key, walk.coming->recno, walk.path); st.failed())
            return st;
    }
    return file.mLockDepth == 1 ? file.writePending() : CdxStatus{};
}

CdxStatus CdxTag::insert(QByteArrayView key, std::uint32_t recno)
{
    return underWriteLock(key, [&](const CdxFile::TreeContext &tree) { return mFile->insertEntry(tree, key, recno); });
}

CdxStatus CdxTag::remove(QByteArrayView key, std::uint32_t recno)
{
    return underWriteLock(key, [&](const CdxFile::TreeContext &tree) { return mFile->removeEntry(tree, key, recno); });
}

} // namespace dbf
