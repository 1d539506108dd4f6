// Pages of the compound index: the leaf bit layout the format's writers
// choose, and pages of another implementation's files re-encoded byte for
// byte.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxnode.h"

#include <QTemporaryDir>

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

// Every page of the other implementation's files comes out of a decode and
// an encode with the same bytes, so our writes look like theirs.
TEST(CdxNode, PagesOfOtherWritersReencodeByteForByte)
{
    const QString extra = qEnvironmentVariable("QVPRUEF_EXTRA_CDX");
    if (extra.isEmpty())
        GTEST_SKIP() << "QVPRUEF_EXTRA_CDX not set";
    const QDir dir(extra);
    int pages = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*.cdx")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir temp;
        const QString base = name.left(name.size() - 4);
        const QString path = cdxtest::copySet(extra, base, temp.path());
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
                EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(again), dbf::kCdxPageSize).toHex(),
                          QByteArray(reinterpret_cast<const char *>(original), dbf::kCdxPageSize).toHex())
                    << "page " << page;
                ++pages;
                for (std::uint32_t child : node.children)
                    todo.push_back(child);
            }
        }
    }
    EXPECT_GT(pages, 0);
}

} // namespace
