/*
 * Checks the calculator in two forms: as a popup worked by buttons or typed keys, and built into
 * number fields on a form. The popup tests read its display and the text it hands back, while the
 * field tests go through CalcFieldTest, which sets up a field with a second one behind it. Both
 * calculate strictly from left to right and show "Error" after a division by zero. Popups opened
 * by a field run modally, so their handler is registered before the field is triggered.
 */
#include "ui/calcsle.h"
#include "ui/popupcalc.h"
#include "ui/uiglobals.h"
#include "uitesthelpers.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Clicks the keys in the given order. An unknown caption ends only this helper, as ASSERT returns
// from the function it stands in; the calling test goes on with a recorded failure.
void clickKeys(POPUPCALC &calc, const QStringList &captions)
{
    for (const QString &c : captions) {
        QPushButton *b = calc.key(c);
        ASSERT_NE(b, nullptr) << c.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// The start value is rewritten in the calculator's own style: trailing zeros go, a whole number
// keeps its point, and an empty field opens as 0.0.
TEST(PopupCalc, OpensWithTheFieldsValue)
{
    EXPECT_EQ(POPUPCALC(nullptr, QStringLiteral("12.50")).display()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(POPUPCALC(nullptr, QStringLiteral("7")).display()->text(), QStringLiteral("7."));
    POPUPCALC empty(nullptr, QString());
    EXPECT_EQ(empty.display()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(empty.windowTitle(), QStringLiteral("Calculator"));
    EXPECT_EQ(empty.memoryText(), QStringLiteral("Memory Contents"));
}

// An operator key first finishes the pending operation, so pressing x already shows 5. The 4 then
// gives 5 x 4 = 20, where operator precedence would give 14.
TEST(PopupCalc, KeysEvaluateLeftToRight)
{
    POPUPCALC calc(nullptr, QString());
    ASSERT_TRUE(uitest::showActive(calc));
    clickKeys(calc, {QStringLiteral("2"), QStringLiteral("+"), QStringLiteral("3"), QStringLiteral("x")});
    EXPECT_EQ(calc.display()->text(), QStringLiteral("5."));
    clickKeys(calc, {QStringLiteral("4"), QStringLiteral("=")});
    EXPECT_EQ(calc.display()->text(), QStringLiteral("20."));
}

// Return works like the equals key. After the error an operator changes nothing, but a digit
// starts a new number. Only one decimal point survives: 3 followed by 1.2. ends as 312. with the
// point last.
TEST(PopupCalc, TypedKeysAndDivisionByZero)
{
    POPUPCALC calc(nullptr, QString());
    ASSERT_TRUE(uitest::showActive(calc));
    calc.display()->setFocus();
    QTest::keyClicks(calc.display(), QStringLiteral("5/0"));
    QTest::keyClick(calc.display(), Qt::Key_Return);
    EXPECT_EQ(calc.display()->text(), QStringLiteral("Error"));
    QTest::keyClicks(calc.display(), QStringLiteral("+"));
    EXPECT_EQ(calc.display()->text(), QStringLiteral("Error"));
    QTest::keyClicks(calc.display(), QStringLiteral("3"));
    EXPECT_EQ(calc.display()->text(), QStringLiteral("3"));
    QTest::keyClicks(calc.display(), QStringLiteral("x"));  // letters are swallowed
    EXPECT_EQ(calc.display()->text(), QStringLiteral("3"));
    QTest::keyClicks(calc.display(), QStringLiteral("1.2."));
    EXPECT_EQ(calc.display()->text(), QStringLiteral("312."));
}

// SAVE/EXIT finishes the pending 8 + 2 without an equals key. QUIT returns an empty text even
// though a 9 was entered, so the caller can tell it from a result.
TEST(PopupCalc, SaveExitHandsBackTheResultQuitNothing)
{
    POPUPCALC calc(nullptr, QString());
    ASSERT_TRUE(uitest::showActive(calc));
    clickKeys(calc, {QStringLiteral("8"), QStringLiteral("+"), QStringLiteral("2"), QStringLiteral("SAVE/EXIT")});
    EXPECT_EQ(calc.SEXPORT(), QStringLiteral("10."));
    POPUPCALC quit(nullptr, QStringLiteral("5"));
    ASSERT_TRUE(uitest::showActive(quit));
    clickKeys(quit, {QStringLiteral("9"), QStringLiteral("QUIT")});
    EXPECT_TRUE(quit.SEXPORT().isEmpty());
}

// M- takes the displayed 5 off again. With the memory back at zero the text is empty and does not
// return to the opening caption.
TEST(PopupCalc, Memory)
{
    POPUPCALC calc(nullptr, QString());
    ASSERT_TRUE(uitest::showActive(calc));
    clickKeys(calc, {QStringLiteral("5"), QStringLiteral("M+")});
    EXPECT_EQ(calc.memoryText(), QStringLiteral("M=          5."));
    clickKeys(calc, {QStringLiteral("M-")});
    EXPECT_TRUE(calc.memoryText().isEmpty());
}

// A calculator field on a form with a following field.
class CalcFieldTest : public ::testing::Test {
protected:
    // Builds the field and its follower, shows the form and puts the caret at the start of the
    // field. Call it once per test, since a widget accepts only one layout. The form owns
    // everything created here.
    template <class Field>
    Field *make()
    {
        auto *layout = new QVBoxLayout(&form);
        auto *f = new Field(&form);
        next = new QLineEdit(&form);
        layout->addWidget(f);
        layout->addWidget(next);
        f->setFIELDSPEC(UiFieldSpec{QLatin1Char('N'), 12, 2, QStringLiteral("999999999.99")});
        f->setVALUE(0.0);
        // The window has to be active before setFocus can take effect. EXPECT is used because
        // ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(uitest::showActive(form));
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Home);
        return f;
    }

    QWidget form;
    QLineEdit *next = nullptr;
};

TEST_F(CalcFieldTest, InlineCalculationWithEnter)
{
    auto *f = make<INLINECALCSLE>();
    f->setTEXTVALUE(f->SETFIELD(QString(), 1));
    // The caret goes in front of the decimal comma so that the typed digits land in the
    // whole-number part.
    f->setCursorPosition(f->TEXTVALUE().indexOf(QLatin1Char(',')));
    QTest::keyClicks(f, QStringLiteral("12+5"));
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(f->TEXTVALUE().trimmed(), QStringLiteral("17,00"));
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 17);
    EXPECT_TRUE(f->VALUECHANGED);
    EXPECT_TRUE(f->hasFocus());
    // The first Return only evaluated and kept the focus; with no calculation pending, the second
    // one moves on to the next field.
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
}

// After c has cleared the value, the * already evaluates 2 + 3 to 5, and 4= makes 20 of it. The
// caret is set again because clearing may have moved it.
TEST_F(CalcFieldTest, InlinePowerAndNoPrecedence)
{
    auto *f = make<INLINECALCSLE>();
    f->setCursorPosition(f->TEXTVALUE().indexOf(QLatin1Char(',')));
    QTest::keyClicks(f, QStringLiteral("2^10"));
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 1024);
    QTest::keyClicks(f, QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 0);
    f->setCursorPosition(f->TEXTVALUE().indexOf(QLatin1Char(',')));
    QTest::keyClicks(f, QStringLiteral("2+3*"));
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 5);
    QTest::keyClicks(f, QStringLiteral("4="));
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 20);
}

TEST_F(CalcFieldTest, InlineDivisionByZeroShowsErrorAndKeepsTheValue)
{
    auto *f = make<INLINECALCSLE>();
    f->setCursorPosition(f->TEXTVALUE().indexOf(QLatin1Char(',')));
    QTest::keyClicks(f, QStringLiteral("5/0="));
    EXPECT_EQ(f->TEXTVALUE(), QStringLiteral("Error"));
    EXPECT_TRUE(f->calculator().LERROR);
    // The 7 both clears the error and counts as input, so the value is 7 afterwards.
    QTest::keyClicks(f, QStringLiteral("7"));  // the next key clears the error
    EXPECT_FALSE(f->calculator().LERROR);
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 7);
}

// The popup is given the value with a decimal point, although the field shows a comma. 1234.5 +
// 1.5 gives 1236, and the field counts as modified just as if the user had typed it.
TEST_F(CalcFieldTest, DoubleClickOpensThePopupAndTakesTheResult)
{
    auto *f = make<CALCSLE>();
    f->setVALUE(1234.5);
    uitest::onNextModal([](QWidget *modal) {
        auto *calc = qobject_cast<POPUPCALC *>(modal);
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->display()->text(), QStringLiteral("1234.5"));
        QTest::mouseClick(calc->key(QStringLiteral("+")), Qt::LeftButton);
        QTest::mouseClick(calc->key(QStringLiteral("1")), Qt::LeftButton);
        QTest::mouseClick(calc->key(QStringLiteral(".")), Qt::LeftButton);
        QTest::mouseClick(calc->key(QStringLiteral("5")), Qt::LeftButton);
        QTest::mouseClick(calc->key(QStringLiteral("SAVE/EXIT")), Qt::LeftButton);
    });
    QTest::mouseDClick(f, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 1236);
    EXPECT_TRUE(f->isModified());
}

// 8 / 0 leaves the popup with an error text. The field keeps its 8 and beeps once instead of
// reading that text as a number.
TEST_F(CalcFieldTest, ErrorFromThePopupIsNotTakenAsANumber)
{
    auto *f = make<CALCSLE>();
    f->setVALUE(8.0);
    uitest::onNextModal([](QWidget *modal) {
        auto *calc = qobject_cast<POPUPCALC *>(modal);
        for (const char *k : {"/", "0", "SAVE/EXIT"})
            QTest::mouseClick(calc->key(QString::fromLatin1(k)), Qt::LeftButton);
    });
    // The beep count runs on across tests, so only the difference is compared.
    const int beeps = uibeep::count();
    f->SHOWCALC();
    EXPECT_DOUBLE_EQ(f->VALUE().toDouble(), 8);
    EXPECT_EQ(uibeep::count(), beeps + 1);
}

TEST_F(CalcFieldTest, ReadOnlyFieldDoesNotOpenTheCalculator)
{
    auto *f = make<CALCSLE>();
    f->setREADONLY(true);
    bool opened = false;
    // The handler closes whatever opens, so that a wrongly opened popup fails the test instead of
    // blocking it.
    QTimer *watch = uitest::onNextModal([&](QWidget *modal) {
        opened = true;
        modal->close();
    });
    QTest::mouseDClick(f, Qt::LeftButton);
    // A calculator would open at once or from a queued call; either way it
    // would have been seen (and closed) by now.
    uitest::runQueued();
    // The watcher has not fired, and left alive it could catch the next modal window while holding
    // references to locals of this test.
    delete watch;
    EXPECT_FALSE(opened);
}

}  // namespace
