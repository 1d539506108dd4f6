/*
 * Checks how a picture such as "999.99" or "XX-99" shapes an entry field: which characters are
 * places for input, what the empty field shows, and how text closes up after a deletion. Pictures
 * are written with a point, while the shown text has a decimal comma. The separators belong to the
 * picture and must survive every deletion tested here.
 */
#include "ui/core/formattedstring.h"

#include <gtest/gtest.h>

namespace {

TEST(FormattedString, EditTemplateCharacters)
{
    EXPECT_TRUE(ISEDITTEMPLCHAR(QStringLiteral("9")));
    EXPECT_TRUE(ISEDITTEMPLCHAR(QStringLiteral("!")));
    EXPECT_FALSE(ISEDITTEMPLCHAR(QStringLiteral(".")));
    EXPECT_FALSE(ISEDITTEMPLCHAR(QStringLiteral("-")));
    EXPECT_FALSE(ISEDITTEMPLCHAR(QString()));
    // Two template characters together are not one, so only a text of length one can pass.
    EXPECT_FALSE(ISEDITTEMPLCHAR(QStringLiteral("99")));
}

TEST(FormattedString, EmptyValueShowsSeparators)
{
    RIGHTSLEFORMATTEDSTRING fs(QStringLiteral("999.99"), QLatin1Char('N'));
    EXPECT_EQ(fs.EMPTYVALUE(), QStringLiteral("   ,  "));
    RIGHTSLEFORMATTEDSTRING text(QStringLiteral("XX-99"), QLatin1Char('C'));
    EXPECT_EQ(text.EMPTYVALUE(), QStringLiteral("  -  "));
}

// The position picks where the symbol goes: 0 before the number, 1 behind it, 2 and 3 the same
// with a blank between. An unknown position such as 7 acts like 0.
struct CurrencyCase {
    int position;
    const char *expectedPicture;
};

class CurrencyPictureTest : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyPictureTest, PlaceholderBecomesTheLocalesSymbol)
{
    RIGHTSLEFORMATTEDSTRING fs(QStringLiteral("@R $ 999.99"), QLatin1Char('N'));
    // The call is made for its side effect: it rewrites the "$" in the stored picture, which is
    // read afterwards.
    fs.EMPTYVALUE(QStringLiteral("€"), GetParam().position);
    EXPECT_EQ(fs.picture(), QString::fromUtf8(GetParam().expectedPicture));
}

INSTANTIATE_TEST_SUITE_P(Table, CurrencyPictureTest,
                         ::testing::Values(CurrencyCase{0, "@R €999.99"}, CurrencyCase{1, "@R 999.99€"},
                                           CurrencyCase{2, "@R € 999.99"}, CurrencyCase{3, "@R 999.99 €"},
                                           CurrencyCase{7, "@R €999.99"}));

TEST(FormattedString, DeletingAcrossTheSeparatorKeepsIt)
{
    RIGHTSLEFORMATTEDSTRING fs(QStringLiteral("999.99"), QLatin1Char('N'));
    fs.setText(QStringLiteral("123,45"));
    // Selection: the last integer digit (3), the comma (4) and the first decimal (5).
    fs.DELETESELECTION(3, 6);
    EXPECT_EQ(fs.text(), QStringLiteral(" 12,5 "));
}

TEST(FormattedString, DeletingInTheIntegerPartDropsTheSign)
{
    RIGHTSLEFORMATTEDSTRING fs(QStringLiteral("9999.99"), QLatin1Char('N'));
    fs.setText(QStringLiteral("-123,45"));
    // Position 3 is the digit 2, since the sign takes position 1.
    fs.DELETESELECTION(3, 4);
    EXPECT_EQ(fs.text(), QStringLiteral("  13,45"));
}

TEST(FormattedString, SingleCharacterDeletion)
{
    RIGHTSLEFORMATTEDSTRING fs(QStringLiteral("XX-XX"), QLatin1Char('C'));
    fs.setText(QStringLiteral("ab-cd"));
    // Equal start and end mean no selection, so the character at that position goes. The following
    // ones move left across the hyphen, which stays in place.
    fs.DELETESELECTION(1, 1);
    EXPECT_EQ(fs.text(), QStringLiteral("bc-d "));
    fs.DELETESELECTION(3, 3);  // the literal: nothing happens
    EXPECT_EQ(fs.text(), QStringLiteral("bc-d "));
}

}  // namespace
