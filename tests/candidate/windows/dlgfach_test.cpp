/*
 * Exercises two small dialogs: a list of subjects selected by a kind number, and a choice between
 * written and oral. Each test builds a dialog without a parent, works it by mouse, keys or button
 * clicks, and then reads result() and the chosen value, which stay readable after the dialog has
 * closed. Subject numbers start at 1 while list rows start at 0, and number 0 means that nothing
 * is selected. The controls are found by object name, so renaming one in a dialog makes the
 * lookups here return null.
 */
#include "candidate/windows/dlgfach.h"
#include "candidate/windows/dlgsm.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QListWidget *list(DLGFACH &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("LSTFACH"));
}

QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

TEST(DlgFach, LayoutAndFirstEntry)
{
    DLGFACH dialog(nullptr, 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fachwahl"));
    ASSERT_NE(list(dialog), nullptr);
    EXPECT_EQ(list(dialog)->count(), 4);
    EXPECT_EQ(list(dialog)->currentRow(), 0);
    EXPECT_EQ(list(dialog)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(list(dialog)->isSortingEnabled());
    EXPECT_EQ(button(dialog, "PSHOK")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(button(dialog, "PSHCANCEL")->text(), QStringLiteral("&Abbruch"));
    // OK is not the default button, so confirming with Enter depends on the list itself, as a
    // later test shows.
    EXPECT_FALSE(button(dialog, "PSHOK")->isDefault());
}

TEST(DlgFach, OkAtOnceGivesTheFirstEntry)
{
    const struct {
        quint16 kind;
        const char *first;
    } cases[] = {{1, "Religionslehre"}, {2, "Deutsch"}, {4, "Deutsch"}, {5, "Deutsch"}};
    for (const auto &c : cases) {
        DLGFACH dialog(nullptr, c.kind);
        // open() returns at once, so the click can follow; exec() would block here.
        dialog.open();
        button(dialog, "PSHOK")->click();
        EXPECT_EQ(dialog.result(), DLGFACH::kOk);
        // Row 0 is current from the start, so OK without any choice gives number 1.
        EXPECT_EQ(dialog.FACHAUSWAHLNR(), 1);
        EXPECT_EQ(dialog.FACHAUSWAHL(), QString::fromLatin1(c.first));
    }
}

TEST(DlgFach, DoubleClickActsAsOk)
{
    DLGFACH dialog(nullptr, 2);
    dialog.show();
    QListWidget *entries = list(dialog);
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the list. Row 2 is the third entry.
    const QRect third = entries->visualItemRect(entries->item(2));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, third.center());
    // A single click may only select; the dialog must stay open until the double click.
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), DLGFACH::kOk);
    EXPECT_EQ(dialog.FACHAUSWAHLNR(), 3);
    EXPECT_EQ(dialog.FACHAUSWAHL(), QStringLiteral("Mathematik"));
}

// Keys as the user presses them: arrows then Enter in the list confirm the entry.
TEST(DlgFach, EnterInTheListConfirms)
{
    // Qt reports the main Enter key and the one on the number pad as different keys, so both are
    // tried.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        DLGFACH dialog(nullptr, 2);
        dialog.show();
        list(dialog)->setFocus();
        // Two steps down from row 0 lead to row 2, which is number 3.
        QTest::keyClick(list(dialog), Qt::Key_Down);
        QTest::keyClick(list(dialog), Qt::Key_Down);
        QTest::keyClick(list(dialog), enter);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), DLGFACH::kOk);
        EXPECT_EQ(dialog.FACHAUSWAHLNR(), 3);
        EXPECT_EQ(dialog.FACHAUSWAHL(), QStringLiteral("Mathematik"));
    }
}

TEST(DlgFach, SportKeepsItsBlanks)
{
    DLGFACH dialog(nullptr, 1);
    dialog.show();
    // Fourteen steps from row 0 reach row 14, which is number 15.
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(list(dialog), Qt::Key_Down);
    EXPECT_TRUE(dialog.isVisible());
    button(dialog, "PSHOK")->click();
    EXPECT_EQ(dialog.FACHAUSWAHLNR(), 15);
    // This entry carries trailing blanks up to 23 characters, 5 letters and 18 blanks, and the
    // dialog must hand them on untrimmed.
    EXPECT_EQ(dialog.FACHAUSWAHL(), QStringLiteral("Sport").leftJustified(23, QLatin1Char(' ')));
}

TEST(DlgFach, CancelCloseBoxAndEscape)
{
    {
        DLGFACH dialog(nullptr, 2);
        dialog.show();
        list(dialog)->setCurrentRow(1);
        button(dialog, "PSHCANCEL")->click();
        EXPECT_EQ(dialog.result(), DLGFACH::kCancel);
        // The selection stays readable after Cancel, so a caller has to look at result() before
        // using it.
        EXPECT_EQ(dialog.FACHAUSWAHLNR(), 2);
        EXPECT_EQ(dialog.FACHAUSWAHL(), QStringLiteral("Englisch"));
    }
    {
        DLGFACH dialog(nullptr, 2);
        dialog.show();
        dialog.close();
        // The close box gives a result of its own, different from the Cancel button; Escape below
        // counts as closing too.
        EXPECT_EQ(dialog.result(), DLGFACH::kClosed);
    }
    {
        DLGFACH dialog(nullptr, 2);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), DLGFACH::kClosed);
    }
}

TEST(DlgFach, UnknownKindShowsAnEmptyList)
{
    DLGFACH dialog(nullptr, 9);
    EXPECT_EQ(list(dialog)->count(), 0);
    dialog.open();
    button(dialog, "PSHOK")->click();
    // OK works even without entries, so kOk alone does not promise a subject: the number is then 0
    // and the name empty.
    EXPECT_EQ(dialog.result(), DLGFACH::kOk);
    EXPECT_EQ(dialog.FACHAUSWAHLNR(), 0);
    EXPECT_EQ(dialog.FACHAUSWAHL(), QString());
}

TEST(DlgSm, AnswersWrittenOralOrNothing)
{
    // Both buttons end with result 1, so only the answer tells them apart. "X" is the value before
    // any choice and remains when the dialog is closed without one.
    const struct {
        const char *button;
        const char *answer;
        int result;
    } cases[] = {{"PSHSCHRIFT", "S", 1}, {"PSHMUEND", "M", 1}, {nullptr, "X", 0}};
    for (const auto &c : cases) {
        DLGSM dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Noteneingabe"));
        EXPECT_EQ(dialog.ERGEBNIS(), QStringLiteral("X"));
        dialog.show();
        if (c.button)
            button(dialog, c.button)->click();
        else
            dialog.close();
        EXPECT_EQ(dialog.ERGEBNIS(), QString::fromLatin1(c.answer));
        EXPECT_EQ(dialog.result(), c.result);
    }
    // Enter presses the focused button; Tab moves the focus to the other one.
    const struct {
        int tabs;
        const char *answer;
    } keyCases[] = {{0, "S"}, {1, "M"}};
    for (const auto &c : keyCases) {
        DLGSM dialog(nullptr);
        dialog.show();
        dialog.activateWindow();
        // focusWidget() is null as long as no window of the application is active, and the keys
        // below are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        button(dialog, "PSHSCHRIFT")->setFocus();
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Sent to whatever has the focus, so after one Tab the key presses the oral button and the
        // answer is "M".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.ERGEBNIS(), QString::fromLatin1(c.answer));
        EXPECT_EQ(dialog.result(), 1);
    }
    DLGSM dialog(nullptr);
    EXPECT_EQ(button(dialog, "PSHSCHRIFT")->text(), QStringLiteral("schriftlich"));
    EXPECT_EQ(button(dialog, "PSHMUEND")->text(), QStringLiteral("mündlich"));
}

} // namespace
