// The sort of a tag's keys for its build: the order the index compares
// keys in (German order for character keys, bytes for the others, then
// record numbers), repeated entries dropped.
#include "platform/dbf/cdxfile.h"
#include "platform/dbf/cdxkeylist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using dbf::CdxKeyType;

struct SortCase {
    const char *what;
    CdxKeyType type;
    int keyLength;
    int count;
    int distinct; // how many different keys the entries share
    bool unique;
};

void PrintTo(const SortCase &c, std::ostream *os) { *os << c.what; }

// Keys drawn from few bytes that the German order moves (umlauts, sharp s,
// blanks, high bytes), so that long shared prefixes, ties and padding all come up.
QByteArray drawKey(std::mt19937 &rng, const SortCase &c)
{
    static const QByteArray alphabet("AaOoUusz \xC4\xE4\xD6\xF6\xDC\xFC\xDF\x80\xFF\x01", 19);
    QByteArray key(c.keyLength, c.type == CdxKeyType::Character ? ' ' : '\0');
    const int used = int(rng() % unsigned(c.keyLength + 1));
    for (int i = 0; i < used; ++i)
        key[i] = alphabet[int(rng() % unsigned(alphabet.size()))];
    return key;
}

class CdxKeyListSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(CdxKeyListSort, GivesTheOrderOfTheKeyComparison)
{
    const SortCase &c = GetParam();
    std::mt19937 rng(4711);
    std::vector<QByteArray> pool;
    for (int i = 0; i < c.distinct; ++i)
        pool.push_back(drawKey(rng, c));
    std::vector<dbf::CdxEntry> entries;
    dbf::CdxKeyList list(c.keyLength, c.type);
    for (int i = 0; i < c.count; ++i) {
        // Record numbers in any order, some entries twice.
        const dbf::CdxEntry entry{pool[rng() % pool.size()], std::uint32_t(rng() % unsigned(c.count)) + 1};
        entries.push_back(entry);
        list.add(entry.key, entry.recno);
    }
    std::sort(entries.begin(), entries.end(), [&](const dbf::CdxEntry &a, const dbf::CdxEntry &b) {
        const int d = dbf::cdxCompareKeys(c.type, a.key, b.key);
        return d < 0 || (d == 0 && a.recno < b.recno);
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [&](const dbf::CdxEntry &a, const dbf::CdxEntry &b) {
                                  return a.key == b.key && (c.unique || a.recno == b.recno);
                              }),
                  entries.end());

    list.sortForTag(c.unique);
    ASSERT_EQ(list.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(list.key(i).toByteArray(), entries[i].key) << i;
        ASSERT_EQ(list.recno(i), entries[i].recno) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CdxKeyListSort,
    ::testing::Values(SortCase{"one_byte", CdxKeyType::Character, 1, 500, 19, false},
                      SortCase{"seven_bytes_few_keys", CdxKeyType::Character, 7, 2000, 5, false},
                      SortCase{"eight_bytes", CdxKeyType::Character, 8, 2000, 300, false},
                      SortCase{"nine_bytes_unique", CdxKeyType::Character, 9, 2000, 300, true},
                      SortCase{"long_keys_many_ties", CdxKeyType::Character, 75, 5000, 200, false},
                      SortCase{"long_keys_unique", CdxKeyType::Character, 61, 5000, 2000, true},
                      SortCase{"numeric_bytes", CdxKeyType::Numeric, 8, 3000, 400, false},
                      SortCase{"logical_unique", CdxKeyType::Logical, 1, 100, 2, true}));

TEST(CdxKeyList, EmptyAndSingleListsStayAsTheyAre)
{
    dbf::CdxKeyList empty(10, CdxKeyType::Character);
    empty.sortForTag(true);
    EXPECT_TRUE(empty.empty());
    dbf::CdxKeyList one(3, CdxKeyType::Character);
    one.add(QByteArrayView("\xC4 b", 3), 7);
    one.sortForTag(false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.key(0), QByteArrayView("\xC4 b", 3));
    EXPECT_EQ(one.recno(0), 7u);
}

} // namespace
