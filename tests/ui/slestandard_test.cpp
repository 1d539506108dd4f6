/*
 * Checks the standard entry controls SLESTANDARD, MLESTANDARD and CMBSTANDARD on a shown form: how
 * keys move the focus, what entering a field does to text, caret, typing mode and colour, and how
 * key, focus and validity blocks are run. Most behaviour hangs on focus changes, so the form has
 * to be active first, and where a control puts off its reaction uitest::runQueued comes before the
 * check. Colours and font come from uiglobals, which reads a global value store and has defaults
 * for what is missing there.
 */
#include "ui/slestandard.h"
#include "ui/uiglobals.h"
#include "uitesthelpers.h"

#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Three standard fields on a form, in tab order.
class SleStandardTest : public ::testing::Test {
protected:
    SleStandardTest()
    {
        auto *layout = new QVBoxLayout(&form);
        // The loop variable is a reference to the array element, so each new field is stored in
        // fields; created in this order, they also follow each other in the focus chain.
        for (auto *&f : fields) {
            f = new SLESTANDARD(&form);
            layout->addWidget(f);
        }
        EXPECT_TRUE(uitest::showActive(form));
    }

    QWidget form;
    SLESTANDARD *fields[3];
};

TEST_F(SleStandardTest, EnterAndDownMoveToTheNextFieldUpToThePrevious)
{
    fields[0]->setFocus();
    QTest::keyClick(fields[0], Qt::Key_Return);
    EXPECT_TRUE(fields[1]->hasFocus());
    QTest::keyClick(fields[1], Qt::Key_Down);
    EXPECT_TRUE(fields[2]->hasFocus());
    QTest::keyClick(fields[2], Qt::Key_Up);
    EXPECT_TRUE(fields[1]->hasFocus());
    // Key_Enter is the Enter key of the keypad and must act like Key_Return.
    QTest::keyClick(fields[1], Qt::Key_Enter);
    EXPECT_TRUE(fields[2]->hasFocus());
}

// Enter in a field of a dialog: two fields, then a first button (never
// marked default) and the second button, marked default or not, enabled or not.
struct DialogEnterCase {
    const char *name;
    bool markDefault;
    bool autoDefault;  // a dialog without a marked default makes its first auto-default button the default
    bool defaultEnabled;
    // Starts in the second field, so that the focus moves on to the first button instead of to
    // another field.
    bool fromLastField;
    int clicksOfSecond;
    int clicksOfFirst;
};

// Runs each case in a dialog of its own, as default and auto-default buttons are a matter of
// QDialog and do not exist on the plain form of SleStandardTest.
class SleStandardDialogEnterTest : public ::testing::TestWithParam<DialogEnterCase> {};

TEST_P(SleStandardDialogEnterTest, EnterMovesOnAndPressesOnlyTheMarkedDefaultButton)
{
    const DialogEnterCase c = GetParam();
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    SLESTANDARD *dialogFields[2];
    for (auto *&f : dialogFields) {
        f = new SLESTANDARD(&dialog);
        layout->addWidget(f);
    }
    auto *first = new QPushButton(QStringLiteral("Erster"), &dialog);
    auto *second = new QPushButton(QStringLiteral("Zweiter"), &dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    // QPushButton makes itself auto-default inside a dialog, so it is set explicitly for both
    // buttons, also when it is to be off.
    first->setAutoDefault(c.autoDefault);
    second->setAutoDefault(c.autoDefault);
    second->setDefault(c.markDefault);
    second->setEnabled(c.defaultEnabled);
    int firstClicks = 0;
    int secondClicks = 0;
    QObject::connect(first, &QPushButton::clicked, [&] { ++firstClicks; });
    QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
    ASSERT_TRUE(uitest::showActive(dialog));

    SLESTANDARD *from = dialogFields[c.fromLastField ? 1 : 0];
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Return);
    // The cast gives both branches of the condition one pointer type, QWidget. The focus moves on
    // in every case, whether or not a button was pressed as well.
    EXPECT_TRUE((c.fromLastField ? static_cast<QWidget *>(first) : dialogFields[1])->hasFocus());
    EXPECT_EQ(secondClicks, c.clicksOfSecond);
    EXPECT_EQ(firstClicks, c.clicksOfFirst);
}

// A disabled default button is not pressed, and no other button steps in for it. In the last case
// nothing is marked, but the dialog treats its first auto-default button as the default, so that
// one gets the click.
INSTANTIATE_TEST_SUITE_P(
    Cases, SleStandardDialogEnterTest,
    ::testing::Values(DialogEnterCase{"DefaultButton", true, false, true, false, 1, 0},
                      // moving onto an auto-default button does not make it the one pressed
                      DialogEnterCase{"DefaultButtonFromLastField", true, true, true, true, 1, 0},
                      DialogEnterCase{"DisabledDefaultButton", true, false, false, false, 0, 0},
                      DialogEnterCase{"NoDefaultButton", false, false, true, false, 0, 0},
                      DialogEnterCase{"NoDefaultButtonFromLastField", false, false, true, true, 0, 0},
                      DialogEnterCase{"FirstAutoDefaultButton", false, true, true, false, 0, 1}),
    [](const ::testing::TestParamInfo<DialogEnterCase> &info) { return std::string(info.param.name); });

TEST_F(SleStandardTest, EnteringATextFieldTrimsItAndPutsTheCaretAtTheStart)
{
    fields[1]->setText(QStringLiteral("  abc  "));
    fields[1]->setFocus(Qt::TabFocusReason);
    // Blanks are removed on both sides when the field is entered, and nothing is selected, so
    // typing adds to the text instead of replacing it.
    EXPECT_EQ(fields[1]->text(), QStringLiteral("abc"));
    EXPECT_EQ(fields[1]->cursorPosition(), 0);
    EXPECT_FALSE(fields[1]->hasSelectedText());
}

TEST_F(SleStandardTest, EnteringANumberFieldPutsTheCaretAfterTheNumberAndTypesOver)
{
    fields[1]->setFieldSpec(UiFieldSpec{QLatin1Char('N'), 4, 0, {}});
    fields[1]->setText(QStringLiteral("  12"));
    fields[1]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(fields[1]->text(), QStringLiteral("12"));
    // The leading blanks are gone, so position 2 is right after the 12.
    EXPECT_EQ(fields[1]->cursorPosition(), 2);
    EXPECT_TRUE(fields[1]->overwriteMode());
    fields[1]->setCursorPosition(0);
    // In overwrite mode the 3 replaces the 1 and gives 32; inserting would give 312.
    QTest::keyClicks(fields[1], QStringLiteral("3"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("32"));
}

TEST_F(SleStandardTest, EnteringAnEmptyDateFieldShowsTheEmptyDateInOverwriteMode)
{
    fields[1]->setFieldSpec(UiFieldSpec{QLatin1Char('D'), 8, 0, {}});
    fields[1]->setFocus(Qt::TabFocusReason);
    // currentText shows the date with its dots although nothing has been typed. With overwriting
    // on and the caret at 0, the eight digits replace blanks and pass over the dots.
    EXPECT_EQ(fields[1]->currentText(), QStringLiteral("  .  .    "));
    EXPECT_EQ(fields[1]->cursorPosition(), 0);
    EXPECT_TRUE(fields[1]->overwriteMode());
    QTest::keyClicks(fields[1], QStringLiteral("15032026"));
    EXPECT_EQ(fields[1]->currentText(), QStringLiteral("15.03.2026"));
}

TEST_F(SleStandardTest, EnteringAnEmptyFieldLeavesItEmpty)
{
    // Three blanks count as empty: trimming leaves no text, and the caret has only position 0.
    fields[1]->setText(QStringLiteral("   "));
    fields[1]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(fields[1]->text().isEmpty());
    EXPECT_EQ(fields[1]->cursorPosition(), 0);
}

TEST_F(SleStandardTest, FocusColours)
{
    fields[0]->setFocus();
    EXPECT_EQ(fields[0]->palette().color(QPalette::Base), QColor(158, 211, 253));
    fields[1]->setFocus();
    EXPECT_EQ(fields[0]->palette().color(QPalette::Base), QColor(Qt::white));
    // Read-only is set before the focus arrives, because the field has to stay white on entering.
    fields[2]->setREADONLY(true);
    fields[2]->setFocus();
    EXPECT_EQ(fields[2]->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(fields[0]->font().family(), uiglobals::editFont().family());
}

TEST_F(SleStandardTest, PictureDoesNotCountAsAChange)
{
    fields[0]->setText(QStringLiteral("2,5"));
    // Set by hand first, so the check proves that setPICTURE clears the mark and not merely that
    // it leaves it alone.
    fields[0]->setModified(true);
    fields[0]->setPICTURE(QStringLiteral("9.9"));
    EXPECT_FALSE(fields[0]->isModified());
}

TEST_F(SleStandardTest, KeyTableAndBlocks)
{
    int f5 = 0;
    // SETKEY returns the field, so calls can be chained. Both entries are kept for the same key;
    // if both ran, f5 would be 11, and if the later one won, 10.
    fields[0]->SETKEY(Qt::Key_F5, [&](SLESTANDARD *) { ++f5; }).SETKEY(Qt::Key_F5, [&](SLESTANDARD *) { f5 += 10; });
    int when = 0;
    fields[0]->setWHENBLOCK([&](SLESTANDARD *) { ++when; });
    // The first field may already have the focus from showing the form. Going to the second and
    // back makes sure that it is entered once with the block in place.
    fields[1]->setFocus();
    fields[0]->setFocus();
    QTest::keyClick(fields[0], Qt::Key_F5);
    EXPECT_EQ(f5, 1);  // only the first matching entry runs
    EXPECT_EQ(when, 1);
}

TEST_F(SleStandardTest, RightButtonPressIsConsumed)
{
    int right = 0;
    fields[0]->SETRIGHTMOUSEKEY([&](SLESTANDARD *) { ++right; });
    fields[0]->setText(QStringLiteral("abc"));
    fields[0]->setSelection(0, 3);
    // The selection must survive the press, which shows that the line edit's own mouse handling
    // did not move the caret.
    QTest::mousePress(fields[0], Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(right, 1);
    EXPECT_EQ(fields[0]->selectedText(), QStringLiteral("abc"));
}

TEST_F(SleStandardTest, PastedLineBreaksBecomeBlanks)
{
    // A carriage return with a line feed is one line break and must give one blank, just like a
    // single line feed.
    QApplication::clipboard()->setText(QStringLiteral("Zeile 1\r\nZeile 2\nZeile 3"));
    fields[0]->setFocus();
    QTest::keyClick(fields[0], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fields[0]->text(), QStringLiteral("Zeile 1 Zeile 2 Zeile 3"));
}

TEST(MleStandard, EnterInsertsALineBreakAndColoursFollowTheFocus)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *mle = new MLESTANDARD(&form);
    auto *other = new SLESTANDARD(&form);
    layout->addWidget(mle);
    layout->addWidget(other);
    ASSERT_TRUE(uitest::showActive(form));
    mle->setFocus();
    QTest::keyClicks(mle, QStringLiteral("a"));
    // Unlike in SLESTANDARD, Return stays in the control and becomes part of the text.
    QTest::keyClick(mle, Qt::Key_Return);
    QTest::keyClicks(mle, QStringLiteral("b"));
    EXPECT_EQ(mle->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(mle->hasFocus());
    EXPECT_EQ(mle->palette().color(QPalette::Base), QColor(158, 211, 253));
    other->setFocus();
    EXPECT_EQ(mle->palette().color(QPalette::Base), QColor(Qt::white));
    mle->setREADONLY(true);
    mle->setFocus();
    EXPECT_EQ(mle->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(CmbStandard, OwnerReadOnlyKeepsItWhite)
{
    QWidget form;
    // The combo box takes the read-only state from a property of the form that holds it, not from
    // itself.
    form.setProperty("READONLY", true);
    auto *layout = new QVBoxLayout(&form);
    auto *combo = new CMBSTANDARD(&form);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    layout->addWidget(combo);
    ASSERT_TRUE(uitest::showActive(form));
    const QPoint before = combo->pos();
    combo->setFocus();
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(combo->dropDownHeight(), 200);
    // The long drop-down list must not shift the box itself.
    EXPECT_EQ(combo->pos(), before);
    form.setProperty("READONLY", false);
    // The colour is chosen when the focus arrives, so the box has to lose it and get it again
    // before the changed property shows.
    combo->clearFocus();
    combo->setFocus();
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(158, 211, 253));
}

}  // namespace

#include "base/globalstore.h"

#include <QBrush>

namespace {

TEST(UiGlobals, ReadFromTheGlobalValueStore)
{
    SETGLOBAL(QStringLiteral("BRUSHFOCUS"), QVariant::fromValue(QBrush(QColor(1, 2, 3))));
    EXPECT_EQ(uiglobals::brushFocus(), QColor(1, 2, 3));
    // Empties the store, so the colour set above is gone and the defaults are back. Without it the
    // changed brush would also reach later tests that compare colours.
    AXITGLOBAL();
    EXPECT_EQ(uiglobals::brushFocus(), QColor(158, 211, 253));
    EXPECT_EQ(uiglobals::brushNotFocus(), QColor(Qt::white));
    EXPECT_EQ(uiglobals::editFont().family(), QStringLiteral("Courier New"));
}

}  // namespace

#include <QMenu>

namespace {

TEST_F(SleStandardTest, ContextMenuCaptionIsPastedWithABlank)
{
    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("&entschuldigt"));
    fields[0]->setContextMenuForCaptions(&menu);
    fields[0]->setFocus();
    fields[0]->setText(QStringLiteral("fehlt"));
    // The caption goes in at the caret, here behind the text. A blank separates the two, and the
    // ampersand that marks the menu letter is left out.
    fields[0]->setCursorPosition(5);
    item->trigger();
    EXPECT_EQ(fields[0]->text(), QStringLiteral("fehlt entschuldigt"));
    fields[1]->setContextMenuForCaptions(&menu);
    fields[1]->setFocus();
    // The same menu now serves a second, empty field, where no blank is put in front of the
    // caption.
    item->trigger();
    EXPECT_EQ(fields[1]->text(), QStringLiteral("entschuldigt"));
}

TEST(MleStandardMenu, SemicolonsBecomeLineBreaks)
{
    MLESTANDARD mle;
    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("Zeile 1;Zeile 2"));
    mle.setContextMenuForCaptions(&menu);
    item->trigger();
    EXPECT_EQ(mle.toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
}

TEST_F(SleStandardTest, ValidBlockKeepsTheFocus)
{
    // Starts as true, so that the false below can only come from the failed check.
    form.setProperty("VALID", true);
    fields[0]->setVALIDBLOCK([](SLESTANDARD *f) { return !f->text().isEmpty(); });
    fields[0]->setFocus();
    fields[1]->setFocus();
    // The focus is brought back after the change has finished, not during it, so the queued work
    // has to run first.
    uitest::runQueued();
    EXPECT_TRUE(fields[0]->hasFocus());
    EXPECT_FALSE(form.property("VALID").toBool());
    fields[0]->setText(QStringLiteral("x"));
    fields[1]->setFocus();
    uitest::runQueued();
    EXPECT_TRUE(fields[1]->hasFocus());
    // A later check that succeeds sets the form's property to true again, so it reflects the last
    // field left.
    EXPECT_TRUE(form.property("VALID").toBool());
}

}  // namespace
