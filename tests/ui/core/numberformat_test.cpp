/*
 * Checks the way from a number to its text and back. One part formats values under a picture,
 * another reads typed text for a field of a given type, length and decimals and checks the wording
 * of refusals. The last test joins both directions: it formats thousands of values and demands
 * exactly the same value on reading them back. Its random numbers come from a fixed seed, so each
 * run tests the same values and a failure can be repeated.
 */
#include "ui/core/fieldvalue.h"
#include "ui/core/numberformat.h"

#include <QDate>
#include <QStringList>

#include <random>

#include <gtest/gtest.h>

namespace {

// A value, its picture and the full expected text, including the leading blanks.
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

// The text is as wide as the picture, and a number that does not fit gives asterisks: 12345 would
// need nine characters where "9,999.99" has eight. The sign needs a place too, so -5 fails under
// "9". Rounding follows the decimal digits, because 2.675 is held in binary slightly below that
// and would otherwise give 2,67. A negative value that rounds to zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Table, FormatUnderPictureTest,
                         ::testing::Values(FormatCase{0, "999999.99", "     0,00"},
                                           FormatCase{53.7, "999999.99", "    53,70"},
                                           FormatCase{-53.7, "999999.99", "   -53,70"},
                                           FormatCase{1234.5, "9,999.99", "1.234,50"},
                                           FormatCase{12.5, "9,999.99", "   12,50"},
                                           FormatCase{12345, "9,999.99", "********"},
                                           FormatCase{2.55, "9.9", "2,6"}, FormatCase{2.675, "9.99", "2,68"},
                                           FormatCase{-0.5, "99.99", "-0,50"}, FormatCase{-5, "9", "*"},
                                           FormatCase{1234, "@R 99:99", "12:34"},
                                           // the stored value's digits, nothing invented behind them
                                           FormatCase{555525525, "999999999.999999", "555525525,000000"},
                                           FormatCase{12345678.91, "99999999.99", "12345678,91"},
                                           FormatCase{0.1 + 0.2, "9.99", "0,30"},
                                           FormatCase{-0.004, "9.99", "0,00"},
                                           FormatCase{1e300, "999", "***"}));

TEST(NumberReading, StopsAtTheFirstForeignCharacter)
{
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("  -53,70")), -53.7);
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("Error")), 0);
    // readNumber takes what it can and gives 0 if there is nothing to read, while isNumberText
    // demands that the whole text is a number. Code that must tell "0" from "Error" needs the
    // second one.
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
    // Rows that leave this out keep the null pointer, and the test then compares only whether the
    // text was accepted.
    const char *message = nullptr;  // the refusal, when checked
};

class ParseFieldTextTest : public ::testing::TestWithParam<FieldTextCase> {};

TEST_P(ParseFieldTextTest, RefusesBadInput)
{
    const auto &c = GetParam();
    UiFieldSpec spec;
    spec.type = QLatin1Char(c.type);
    spec.length = c.length;
    spec.decimals = c.decimals;
    const FieldParse parsed = parseFieldText(QString::fromUtf8(c.text), spec);
    EXPECT_EQ(parsed.ok(), c.ok) << c.text;
    if (c.message) {
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.message));
    }
}

// The length counts the comma: length 3 with one decimal leaves a single digit before it. "9,96"
// looks small enough but rounds to 10,0, which needs four places, so the size is judged after
// rounding. A blank date is accepted as empty. In the message for " 2x " the blanks around the
// text are gone.
INSTANTIATE_TEST_SUITE_P(Table, ParseFieldTextTest,
                         ::testing::Values(FieldTextCase{"2,5", 'N', 3, 1, true},
                                           FieldTextCase{"2.5", 'N', 3, 1, true},
                                           FieldTextCase{"2x", 'N', 3, 1, false},
                                           FieldTextCase{"12345", 'N', 3, 1, false},
                                           FieldTextCase{"31.02.2026", 'D', 8, 0, false},
                                           FieldTextCase{"  .  .    ", 'D', 8, 0, true},
                                           FieldTextCase{"28.02.2026", 'D', 8, 0, true},
                                           FieldTextCase{"abcdef", 'C', 5, 0, false},
                                           FieldTextCase{"abc", 'C', 5, 0, true},
                                           // every refusal names what was typed
                                           FieldTextCase{"2.12.11222", 'D', 8, 0, false,
                                                         "\"2.12.11222\" ist kein gültiges Datum. Bitte ein gültiges "
                                                         "Datum (TT.MM.JJJJ) eingeben."},
                                           FieldTextCase{" 2x ", 'N', 3, 1, false,
                                                         "\"2x\" ist keine Zahl. Bitte eine Zahl eingeben."},
                                           FieldTextCase{"12345", 'N', 3, 1, false,
                                                         "Die Zahl \"12345\" ist zu groß für das Feld."},
                                           FieldTextCase{"9,96", 'N', 3, 1, false,
                                                         "Die Zahl \"9,96\" ist zu groß für das Feld."},
                                           FieldTextCase{"abcdef", 'C', 5, 0, false,
                                                         "Der Text \"abcdef\" ist länger als das Feld (5 Zeichen)."}));

TEST(ParseFieldText, RoundsHalfUpToTheFieldsDecimals)
{
    UiFieldSpec mark{QLatin1Char('N'), 3, 1, {}};
    // 2.55 is held in binary slightly below its decimal value, so rounding the plain double could
    // give 2.5.
    EXPECT_DOUBLE_EQ(parseFieldText(QStringLiteral("2,55"), mark).value.toDouble(), 2.6);
    EXPECT_EQ(formatFieldValue(2.6, mark), QStringLiteral("2,6"));
    EXPECT_EQ(formatFieldValue(QDate(2026, 3, 1), UiFieldSpec{QLatin1Char('D'), 8, 0, {}}),
              QStringLiteral("01.03.2026"));
}

// What a field shows reads back as the value it holds, over the whole range
// of every numeric field: the largest and smallest values, values with every
// number of decimals, and values of fifteen significant digits.
TEST(NumberField, FormattedNumberParsesBackToItsValue)
{
    std::mt19937 random(20261218);
    int checked = 0;
    for (int width = 1; width <= 20; ++width) {
        // The limit keeps at least one integer place next to the decimal point. For width 1 it is
        // -1, so the inner loop does not run there.
        for (int decimals = 0; decimals <= std::min(width - 2, 15); ++decimals) {
            UiFieldSpec spec{QLatin1Char('N'), width, decimals, {}};
            // With decimals, one place goes to the separator: width 10 with 2 decimals leaves 7
            // integer places.
            const int integerPlaces = decimals > 0 ? width - decimals - 1 : width;
            // Values as a field holds them: at most fifteen significant digits.
            const int digits = std::min(integerPlaces + decimals, 15);
            QStringList texts;
            const QString nines(digits, QLatin1Char('9'));
            // The limits come first: the largest value, a negative one with a digit less to leave
            // room for the sign, then 0 and 1.
            texts << nines << QStringLiteral("-") + nines.left(std::max(digits - 1, 1)) << QStringLiteral("0")
                  << QStringLiteral("1");
            for (int i = 0; i < 40; ++i) {
                QString text;
                const int length = 1 + int(random() % digits);
                for (int k = 0; k < length; ++k)
                    text += QChar(u'0' + int(random() % 10));
                if (random() % 3 == 0)
                    text.prepend(u'-');
                texts << text;
            }
            for (const QString &digitsText : texts) {
                // Place the decimal point so that the value has the field's decimals.
                QString plain = digitsText;
                const bool negative = plain.startsWith(u'-');
                if (negative)
                    plain.remove(0, 1);
                // Zeros in front guarantee one digit before the point: "7" with two decimals
                // becomes "007" and then "0.07".
                plain = plain.rightJustified(decimals + 1, QLatin1Char('0'));
                // Width 5 with 2 decimals has two integer places. "-9999" would be -99.99 and
                // needs six characters, so it is left out.
                if (plain.size() - decimals > integerPlaces - (negative ? 1 : 0))
                    continue;  // the sign needs the place
                QString decimal = plain.left(plain.size() - decimals);
                if (decimals > 0)
                    decimal += QLatin1Char('.') + plain.right(decimals);
                const double value = (negative ? QStringLiteral("-") + decimal : decimal).toDouble();
                const QString shown = formatFieldValue(value, spec);
                // Everything passed on here was chosen to fit, so asterisks are an error. ASSERT
                // ends the test at once, since reading such a text back would tell nothing more.
                ASSERT_FALSE(shown.contains(u'*')) << width << "," << decimals << " " << decimal.toStdString();
                const FieldParse back = parseFieldText(shown, spec);
                ASSERT_TRUE(back.ok()) << qPrintable(shown) << " " << qPrintable(back.error);
                // Compared exactly, without a tolerance. Digits such as "-00" give a negative
                // zero, for which plain zero is expected.
                EXPECT_EQ(back.value.toDouble(), value == 0 ? 0.0 : value)
                    << width << "," << decimals << " " << qPrintable(shown);
                ++checked;
            }
        }
    }
    // Guards against a test that passes because nearly everything was skipped. There are 184
    // combinations of width and decimals with 44 texts each, 8096 in all, before the skipped ones.
    EXPECT_GT(checked, 5000);
}

}  // namespace
