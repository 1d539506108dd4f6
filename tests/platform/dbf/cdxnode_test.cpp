// Pages of the compound index: the leaf bit layout the format's writers
// choose, and pages of another implementation's files re-encoded byte for
// byte.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxnode.h"

#include <QTemporaryDir>

#include <cstring>

#include <unordered_set>

namespace {

using dbf::CdxKeyType;
using dbf::CdxNode;

struct LayoutCase {
    int keyLength;
    std::uint32_t maxRecno;
    int recnoBits, countBits, infoBytes;
};

TEST(CdxNode, LeafBitLayout)
{
    const std::vector<LayoutCase> cases{
        {6, 50, 18, 3, 3},   {8, 45, 16, 4, 3},     {10, 5000, 16, 4, 3}, {20, 215, 14, 5, 3},
        {28, 40, 14, 5, 3},  {20, 100000, 22, 5, 4}, {100, 1000, 10, 7, 3}, {240, 60000, 16, 8, 4},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.keyLength);
        CdxNode leaf;
        leaf.keyLength = c.keyLength;
        leaf.insert(0, QByteArray(c.keyLength, 'a'), 1);
        leaf.insert(1, QByteArray(c.keyLength, 'b'), c.maxRecno);
        unsigned char page[dbf::kCdxPageSize];
        ASSERT_TRUE(dbf::cdxEncodeNode(leaf, CdxKeyType::Character, page));
        EXPECT_EQ(page[20], c.recnoBits);
        EXPECT_EQ(page[21], c.countBits);
        EXPECT_EQ(page[22], c.countBits);
        EXPECT_EQ(page[23], c.infoBytes);
        CdxNode back;
        ASSERT_TRUE(dbf::cdxDecodeNode(page, c.keyLength, CdxKeyType::Character, back).isEmpty());
        EXPECT_EQ(back.keys, leaf.keys);
        EXPECT_EQ(back.recnos, leaf.recnos);
    }
}

TEST(CdxNode, TrailingPadIsLeftOutAndRestored)
{
    CdxNode leaf;
    leaf.keyLength = 8;
    leaf.insert(0, dbf::cdxNumericKey(0.0), 3);
    leaf.insert(1, dbf::cdxNumericKey(0.0), 4);
    leaf.insert(2, dbf::cdxNumericKey(100.0), 5);
    unsigned char page[dbf::kCdxPageSize];
    ASSERT_TRUE(dbf::cdxEncodeNode(leaf, CdxKeyType::Numeric, page));
    // 0x80 for the first key, nothing for its duplicate, 0xC0 0x59 for the third.
    EXPECT_EQ(page[12] | page[13] << 8, dbf::kCdxLeafArea - 3 * 3 - 1 - 2);
    EXPECT_EQ(page[511], 0x80);
    CdxNode back;
    ASSERT_TRUE(dbf::cdxDecodeNode(page, 8, CdxKeyType::Numeric, back).isEmpty());
    EXPECT_EQ(back.keys, leaf.keys);
}

TEST(CdxNode, FullLeafDoesNotEncode)
{
    CdxNode leaf;
    leaf.keyLength = 100;
    for (int i = 0; i < 5; ++i)
        leaf.insert(i, QByteArray(100, char('a' + i)), std::uint32_t(i + 1));
    unsigned char page[dbf::kCdxPageSize];
    EXPECT_FALSE(dbf::cdxNodeFits(leaf, CdxKeyType::Character));
    EXPECT_FALSE(dbf::cdxEncodeNode(leaf, CdxKeyType::Character, page));
}

// An entry put into an encoded leaf in place gives the bytes of a full
// encode: at the front, in the middle, at the end, sharing a prefix with
// both neighbours or with none, of numeric and character keys; and an
// entry that does not fit or needs a wider record number leaves the page
// as it was.
TEST(CdxNode, InsertIntoEncodedLeafMatchesFullEncode)
{
    struct Case {
        const char *name;
        CdxKeyType type;
        int keyLength;
        std::uint32_t firstRecno;
    };
    const std::vector<Case> cases{{"character", CdxKeyType::Character, 24, 1},
                                  {"numeric", CdxKeyType::Numeric, 8, 100},
                                  {"wide recno", CdxKeyType::Character, 40, 70000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto keyFor = [&](int value) {
            if (c.type == CdxKeyType::Numeric)
                return dbf::cdxNumericKey(double(value % 37) * 0.5);
            QByteArray key = QByteArray("Name") + QByteArray::number(value % 53) + ' '
                           + QByteArray(value % 5, char('a' + value % 7));
            return dbf::cdxCharacterKeyFromBytes(key, c.keyLength);
        };
        CdxNode leaf;
        leaf.keyLength = c.keyLength;
        leaf.insert(0, keyFor(0), c.firstRecno);
        unsigned char page[dbf::kCdxPageSize];
        ASSERT_TRUE(dbf::cdxEncodeNode(leaf, c.type, page));
        int inPlace = 0;
        int refused = 0;
        for (int i = 1; i < 400; ++i) {
            const QByteArray key = keyFor(i * 7919);
            const std::uint32_t recno = c.firstRecno + std::uint32_t(i);
            int at = 0;
            while (at < leaf.size() && dbf::cdxCompareKeys(c.type, leaf.key(at), key) <= 0)
                ++at;
            if (i % 3 == 0)
                at = leaf.size(); // entries appended at the end as well
            CdxNode after = leaf;
            after.insert(at, key, recno);
            unsigned char expected[dbf::kCdxPageSize];
            const bool fits = dbf::cdxEncodeNode(after, c.type, expected);
            unsigned char before[dbf::kCdxPageSize];
            std::memcpy(before, page, sizeof before);
            dbf::CdxLeafSpot spot;
            ASSERT_TRUE(dbf::cdxLeafSpotAt(page, c.keyLength, c.type, at, spot).isEmpty());
            if (!dbf::cdxLeafInsertAt(page, spot, key, recno, c.type)) {
                ++refused;
                EXPECT_EQ(std::memcmp(page, before, sizeof page), 0);
                if (!fits) {
                    // A full leaf starts again with the new entry alone.
                    leaf = CdxNode();
                    leaf.keyLength = c.keyLength;
                    leaf.insert(0, key, recno);
                } else {
                    leaf = after;
                }
                ASSERT_TRUE(dbf::cdxEncodeNode(leaf, c.type, page));
                continue;
            }
            ++inPlace;
            ASSERT_TRUE(fits);
            ASSERT_EQ(std::memcmp(page, expected, sizeof page), 0) << "entry " << i << " at " << at;
            leaf = after;
        }
        EXPECT_GT(inPlace, 300);
        EXPECT_GT(refused, 0);
    }
    // The record number that needs one more bit changes the layout.
    CdxNode leaf;
    leaf.keyLength = 10;
    leaf.insert(0, QByteArray(10, 'a'), 3);
    unsigned char page[dbf::kCdxPageSize];
    ASSERT_TRUE(dbf::cdxEncodeNode(leaf, CdxKeyType::Character, page));
    dbf::CdxLeafSpot spot;
    ASSERT_TRUE(dbf::cdxLeafSpotAt(page, 10, CdxKeyType::Character, 1, spot).isEmpty());
    EXPECT_FALSE(dbf::cdxLeafInsertAt(page, spot, QByteArray(10, 'b'), 1u << 20, CdxKeyType::Character));
}

// The place a change finds in an encoded leaf is the lower bound of the
// decoded leaf, by key and then record number, with the keys beside it in
// full: before the first entry, between equal keys, past the last, for
// character keys that share prefixes and umlauts and for numeric keys.
TEST(CdxNode, LeafLocateFindsTheLowerBoundOfTheDecodedLeaf)
{
    struct Case {
        const char *name;
        CdxKeyType type;
        int keyLength;
        std::vector<QByteArray> keys; // in order; each taken by record numbers 10, 20, 30
        std::vector<QByteArray> probes;
    };
    auto text = [](const char *s, int length) { return dbf::cdxCharacterKeyFromBytes(QByteArray(s), length); };
    auto number = [](double v) { return dbf::cdxNumericKey(v); };
    const std::vector<Case> cases{
        {"names", CdxKeyType::Character, 20,
         {text("Bach", 20), text("Bä""cker", 20), text("Becker", 20), text("Müller", 20),
          text("Müllerin", 20), text("Zander", 20)},
         {text("", 20), text("Bach", 20), text("Backe", 20), text("Müller", 20), text("Müllerin", 20),
          text("Mz", 20), text("Zander", 20), text("Zz", 20)}},
        {"numbers", CdxKeyType::Numeric, 8,
         {number(-2.5), number(0), number(1), number(1.5), number(300)},
         {number(-3), number(-2.5), number(0.5), number(1.5), number(300), number(301)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CdxNode leaf;
        leaf.keyLength = c.keyLength;
        for (const QByteArray &key : c.keys)
            for (std::uint32_t recno : {10u, 20u, 30u})
                leaf.insert(leaf.size(), key, recno);
        unsigned char page[dbf::kCdxPageSize];
        ASSERT_TRUE(dbf::cdxEncodeNode(leaf, c.type, page));
        for (const QByteArray &probe : c.probes) {
            for (std::uint32_t recno : {1u, 20u, 25u, 99u}) {
                SCOPED_TRACE(probe.toHex().toStdString() + " " + std::to_string(recno));
                int expected = 0;
                while (expected < leaf.size()) {
                    const int cmp = dbf::cdxCompareKeys(c.type, leaf.key(expected), probe);
                    if (cmp > 0 || (cmp == 0 && leaf.recnos[expected] >= recno))
                        break;
                    ++expected;
                }
                dbf::CdxLeafSpot spot;
                ASSERT_TRUE(dbf::cdxLeafLocate(page, c.keyLength, c.type, probe, recno, spot).isEmpty());
                EXPECT_EQ(spot.index, expected);
                EXPECT_EQ(spot.count, leaf.size());
                EXPECT_EQ(spot.maxRecno, 30u);
                if (expected < leaf.size()) {
                    EXPECT_EQ(QByteArray(spot.key, c.keyLength), leaf.key(expected).toByteArray());
                    EXPECT_EQ(spot.recno, leaf.recnos[expected]);
                }
                if (expected > 0) {
                    EXPECT_EQ(QByteArray(spot.previous, c.keyLength), leaf.key(expected - 1).toByteArray());
                }
                dbf::CdxLeafSpot at;
                ASSERT_TRUE(dbf::cdxLeafSpotAt(page, c.keyLength, c.type, expected, at).isEmpty());
                EXPECT_EQ(at.keyBytesAhead, spot.keyBytesAhead);
                EXPECT_EQ(at.keyBytes, spot.keyBytes);
            }
        }
    }
}

// A damaged leaf is refused by the search for a place exactly when its
// decoding refuses it, and the search never reads outside the page.
TEST(CdxNode, LeafLocateRefusesWhatTheDecodingRefuses)
{
    CdxNode leaf;
    leaf.keyLength = 24;
    for (int i = 0; i < 30; ++i)
        leaf.insert(i, dbf::cdxCharacterKeyFromBytes("Name" + QByteArray::number(i * 37 % 1000), 24),
                    std::uint32_t(i * 3 + 1));
    unsigned char sound[dbf::kCdxPageSize];
    ASSERT_TRUE(dbf::cdxEncodeNode(leaf, CdxKeyType::Character, sound));
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        unsigned char page[dbf::kCdxPageSize];
        std::memcpy(page, sound, sizeof page);
        // Mostly the head and the info fields, where a byte changes the layout.
        for (int changes = 1 + int(next(3)); changes > 0; --changes) {
            const std::uint32_t at = next(4) == 0 ? next(dbf::kCdxPageSize) : next(24 + 30 * 3);
            page[at] = std::uint8_t(next(256));
        }
        CdxNode decoded;
        const bool decodes = dbf::cdxDecodeNode(page, 24, CdxKeyType::Character, decoded).isEmpty();
        dbf::CdxLeafSpot spot;
        const QByteArray probe = dbf::cdxCharacterKeyFromBytes("Name5", 24);
        const QString problem = dbf::cdxLeafLocate(page, 24, CdxKeyType::Character, probe, 7, spot);
        if (decoded.isLeaf()) {
            EXPECT_EQ(problem.isEmpty(), decodes) << "round " << round;
        } else {
            EXPECT_FALSE(problem.isEmpty());
        }
        refused += problem.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(refused, 100);
}

// Every page of the other implementations' files comes out of a decode and
// an encode with the same bytes, so our writes look like theirs. Leaves are
// compared whole. Of an interior page the format defines the 12-byte head
// and the entries (key, record number, child); the space after the last
// entry is undefined: the other engine leaves stale bytes of earlier
// entries there, our encoder writes zeros. So interior pages compare the
// defined part, and the rest of ours must be zeros.
TEST(CdxNode, PagesOfOtherWritersReencodeByteForByte)
{
    const QStringList folders = cdxtest::foreignFolders();
    int pages = 0;
    int interiorWithStaleTail = 0;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.cdx")}, QDir::Files)) {
            SCOPED_TRACE((folder + QLatin1Char('/') + name).toStdString());
            QTemporaryDir temp;
            const QString base = name.left(name.size() - 4);
            const QString path = cdxtest::copySet(folder, base, temp.path());
            const QMap<QString, char> fields = cdxtest::fieldTypes(temp.path() + QLatin1Char('/') + base + ".dbf");
            auto file = dbf::CdxFile::open(path, true);
            ASSERT_TRUE(file.ok());
            auto tags = (*file)->tags();
            ASSERT_TRUE(tags.ok());
            auto guard = (*file)->lock(false);
            ASSERT_TRUE(guard.ok());
            struct Tree {
                std::uint32_t header;
                int keyLength;
                CdxKeyType type;
            };
            std::vector<Tree> trees{{0, 10, CdxKeyType::Character}};
            for (const dbf::CdxTagInfo &tag : *tags)
                trees.push_back({tag.headerOffset, tag.keyLength, cdxtest::keyTypeOf(tag.keyExpression, fields)});
            for (const Tree &tree : trees) {
                auto header = (*file)->readTagHeader(tree.header);
                ASSERT_TRUE(header.ok());
                std::vector<std::uint32_t> todo{header->root};
                std::unordered_set<std::uint32_t> seen;
                while (!todo.empty()) {
                    const std::uint32_t page = todo.back();
                    todo.pop_back();
                    ASSERT_TRUE(seen.insert(page).second);
                    unsigned char original[dbf::kCdxPageSize];
                    ASSERT_TRUE((*file)->readPage(page, original).ok());
                    CdxNode node;
                    ASSERT_TRUE(dbf::cdxDecodeNode(original, tree.keyLength, tree.type, node).isEmpty());
                    unsigned char again[dbf::kCdxPageSize];
                    ASSERT_TRUE(dbf::cdxEncodeNode(node, tree.type, again));
                    const auto hex = [](const unsigned char *p, int from, int to) {
                        return QByteArray(reinterpret_cast<const char *>(p) + from, to - from).toHex();
                    };
                    int defined = dbf::kCdxPageSize;
                    if (!node.isLeaf()) {
                        defined = 12 + node.size() * (tree.keyLength + 8);
                        ASSERT_LE(defined, dbf::kCdxPageSize);
                        EXPECT_EQ(hex(again, defined, dbf::kCdxPageSize),
                                  QByteArray(dbf::kCdxPageSize - defined, '\0').toHex())
                            << "page " << page;
                        if (hex(original, defined, dbf::kCdxPageSize) != hex(again, defined, dbf::kCdxPageSize))
                            ++interiorWithStaleTail;
                    }
                    EXPECT_EQ(hex(again, 0, defined), hex(original, 0, defined)) << "page " << page;
                    ++pages;
                    for (std::uint32_t child : node.children)
                        todo.push_back(child);
                }
            }
        }
    }
    EXPECT_GT(pages, 0);
    RecordProperty("interiorPagesWithStaleTail", interiorWithStaleTail);
}

} // namespace
