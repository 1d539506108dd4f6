/*
 * Checks how values become index keys and how those keys compare. Fixed bytes pin down the
 * encoders, and for numbers and dates the way back must give the value again. The order tests take
 * lists that are already sorted, encode neighbours and want cdxCompareKeys to answer below zero,
 * so a value added to such a list must go in its sorted place. The last test does the same for
 * comparing a key with the beginning of one. The tests share no state.
 */
#include "platform/dbf/cdxkey.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using dbf::CdxKeyType;

struct NumberCase {
    double value;
    const char *hex;
};

// Adds nothing to the fixture; it is there to carry the parameter for the cases listed below.
class CdxNumericKey : public ::testing::TestWithParam<NumberCase> {};

// Keys as the other engine's files hold them.
TEST_P(CdxNumericKey, EncodesLikeTheFormat)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(dbf::cdxNumericKey(c.value).toHex(), QByteArray(c.hex));
    // Compared without tolerance, since the key keeps all 64 bits of the double.
    EXPECT_EQ(dbf::cdxNumberFromKey(dbf::cdxNumericKey(c.value)), c.value);
}

// The bytes are those of the IEEE double, highest first: from zero upwards the sign bit is set,
// below zero all bits are inverted. So 1.0, 3ff0..., becomes bff0..., and -1.0, bff0..., becomes
// 400f..., which puts negative numbers first in plain byte order.
INSTANTIATE_TEST_SUITE_P(Values, CdxNumericKey,
                         ::testing::Values(NumberCase{0.0, "8000000000000000"},
                                           NumberCase{-100.0, "3fa6ffffffffffff"},
                                           NumberCase{100.0, "c059000000000000"},
                                           NumberCase{0.5, "bfe0000000000000"},
                                           NumberCase{1.0, "bff0000000000000"},
                                           NumberCase{-1.0, "400fffffffffffff"}));

TEST(CdxKey, NegativeZeroIsZero)
{
    // The two zeros are equal as numbers but differ in the sign bit, so without special care they
    // would give two different keys for one value.
    EXPECT_EQ(dbf::cdxNumericKey(-0.0), dbf::cdxNumericKey(0.0));
}

TEST(CdxKey, NumericKeysOrderLikeTheirValues)
{
    const std::vector<double> values{-1e300, -12345.678, -1.0, -0.001, 0.0, 1e-10, 0.5, 1.0, 2.0, 99999.99, 1e300};
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(dbf::cdxCompareKeys(CdxKeyType::Numeric, dbf::cdxNumericKey(values[i - 1]),
                                      dbf::cdxNumericKey(values[i])),
                  0)
            << values[i - 1] << " < " << values[i];
}

TEST(CdxKey, DatesAreJulianDayNumbers)
{
    // The day number is stored as a numeric key: 14 September 1752 is day 2361222, whose double is
    // 414203c3... and gets its sign bit set.
    EXPECT_EQ(dbf::cdxDateKey(QDate(1752, 9, 14)).toHex(), QByteArray("c14203c300000000"));
    // A missing date has the key of the number 0. It therefore sorts before the dates tested below
    // and reads back as an invalid date.
    EXPECT_EQ(dbf::cdxDateKey(QDate()).toHex(), QByteArray("8000000000000000"));
    EXPECT_EQ(dbf::cdxDateFromKey(dbf::cdxDateKey(QDate(2024, 2, 29))), QDate(2024, 2, 29));
    EXPECT_FALSE(dbf::cdxDateFromKey(dbf::cdxDateKey(QDate())).isValid());
    EXPECT_LT(dbf::cdxCompareKeys(CdxKeyType::Date, dbf::cdxDateKey(QDate()), dbf::cdxDateKey(QDate(1900, 1, 1))), 0);
    EXPECT_LT(dbf::cdxCompareKeys(CdxKeyType::Date, dbf::cdxDateKey(QDate(1999, 12, 31)),
                                  dbf::cdxDateKey(QDate(2000, 1, 1))),
              0);
}

TEST(CdxKey, LogicalKeys)
{
    EXPECT_EQ(dbf::cdxLogicalKey(true), QByteArray("T"));
    EXPECT_EQ(dbf::cdxLogicalKey(false), QByteArray("F"));
    EXPECT_LT(dbf::cdxCompareKeys(CdxKeyType::Logical, "F", "T"), 0);
}

TEST(CdxKey, CharacterKeysArePaddedCp1252)
{
    // The length counts bytes in cp1252, where an umlaut takes one: two letters and three blanks
    // make 5. A text that is too long is cut, as the next line shows.
    EXPECT_EQ(dbf::cdxCharacterKey(QStringLiteral("Öz"), 5), QByteArray("\xD6z   "));
    EXPECT_EQ(dbf::cdxCharacterKey(QStringLiteral("Müllerstraße"), 6), QByteArray("M\xFCller"));
}

TEST(CdxKey, CharacterKeysCompareInGermanOrder)
{
    // By bytes Ö (D6) would come after Z (5A); here it belongs between Ozan and Paul. Where words
    // differ just in an umlaut or sharp s, the plain spelling comes first.
    const QStringList ordered{QStringLiteral("Bäcker"), QStringLiteral("Becker"), QStringLiteral("Bohm"),
                              QStringLiteral("Böhm"),   QStringLiteral("Ozan"),   QStringLiteral("Özdemir"),
                              QStringLiteral("Paul"),   QStringLiteral("Weiss"),  QStringLiteral("Weiß"),
                              QStringLiteral("Zander")};
    for (int i = 1; i < ordered.size(); ++i)
        EXPECT_LT(dbf::cdxCompareKeys(CdxKeyType::Character, dbf::cdxCharacterKey(ordered[i - 1], 10),
                                      dbf::cdxCharacterKey(ordered[i], 10)),
                  0)
            << ordered[i - 1].toStdString() << " < " << ordered[i].toStdString();
}

TEST(CdxKey, PrefixComparisonForSeeks)
{
    const QByteArray key = dbf::cdxCharacterKey(QStringLiteral("Müller"), 10);
    EXPECT_EQ(dbf::cdxComparePrefix(CdxKeyType::Character, key, QByteArray("M\xFC")), 0);
    // The umlaut counts even in a prefix: "Mu" does not match Müller but lies before it.
    EXPECT_GT(dbf::cdxComparePrefix(CdxKeyType::Character, key, QByteArray("Mu")), 0);
    EXPECT_LT(dbf::cdxComparePrefix(CdxKeyType::Character, key, QByteArray("N")), 0);
    // A value longer than the key cannot match; the key sorts before it. An empty value, as in the
    // next line, matches.
    EXPECT_LT(dbf::cdxComparePrefix(CdxKeyType::Character, key, key + "x"), 0);
    EXPECT_EQ(dbf::cdxComparePrefix(CdxKeyType::Character, key, QByteArray()), 0);
}

} // namespace
