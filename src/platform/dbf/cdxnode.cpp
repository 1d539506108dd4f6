#include "cdxnode.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dbf {

namespace {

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
    const int dup = previous.isEmpty() ? 0 : std::min(sharedPrefix(previous, key), length - trail);
    return length - trail - dup;
}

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
    for (int i = 0; i < node.size(); ++i) {
        std::memcpy(p, node.key(i).data(), size_t(klen));
        writeBe32(p + klen, node.recnos[i]);
        writeBe32(p + klen + 4, node.children[i]);
        p += klen + 8;
    }
    return true;
}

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
    for (int i = 0; i < count; ++i)
        maxRecno = std::max(maxRecno, recnos[i]);
    const LeafLayout layout = leafLayout(klen, maxRecno);
    const std::uint32_t countMask = (1u << layout.countBits) - 1;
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

bool cdxLeafInsertEncoded(unsigned char *page, const CdxNode &before, int at, QByteArrayView key,
                          std::uint32_t recno, CdxKeyType type)
{
    const int n = before.size();
    const int klen = before.keyLength;
    if (!before.isLeaf() || n == 0 || at < 0 || at > n || key.size() != klen || readLe16(page + 2) != n)
        return false;
    // The layout stays what a full encode would choose.
    std::uint32_t maxRecno = recno;
    for (std::uint32_t r : before.recnos)
        maxRecno = std::max(maxRecno, r);
    const LeafLayout layout = leafLayout(klen, maxRecno);
    const int infoBytes = page[23];
    const int recnoBits = page[20];
    const int countBits = page[21];
    if (infoBytes != layout.infoBytes || recnoBits != layout.recnoBits || countBits != layout.countBits
        || page[22] != countBits)
        return false;
    const std::uint64_t recnoMask = (std::uint64_t(1) << recnoBits) - 1;
    const std::uint32_t countMask = (1u << countBits) - 1;
    auto infoAt = [&](int i) {
        std::uint64_t value = 0;
        const unsigned char *p = page + 24 + i * infoBytes;
        for (int b = infoBytes - 1; b >= 0; --b)
            value = (value << 8) | p[b];
        return value;
    };
    auto storedOf = [&](std::uint64_t value, int *dupOut = nullptr, int *trailOut = nullptr) {
        const int dup = int(value >> recnoBits) & int(countMask);
        const int trail = int(value >> (recnoBits + countBits)) & int(countMask);
        if (dupOut)
            *dupOut = dup;
        if (trailOut)
            *trailOut = trail;
        return klen - dup - trail;
    };
    auto putInfo = [&](unsigned char *p, std::uint32_t r, int dup, int trail) {
        const std::uint64_t value = (std::uint64_t(r) & recnoMask) | std::uint64_t(dup) << recnoBits
                                  | std::uint64_t(trail) << (recnoBits + countBits);
        for (int b = 0; b < infoBytes; ++b)
            p[b] = std::uint8_t(value >> (8 * b));
    };

    // Where the key bytes of the entries ahead of the insert end, and of all.
    int top = kCdxPageSize;
    for (int i = 0; i < at; ++i)
        top -= storedOf(infoAt(i));
    int keyEnd = top;
    for (int i = at; i < n; ++i)
        keyEnd -= storedOf(infoAt(i));
    const int infoEnd = 24 + n * infoBytes;
    if (keyEnd < infoEnd)
        return false;

    const char pad = cdxPadByte(type);
    const int trail = trailingCount(key, pad);
    const int dup = at == 0 ? 0 : std::min(sharedPrefix(before.key(at - 1), key), klen - trail);
    const int stored = klen - trail - dup;
    // The successor is now compared with the new key.
    int nextDup = 0, nextTrail = 0, nextOld = 0, nextNew = 0;
    if (at < n) {
        nextOld = storedOf(infoAt(at), &nextDup, &nextTrail);
        nextDup = std::min(sharedPrefix(key, before.key(at)), klen - nextTrail);
        nextNew = klen - nextDup - nextTrail;
    }
    const int newInfoEnd = infoEnd + infoBytes;
    const int newKeyEnd = keyEnd - stored - (nextNew - nextOld);
    if (newKeyEnd < newInfoEnd)
        return false;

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
        putInfo(info + infoBytes, before.recnos[at], nextDup, nextTrail);
        keyAt -= nextNew;
        std::memcpy(out + keyAt, before.key(at).data() + nextDup, size_t(nextNew));
        // The entries behind keep their info and key bytes, moved along.
        std::memcpy(info + 2 * infoBytes, page + 24 + (at + 1) * infoBytes, size_t((n - at - 1) * infoBytes));
        const int rest = (top - nextOld) - keyEnd;
        std::memcpy(out + keyAt - rest, page + keyEnd, size_t(rest));
    }
    std::memset(out + newInfoEnd, 0, size_t(newKeyEnd - newInfoEnd));
    std::memcpy(page, out, kCdxPageSize);
    return true;
}

QString cdxDecodeNode(const unsigned char *page, int keyLength, CdxKeyType type, CdxNode &node)
{
    node = CdxNode();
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
        if (count > cdxInteriorCapacity(keyLength))
            return QStringLiteral("%1 Schlüssel passen nicht in einen Knoten der Schlüssellänge %2")
                .arg(count)
                .arg(keyLength);
        node.keys.reserve(qsizetype(count) * keyLength);
        node.recnos.reserve(count);
        node.children.reserve(count);
        const unsigned char *p = page + 12;
        for (int i = 0; i < count; ++i) {
            node.keys.append(reinterpret_cast<const char *>(p), keyLength);
            node.recnos.push_back(readBe32(p + keyLength));
            node.children.push_back(readBe32(p + keyLength + 4));
            p += keyLength + 8;
        }
        return {};
    }

    const std::uint32_t recnoMask = readLe32(page + 14);
    const int dupMask = page[18];
    const int trailMask = page[19];
    const int recnoBits = page[20];
    const int dupBits = page[21];
    const int trailBits = page[22];
    const int infoBytes = page[23];
    if (count == 0)
        return {};
    if (infoBytes < 1 || infoBytes > 8 || recnoBits < 1 || recnoBits > 32 || dupBits > 8
        || trailBits > 8 || recnoBits + dupBits + trailBits > infoBytes * 8)
        return QStringLiteral("unstimmige Bitaufteilung eines Blatts");
    if (recnoMask != std::uint32_t((std::uint64_t(1) << recnoBits) - 1)
        || dupMask != (1 << dupBits) - 1 || trailMask != (1 << trailBits) - 1)
        return QStringLiteral("unstimmige Masken eines Blatts");
    if (count * infoBytes > kCdxLeafArea)
        return QStringLiteral("zu viele Schlüssel in einem Blatt");

    const char pad = cdxPadByte(type);
    node.keys.resize(qsizetype(count) * keyLength);
    node.recnos.reserve(count);
    char *out = node.keys.data();
    const unsigned char *info = page + 24;
    const int infoEnd = 24 + count * infoBytes;
    int keyEnd = kCdxPageSize;
    for (int i = 0; i < count; ++i) {
        std::uint64_t value = 0;
        for (int b = infoBytes - 1; b >= 0; --b)
            value = (value << 8) | info[b];
        info += infoBytes;
        const std::uint32_t recno = std::uint32_t(value) & recnoMask;
        const int dup = int(value >> recnoBits) & dupMask;
        const int trail = int(value >> (recnoBits + dupBits)) & trailMask;
        if (dup + trail > keyLength)
            return QStringLiteral("Schlüssel länger als die Schlüssellänge %1").arg(keyLength);
        if (i == 0 && dup != 0)
            return QStringLiteral("erster Schlüssel eines Blatts verweist auf einen Vorgänger");
        const int stored = keyLength - dup - trail;
        keyEnd -= stored;
        if (keyEnd < infoEnd)
            return QStringLiteral("Schlüsselbytes überlappen die Satzangaben");
        char *dest = out + qsizetype(i) * keyLength;
        if (dup > 0)
            std::memcpy(dest, dest - keyLength, size_t(dup));
        std::memcpy(dest + dup, page + keyEnd, size_t(stored));
        std::memset(dest + dup + stored, pad, size_t(trail));
        node.recnos.push_back(recno);
    }
    return {};
}

} // namespace dbf
