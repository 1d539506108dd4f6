/*
 * Checks two progress windows. A run calls UPDATE on the first with its record number and goes on
 * as long as the answer is true; the cancel button or Esc turns the answer to false, and ENDDIALOG
 * closes the window. The second takes a percentage or a message directly and reports values of the
 * wrong type through the user interface.
 */
#include "ui/dlgprogress.h"
#include "recordinguserinterface.h"
#include "uitesthelpers.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(DlgProgress, StartsAtZeroPercentAndUpdates)
{
    DLGPROGRESS dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Feedback"));
    EXPECT_EQ(dlg.percentText(), QStringLiteral("0 %"));
    dlg.setCOUNT(10);
    EXPECT_TRUE(dlg.UPDATE(0, QStringLiteral("Start")));
    // The bar stands at 1 for record 0 of 10, so it is not simply the share done.
    EXPECT_EQ(dlg.barValue(), 1);
    EXPECT_EQ(dlg.messageText(), QStringLiteral("Start"));
    dlg.setCOUNT(100);
    dlg.UPDATE(25);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("25 %"));
    EXPECT_EQ(dlg.messageText(), QStringLiteral("Start"));  // no text keeps the message
    // A new text shows at once, also without a new percentage.
    dlg.UPDATE(25, QStringLiteral("Datensatz 26"));
    EXPECT_EQ(dlg.messageText(), QStringLiteral("Datensatz 26"));
    // 250 of 100 is held at 100 %.
    dlg.UPDATE(250);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("100 %"));
}

TEST(DlgProgress, CountZeroShowsBusyWithoutDividing)
{
    // No count has been set, so there is no share to work out. The text still changes and the run
    // may go on.
    DLGPROGRESS dlg;
    EXPECT_TRUE(dlg.UPDATE(5, QStringLiteral("läuft")));
    EXPECT_EQ(dlg.percentText(), QStringLiteral("0 %"));
    EXPECT_EQ(dlg.messageText(), QStringLiteral("läuft"));
}

TEST(DlgProgress, PercentOffKeepsTheLabel)
{
    DLGPROGRESS dlg;
    dlg.setCOUNT(10);
    dlg.setPERCENT(false);
    // 5 of 10 would be 50 %, but the label keeps its first text.
    dlg.UPDATE(5);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("0 %"));
}

TEST(DlgProgress, CancelButtonAndEscStopTheRun)
{
    DLGPROGRESS dlg;
    dlg.setCOUNT(3);
    ASSERT_TRUE(uitest::showActive(dlg));
    EXPECT_TRUE(dlg.UPDATE(1));
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    // Once cancelled, each further UPDATE answers false; the run has to stop itself.
    EXPECT_FALSE(dlg.UPDATE(2));
    EXPECT_FALSE(dlg.UPDATE(3));
    EXPECT_TRUE(dlg.isVisible());  // the window stays until the run ends it
    dlg.ENDDIALOG();
    EXPECT_EQ(dlg.result(), 99);
    dlg.ENDDIALOG();  // a second end does nothing
    EXPECT_EQ(dlg.result(), 99);
}

TEST(DlgProgress, EscCancelsAlsoWithTheButtonDisabled)
{
    DLGPROGRESS dlg;
    dlg.setCOUNT(3);
    dlg.setCANCEL(false);
    EXPECT_FALSE(dlg.cancelButton()->isEnabled());
    // Switching cancel on again does not bring the button back.
    dlg.setCANCEL(true);
    EXPECT_FALSE(dlg.cancelButton()->isEnabled());
    ASSERT_TRUE(uitest::showActive(dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.UPDATE(1));
    dlg.ENDDIALOG();
}

TEST(CallProgressWin, PercentAndMessage)
{
    // The window is not given this recorder, yet its error messages arrive there, so it is created
    // first.
    RecordingUserInterface ui;
    CALLPROGRESWIN win(nullptr, QStringLiteral("Datenprüfung"), QStringLiteral("Bitte warten"));
    EXPECT_EQ(win.windowTitle(), QStringLiteral("Datenprüfung"));
    // Values are held between 0 and 100, and fractions are cut off: 42.7 gives 42, not 43.
    EXPECT_EQ(win.setPERCENT(-5), 0);
    EXPECT_EQ(win.setPERCENT(150), 100);
    EXPECT_EQ(win.setPERCENT(42.7), 42);
    EXPECT_EQ(win.barValue(), 42);
    EXPECT_TRUE(ui.messages.isEmpty());
    // A string is not converted, even if it holds a number. The answer is 0, with one message that
    // names the type.
    EXPECT_EQ(win.setPERCENT(QStringLiteral("50")), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Fehler"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Percent := STRING , or what."));
    EXPECT_EQ(win.setMESSAGE(5), QStringLiteral("No good"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Message := INT , or what."));
    EXPECT_EQ(win.setMESSAGE(QStringLiteral("Tabelle 3")), QStringLiteral("Tabelle 3"));
    EXPECT_EQ(win.messageText(), QStringLiteral("Tabelle 3"));
}

}  // namespace
