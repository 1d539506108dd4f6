// One 512-byte page of a FoxPro compound index: an interior node or a
// compact leaf, decoded into plain lists and encoded back.
//
// Every node starts with
//   0  uint16 attributes: bit 0 root, bit 1 leaf (0 interior, 1 interior
//      root, 2 leaf, 3 leaf that is the root)
//   2  uint16 number of keys
//   4  uint32 left sibling (0xFFFFFFFF none)
//   8  uint32 right sibling (0xFFFFFFFF none)
// all little-endian. An interior node then holds its entries from byte 12:
// the full key, the record number and the child page, the two numbers
// big-endian; each entry is the largest key of its child's subtree.
// A compact leaf holds from byte 12
//   12 uint16 free bytes in the entry area
//   14 uint32 record-number mask
//   18 uint8  duplicate-count mask, 19 uint8 trailing-count mask
//   20 uint8  record-number bits, 21 duplicate bits, 22 trailing bits
//   23 uint8  bytes per entry info
// and from byte 24 one little-endian info field per key (record number in
// the low bits, then the count of leading bytes shared with the previous
// key, then the count of trailing pad bytes left out), while the remaining
// key bytes are stored from the end of the page downwards, first key last.
// Keys within a node ascend by key, then record number.
#pragma once

#include "platform/dbf/cdxkey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace dbf {

constexpr int kCdxPageSize = 512;
constexpr std::uint32_t kCdxNoPage = 0xFFFFFFFFu;
constexpr int kCdxLeafArea = kCdxPageSize - 24;     // key and info bytes of a leaf
constexpr int kCdxInteriorArea = kCdxPageSize - 12; // entry bytes of an interior node
constexpr int kCdxMaxKeyLength = 240;

constexpr std::uint16_t kCdxAttrRoot = 0x01;
constexpr std::uint16_t kCdxAttrLeaf = 0x02;

struct CdxNode {
    std::uint16_t attributes = kCdxAttrLeaf;
    std::uint32_t left = kCdxNoPage;
    std::uint32_t right = kCdxNoPage;
    int keyLength = 0;
    QByteArray keys;                   // size() * keyLength bytes, full keys
    std::vector<std::uint32_t> recnos;
    std::vector<std::uint32_t> children; // interior nodes only

    bool isLeaf() const { return attributes & kCdxAttrLeaf; }
    bool isRoot() const { return attributes & kCdxAttrRoot; }
    int size() const { return int(recnos.size()); }
    QByteArrayView key(int i) const
    {
        return QByteArrayView(keys.constData() + qsizetype(i) * keyLength, keyLength);
    }
    void insert(int at, QByteArrayView key, std::uint32_t recno, std::uint32_t child = 0);
    void erase(int at);
    // Replaces key and record number of entry at.
    void setEntry(int at, QByteArrayView key, std::uint32_t recno);
    // Moves the entries from index at on into a new node of the same kind.
    CdxNode splitOff(int at);
};

// Decodes a page. Returns an empty string on success, else a German
// description of what is wrong with the page (never reads outside it).
QString cdxDecodeNode(const unsigned char *page, int keyLength, CdxKeyType type, CdxNode &node);

// Encodes a node into a zero-filled page. Returns false when its entries do
// not fit into one page.
bool cdxEncodeNode(const CdxNode &node, CdxKeyType type, unsigned char *page);

// Encodes the leaf of count entries whose keys lie one after the other at
// keys (keyLength bytes each), as cdxEncodeNode encodes a leaf node.
bool cdxEncodeLeaf(std::uint16_t attributes, std::uint32_t left, std::uint32_t right, int keyLength,
                   CdxKeyType type, const char *keys, const std::uint32_t *recnos, int count, unsigned char *page);

// Whether the node's entries fit into one page.
bool cdxNodeFits(const CdxNode &node, CdxKeyType type);

// Bytes a leaf needs for entries [from, to) of node (info fields and stored
// key bytes), compared against kCdxLeafArea.
int cdxLeafBytes(const CdxNode &node, CdxKeyType type, int from, int to);

// Bytes of the info field of each leaf entry when the largest record number
// of the leaf is maxRecno.
int cdxLeafInfoBytes(int keyLength, std::uint32_t maxRecno);
// Key bytes a leaf stores for key after previous (empty for the first key).
int cdxStoredKeyBytes(QByteArrayView previous, QByteArrayView key, CdxKeyType type);

// A place in an encoded leaf, found by reading its entries in order without
// decoding the leaf whole (a change needs one place of a leaf, not all of
// its keys): what an entry put in there must know of its neighbours.
struct CdxLeafSpot {
    int keyLength = 0;
    int count = 0;            // entries in the leaf
    int index = 0;            // the place: entries [0, index) lie ahead of it
    std::uint32_t maxRecno = 0;
    int keyBytesAhead = 0;    // key bytes stored for the entries ahead of the place
    int keyBytes = 0;         // key bytes stored for all entries
    // The entry at the place (when index < count) and the one before it
    // (when index > 0), keys in full.
    std::uint32_t recno = 0;
    char key[kCdxMaxKeyLength];
    char previous[kCdxMaxKeyLength];
};

// The place of (key, recno) in the encoded leaf page: the first entry that
// does not sort before it (by key, then record number). Returns an empty
// string on success, else what is wrong with the page, as cdxDecodeNode
// would say; page must be a leaf.
QString cdxLeafLocate(const unsigned char *page, int keyLength, CdxKeyType type, QByteArrayView key,
                      std::uint32_t recno, CdxLeafSpot &spot);
// The place before entry index (0 to the entry count) of the encoded leaf.
QString cdxLeafSpotAt(const unsigned char *page, int keyLength, CdxKeyType type, int index, CdxLeafSpot &spot);

// Puts (key, recno) into the encoded leaf page at spot (found in that page),
// touching only what the insert moves: the entries ahead of it keep their
// bytes, those behind it are moved, and only the new entry and its
// successor are encoded, so that the page comes out as a full encode of the
// leaf would give it. False, with page unchanged, when that is not possible
// (the leaf does not keep its bit layout, or the entry does not fit): the
// caller then decodes the leaf and encodes it anew. full, when given, tells
// that the entry does not fit into the page with the leaf's layout, so that
// the leaf must be split.
bool cdxLeafInsertAt(unsigned char *page, const CdxLeafSpot &spot, QByteArrayView key, std::uint32_t recno,
                     CdxKeyType type, bool *full = nullptr);

// Entries an interior node can hold at this key length.
constexpr int cdxInteriorCapacity(int keyLength) { return kCdxInteriorArea / (keyLength + 8); }

} // namespace dbf
