/*
 * Compares the text, number and date functions of dbf::xbase with fixed expected results. Number
 * formatting, substrings and date parsing have the most edge cases, so they run from parameter
 * tables: GoogleTest hands each row to the matching TEST_P body, which makes one call and
 * compares. The other functions are checked by direct calls. No state is shared between tests, so
 * they can run in any order. Bad input is expected to give stars, an empty text, zero or an
 * invalid date.
 */
#include "platform/dbf/expressionfunctions.h"

#include <gtest/gtest.h>

#include <cmath>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace with QString, outside the unnamed one below. The quotes make leading and trailing
// blanks visible in a failure, which matters for padded results.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

namespace xbase = dbf::xbase;

struct StrCase {
    double number;
    int width;
    int decimals;
    const char *expected;
};

class XbaseStr : public ::testing::TestWithParam<StrCase> {};

TEST_P(XbaseStr, FormatsRightAlignedAndRoundsHalfAwayFromZero)
{
    const StrCase &c = GetParam();
    EXPECT_EQ(xbase::str(c.number, c.width, c.decimals), QString::fromLatin1(c.expected))
        << c.number << " " << c.width << " " << c.decimals;
}

// Rounding follows the decimal digits as written: 1.005 is stored slightly below that value, yet
// two decimals must give 1.01. 99.95 rounds to 100.0, which needs five characters and so fills a
// width of 4 with stars; NaN and infinity do the same. -0.04 rounds to zero and loses its sign.
// Width 0 means ten characters, and negative decimals count as none. Cases are numbered by their
// position in the table, so a row added in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(
    Table, XbaseStr,
    ::testing::Values(StrCase{2.5, 1, 0, "3"}, StrCase{-2.5, 2, 0, "-3"}, StrCase{2.45, 3, 1, "2.5"},
                      StrCase{2.25, 4, 1, " 2.3"}, StrCase{1.005, 4, 2, "1.01"}, StrCase{0.0, 3, 1, "0.0"},
                      StrCase{99.95, 4, 1, "****"}, StrCase{99.94, 4, 1, "99.9"}, StrCase{-0.05, 5, 1, " -0.1"},
                      StrCase{-0.04, 5, 1, "  0.0"}, StrCase{0.5, 3, 0, "  1"}, StrCase{12.5, 10, 0, "        13"},
                      StrCase{123456789012.0, 12, 0, "123456789012"}, StrCase{1234, 3, 0, "***"},
                      StrCase{1e20, 25, 0, "    100000000000000000000"},
                      StrCase{1.5, 20, 16, "  1.5000000000000000"}, StrCase{5, 0, 0, "         5"},
                      StrCase{5, 3, -1, "  5"}, StrCase{std::nan(""), 3, 0, "***"},
                      StrCase{HUGE_VAL, 4, 0, "****"}));

TEST(XbaseCase, UpperAndLowerKeepTheLength)
{
    const QString all = QString::fromUtf8("abzäöüßàéÿšœž µ");
    // ß and µ stay as they are: turning ß into SS would break the rule that the length is kept.
    EXPECT_EQ(xbase::upper(all), QString::fromUtf8("ABZÄÖÜßÀÉŸŠŒŽ µ"));
    EXPECT_EQ(xbase::lower(xbase::upper(all)), all);
    // The codes of ÷ and × are 32 apart, just like those of à and À, so a conversion that merely
    // shifts the range would turn one sign into the other.
    EXPECT_EQ(xbase::upper(QString::fromUtf8("÷")), QString::fromUtf8("÷"));
    EXPECT_EQ(xbase::lower(QString::fromUtf8("×")), QString::fromUtf8("×"));
}

struct SubstrCase {
    const char *text;
    double start;
    double count;
    // When false, the cut runs to the end of the text and count is ignored; the rows then carry 0
    // there.
    bool hasCount;
    const char *expected;
};

class XbaseSubstr : public ::testing::TestWithParam<SubstrCase> {};

TEST_P(XbaseSubstr, CutsAsTheXbaseEnginesDo)
{
    const SubstrCase &c = GetParam();
    // The temporary QString lives until the end of the full expression, so toString() has to be
    // called here and not on a stored result.
    EXPECT_EQ(xbase::substr(QString::fromLatin1(c.text), c.start, c.count, c.hasCount).toString(),
              QString::fromLatin1(c.expected));
}

// Positions count from 1, and a start of 0 acts like 1. A negative start counts from the end, so
// -2 in "abcdef" gives "ef", and -10 stops at the first character. Fractions are cut off, not
// rounded: 2.9 and 2.9 act as 2 and 2 and give "bc".
INSTANTIATE_TEST_SUITE_P(Table, XbaseSubstr,
                         ::testing::Values(SubstrCase{"abcdef", 2, 3, true, "bcd"},
                                           SubstrCase{"abcdef", 3, 0, false, "cdef"},
                                           SubstrCase{"abcdef", 0, 2, true, "ab"},
                                           SubstrCase{"abcdef", -2, 0, false, "ef"},
                                           SubstrCase{"abcdef", -10, 2, true, "ab"},
                                           SubstrCase{"abcdef", 7, 1, true, ""},
                                           SubstrCase{"abcdef", 2, -1, true, ""},
                                           SubstrCase{"abcdef", 2.9, 2.9, true, "bc"},
                                           SubstrCase{"abcdef", 5, 10, true, "ef"},
                                           SubstrCase{"", 1, 1, true, ""}));

TEST(XbaseText, LeftRightAndTrims)
{
    const QString text = QStringLiteral("  ab  ");
    EXPECT_EQ(xbase::left(text, 3).toString(), QStringLiteral("  a"));
    EXPECT_EQ(xbase::right(text, 3).toString(), QStringLiteral("b  "));
    EXPECT_EQ(xbase::left(text, 0).toString(), QString());
    // A negative count acts like zero. QString() equals every empty text here, so these checks do
    // not tell null from empty.
    EXPECT_EQ(xbase::right(text, -1).toString(), QString());
    EXPECT_EQ(xbase::left(text, 99).toString(), text);
    EXPECT_EQ(xbase::rtrim(text).toString(), QStringLiteral("  ab"));
    EXPECT_EQ(xbase::ltrim(text).toString(), QStringLiteral("ab  "));
    EXPECT_EQ(xbase::rtrim(QStringLiteral("   ")).toString(), QString());
}

TEST(XbaseText, Pads)
{
    EXPECT_EQ(xbase::padRight(u"ab", 4), QStringLiteral("ab  "));
    EXPECT_EQ(xbase::padLeft(u"ab", 4, QLatin1Char('0')), QStringLiteral("00ab"));
    EXPECT_EQ(xbase::padRight(u"abcdef", 3), QStringLiteral("abc"));
    // Text that is too long is cut on the right by both functions, so padLeft also keeps the first
    // characters, not the last.
    EXPECT_EQ(xbase::padLeft(u"abcdef", 3), QStringLiteral("abc"));
    EXPECT_EQ(xbase::padRight(u"ab", 0), QString());
}

TEST(XbaseText, Val)
{
    EXPECT_DOUBLE_EQ(xbase::val(u" 12.5xyz"), 12.5);
    EXPECT_DOUBLE_EQ(xbase::val(u"-3"), -3);
    EXPECT_DOUBLE_EQ(xbase::val(u"+4."), 4);
    EXPECT_DOUBLE_EQ(xbase::val(u".25"), 0.25);
    EXPECT_DOUBLE_EQ(xbase::val(u"0.1"), 0.1);
    EXPECT_DOUBLE_EQ(xbase::val(u"abc"), 0);
    EXPECT_DOUBLE_EQ(xbase::val(u"-"), 0);
    EXPECT_DOUBLE_EQ(xbase::val(u""), 0);
    // Reading stops at the first character that cannot continue the number, so a comma ends it and
    // "1,5" gives 1. Text with no leading number gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(xbase::val(u"1,5"), 1);
}

TEST(XbaseDates, TextForms)
{
    EXPECT_EQ(xbase::dtos(QDate(2026, 6, 5)), QStringLiteral("20260605"));
    EXPECT_EQ(xbase::dtoc(QDate(2026, 6, 5)), QStringLiteral("05.06.2026"));
    EXPECT_EQ(xbase::dtos(QDate()), QStringLiteral("        "));
    EXPECT_EQ(xbase::dtoc(QDate()), QStringLiteral("  .  .    "));
    // A year of five digits does not fit the eight-character form, so the date is written as
    // blank, just like an invalid one.
    EXPECT_EQ(xbase::dtos(QDate(12000, 1, 1)), QStringLiteral("        "));
}

struct CtodCase {
    const char *text;
    QDate expected;
};

class XbaseCtod : public ::testing::TestWithParam<CtodCase> {};

TEST_P(XbaseCtod, ReadsDayMonthYearOrGivesTheBlankDate)
{
    EXPECT_EQ(xbase::ctod(QString::fromLatin1(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Blanks around the date and a one-digit day or month are accepted, but the year needs four digits
// and the separator must be a point. Days that do not exist are not moved into the next month:
// 31.04.2026 gives the invalid date, not 1 May.
INSTANTIATE_TEST_SUITE_P(Table, XbaseCtod,
                         ::testing::Values(CtodCase{"15.06.2026", QDate(2026, 6, 15)},
                                           CtodCase{" 1.6.2026 ", QDate(2026, 6, 1)},
                                           CtodCase{"29.02.2024", QDate(2024, 2, 29)},
                                           CtodCase{"29.02.2026", QDate()}, CtodCase{"31.04.2026", QDate()},
                                           CtodCase{"00.01.2026", QDate()}, CtodCase{"15.13.2026", QDate()},
                                           CtodCase{"15.06.26", QDate()}, CtodCase{"15-06-2026", QDate()},
                                           CtodCase{"15.06.2026.1", QDate()}, CtodCase{"  .  .    ", QDate()},
                                           CtodCase{"", QDate()}, CtodCase{"123.06.2026", QDate()}));

TEST(XbaseText, BlankText)
{
    EXPECT_TRUE(xbase::isBlankText(u""));
    // Tabs and line ends count as blank too, and so does empty text.
    EXPECT_TRUE(xbase::isBlankText(u" \t\r\n"));
    EXPECT_FALSE(xbase::isBlankText(u"  x"));
}

} // namespace
