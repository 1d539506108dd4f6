/*
 * Checks the edit control with a built-in button: its numbering and drawing, how it calls its
 * owner window, and how it steps and corrects dates. The owner is reached through an invokable
 * method of a fixed name, which ClassForm supplies and which records each call. The date tests
 * give the control a date field specification first and then work on its inner edit. A last test
 * covers the function that sets a style on the controls within an area.
 */
#include "ui/ccbuttonsle.h"
#include "classform.h"
#include "ui/core/datefunctions.h"
#include "ui/uiglobals.h"
#include "uitesthelpers.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The ids come from a counter shared by all controls. Others may have been created earlier in the
// run, so only a lower bound and the step of one are checked.
TEST(CcButtonSle, EditIdsCountUp)
{
    CCBUTTONSLE first;
    CCBUTTONSLE second;
    EXPECT_GE(first.editId(), 1920);
    EXPECT_EQ(second.editId(), first.editId() + 1);
    EXPECT_TRUE(first.OSLE()->isReadOnly());
}

// The pressed triangle is the same shape moved one pixel right and down, for example from (4, 6)
// to (5, 7).
TEST(CcButtonSle, TrianglePoints)
{
    CCDROPDOWNSLE c;
    c.resize(100, 20);
    EXPECT_EQ(c.trianglePoints(false), QPolygon({QPoint(4, 6), QPoint(7, 9), QPoint(10, 6)}));
    EXPECT_EQ(c.trianglePoints(true), QPolygon({QPoint(5, 7), QPoint(8, 10), QPoint(11, 7)}));
    EXPECT_EQ(c.buttonRect().width(), 20);
}

// Key Down and a mouse release on the button both reach SLEBUTTONUP, told apart by the byKeyboard
// flag. The owner receives the inner edit, not the surrounding control.
TEST(CcButtonSle, DownReleaseAndClickCallTheOwner)
{
    ClassForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *control = new CCDROPDOWNSLE(&form);
    layout->addWidget(control);
    control->SETTOOLTIPTEXT(QStringLiteral("Zur nächsten Klasse springen"));
    EXPECT_TRUE(control->HYPERLABEL().startsWith(QLatin1String("CCBUTTON")));
    ASSERT_TRUE(uitest::showActive(form));
    control->OSLE()->setFocus();
    QTest::keyClick(control->OSLE(), Qt::Key_Down);
    EXPECT_EQ(form.calls, 1);
    EXPECT_TRUE(form.lastByKeyboard);
    EXPECT_EQ(form.lastEdit, control->OSLE());
    const QPoint onButton = control->buttonRect().center();
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_TRUE(control->pressed());
    EXPECT_EQ(form.calls, 1);  // no SLEBUTTONDOWN on this owner: the press calls nothing
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_FALSE(control->pressed());
    EXPECT_EQ(form.calls, 2);
    EXPECT_FALSE(form.lastByKeyboard);
}

// One key press on a date text. An empty expected value stands for today's date, which cannot be
// written into a fixed table.
struct StepCase {
    const char *text;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *expected;
};

class CcButtonDateKeysTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CcButtonDateKeysTest, StepsDaysMonthsAndYears)
{
    const auto &c = GetParam();
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *control = new CCBUTTONSLE(&form);
    layout->addWidget(control);
    control->setFIELDSPEC(UiFieldSpec{QLatin1Char('D'), 8, 0, {}});
    control->setTEXTVALUE(QString::fromLatin1(c.text));
    ASSERT_TRUE(uitest::showActive(form));
    control->OSLE()->setFocus();
    // The keypad flag is added to every case, so the steps are tested with the plus and minus of
    // the number pad.
    QTest::keyClick(control->OSLE(), c.key, c.mods | Qt::KeypadModifier);
    const QString expected = QString::fromLatin1(c.expected);
    EXPECT_EQ(control->TEXTVALUE(), expected.isEmpty() ? uidate::toText(QDate::currentDate()) : expected);
}

// Plain keys step by a day, Ctrl by a month and Shift by a year; with both held, the month step
// wins. A day that the target month lacks becomes its last day: 31.01.2024 plus a month is
// 29.02.2024, and 29.02.2024 minus a year is 28.02.2023. An empty field takes today's date with
// either key.
INSTANTIATE_TEST_SUITE_P(
    Table, CcButtonDateKeysTest,
    ::testing::Values(StepCase{"31.01.2024", Qt::Key_Plus, Qt::NoModifier, "01.02.2024"},
                      StepCase{"31.01.2024", Qt::Key_Plus, Qt::ControlModifier, "29.02.2024"},
                      StepCase{"31.01.2024", Qt::Key_Plus, Qt::ShiftModifier, "31.01.2025"},
                      StepCase{"31.01.2024", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "29.02.2024"},
                      StepCase{"31.03.2023", Qt::Key_Minus, Qt::ControlModifier, "28.02.2023"},
                      StepCase{"29.02.2024", Qt::Key_Minus, Qt::ShiftModifier, "28.02.2023"},
                      StepCase{"", Qt::Key_Plus, Qt::NoModifier, ""},
                      StepCase{"", Qt::Key_Minus, Qt::NoModifier, ""}));

TEST(CcButtonSle, ImpossibleDateIsPutRightWithTwoBeeps)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *control = new CCBUTTONSLE(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(control);
    layout->addWidget(other);
    control->setFIELDSPEC(UiFieldSpec{QLatin1Char('D'), 8, 0, {}});
    ASSERT_TRUE(uitest::showActive(form));
    control->OSLE()->setFocus();
    control->OSLE()->setText(QStringLiteral("31.02.2025"));
    // setText clears the modified flag, so it is set by hand to make the text count as typed by
    // the user.
    control->OSLE()->setModified(true);
    const int beeps = uibeep::count();
    // Leaving the field triggers the check, which pulls 31.02.2025 back to the last day of that
    // month.
    other->setFocus();
    EXPECT_EQ(control->TEXTVALUE(), QStringLiteral("28.02.2025"));
    EXPECT_EQ(uibeep::count(), beeps + 2);
}

}  // namespace

namespace {

// The area is given as left, right, top, bottom. It runs from 0 to 110 across and 0 to 50 down, so
// c at x = 200 stays out. The second call with false takes the style off again.
TEST(SetStyleInArea, TouchesControlsWithEdgesIncluded)
{
    QWidget window;
    window.resize(300, 200);
    auto *a = new QLineEdit(&window);
    a->setGeometry(10, 10, 100, 20);
    auto *b = new QLineEdit(&window);
    b->setGeometry(10, 50, 100, 20);
    auto *c = new QLineEdit(&window);
    c->setGeometry(200, 10, 50, 20);
    const QList<QWidget *> touched = SETSTYLEINAREA(ControlStyle::ReadOnly, true, 0, 110, 0, 50, &window);
    EXPECT_EQ(touched.size(), 2);  // a, and b whose top edge lies on the area's bottom edge
    EXPECT_TRUE(a->isReadOnly());
    EXPECT_TRUE(b->isReadOnly());
    EXPECT_FALSE(c->isReadOnly());
    SETSTYLEINAREA(ControlStyle::ReadOnly, false, 0, 110, 0, 50, &window);
    EXPECT_FALSE(a->isReadOnly());
}

}  // namespace
