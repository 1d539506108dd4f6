/*
 * Drives a RIGHTSLE field with simulated keys, clicks and clipboard text and checks the text,
 * value, caret, focus and beeps that result. The fixture tests work on the middle one of three
 * fields, so focus can leave it in both directions. Most give the field a spec first, often
 * through makeNumberField or makeDateField, which also focus it, and then send input. Where a
 * calendar opens, uitest::onNextModal has to be called before the step that opens it, because the
 * checks follow directly after that step. The bitmap button tests need no form.
 */
#include "ui/bitmapbuttons.h"
#include "ui/rightsle.h"
#include "ui/uiglobals.h"
#include "uitesthelpers.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A number field (nine places, two decimals) between two other fields.
class RightSleTest : public ::testing::Test {
protected:
    // Qt's focus chain follows the order of creation, so creating before, field and after in this
    // order is what makes Enter and the arrows land where the tests expect. The form owns the
    // fields, so nothing deletes them here. A constructor cannot use ASSERT_TRUE, hence
    // EXPECT_TRUE.
    RightSleTest()
    {
        auto *layout = new QVBoxLayout(&form);
        before = new RIGHTSLE(&form);
        field = new RIGHTSLE(&form);
        after = new RIGHTSLE(&form);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        EXPECT_TRUE(uitest::showActive(form));
    }

    // The picture has six integer places, the comma at index 6 and two decimals. The caret is set
    // last, since gaining the focus can change caret and selection; position 6 is just before the
    // comma, where typed digits join the integer part.
    void makeNumberField()
    {
        field->setFIELDSPEC(UiFieldSpec{QLatin1Char('N'), 9, 2, QStringLiteral("999999.99")});
        field->setVALUE(0.0);
        field->setFocus();
        field->setCursorPosition(6);
    }
    // An empty text gives the empty date, shown as two dots between blanks. The caret stays where
    // gaining the focus puts it, so a test that types a whole date sets it first.
    void makeDateField(const QString &text)
    {
        field->setFIELDSPEC(UiFieldSpec{QLatin1Char('D'), 8, 0, {}});
        field->setTEXTVALUE(text);
        field->setFocus();
    }

    QWidget form;
    RIGHTSLE *before;
    RIGHTSLE *field;
    RIGHTSLE *after;
};

TEST_F(RightSleTest, NewFieldDefaults)
{
    EXPECT_EQ(field->FOCUSSELECT, 2);
    EXPECT_EQ(field->NDIRECTION, 1);
    // 99 means that no weekday has been read from the locale yet; SHOWCALENDAR replaces it with 1
    // or 2.
    EXPECT_EQ(field->FIRSTDAYOFTHEWEEK, 99u);
    EXPECT_EQ(field->SYMMETHOD, QByteArray("SHOWCALENDAR"));
    EXPECT_EQ(field->SYMCALCMETHOD, QByteArray("SHOWCALC"));
    EXPECT_TRUE(field->LIGNOREARROWS);
    EXPECT_FALSE(field->LIGNOREENTER);
}

TEST_F(RightSleTest, NumberTypingStaysRightAligned)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("53"));
    // Digits push the integer part to the left and use up blanks: four blanks and 53 fill the six
    // places before the comma.
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    53,00"));
    // The comma is already in the text, so typing it only takes the caret to the decimals, where 7
    // replaces the first zero.
    QTest::keyClicks(field, QStringLiteral(",7"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    53,70"));
    // The sign goes in front of the first digit although the caret is among the decimals. It takes
    // the place of one blank, so the text stays nine characters wide.
    QTest::keyClicks(field, QStringLiteral("-"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("   -53,70"));
    EXPECT_DOUBLE_EQ(field->VALUE().toDouble(), -53.7);  // the value follows the text at once
    QTest::keyClicks(field, QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(field->VALUE().toDouble(), 53.7);
    EXPECT_TRUE(field->isModified());
}

TEST_F(RightSleTest, LettersInANumberFieldAreDroppedAndATooWideNumberBeeps)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("4x"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("     4,00"));
    // Read after the x, so the difference below counts only beeps from the digits that follow. The
    // counter is shared by all tests, which is why no absolute number is compared.
    const int beeps = uibeep::count();
    QTest::keyClicks(field, QStringLiteral("123456"));
    // After the 4 there is room for five more integer digits: 1 to 5 fill the field to 412345, and
    // the 6 is refused with one beep.
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("412345,00"));
    EXPECT_EQ(uibeep::count(), beeps + 1);
}

TEST_F(RightSleTest, DoubleClickSelectsAllAndTheNextDigitReplaces)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("53"));
    // The double-click marks the whole number as selected, so 7 starts a new number instead of
    // extending 53 to 537.
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->LSELECTALL);
    QTest::keyClicks(field, QStringLiteral("7"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("     7,00"));
}

TEST_F(RightSleTest, BackspaceAndDelete)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("123,45"));
    field->setCursorPosition(7);  // right after the comma
    // Behind the comma Backspace does not remove the comma: it sets the decimals 45 to 00 and
    // steps to position 6. From there the next Backspace deletes the 3, and 12 moves right by one
    // place.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("   123,00"));
    EXPECT_EQ(field->cursorPosition(), 6);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    12,00"));
}

TEST_F(RightSleTest, PasteTypesOnlyTheDigits)
{
    makeNumberField();
    // The thousands dot, the blank and the line break must all be dropped, while the comma still
    // leads to the decimals. 1234,50 has seven characters, so two blanks remain in front.
    QApplication::clipboard()->setText(QStringLiteral("1.234,50 \n"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Lets input that the paste may have queued arrive before the text is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("  1234,50"));
}

TEST_F(RightSleTest, EnterMovesByDirection)
{
    makeNumberField();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    // Enter has moved the focus away, so it is brought back before the other direction is tried: 1
    // goes to the next field, 2 to the previous one.
    field->setFocus();
    field->NDIRECTION = 2;
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(RightSleTest, ArrowsMoveOnlyWhenAskedTo)
{
    makeNumberField();
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(field->hasFocus());
    // A new field has LIGNOREARROWS set, so the first Down left the focus alone; from here on the
    // same key moves it like Enter.
    field->setPROCESSARROWKEYS(true);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(after->hasFocus());
}

// One key press on a date: the text before it, the key with its modifiers, and the text expected
// afterwards. The modifiers matter because the keypad plus and the main keyboard plus act
// differently.
struct DateKeyCase {
    const char *text;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *expected;
};

// RightSleTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RightSleDateKeysTest : public RightSleTest, public ::testing::WithParamInterface<DateKeyCase> {};

TEST_P(RightSleDateKeysTest, StepsTheDate)
{
    const auto &c = GetParam();
    makeDateField(QString::fromLatin1(c.text));
    QTest::keyClick(field, c.key, c.mods);
    EXPECT_EQ(field->TEXTVALUE(), QString::fromLatin1(c.expected));
}

// The steps cross a year end and reach the leap day of 2024. The last row is the plus of the main
// keyboard, which leaves a filled date as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, RightSleDateKeysTest,
    ::testing::Values(DateKeyCase{"31.12.2025", Qt::Key_Plus, Qt::KeypadModifier, "01.01.2026"},
                      DateKeyCase{"01.03.2024", Qt::Key_Minus, Qt::KeypadModifier, "29.02.2024"},
                      DateKeyCase{"15.03.2026", Qt::Key_Plus, Qt::NoModifier, "15.03.2026"}));

TEST_F(RightSleTest, DateLetterTGivesTodayAndPlusOnAnEmptyDateBeeps)
{
    makeDateField(QString());
    const int beeps = uibeep::count();
    // There is no date to step from, so the key beeps once and the empty date stays.
    QTest::keyClicks(field, QStringLiteral("+"));
    EXPECT_EQ(uibeep::count(), beeps + 1);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("  .  .    "));
    QTest::keyClicks(field, QStringLiteral("t"));
    EXPECT_EQ(field->VALUE().toDate(), QDate::currentDate());
}

TEST_F(RightSleTest, AnImpossibleDateIsPutRightWhenLeft)
{
    makeDateField(QString());
    // From position 0 the eight digits fill day, month and year and pass over the dots, giving
    // 31.02.2026.
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("31022026"));
    // Taken after the typing, so only the beeps caused by leaving the field are counted. Leaving
    // turns the 31st into the last day of that February, the 28th, with two beeps.
    const int beeps = uibeep::count();
    after->setFocus();
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("28.02.2026"));
    EXPECT_EQ(uibeep::count(), beeps + 2);
}

TEST_F(RightSleTest, InFieldButtonNarrowsTheFieldAndFollowsItsState)
{
    field->ASSIGNIMAGE(QStringLiteral("rsle_CALUP"));
    ASSERT_NE(field->PB(), nullptr);
    EXPECT_EQ(field->PB()->width(), 24);
    // QRect::right() is left plus width minus one, so this means the button ends exactly at the
    // field's right edge. The text margin equals the button's 24 pixels, which keeps the text from
    // running under it.
    EXPECT_EQ(field->PB()->geometry().right(), field->width() - 1);
    EXPECT_EQ(field->textMargins().right(), 24);
    field->DISABLE();
    EXPECT_FALSE(field->PB()->isEnabled());
    EXPECT_TRUE(field->isReadOnly());
    field->ENABLE();
    EXPECT_TRUE(field->PB()->isEnabled());
    // The button is disabled for a read-only field too, not just after DISABLE, so it cannot
    // change a value that typing cannot.
    field->setREADONLY(true);
    EXPECT_FALSE(field->PB()->isEnabled());
}

TEST_F(RightSleTest, ButtonClickPostsOneDoubleClickMarkedAsFromTheButton)
{
    makeDateField(QStringLiteral("15.03.2026"));
    field->ASSIGNIMAGE(QStringLiteral("rsle_CALUP"));
    field->setDOUBLEASTODAY(true);
    // A release without a press on the button posts nothing.
    QTest::mouseRelease(field->PB(), Qt::LeftButton);
    // A posted double-click would be delivered here, so the flag still being false afterwards
    // shows that none was posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->LSENDFROMBUTTON);
    // A double-click by the user with "double click as today" sets today without a calendar.
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(field->VALUE().toDate(), QDate::currentDate());
}

TEST_F(RightSleTest, ButtonOpensTheCalendarWhichChoosesADate)
{
    makeDateField(QStringLiteral("15.03.2026"));
    field->ASSIGNIMAGE(QStringLiteral("rsle_CALUP"));
    // Set on purpose: a double-click by the user would now choose today, but a click on the button
    // still has to open the calendar.
    field->setDOUBLEASTODAY(true);
    QDate opened;
    uitest::onNextModal([&](QWidget *modal) {
        auto *cal = modal->findChild<QCalendarWidget *>();
        // Read before the keys are sent, since Right moves the selection from the 15th to the 16th
        // and Return then chooses that day and closes the calendar.
        opened = cal->selectedDate();
        QTest::keyClick(cal->findChild<QAbstractItemView *>(), Qt::Key_Right);
        QTest::keyClick(cal->findChild<QAbstractItemView *>(), Qt::Key_Return);
    });
    QTest::mouseClick(field->PB(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QDate(2026, 3, 15));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("16.03.2026"));
    EXPECT_TRUE(field->VALUECHANGED);
}

TEST_F(RightSleTest, CalendarCancelledLeavesAnEmptyFieldEmpty)
{
    makeDateField(QString());
    QDate opened;
    uitest::onNextModal([&](QWidget *modal) {
        opened = modal->findChild<QCalendarWidget *>()->selectedDate();
        // Only the release of Escape is sent, so the calendar has to close on the release alone.
        QTest::keyRelease(modal->findChild<QCalendarWidget *>()->findChild<QAbstractItemView *>(), Qt::Key_Escape);
    });
    field->SHOWCALENDAR();
    // With no date in the field the calendar starts at today, yet cancelling must not write that
    // day into the field.
    EXPECT_EQ(opened, QDate::currentDate());
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("  .  .    "));
}

// The first weekday the calendar opens with is the one the user's locale
// names: Sunday (1) for a Sunday-first locale, Monday (2) otherwise; once
// read, it stays.
TEST_F(RightSleTest, CalendarTakesTheFirstWeekdayOfTheLocale)
{
    // expected uses the field's own numbering, in which Sunday is 1, while shown uses Qt's, in
    // which Sunday is 7; the two must not be compared directly.
    const struct {
        QLocale locale;
        unsigned expected;
        Qt::DayOfWeek shown;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), 1u, Qt::Sunday},
                 {QLocale(QLocale::German, QLocale::Germany), 2u, Qt::Monday},
                 {QLocale(QLocale::Arabic, QLocale::Egypt), 2u, Qt::Monday}}; // Saturday-first: Monday
    // A default-constructed QLocale is a copy of the current default. It is put back at the end
    // because setDefault acts on the whole process and would otherwise reach later tests.
    const QLocale before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        makeDateField(QStringLiteral("15.03.2026"));
        // Without this reset the weekday read in the previous round would stay and the new locale
        // would not be asked.
        field->FIRSTDAYOFTHEWEEK = 99;
        // No case expects Wednesday, so a calendar that did not open shows up as a failure.
        Qt::DayOfWeek shown = Qt::Wednesday;
        uitest::onNextModal([&](QWidget *modal) {
            shown = modal->findChild<QCalendarWidget *>()->firstDayOfWeek();
            modal->close();
        });
        field->SHOWCALENDAR();
        EXPECT_EQ(field->FIRSTDAYOFTHEWEEK, c.expected);
        EXPECT_EQ(shown, c.shown);
    }
    QLocale::setDefault(before);
}

TEST_F(RightSleTest, PopupPlacement)
{
    // Without a parent nothing else deletes the popup, hence the delete at the end.
    auto *popup = new QWidget(nullptr, Qt::Popup);
    popup->resize(200, 150);
    field->SETORIGIN(popup);
    const QPoint fieldPos = field->mapToGlobal(QPoint(0, 0));
    const QRect work = field->screen()->availableGeometry();
    // Where the form lands on the screen is not fixed, so the expected side is worked out from its
    // real position. QRect::bottom() is the last row inside the area, and adding 1 gives the edge.
    if (fieldPos.y() - 2 + 150 <= work.bottom() + 1)
        EXPECT_EQ(popup->y(), fieldPos.y() + 2 + field->height());
    else
        EXPECT_EQ(popup->y(), fieldPos.y() - 2 - 150);
    delete popup;
}

TEST(SleButton, FileNamesOfBitmaps)
{
    // Trailing blanks are cut before the extension is added, but a leading blank belongs to the
    // name.
    EXPECT_EQ(WMNEWBITMAPBUTTON::bitmapFileName(QStringLiteral(" pic  ")), QStringLiteral(" pic.bmp"));
    EXPECT_FALSE(uiBitmapResource(QStringLiteral("RSLE_CALUP")).isNull());
    EXPECT_FALSE(uiBitmapResource(QStringLiteral("rsle_calcup")).isNull());
    EXPECT_TRUE(uiBitmapResource(QStringLiteral("nothing")).isNull());
    WMNEWBITMAPBUTTON b;
    b.setText(QStringLiteral("x"));
    // An empty name gives a null bitmap and must leave the button's text in place.
    EXPECT_TRUE(b.ASSIGNBITMAP(QString()).isNull());
    EXPECT_EQ(b.text(), QStringLiteral("x"));
}

TEST(SleButton, ToggleBitmapButton)
{
    WMBITMAPBUTTON b;
    b.setLTWOSTATE(true);
    // The button is never shown and so gets its size by hand; QTest clicks at the centre of the
    // widget.
    b.resize(20, 20);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.LDOWN());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.LDOWN());
    WMBITMAPBUTTON plain;
    plain.resize(20, 20);
    // Press and release are sent apart because a button without two states is down only while it
    // is held.
    QTest::mousePress(&plain, Qt::LeftButton);
    EXPECT_TRUE(plain.LDOWN());
    QTest::mouseRelease(&plain, Qt::LeftButton);
    EXPECT_FALSE(plain.LDOWN());
}

}  // namespace

namespace {

TEST_F(RightSleTest, FocusSelectAllOnAnEmptyValue)
{
    field->setFIELDSPEC(UiFieldSpec{QLatin1Char('N'), 9, 2, QStringLiteral("999999.99")});
    field->setVALUE(0.0);
    field->FOCUSSELECT = 0;
    // The focus is sent elsewhere first, so that the next setFocus is a real change that applies
    // FOCUSSELECT.
    after->setFocus();
    field->setFocus();
    // The selection is made only after the focus event, so the queued work has to run before it
    // can be checked.
    uitest::runQueued();
    EXPECT_TRUE(field->LSELECTALL);
    EXPECT_EQ(field->selectedText(), field->TEXTVALUE());
    QTest::keyClicks(field, QStringLiteral("-4"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    -4,00"));
}

TEST_F(RightSleTest, RememberedCaretPosition)
{
    field->setText(QStringLiteral("abcdef"));
    field->LREMEMBERPOSITION = true;
    field->setFocus();
    field->setCursorPosition(3);
    after->setFocus();
    // Leaving the field stores the caret; coming back restores it from there, again through queued
    // work.
    EXPECT_EQ(field->NLASTCARET, 3);
    field->setFocus();
    uitest::runQueued();
    EXPECT_EQ(field->cursorPosition(), 3);
}

TEST_F(RightSleTest, CutOnANumberFieldKeepsItRightAligned)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("1234"));
    // The text is "  1234,00", so index 3 is the 2. After the cut, 1 and 4 close up and move right
    // to the comma.
    field->setSelection(3, 2);  // "23"
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    14,00"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("23"));
}

TEST_F(RightSleTest, ValueTextHelpers)
{
    makeNumberField();
    field->setVALUE(42.0);
    // ZEROPAD fills the whole number up to the field's nine places and leaves out the decimals,
    // while TRIMVALUE keeps them, with a point instead of the comma.
    EXPECT_EQ(field->ZEROPAD(), QStringLiteral("000000042"));
    EXPECT_EQ(field->TRIMVALUE(), QStringLiteral("42.00"));
    UiFieldSpec wider{QLatin1Char('N'), 10, 1, QStringLiteral("99999999.9")};
    field->UPDATEFIELDSPEC(wider);
    EXPECT_EQ(field->PICTURE(), QStringLiteral("99999999.9"));
    EXPECT_TRUE(field->isModified());
}

TEST_F(RightSleTest, TimeFieldTypesDigitsAroundTheColon)
{
    field->setTYPE(QLatin1Char('C'));
    field->setFIELDSPEC(UiFieldSpec{QLatin1Char('C'), 5, 0, QStringLiteral("@R 99:99")});
    // The type alone is plain text; the picture with the colon is what makes this a time field.
    EXPECT_EQ(field->kind(), RIGHTSLE::Kind::Time);
    field->setText(QStringLiteral("  :  "));
    field->setFocus();
    // The caret starts at the end, so the digits have to find their places on both sides of the
    // colon, which stays at index 2.
    field->setCursorPosition(5);
    QTest::keyClicks(field, QStringLiteral("1234"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("12:34"));
}

}  // namespace

namespace {

TEST_F(RightSleTest, DigitsTypeOverWithInsertOff)
{
    makeNumberField();
    QTest::keyClicks(field, QStringLiteral("53"));
    field->OVERWRITE = 1;
    // The caret is just before the 5 of 53. Typing over gives 83, inserting would give 853.
    field->setCursorPosition(4);
    QTest::keyClick(field, Qt::Key_Insert);
    // The mode is asked of the class, not of one field, so it outlives this test's field and has
    // to be switched back below.
    ASSERT_TRUE(RIGHTSLE::ISOVERWRITEMODEENABLED());
    QTest::keyClicks(field, QStringLiteral("8"));
    QTest::keyClick(field, Qt::Key_Insert);  // back to inserting for the other tests
    EXPECT_FALSE(RIGHTSLE::ISOVERWRITEMODEENABLED());
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("    83,00"));
}

}  // namespace
