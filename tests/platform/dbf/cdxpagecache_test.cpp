// The page cache of an open index file: pages found by their offset until
// they are erased or the cache is emptied, slots used again with the memory
// of their decoded nodes, and the weight that decides when it is emptied.
#include "platform/dbf/cdxpagecache.h"

#include <gtest/gtest.h>

namespace {

using dbf::CdxCachedPage;
using dbf::CdxPageCache;
using dbf::kCdxPageSize;

constexpr std::uint32_t page(int number) { return std::uint32_t(number) * kCdxPageSize; }

TEST(CdxPageCache, FindsWhatItHoldsUntilErasedOrEmptied)
{
    CdxPageCache cache;
    EXPECT_EQ(cache.find(page(2)), nullptr);
    CdxCachedPage &two = cache.take(page(2));
    two.bytes[0] = 2;
    CdxCachedPage &far = cache.take(page(100000)); // the table grows to the page
    far.bytes[0] = 9;
    EXPECT_EQ(&cache.take(page(2)), &two); // taken again: the same slot, bytes kept
    EXPECT_EQ(cache.find(page(2))->bytes[0], 2);
    EXPECT_EQ(cache.find(page(100000)), &far);
    EXPECT_EQ(cache.find(page(3)), nullptr);
    EXPECT_EQ(cache.size(), 2u);

    cache.erase(page(2));
    EXPECT_EQ(cache.find(page(2)), nullptr);
    EXPECT_EQ(cache.find(page(100000)), &far);
    cache.erase(page(2)); // nothing held: no change
    EXPECT_EQ(cache.size(), 1u);

    cache.clear();
    EXPECT_EQ(cache.find(page(100000)), nullptr);
    EXPECT_EQ(cache.size(), 0u);
    // A slot of an earlier generation serves another page now; the old
    // page's entry in the table must not find it.
    CdxCachedPage &other = cache.take(page(7));
    CdxCachedPage &another = cache.take(page(8));
    EXPECT_TRUE(&another == &far || &other == &far);
    EXPECT_EQ(cache.find(page(100000)), nullptr);
    EXPECT_EQ(cache.find(page(7)), &other);
    EXPECT_EQ(cache.find(page(8)), &another);
    EXPECT_FALSE(other.decoded);
    EXPECT_FALSE(other.readAhead);
}

TEST(CdxPageCache, SlotsAreUsedAgainWithTheirNodesMemory)
{
    CdxPageCache cache;
    CdxCachedPage &first = cache.take(page(4));
    first.node.keys = QByteArray(4000, 'k');
    const qsizetype capacity = first.node.keys.capacity();
    cache.erase(page(4));
    CdxCachedPage &again = cache.take(page(5));
    EXPECT_EQ(&again, &first);
    EXPECT_GE(again.node.keys.capacity(), capacity);
    // Addresses stay while other slots are taken.
    for (int n = 10; n < 5000; ++n)
        cache.take(page(n));
    EXPECT_EQ(cache.find(page(5)), &again);
}

TEST(CdxPageCache, WeightCountsDecodedNodesAndReadAheadPagesGoFirst)
{
    CdxPageCache cache;
    for (int n = 1; n <= 10; ++n)
        cache.take(page(n)).readAhead = n > 6;
    EXPECT_EQ(cache.weight(), 10u);
    cache.setDecoded(*cache.find(page(1)), true);
    cache.setDecoded(*cache.find(page(2)), true);
    cache.setDecoded(*cache.find(page(2)), true); // once counts once
    EXPECT_EQ(cache.weight(), 10u + 2 * 3);
    cache.setDecoded(*cache.find(page(2)), false);
    EXPECT_EQ(cache.weight(), 10u + 3);
    cache.erase(page(1)); // a decoded page erased takes its node's weight along
    EXPECT_EQ(cache.weight(), 9u);

    cache.eraseReadAhead();
    EXPECT_EQ(cache.size(), 5u);
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(cache.find(page(n)) != nullptr, n <= 6) << n;

    cache.setDecoded(*cache.find(page(3)), true);
    cache.clear();
    EXPECT_EQ(cache.weight(), 0u);
    EXPECT_FALSE(cache.take(page(3)).decoded);
    EXPECT_EQ(cache.weight(), 1u);
}

} // namespace
