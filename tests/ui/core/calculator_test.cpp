/*
 * Drives a CalcEngine through key sequences and checks what it shows afterwards. The popup tests
 * mostly go through run(), which turns captions into engine calls and returns the display. The
 * inline tests set the display themselves and pass two hooks, so they can watch the text and the
 * value that leave the engine. Each test makes its own engine, so an error or a memory cannot leak
 * into another test. Within a test the state carries over from call to call, and the order of the
 * calls matters.
 */
#include "ui/core/calculator.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Presses the keys of the popup calculator, written with their captions and
// separated by blanks; digits and "." may be written together ("12.5").
QString run(CalcEngine &calc, const QString &keys)
{
    // Whole captions are compared before the first character is looked at. Otherwise "1/x" would
    // be typed as a number starting with 1, and "+/-" would arrive as a plus. Empty parts are
    // skipped, so an empty key text presses nothing and returns the display of the engine as it
    // stands.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (key == QLatin1String("CE"))
            calc.BCLEARENTRY();
        else if (key == QLatin1String("C"))
            calc.BCLEAR();
        else if (key == QLatin1String("Sq"))
            calc.DOOPERATION(QLatin1Char('S'));
        else if (key == QLatin1String("1/x"))
            calc.DOOPERATION(QLatin1Char('I'));
        else if (key == QLatin1String("x"))
            calc.DOOPERATION(QLatin1Char('*'));
        else if (key == QLatin1String("+/-"))
            calc.plusMinusKey();
        else if (key == QLatin1String("M+"))
            calc.BMEMPLUS();
        else if (key == QLatin1String("M-"))
            calc.BMEMMINUS();
        else if (key == QLatin1String("MR"))
            calc.BMEMRECALL();
        else if (key[0].isDigit() || key[0] == QLatin1Char('.')) {
            // A number is typed one character at a time, so "12.5" becomes digit 1, digit 2, the
            // point, digit 5.
            for (QChar c : key) {
                if (c == QLatin1Char('.'))
                    calc.dotKey();
                else
                    calc.digitKey(c);
            }
        } else
            calc.DOOPERATION(key[0]);
    }
    return calc.display;
}

// One row of the table: the keys for run() and the exact text expected afterwards. Results end in
// a point when they are whole ("7."), while a number still being entered keeps its typed form
// ("-12").
struct CalcCase {
    const char *keys;
    const char *display;
};

class PopupCalculatorTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(PopupCalculatorTest, StrictlyLeftToRight)
{
    CalcEngine calc;
    EXPECT_EQ(run(calc, QString::fromLatin1(GetParam().keys)), QString::fromLatin1(GetParam().display))
        << GetParam().keys;
}

// An operator first completes the one before it: "2 + 3 x" already shows 5, and "4 =" then makes
// 20. Percent after plus refers to the first operand: 15 % of 200 is 30, so 230 is shown. The
// product 9999999999999990 has sixteen digits and gives "Error".
INSTANTIATE_TEST_SUITE_P(
    Table, PopupCalculatorTest,
    ::testing::Values(CalcCase{"", "0.0"}, CalcCase{"5 / 0 =", "Error"}, CalcCase{"5 / 0 = +", "Error"},
                      CalcCase{"5 / 0 = CE +", "0.0"}, CalcCase{"5 / 0 = 3", "3"}, CalcCase{"2 + 3 x", "5."},
                      CalcCase{"2 + 3 x 4 =", "20."}, CalcCase{"3 + 4 =", "7."}, CalcCase{"3 + 4 = =", "10."},
                      CalcCase{"5 =", "5."}, CalcCase{"9 Sq", "3."}, CalcCase{"9 Sq =", "12."},
                      CalcCase{"200 + 15 %", "230."}, CalcCase{"50 % 20 =", "10."}, CalcCase{"2 ^ 10 =", "1024."},
                      CalcCase{"2 + 3 ^ 2 =", "34."}, CalcCase{"1 / 3 =", "0.3333333333333333"},
                      CalcCase{"0 1/x", "Error"}, CalcCase{"8 + 2 C", "0.0"}, CalcCase{"12 +/-", "-12"},
                      CalcCase{"999999999999999 x 10 =", "Error"}, CalcCase{"2.5 x 2 =", "5."}));

TEST(PopupCalculator, ErrorRefusesOperationsUntilADigit)
{
    CalcEngine calc;
    run(calc, QStringLiteral("5 / 0 ="));
    EXPECT_TRUE(calc.LERROR);
    calc.DOOPERATION(QLatin1Char('c'));  // a typed "c" does not leave the error state
    EXPECT_TRUE(calc.LERROR);
    run(calc, QStringLiteral("4"));
    EXPECT_FALSE(calc.LERROR);
    EXPECT_EQ(calc.display, QStringLiteral("4"));
}

TEST(PopupCalculator, Memory)
{
    // The memory line fills twelve places behind "M=", with the number to the right: ten blanks
    // and "5.". Taking the same 5 off again empties the line, and a recall must then leave the
    // display alone.
    CalcEngine calc;
    run(calc, QStringLiteral("5 M+"));
    EXPECT_EQ(calc.memoryLine, QStringLiteral("M=") + QString(10, QLatin1Char(' ')) + QStringLiteral("5."));
    run(calc, QStringLiteral("M-"));
    EXPECT_TRUE(calc.memoryLine.isEmpty());
    const QString before = calc.display;
    run(calc, QStringLiteral("MR"));
    EXPECT_EQ(calc.display, before);
}

TEST(PopupCalculator, SaveExitCompletesThePendingOperator)
{
    CalcEngine calc;
    run(calc, QStringLiteral("8 + 2"));
    EXPECT_EQ(calc.saveExit(), QStringLiteral("10."));
}

TEST(PopupCalculator, DisplayNormalisation)
{
    struct Case {
        const char *in;
        // "1.2." shows that the last point typed wins and the earlier one is dropped. Only the
        // text is checked; the caret starts behind the last character.
        const char *out;
    } cases[] = {{"1.2.", "12."}, {".", "0."}, {"00", "0"}, {"12.5", "12.5"}};
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.in);
        int caret = text.size();
        CalcEngine::normaliseDisplay(text, caret);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(PopupCalculator, FloatToString)
{
    CalcEngine calc;
    EXPECT_EQ(calc.FLOATTOSTRING(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(calc.FLOATTOSTRING(7), QStringLiteral("7."));
    EXPECT_EQ(calc.FLOATTOSTRING(-3), QStringLiteral("-3."));
    // A number too large for the display comes back as the word "Error", not in exponent form.
    EXPECT_EQ(calc.FLOATTOSTRING(1e16), QStringLiteral("Error"));
}

TEST(InlineCalculator, EqualsGoesThroughTheField)
{
    // The start value -1 is no result of the sum, so a 17 can only come from the second hook. It
    // is declared before the engine because that hook holds a reference to it.
    double value = -1;
    CalcEngine calc(CalcEngine::InlineHooks{[](const QString &t) { return QStringLiteral("[") + t + QStringLiteral("]"); },
                                            [&](double v) { value = v; }});
    calc.display = QStringLiteral("12");
    calc.DOOPERATION(QLatin1Char('+'));
    calc.AUTOCLEAR();
    calc.display = QStringLiteral("5");
    calc.DOOPERATION(QLatin1Char('='));
    // The brackets prove that the result passed through the first hook, and the comma that it got
    // there in the field's notation, not with the popup's point.
    EXPECT_EQ(calc.display, QStringLiteral("[17,]"));
    EXPECT_DOUBLE_EQ(value, 17);
    EXPECT_TRUE(calc.LINENTRY);
}

TEST(InlineCalculator, DivisionByZeroShowsErrorAndKeepsTheValue)
{
    double value = -1;
    CalcEngine calc(CalcEngine::InlineHooks{[](const QString &t) { return t; }, [&](double v) { value = v; }});
    calc.display = QStringLiteral("5");
    calc.DOOPERATION(QLatin1Char('/'));
    calc.AUTOCLEAR();
    calc.display = QStringLiteral("0");
    calc.DOOPERATION(QLatin1Char('='));
    EXPECT_EQ(calc.display, QStringLiteral("Error"));
    // The untouched -1 shows that no result was handed to the field.
    EXPECT_DOUBLE_EQ(value, -1);
    EXPECT_TRUE(calc.LERROR);
}

}  // namespace
