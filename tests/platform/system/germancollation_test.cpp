/*
 * Pins down a German sort order over the characters of Windows-1252: an umlaut directly follows
 * its base letter, ß follows s, and capitals come before small letters. A table of string pairs
 * runs through the text comparison in both directions, the byte comparison of the encoded strings
 * and lessText, so that text and raw bytes sort alike. The remaining tests hold the weight and
 * rank tables against each other and finally sort a list of names.
 */
#include "platform/system/germancollation.h"

#include "platform/system/cp1252.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <set>

namespace {

// Only the direction of a comparison counts here, so a result of -7 becomes -1 and one of 32
// becomes 1.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

struct OrderCase {
    const char *name;
    const char *left;  // UTF-8
    const char *right; // UTF-8
    int expected;      // -1, 0, 1
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

class GermanOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GermanOrder, TextAndBytesAgree)
{
    const OrderCase &c = GetParam();
    const QString left = QString::fromUtf8(c.left);
    const QString right = QString::fromUtf8(c.right);
    EXPECT_EQ(sign(germancollation::compareText(left, right)), c.expected);
    // Swapping the sides must turn the sign: -1 for "Mai" and "Maier" becomes 1, and 0 stays 0.
    EXPECT_EQ(sign(germancollation::compareText(right, left)), -c.expected);
    EXPECT_EQ(sign(germancollation::compareBytes(cp1252::encode(left), cp1252::encode(right))),
              c.expected);
    EXPECT_EQ(germancollation::lessText(left, right), c.expected < 0);
}

// Several pairs rule out a neighbouring order. If Ä counted as a plain A, it would be a prefix of
// "Azzz" and come first, but here "Azzz" must win on its first letter. If ß were spelled out as
// ss, "Straße" would come before "Strasze"; as a letter of its own after s it comes behind it,
// decided at the fifth character.
INSTANTIATE_TEST_SUITE_P(
    Table, GermanOrder,
    ::testing::Values(
        OrderCase{"equal", "Müller", "Müller", 0},
        OrderCase{"empty_equal", "", "", 0},
        OrderCase{"prefix_first", "Mai", "Maier", -1},
        OrderCase{"empty_first", "", "A", -1},
        OrderCase{"blank_before_letters", "Ab ", "Abc", -1},
        OrderCase{"A_before_Ae", "Azzz", "Ä", -1},
        OrderCase{"Ae_before_B", "Ä", "B", -1},
        OrderCase{"Ae_after_A", "Ä", "A", 1},
        OrderCase{"O_umlaut", "Ozan", "Özdemir", -1},
        OrderCase{"O_umlaut_before_P", "Özdemir", "Paul", -1},
        OrderCase{"U_umlaut", "Uz", "Üa", -1},
        OrderCase{"U_umlaut_before_V", "Üz", "Va", -1},
        OrderCase{"a_umlaut", "az", "äa", -1},
        OrderCase{"a_umlaut_before_b", "äz", "ba", -1},
        OrderCase{"o_umlaut", "oz", "öa", -1},
        OrderCase{"o_umlaut_before_p", "öz", "pa", -1},
        OrderCase{"u_umlaut", "uz", "üa", -1},
        OrderCase{"u_umlaut_before_v", "üz", "va", -1},
        OrderCase{"sharp_s_after_s", "Strasze", "Straße", -1},
        OrderCase{"sharp_s_before_t", "Straße", "Strat", -1},
        OrderCase{"upper_before_lower", "Zander", "abel", -1},
        OrderCase{"digits_before_letters", "9b", "A", -1},
        OrderCase{"other_latin1_by_code", "é", "è", 1},
        OrderCase{"euro_by_code", "\xE2\x82\xAC", "A", 1}, // € is byte 0x80
        OrderCase{"umlaut_before_other_accents", "Ä", "\xC3\x80", -1})); // À is 0xC0

TEST(GermanOrderWeights, AllDistinctAndBelow512)
{
    // A set drops duplicates, so 256 elements mean that no two bytes share a weight. It is also
    // sorted, which makes its last element the largest weight.
    std::set<std::uint16_t> seen(germancollation::kByteWeights.begin(),
                                 germancollation::kByteWeights.end());
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_LT(*seen.rbegin(), 512);
}

TEST(GermanOrderWeights, RanksOrderEveryPairOfBytesAsTheWeightsDo)
{
    using germancollation::kByteRanks;
    for (int a = 0; a < 256; ++a) {
        // Going from byte to rank and back must return the same byte, which also proves that no
        // two bytes share a rank.
        EXPECT_EQ(germancollation::kRankBytes[kByteRanks[a]], a);
        for (int b = 0; b < 256; ++b) {
            const char x = char(a), y = char(b);
            // The ranks become int before the subtraction so that the difference can be negative:
            // ranks 3 and 5 give -2, and sign makes that -1.
            EXPECT_EQ(sign(int(kByteRanks[a]) - int(kByteRanks[b])),
                      sign(germancollation::compareBytes(QByteArrayView(&x, 1), QByteArrayView(&y, 1))))
                << a << " " << b;
        }
    }
}

TEST(GermanOrderWeights, UmlautsFollowTheirLetters)
{
    using germancollation::byteWeight;
    // A distance of exactly 1, together with the distinct weights checked above, leaves no room
    // for another byte between a letter and its umlaut.
    EXPECT_EQ(byteWeight(0xC4), byteWeight('A') + 1);
    EXPECT_EQ(byteWeight(0xD6), byteWeight('O') + 1);
    EXPECT_EQ(byteWeight(0xDC), byteWeight('U') + 1);
    EXPECT_EQ(byteWeight(0xE4), byteWeight('a') + 1);
    EXPECT_EQ(byteWeight(0xF6), byteWeight('o') + 1);
    EXPECT_EQ(byteWeight(0xDF), byteWeight('s') + 1);
    EXPECT_EQ(byteWeight(0xFC), byteWeight('u') + 1);
}

TEST(GermanOrderWeights, CharWeightMatchesByteWeight)
{
    for (int byte = 0; byte < 256; ++byte) {
        // Text and bytes can only sort alike if a character weighs as much as its byte. The loop
        // includes bytes whose character has a quite different number, such as 0x80 for €, which
        // is U+20AC.
        const char16_t unit = cp1252::charFor(static_cast<unsigned char>(byte));
        EXPECT_EQ(germancollation::charWeight(unit), germancollation::byteWeight(byte)) << byte;
    }
}

TEST(GermanOrderWeights, CharactersOutsideTheCodePageSortLast)
{
    // U+0100 has no byte in Windows-1252, so it has to be heavier than ÿ, byte 0xFF, both as a
    // single weight and as a whole text.
    EXPECT_GT(germancollation::charWeight(u'\u0100'), germancollation::byteWeight(0xFF));
    EXPECT_GT(germancollation::compareText(u"\u0100", u"\u00FF"), 0);
}

TEST(GermanOrderSort, SortsAListOfNames)
{
    // The names start in exactly the reverse of the expected order. "Oz" is a prefix of "Ozan" and
    // leads; both stand before "Özdemir" because O weighs less than Ö, whatever follows.
    QStringList names{QString::fromUtf8("Zander"), QString::fromUtf8("Paul"),
                      QString::fromUtf8("Özdemir"), QString::fromUtf8("Ozan"),
                      QString::fromUtf8("Oz")};
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return germancollation::lessText(a, b);
    });
    EXPECT_EQ(names, (QStringList{"Oz", "Ozan", QString::fromUtf8("Özdemir"), "Paul", "Zander"}));
}

} // namespace
