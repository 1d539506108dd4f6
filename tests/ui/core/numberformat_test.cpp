#include "ui/core/fieldvalue.h"
#include "ui/core/numberformat.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    double value;
    const char *picture;
    const char *expected;
};

class FormatUnderPictureTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatUnderPictureTest, RightAlignedWithGermanSeparators)
{
    const auto &c = GetParam();
    EXPECT_EQ(formatUnderPicture(c.value, QString::fromLatin1(c.picture)), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, FormatUnderPictureTest,
                         ::testing::Values(FormatCase{0, "999999.99", "     0,00"},
                                           FormatCase{53.7, "999999.99", "    53,70"},
                                           FormatCase{-53.7, "999999.99", "   -53,70"},
                                           FormatCase{1234.5, "9,999.99", "1.234,50"},
                                           FormatCase{12.5, "9,999.99", "   12,50"},
                                           FormatCase{12345, "9,999.99", "********"},
                                           FormatCase{2.55, "9.9", "2,6"}, FormatCase{2.675, "9.99", "2,68"},
                                           FormatCase{-0.5, "99.99", "-0,50"}, FormatCase{-5, "9", "*"},
                                           FormatCase{1234, "@R 99:99", "12:34"}));

TEST(NumberReading, StopsAtTheFirstForeignCharacter)
{
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("  -53,70")), -53.7);
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("Error")), 0);
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("12abc")), 12);
    EXPECT_TRUE(isNumberText(QStringLiteral("1.234,5")));
    EXPECT_FALSE(isNumberText(QStringLiteral("1x")));
    EXPECT_FALSE(isNumberText(QStringLiteral("")));
}

struct FieldTextCase {
    const char *text;
    char type;
    int length;
    int decimals;
    bool ok;
};

class ParseFieldTextTest : public ::testing::TestWithParam<FieldTextCase> {};

TEST_P(ParseFieldTextTest, RefusesBadInput)
{
    const auto &c = GetParam();
    UiFieldSpec spec;
    spec.type = QLatin1Char(c.type);
    spec.length = c.length;
    spec.decimals = c.decimals;
    EXPECT_EQ(parseFieldText(QString::fromUtf8(c.text), spec).ok(), c.ok) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, ParseFieldTextTest,
                         ::testing::Values(FieldTextCase{"2,5", 'N', 3, 1, true},
                                           FieldTextCase{"2.5", 'N', 3, 1, true},
                                           FieldTextCase{"2x", 'N', 3, 1, false},
                                           FieldTextCase{"12345", 'N', 3, 1, false},
                                           FieldTextCase{"31.02.2026", 'D', 8, 0, false},
                                           FieldTextCase{"  .  .    ", 'D', 8, 0, true},
                                           FieldTextCase{"28.02.2026", 'D', 8, 0, true},
                                           FieldTextCase{"abcdef", 'C', 5, 0, false},
                                           FieldTextCase{"abc", 'C', 5, 0, true}));

TEST(ParseFieldText, RoundsHalfUpToTheFieldsDecimals)
{
    UiFieldSpec mark{QLatin1Char('N'), 3, 1, {}};
    EXPECT_DOUBLE_EQ(parseFieldText(QStringLiteral("2,55"), mark).value.toDouble(), 2.6);
    EXPECT_EQ(formatFieldValue(2.6, mark), QStringLiteral("2,6"));
    EXPECT_EQ(formatFieldValue(QDate(2026, 3, 1), UiFieldSpec{QLatin1Char('D'), 8, 0, {}}),
              QStringLiteral("01.03.2026"));
}

}  // namespace
