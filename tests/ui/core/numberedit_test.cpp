/*
 * Types into a number field key by key and compares text, caret and beeps after each step.
 * PROCESSNUM takes a state, a key and the configuration and returns a new state, which the fixture
 * stores so that the next key builds on it. The number stays right-aligned in the width of its
 * picture throughout. The last test covers SETFIELD, which formats a whole text at once.
 */
#include "ui/core/numberedit.h"

#include <gtest/gtest.h>

namespace {

// A nine-place number field with two decimals under German settings.
class NumberEditTest : public ::testing::Test {
protected:
    NumberEditTest()
    {
        config.picture = QStringLiteral("999999.99");
        config.stripChars = NumFieldConfig::defaultStripChars();
        state.text = QStringLiteral("     0,00");
        state.selStart = state.selEnd = 6;  // just left of the comma
    }

    // Each character is a key of its own, so a test sees only the state after the last one.
    void type(const QString &keys)
    {
        for (QChar c : keys)
            apply(NumKey::character(c));
    }
    void press(NumKeyCode code) { apply(NumKey::press(code)); }
    void apply(const NumKey &key)
    {
        // The returned state must replace the old one, or each key would start again from the same
        // text. Beeps are added up over the whole test.
        const NumEditResult r = PROCESSNUM(state, key, config);
        beeps += r.beep ? 1 : 0;
        state = r.state;
    }
    // Positions count from 0. This is the caret only while nothing is selected, when start and end
    // are equal.
    int caret() const { return state.selStart; }

    NumFieldConfig config;
    NumFieldState state;
    int beeps = 0;
};

TEST_F(NumberEditTest, TypingStaysRightAligned)
{
    type(QStringLiteral("5"));
    EXPECT_EQ(state.text, QStringLiteral("     5,00"));
    type(QStringLiteral("3"));
    EXPECT_EQ(state.text, QStringLiteral("    53,00"));
    // The caret stays left of the comma while the digits move left past it, so the next digit is
    // again appended to the integer part.
    EXPECT_EQ(caret(), 6);
    type(QStringLiteral(","));
    EXPECT_EQ(caret(), 7);
    type(QStringLiteral("7"));
    EXPECT_EQ(state.text, QStringLiteral("    53,70"));
    EXPECT_EQ(caret(), 8);
    // The sign can be typed with the caret in the decimals; it goes in front of the number, and a
    // plus takes it away again.
    type(QStringLiteral("-"));
    EXPECT_EQ(state.text, QStringLiteral("   -53,70"));
    type(QStringLiteral("+"));
    EXPECT_EQ(state.text, QStringLiteral("    53,70"));
}

TEST_F(NumberEditTest, DecimalsFillFromTheLeftAndTheLastDigitDropsOff)
{
    type(QStringLiteral("5.12"));
    EXPECT_EQ(state.text, QStringLiteral("     5,12"));
    // Both decimal places are filled and the caret stands behind them, so the 9 finds no place.
    // The point typed earlier worked like the comma.
    type(QStringLiteral("9"));
    EXPECT_EQ(state.text, QStringLiteral("     5,12"));
}

TEST_F(NumberEditTest, SelectAllReplacesTheNumber)
{
    state.text = QStringLiteral("    53,70");
    state.selStart = 0;
    state.selEnd = 9;
    // The flag is set together with the full selection; the next key then replaces the number
    // instead of editing it.
    state.selectAll = true;
    type(QStringLiteral("7"));
    EXPECT_EQ(state.text, QStringLiteral("     7,00"));
    EXPECT_FALSE(state.selectAll);
}

TEST_F(NumberEditTest, SelectAllThenMinusGivesAPendingSign)
{
    state.text = QStringLiteral("    53,70");
    state.selStart = 0;
    state.selEnd = 9;
    state.selectAll = true;
    type(QStringLiteral("-"));
    // A zero is shown without a sign, so the minus is remembered in the state and put in front
    // once the 4 arrives.
    EXPECT_TRUE(state.negativePending);
    EXPECT_EQ(state.text, QStringLiteral("     0,00"));
    type(QStringLiteral("4"));
    EXPECT_EQ(state.text, QStringLiteral("    -4,00"));
    EXPECT_FALSE(state.negativePending);
}

TEST_F(NumberEditTest, SelectAllBackspaceGivesZero)
{
    state.text = QStringLiteral("    53,70");
    state.selStart = 0;
    state.selEnd = 9;
    state.selectAll = true;
    press(NumKeyCode::Backspace);
    EXPECT_EQ(state.text, QStringLiteral("     0,00"));
}

TEST_F(NumberEditTest, BackspaceAfterTheSeparatorClearsTheDecimals)
{
    state.text = QStringLiteral("    53,70");
    // Caret 7 is just behind the comma. Backspace there clears both decimals at once and moves to
    // the left of the comma, which itself stays.
    state.selStart = state.selEnd = 7;
    press(NumKeyCode::Backspace);
    EXPECT_EQ(state.text, QStringLiteral("    53,00"));
    EXPECT_EQ(caret(), 6);
}

TEST_F(NumberEditTest, BackspaceAfterAThousandsSeparatorTakesTheDigitBeforeIt)
{
    config.picture = QStringLiteral("9,999.99");
    state.text = QStringLiteral("1.234,00");
    // The caret stands behind the grouping point. That point comes from the picture and cannot be
    // deleted alone, so the 1 goes and the point disappears with it.
    state.selStart = state.selEnd = 2;
    press(NumKeyCode::Backspace);
    EXPECT_EQ(state.text, QStringLiteral("  234,00"));
}

TEST_F(NumberEditTest, DigitInTheLeadingBlanksGoesInFrontOfTheNumber)
{
    state.text = QStringLiteral("    53,00");
    // The caret lies among the leading blanks, yet no gap arises: the 1 joins the number directly.
    state.selStart = state.selEnd = 1;
    type(QStringLiteral("1"));
    EXPECT_EQ(state.text, QStringLiteral("   153,00"));
}

TEST_F(NumberEditTest, ANumberTooWideBeepsAndStays)
{
    state.text = QStringLiteral("123456,00");
    state.selStart = state.selEnd = 6;
    // All six integer places are taken. The key is refused as a whole, and no digit is pushed out.
    type(QStringLiteral("7"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(state.text, QStringLiteral("123456,00"));
}

TEST_F(NumberEditTest, LettersAreDropped)
{
    type(QStringLiteral("a"));
    EXPECT_EQ(state.text, QStringLiteral("     0,00"));
    type(QStringLiteral("4x2"));
    EXPECT_EQ(state.text, QStringLiteral("    42,00"));
}

TEST_F(NumberEditTest, OverwriteReplacesTheDigitRightOfTheCaret)
{
    config.overwriteSetting = 1;
    state.text = QStringLiteral("    53,00");
    // Position 4 is just left of the 5, which the 8 replaces; inserting it would give 853. Both
    // the setting and the last argument are switched on here.
    state.selStart = state.selEnd = 4;
    const NumEditResult r = PROCESSNUM(state, NumKey::character(QLatin1Char('8')), config, true);
    EXPECT_EQ(r.state.text, QStringLiteral("    83,00"));
}

TEST_F(NumberEditTest, WholeNumbersWithoutDecimals)
{
    config.picture = QStringLiteral("9999");
    state.text = QStringLiteral("   0");
    state.selStart = state.selEnd = 4;
    type(QStringLiteral("12"));
    EXPECT_EQ(state.text, QStringLiteral("  12"));
    // 3 and 4 fill the four places, and the 5 is refused with the only beep.
    type(QStringLiteral("345"));
    EXPECT_EQ(state.text, QStringLiteral("1234"));
    EXPECT_EQ(beeps, 1);
}

TEST(SetField, ReadsStripsAndFormats)
{
    NumFieldConfig config;
    config.picture = QStringLiteral("9,999.99");
    config.stripChars = NumFieldConfig::defaultStripChars() + QStringLiteral("€");
    // Starts as true to show that SETFIELD resets a pending sign.
    bool pending = true;
    EXPECT_EQ(SETFIELD(QStringLiteral("1.234,5 €"), 1, config, pending), QStringLiteral("1.234,50"));
    EXPECT_FALSE(pending);
    // The second argument carries the sign, so an unsigned "99" with -1 comes out negative.
    EXPECT_EQ(SETFIELD(QStringLiteral("99"), -1, config, pending), QStringLiteral("  -99,00"));
}

}  // namespace
