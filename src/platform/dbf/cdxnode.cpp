/*
 * Converts index tree pages between their encoded bytes and the CdxNode form, in which keys lie
 * side by side at full width with record numbers, and child pages for interior nodes, in parallel
 * arrays. A page can be decoded, edited, tested with cdxNodeFits and encoded again. A leaf also
 * has a shorter path: cdxLeafLocate or cdxLeafSpotAt scans the encoded page into a CdxLeafSpot,
 * and cdxLeafInsertAt uses it to add one entry without building a node. The spot describes the
 * page as scanned, so it must be used before that page changes. Reading functions return a problem
 * text, empty on success.
 */
#include "cdxnode.h"

#include "platform/system/germancollation.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dbf {

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters. Each byte is widened to 32 unsigned bits first; shifting a promoted int by 24 could
// reach its sign bit.
std::uint32_t readLe32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
         | std::uint32_t(p[3]) << 24;
}
std::uint16_t readLe16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t readBe32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8
         | std::uint32_t(p[3]);
}
void writeLe32(unsigned char *p, std::uint32_t v)
{
    p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = (v >> 24) & 0xFF;
}
void writeLe16(unsigned char *p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
// Big-endian is used only for the record and child numbers in interior entries; header fields are
// little-endian.
void writeBe32(unsigned char *p, std::uint32_t v)
{
    p[0] = (v >> 24) & 0xFF; p[1] = (v >> 16) & 0xFF; p[2] = (v >> 8) & 0xFF; p[3] = v & 0xFF;
}

// Smallest number of bits that holds value.
int bitsFor(std::uint64_t value)
{
    return int(std::bit_width(value));
}

struct LeafLayout {
    int countBits = 0;  // duplicate and trailing counts each
    int recnoBits = 0;
    int infoBytes = 0;
};

// FoxPro's choice: the two counts get the bits the key length needs, the
// record number the rest of at least three bytes.
LeafLayout leafLayout(int keyLength, std::uint32_t maxRecno)
{
    LeafLayout layout;
    // For a key length of 10 and a highest record number of 1000, each count takes 4 bits and the
    // record number 10, so 18 bits are needed. That rounds up to 3 bytes, and the record number
    // gets the remaining 24 - 8 = 16 bits.
    layout.countBits = bitsFor(std::uint64_t(keyLength));
    const int needed = std::max(1, bitsFor(maxRecno)) + 2 * layout.countBits;
    layout.infoBytes = std::max(3, (needed + 7) / 8);
    layout.recnoBits = std::min(32, layout.infoBytes * 8 - 2 * layout.countBits);
    return layout;
}

// Both are run for every key a leaf is built or decoded with: padded keys
// are compared eight bytes at a time.
int trailingCount(QByteArrayView key, char pad)
{
    const char *p = key.data();
    // The word holds the same byte eight times, so the comparison works in either byte order.
    const std::uint64_t padding = 0x0101010101010101ull * static_cast<unsigned char>(pad);
    qsizetype end = key.size();
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + end - 8, 8);
        if (word != padding)
            break;
        end -= 8;
    }
    while (end > 0 && p[end - 1] == pad)
        --end;
    return int(key.size() - end);
}

int sharedPrefix(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (i + 8 <= n) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            // In little-endian order the lowest differing bit lies in the first differing byte. If
            // the XOR is 0x050000, 16 zero bits come first, and 16 / 8 = 2 further bytes are
            // equal. Other byte orders take the byte loop below for the whole key.
            if (x != y)
                return int(i + std::countr_zero(x ^ y) / 8);
            i += 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return int(i);
}

} // namespace

// Entry numbers are positions in parallel arrays, so each array has to grow at the same place. The
// key must supply at least keyLength bytes, already padded, since exactly that many are copied; at
// may equal the entry count to append. Neither sort order nor room on a page is checked here.
void CdxNode::insert(int at, QByteArrayView key, std::uint32_t recno, std::uint32_t child)
{
    keys.insert(qsizetype(at) * keyLength, key.constData(), keyLength);
    recnos.insert(recnos.begin() + at, recno);
    if (!isLeaf())
        children.insert(children.begin() + at, child);
}

void CdxNode::erase(int at)
{
    keys.remove(qsizetype(at) * keyLength, keyLength);
    recnos.erase(recnos.begin() + at);
    if (!isLeaf())
        children.erase(children.begin() + at);
}

// Overwrites the key in place and leaves the child page of an interior entry as it is. The entry
// must exist already.
void CdxNode::setEntry(int at, QByteArrayView key, std::uint32_t recno)
{
    std::memcpy(keys.data() + qsizetype(at) * keyLength, key.data(), size_t(keyLength));
    recnos[at] = recno;
}

int cdxLeafInfoBytes(int keyLength, std::uint32_t maxRecno)
{
    return leafLayout(keyLength, maxRecno).infoBytes;
}

int cdxStoredKeyBytes(QByteArrayView previous, QByteArrayView key, CdxKeyType type)
{
    const int length = int(key.size());
    const int trail = trailingCount(key, cdxPadByte(type));
    // Bytes that are both shared and trailing pads count as trailing only, or they would be
    // subtracted twice. With blank pads, "ab  " after "ab  " shares 4 bytes and has 2 pads; the
    // shared count is cut to 2 and 0 bytes are stored.
    const int dup = previous.isEmpty() ? 0 : std::min(sharedPrefix(previous, key), length - trail);
    return length - trail - dup;
}

// Keeps the entries before at and returns the rest as a new node without the root flag. Only the
// entries are divided: the left and right links of neither half are set here, and this node keeps
// its own attributes, so the caller has to adjust those. The tail is copied before the arrays are
// shortened.
CdxNode CdxNode::splitOff(int at)
{
    CdxNode right;
    right.attributes = std::uint16_t(attributes & ~kCdxAttrRoot);
    right.keyLength = keyLength;
    right.keys = keys.mid(qsizetype(at) * keyLength);
    right.recnos.assign(recnos.begin() + at, recnos.end());
    keys.truncate(qsizetype(at) * keyLength);
    recnos.resize(at);
    if (!isLeaf()) {
        right.children.assign(children.begin() + at, children.end());
        children.resize(at);
    }
    return right;
}

// Measures entries from up to but not including to as if they were a leaf of their own, which
// allows a split to be judged before it is made. The info width follows the highest record number
// within the range, so the sizes of two halves need not add up to the size of the whole.
int cdxLeafBytes(const CdxNode &node, CdxKeyType type, int from, int to)
{
    if (to <= from)
        return 0;
    const char pad = cdxPadByte(type);
    std::uint32_t maxRecno = 0;
    int keyBytes = 0;
    for (int i = from; i < to; ++i) {
        maxRecno = std::max(maxRecno, node.recnos[i]);
        const QByteArrayView key = node.key(i);
        const int trail = trailingCount(key, pad);
        // The first entry of the range has no predecessor on its page and must store its shared
        // bytes too.
        const int dup = i == from ? 0 : std::min(sharedPrefix(node.key(i - 1), key), node.keyLength - trail);
        keyBytes += node.keyLength - trail - dup;
    }
    const LeafLayout layout = leafLayout(node.keyLength, maxRecno);
    return keyBytes + (to - from) * layout.infoBytes;
}

bool cdxNodeFits(const CdxNode &node, CdxKeyType type)
{
    if (node.isLeaf())
        return cdxLeafBytes(node, type, 0, node.size()) <= kCdxLeafArea;
    return node.size() <= cdxInteriorCapacity(node.keyLength);
}

// The page is cleared and its header written before the entries are known to fit. After a false
// return its contents are therefore incomplete and must not be used.
bool cdxEncodeNode(const CdxNode &node, CdxKeyType type, unsigned char *page)
{
    const int klen = node.keyLength;
    if (node.isLeaf())
        return cdxEncodeLeaf(node.attributes, node.left, node.right, klen, type, node.keys.constData(),
                             node.recnos.data(), node.size(), page);
    std::memset(page, 0, kCdxPageSize);
    writeLe16(page, node.attributes);
    writeLe16(page + 2, std::uint16_t(node.size()));
    writeLe32(page + 4, node.left);
    writeLe32(page + 8, node.right);
    if (node.size() > cdxInteriorCapacity(klen))
        return false;
    unsigned char *p = page + 12;
    // Interior entries are uncompressed and of fixed size: key, record number, child page. With a
    // key length of 10 each takes 18 bytes, so entry 2 starts at 12 + 2 * 18 = 48.
    for (int i = 0; i < node.size(); ++i) {
        std::memcpy(p, node.key(i).data(), size_t(klen));
        writeBe32(p + klen, node.recnos[i]);
        writeBe32(p + klen + 4, node.children[i]);
        p += klen + 8;
    }
    return true;
}

// Info fields grow upwards from byte 24 while key bytes grow downwards from the end of the page,
// and the leaf is full when the two would meet. The keys must lie side by side, each keyLength
// bytes long and in index order, because an entry is shortened against the one directly before it.
// A false return leaves a partly written page.
bool cdxEncodeLeaf(std::uint16_t attributes, std::uint32_t left, std::uint32_t right, int keyLength,
                   CdxKeyType type, const char *keys, const std::uint32_t *recnos, int count, unsigned char *page)
{
    std::memset(page, 0, kCdxPageSize);
    writeLe16(page, attributes);
    writeLe16(page + 2, std::uint16_t(count));
    writeLe32(page + 4, left);
    writeLe32(page + 8, right);
    const int klen = keyLength;
    // One pass: the entries go in while they fit.
    std::uint32_t maxRecno = 0;
    // The highest record number has to be known before the first entry is written, since one field
    // width serves the whole leaf.
    for (int i = 0; i < count; ++i)
        maxRecno = std::max(maxRecno, recnos[i]);
    const LeafLayout layout = leafLayout(klen, maxRecno);
    const std::uint32_t countMask = (1u << layout.countBits) - 1;
    // Computed in 64 bits because recnoBits can be 32, and shifting a 32-bit value by its full
    // width is undefined.
    const std::uint64_t recnoMask = (std::uint64_t(1) << layout.recnoBits) - 1;
    writeLe32(page + 14, std::uint32_t(recnoMask));
    page[18] = std::uint8_t(countMask);
    page[19] = std::uint8_t(countMask);
    page[20] = std::uint8_t(layout.recnoBits);
    page[21] = std::uint8_t(layout.countBits);
    page[22] = std::uint8_t(layout.countBits);
    page[23] = std::uint8_t(layout.infoBytes);

    const char pad = cdxPadByte(type);
    int infoEnd = 24;
    int keyEnd = kCdxPageSize;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView key(keys + qsizetype(i) * klen, klen);
        const int trail = trailingCount(key, pad);
        const int dup = i == 0 ? 0 : std::min(sharedPrefix(QByteArrayView(key.data() - klen, klen), key), klen - trail);
        const int stored = klen - trail - dup;
        if (infoEnd + layout.infoBytes > keyEnd - stored)
            return false;
        // Record number lowest, then shared count, then trailing count. With 16 and 4 + 4 bits,
        // record 1000 with 3 shared and 2 trailing bytes gives 0x2303E8, stored as E8 03 23.
        const std::uint64_t value = (std::uint64_t(recnos[i]) & recnoMask)
                                  | std::uint64_t(dup) << layout.recnoBits
                                  | std::uint64_t(trail) << (layout.recnoBits + layout.countBits);
        for (int b = 0; b < layout.infoBytes; ++b)
            page[infoEnd + b] = std::uint8_t(value >> (8 * b));
        infoEnd += layout.infoBytes;
        keyEnd -= stored;
        std::memcpy(page + keyEnd, key.data() + dup, size_t(stored));
    }
    // The free bytes between the info fields and the keys.
    writeLe16(page + 12, std::uint16_t(keyEnd - infoEnd));
    return true;
}

namespace {

// The bit layout of a compact leaf's info fields, as its header gives it.
struct LeafBits {
    int count = 0;
    std::uint32_t recnoMask = 0;
    int dupMask = 0, trailMask = 0;
    int recnoBits = 0, dupBits = 0, trailBits = 0, infoBytes = 0;
};

// Reads and checks the bit layout of a leaf with entries; an empty string
// when it is sound.
QString readLeafBits(const unsigned char *page, LeafBits &bits)
{
    bits.count = readLe16(page + 2);
    bits.recnoMask = readLe32(page + 14);
    bits.dupMask = page[18];
    bits.trailMask = page[19];
    bits.recnoBits = page[20];
    bits.dupBits = page[21];
    bits.trailBits = page[22];
    bits.infoBytes = page[23];
    // These bounds are what the later arithmetic relies on: infoBytes from 1 to 8 keeps the shift
    // in readInfo below 64, and the three fields together must not be wider than the info field
    // that holds them.
    if (bits.infoBytes < 1 || bits.infoBytes > 8 || bits.recnoBits < 1 || bits.recnoBits > 32 || bits.dupBits > 8
        || bits.trailBits > 8 || bits.recnoBits + bits.dupBits + bits.trailBits > bits.infoBytes * 8)
        return QStringLiteral("unstimmige Bitaufteilung eines Blatts");
    if (bits.recnoMask != std::uint32_t((std::uint64_t(1) << bits.recnoBits) - 1)
        || bits.dupMask != (1 << bits.dupBits) - 1 || bits.trailMask != (1 << bits.trailBits) - 1)
        return QStringLiteral("unstimmige Masken eines Blatts");
    // Limits the info fields before any is read, so a wrong entry count cannot lead the scan
    // beyond the page.
    if (bits.count * bits.infoBytes > kCdxLeafArea)
        return QStringLiteral("zu viele Schlüssel in einem Blatt");
    return {};
}

// The info field at offset of a leaf page (little-endian, infoBytes long).
std::uint64_t readInfo(const unsigned char *page, int offset, int infoBytes)
{
    // Reads a whole word and masks off what belongs to the next field: with 3 info bytes the shift
    // is 64 - 24 = 40 and the mask 0xFFFFFF. Near the end of the page a word would reach past it,
    // so the byte loop takes over there, as it does on big-endian hosts.
    if (offset + 8 <= kCdxPageSize) {
        std::uint64_t word;
        std::memcpy(&word, page + offset, 8);
        if constexpr (std::endian::native == std::endian::little)
            return word & (~std::uint64_t(0) >> (64 - 8 * infoBytes));
    }
    std::uint64_t value = 0;
    for (int b = infoBytes - 1; b >= 0; --b)
        value = (value << 8) | page[offset + b];
    return value;
}

// Copies n bytes (at most a key) with whole words where it can.
inline void copyKeyBytes(char *to, const unsigned char *from, int n)
{
    // The last word may overlap the one before instead of running past n. For 13 bytes, bytes 0 to
    // 7 are copied and then 5 to 12; for 6 bytes, 0 to 3 and then 2 to 5. The two buffers
    // themselves must not overlap.
    if (n >= 8) {
        int i = 0;
        for (; i + 8 <= n; i += 8)
            std::memcpy(to + i, from + i, 8);
        if (i < n)
            std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (int i = 0; i < n; ++i)
            to[i] = char(from[i]);
    }
}

// One entry of an encoded leaf as a scan meets it: the key is the first
// shared bytes of the key before, then stored bytes, then trailing pads.
struct LeafEntry {
    // The stored pointer leads into the page itself, so an entry is valid only while the page is.
    int index;
    int shared;
    const unsigned char *stored;
    int storedLength;
    std::uint32_t recno;
};

// Reads the entries of an encoded leaf in order, rebuilding each key in
// place over the one before, until stopsAt(entry) says that the place is
// found; the entries behind it are only checked and counted. The checks
// are those of cdxDecodeNode.
template <typename StopsAt>
QString scanLeaf(const unsigned char *page, int keyLength, CdxKeyType type, CdxLeafSpot &spot, StopsAt &&stopsAt)
{
    spot.keyLength = keyLength;
    spot.count = readLe16(page + 2);
    // The count stands for the place behind the last entry and remains if no entry stops the scan.
    // An empty leaf returns with it, leaving the previous and key buffers untouched.
    spot.index = spot.count;
    spot.maxRecno = 0;
    spot.keyBytesAhead = 0;
    spot.keyBytes = 0;
    spot.recno = 0;
    if (keyLength < 1 || keyLength > kCdxMaxKeyLength)
        return QStringLiteral("unzulässige Schlüssellänge %1").arg(keyLength);
    const std::uint16_t attributes = readLe16(page);
    if (attributes & ~std::uint16_t(kCdxAttrRoot | kCdxAttrLeaf))
        return QStringLiteral("unbekannte Seitenart %1").arg(attributes);
    if (!(attributes & kCdxAttrLeaf))
        return QStringLiteral("innerer Knoten statt eines Blatts");
    if (spot.count == 0)
        return {};
    LeafBits bits;
    if (QString problem = readLeafBits(page, bits); !problem.isEmpty())
        return problem;

    const char pad = cdxPadByte(type);
    // The layout in locals, so that the loops keep them in registers.
    const int infoBytes = bits.infoBytes;
    const int count = bits.count;
    const std::uint32_t recnoMask = bits.recnoMask;
    const int recnoBits = bits.recnoBits;
    const int dupMask = bits.dupMask;
    const int trailShift = bits.recnoBits + bits.dupBits;
    const int trailMask = bits.trailMask;
    const int infoEnd = 24 + count * infoBytes;
    int keyEnd = kCdxPageSize;
    std::uint32_t maxRecno = 0;
    int keyBytes = 0;
    // The fields of entry i; false, with the flaw, when they do not fit the page.
    std::uint32_t recno = 0;
    int dup = 0;
    int stored = 0;
    enum class Flaw { TooLong, NoPredecessor, Overlap } flaw = Flaw::TooLong;
    // Must be called once for each entry in ascending order: key positions are not recorded on the
    // page, so keyEnd reaches an entry's bytes only by subtracting the stored lengths of all
    // entries up to it.
    auto read = [&, infoBytes, recnoMask, recnoBits, dupMask, trailShift, trailMask, infoEnd](int i) {
        const std::uint64_t value = readInfo(page, 24 + i * infoBytes, infoBytes);
        recno = std::uint32_t(value) & recnoMask;
        dup = int(value >> recnoBits) & dupMask;
        const int trail = int(value >> trailShift) & trailMask;
        stored = keyLength - dup - trail;
        keyEnd -= stored;
        maxRecno = std::max(maxRecno, recno);
        if (stored < 0 || (i == 0 && dup != 0) || keyEnd < infoEnd) [[unlikely]] {
            flaw = stored < 0 ? Flaw::TooLong : (i == 0 && dup != 0) ? Flaw::NoPredecessor : Flaw::Overlap;
            return false;
        }
        return true;
    };
    auto describe = [&]() {
        switch (flaw) {
        case Flaw::TooLong: return QStringLiteral("Schlüssel länger als die Schlüssellänge %1").arg(keyLength);
        case Flaw::NoPredecessor: return QStringLiteral("erster Schlüssel eines Blatts verweist auf einen Vorgänger");
        case Flaw::Overlap: break;
        }
        return QStringLiteral("Schlüsselbytes überlappen die Satzangaben");
    };

    // The key of the entry before the one read: its first filled bytes,
    // then pads.
    char key[kCdxMaxKeyLength];
    // Pads are not written after each key, only when a later entry shares some of them. If "ab" is
    // filled and the next entry shares 4 bytes, bytes 2 and 3 are set to pads first.
    int filled = 0;
    int i = 0;
    for (; i < count; ++i) {
        if (!read(i)) [[unlikely]]
            return describe();
        if (dup > filled) {
            std::memset(key + filled, pad, size_t(dup - filled));
            filled = dup;
        }
        if (stopsAt(LeafEntry{i, dup, page + keyEnd, stored, recno})) {
            spot.index = i;
            spot.recno = recno;
            spot.keyBytesAhead = keyBytes;
            // At this point the buffer still holds the entry before, as the found entry has not
            // been copied over it. The found key is put together separately in spot.key. For entry
            // 0 there is no predecessor and spot.previous is not set.
            if (i > 0) {
                std::memcpy(spot.previous, key, size_t(filled));
                std::memset(spot.previous + filled, pad, size_t(keyLength - filled));
            }
            std::memcpy(spot.key, key, size_t(dup));
            std::memcpy(spot.key + dup, page + keyEnd, size_t(stored));
            std::memset(spot.key + dup + stored, pad, size_t(keyLength - dup - stored));
            keyBytes += stored;
            ++i;
            break;
        }
        copyKeyBytes(key + dup, page + keyEnd, stored);
        filled = dup + stored;
        keyBytes += stored;
    }
    // The index is tested as well because a stop at the last entry also leaves i equal to count.
    // Only when nothing stopped the scan is the last key the predecessor.
    if (i == count && spot.index == count) {
        spot.keyBytesAhead = keyBytes;
        std::memcpy(spot.previous, key, size_t(filled));
        std::memset(spot.previous + filled, pad, size_t(keyLength - filled));
    }
    // An insert needs the highest record number and the key bytes of the whole leaf, so the scan
    // goes on after the place is found.
    for (; i < count; ++i) {
        if (!read(i)) [[unlikely]]
            return describe();
        keyBytes += stored;
    }
    spot.maxRecno = maxRecno;
    spot.keyBytes = keyBytes;
    return {};
}

} // namespace

QString cdxLeafLocate(const unsigned char *page, int keyLength, CdxKeyType type, QByteArrayView key,
                      std::uint32_t recno, CdxLeafSpot &spot)
{
    if (key.size() != keyLength)
        return QStringLiteral("Schlüssel der Länge %1 für die Schlüssellänge %2").arg(key.size()).arg(keyLength);
    // Keys compare by their first differing byte (by its weight, which no
    // two bytes share, for character keys). The entries ahead of the place
    // sort before the key, and each one after the first shares its first
    // bytes with the one before: sharing more of them than that one has in
    // common with the key, it sorts before the key as that one does; else
    // the comparison starts behind the bytes it shares.
    const auto *wanted = reinterpret_cast<const unsigned char *>(key.data());
    const bool weighted = type == CdxKeyType::Character;
    const auto pad = static_cast<unsigned char>(cdxPadByte(type));
    const int padFrom = keyLength - trailingCount(key, char(pad)); // the key is pads from here on
    int matched = 0; // leading bytes the entry before has in common with the key
    auto sortsAfter = [&](unsigned char a, unsigned char b) {
        return weighted ? germancollation::byteWeight(a) > germancollation::byteWeight(b) : a > b;
    };
    // Finds the first entry that sorts after the key, or has an equal key and a record number not
    // below recno. Entries with equal keys are thus expected in ascending order of record number.
    return scanLeaf(page, keyLength, type, spot, [&](const LeafEntry &entry) {
        // Take "adam" as the key and "abel" as the entry before: they have 1 byte in common. An
        // entry sharing 2 bytes with "abel" also starts with "ab" and sorts before "adam". It
        // differs from the key at the same byte, so matched stays correct without being updated.
        if (entry.shared > matched)
            return false;
        // The stored bytes first, then the pads, against the key.
        int at = entry.shared;
        const int storedEnd = entry.shared + entry.storedLength;
        while (at + 8 <= storedEnd) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, entry.stored + (at - entry.shared), 8);
            std::memcpy(&y, wanted + at, 8);
            if (x != y)
                break;
            at += 8;
        }
        while (at < storedEnd && entry.stored[at - entry.shared] == wanted[at])
            ++at;
        if (at < storedEnd) {
            matched = at;
            return sortsAfter(entry.stored[at - entry.shared], wanted[at]);
        }
        // Behind its stored bytes the entry consists of pads, and from padFrom on so does the key.
        // Only the part between can still differ, and reaching padFrom means the keys are equal.
        while (at < padFrom && wanted[at] == pad)
            ++at;
        if (at < padFrom) {
            matched = at;
            return sortsAfter(pad, wanted[at]);
        }
        matched = keyLength;
        return entry.recno >= recno;
    });
}

// An index equal to the entry count is allowed and gives the place for appending: no entry matches
// it, so scanLeaf ends with the last key as predecessor.
QString cdxLeafSpotAt(const unsigned char *page, int keyLength, CdxKeyType type, int index, CdxLeafSpot &spot)
{
    if (index < 0 || index > readLe16(page + 2))
        return QStringLiteral("kein Eintrag %1 im Blatt").arg(index);
    return scanLeaf(page, keyLength, type, spot, [&](const LeafEntry &entry) { return entry.index == index; });
}

// Adds one entry by rewriting only that entry and its successor; the others are moved as they are.
// The spot must come from a scan of this very page, since apart from the entry count and the leaf
// flag nothing is compared with it. On false the page is unchanged: full tells that the entry does
// not fit, otherwise this way of inserting does not apply to the leaf.
bool cdxLeafInsertAt(unsigned char *page, const CdxLeafSpot &spot, QByteArrayView key, std::uint32_t recno,
                     CdxKeyType type, bool *full)
{
    if (full)
        *full = false;
    const int n = spot.count;
    const int klen = spot.keyLength;
    const int at = spot.index;
    if (n == 0 || at < 0 || at > n || key.size() != klen || readLe16(page + 2) != n || !(readLe16(page) & kCdxAttrLeaf))
        return false;
    // The layout stays what a full encode would choose.
    const LeafLayout layout = leafLayout(klen, std::max(spot.maxRecno, recno));
    const int infoBytes = page[23];
    const int recnoBits = page[20];
    const int countBits = page[21];
    // A new record number can demand wider info fields for every entry, which moving bytes cannot
    // provide. With a key length of 10, a leaf using 3 info bytes has 16 bits for record numbers;
    // record 70000 needs 17, and the insert is refused with full still false.
    if (infoBytes != layout.infoBytes || recnoBits != layout.recnoBits || countBits != layout.countBits
        || page[22] != countBits)
        return false;
    const std::uint64_t recnoMask = (std::uint64_t(1) << recnoBits) - 1;
    const std::uint32_t countMask = (1u << countBits) - 1;
    auto putInfo = [&](unsigned char *p, std::uint32_t r, int dup, int trail) {
        const std::uint64_t value = (std::uint64_t(r) & recnoMask) | std::uint64_t(dup) << recnoBits
                                  | std::uint64_t(trail) << (recnoBits + countBits);
        for (int b = 0; b < infoBytes; ++b)
            p[b] = std::uint8_t(value >> (8 * b));
    };

    // Where the key bytes of the entries ahead of the insert end, and of all.
    const int top = kCdxPageSize - spot.keyBytesAhead;
    const int keyEnd = kCdxPageSize - spot.keyBytes;
    const int infoEnd = 24 + n * infoBytes;
    if (keyEnd < infoEnd)
        return false;

    const char pad = cdxPadByte(type);
    const int trail = trailingCount(key, pad);
    const int dup = at == 0 ? 0 : std::min(sharedPrefix(QByteArrayView(spot.previous, klen), key), klen - trail);
    const int stored = klen - trail - dup;
    // The successor is now compared with the new key.
    const QByteArrayView successor(spot.key, klen);
    int nextDup = 0, nextTrail = 0, nextOld = 0, nextNew = 0;
    if (at < n) {
        const std::uint64_t value = readInfo(page, 24 + at * infoBytes, infoBytes);
        const int oldDup = int(value >> recnoBits) & int(countMask);
        nextTrail = int(value >> (recnoBits + countBits)) & int(countMask);
        nextOld = klen - oldDup - nextTrail;
        // Trailing pads of the successor do not change, but its shared count does. With 6-byte
        // keys, inserting "adele " between "adam  " and "adelt " stores "ele" and shortens the
        // successor from "elt" to "t", so the key bytes grow by 3 + 1 - 3 = 1.
        nextDup = std::min(sharedPrefix(key, successor), klen - nextTrail);
        nextNew = klen - nextDup - nextTrail;
    }
    const int newInfoEnd = infoEnd + infoBytes;
    const int newKeyEnd = keyEnd - stored - (nextNew - nextOld);
    if (newKeyEnd < newInfoEnd) {
        if (full)
            *full = true;
        return false;
    }

    // The new page is built aside because old and new positions overlap, and the source bytes are
    // needed until the last move.
    unsigned char out[kCdxPageSize];
    std::memcpy(out, page, size_t(24 + at * infoBytes));
    writeLe16(out + 2, std::uint16_t(n + 1));
    writeLe16(out + 12, std::uint16_t(newKeyEnd - newInfoEnd));
    unsigned char *info = out + 24 + at * infoBytes;
    putInfo(info, recno, dup, trail);
    int keyAt = top - stored;
    std::memcpy(out + top, page + top, size_t(kCdxPageSize - top));
    std::memcpy(out + keyAt, key.data() + dup, size_t(stored));
    if (at < n) {
        putInfo(info + infoBytes, spot.recno, nextDup, nextTrail);
        keyAt -= nextNew;
        std::memcpy(out + keyAt, successor.data() + nextDup, size_t(nextNew));
        // The entries behind keep their info and key bytes, moved along.
        std::memcpy(info + 2 * infoBytes, page + 24 + (at + 1) * infoBytes, size_t((n - at - 1) * infoBytes));
        // Key bytes of the entries behind the successor. They stay valid because each depends only
        // on the full key before it, and the successor's full key is the same as ever. Their new
        // start, keyAt - rest, equals newKeyEnd.
        const int rest = (top - nextOld) - keyEnd;
        std::memcpy(out + keyAt - rest, page + keyEnd, size_t(rest));
    }
    // The buffer starts uninitialized, so the gap must be cleared before the whole page is copied
    // back.
    std::memset(out + newInfoEnd, 0, size_t(newKeyEnd - newInfoEnd));
    std::memcpy(page, out, kCdxPageSize);
    return true;
}

// Expands a page of either kind to full-width keys, so that entry i starts at i * keyLength. If a
// problem is returned, the node may be partly filled, with room for more keys than it has record
// numbers, and should be discarded.
QString cdxDecodeNode(const unsigned char *page, int keyLength, CdxKeyType type, CdxNode &node)
{
    // The node's memory is used again (a cache decodes into its slots).
    node.attributes = kCdxAttrLeaf;
    node.left = kCdxNoPage;
    node.right = kCdxNoPage;
    // Shrinking to 0 and filling again, rather than assigning a new array, lets the buffer be
    // reused.
    node.keys.resize(0);
    node.recnos.clear();
    node.children.clear();
    node.keyLength = keyLength;
    if (keyLength < 1 || keyLength > kCdxMaxKeyLength)
        return QStringLiteral("unzulässige Schlüssellänge %1").arg(keyLength);
    node.attributes = readLe16(page);
    if (node.attributes & ~std::uint16_t(kCdxAttrRoot | kCdxAttrLeaf))
        return QStringLiteral("unbekannte Seitenart %1").arg(node.attributes);
    const int count = readLe16(page + 2);
    node.left = readLe32(page + 4);
    node.right = readLe32(page + 8);

    if (!node.isLeaf()) {
        // Checked before the arrays are sized and read, because the count comes from the page and
        // determines how far p advances.
        if (count > cdxInteriorCapacity(keyLength))
            return QStringLiteral("%1 Schlüssel passen nicht in einen Knoten der Schlüssellänge %2")
                .arg(count)
                .arg(keyLength);
        node.keys.resize(qsizetype(count) * keyLength);
        node.recnos.resize(size_t(count));
        node.children.resize(size_t(count));
        char *keys = node.keys.data();
        const unsigned char *p = page + 12;
        for (int i = 0; i < count; ++i) {
            std::memcpy(keys + qsizetype(i) * keyLength, p, size_t(keyLength));
            node.recnos[size_t(i)] = readBe32(p + keyLength);
            node.children[size_t(i)] = readBe32(p + keyLength + 4);
            p += keyLength + 8;
        }
        return {};
    }

    if (count == 0)
        return {};
    LeafBits bits;
    if (QString problem = readLeafBits(page, bits); !problem.isEmpty())
        return problem;
    const std::uint32_t recnoMask = bits.recnoMask;
    const int dupMask = bits.dupMask;
    const int recnoBits = bits.recnoBits;
    const int dupBits = bits.dupBits;
    const int trailMask = bits.trailMask;
    const int infoBytes = bits.infoBytes;

    const char pad = cdxPadByte(type);
    node.keys.resize(qsizetype(count) * keyLength);
    node.recnos.reserve(count);
    char *out = node.keys.data();
    const int infoEnd = 24 + count * infoBytes;
    int keyEnd = kCdxPageSize;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t value = readInfo(page, 24 + i * infoBytes, infoBytes);
        const std::uint32_t recno = std::uint32_t(value) & recnoMask;
        const int dup = int(value >> recnoBits) & dupMask;
        const int trail = int(value >> (recnoBits + dupBits)) & trailMask;
        if (dup + trail > keyLength)
            return QStringLiteral("Schlüssel länger als die Schlüssellänge %1").arg(keyLength);
        // Entry 0 has no key before it in the output; a shared count here would copy from in front
        // of the buffer.
        if (i == 0 && dup != 0)
            return QStringLiteral("erster Schlüssel eines Blatts verweist auf einen Vorgänger");
        const int stored = keyLength - dup - trail;
        keyEnd -= stored;
        if (keyEnd < infoEnd)
            return QStringLiteral("Schlüsselbytes überlappen die Satzangaben");
        char *dest = out + qsizetype(i) * keyLength;
        // The predecessor is already complete, pads included, so shared bytes can be taken from it
        // even where they were not stored for that entry.
        if (dup > 0)
            std::memcpy(dest, dest - keyLength, size_t(dup));
        std::memcpy(dest + dup, page + keyEnd, size_t(stored));
        std::memset(dest + dup + stored, pad, size_t(trail));
        node.recnos.push_back(recno);
    }
    return {};
}

} // namespace dbf
