// The print selection as the user works it: entries, OK, double click,
// Abbruch, Escape and the close box.
#include "print/windows/dlgdrucken.h"

#include "print/printselection.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks the entry list up by its object name; findChild gives null when no such child exists,
// which the first test asserts before it uses the list.
QListWidget *list(DLGDRUCKEN &d)
{
    return d.findChild<QListWidget *>(QStringLiteral("LSTAUSWAHL"));
}

QPushButton *button(DLGDRUCKEN &d, const char *name)
{
    return d.findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

// Builds the dialog for groups 0 to 5 and compares its entries with those of print::GETAUSDRUCKE,
// in number, text and order.
TEST(DlgDrucken, EntryListsWithTheFirstCurrent)
{
    // Expected entry counts, indexed by group: group 2 has 11 entries, while 0 and 5 have none.
    const int counts[] = {0, 8, 11, 10, 10, 0};
    for (int group = 0; group <= 5; ++group) {
        SCOPED_TRACE(group);
        DLGDRUCKEN dialog(nullptr, group);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Druckauswahl"));
        ASSERT_NE(list(dialog), nullptr);
        EXPECT_EQ(list(dialog)->count(), counts[group]);
        EXPECT_EQ(dialog.GETAUSDRUCKE(), print::GETAUSDRUCKE(group));
        for (int i = 0; i < list(dialog)->count(); ++i)
            EXPECT_EQ(list(dialog)->item(i)->text(), print::GETAUSDRUCKE(group).at(i));
        // With no entries Qt reports row -1, so an empty group has no current entry.
        EXPECT_EQ(list(dialog)->currentRow(), counts[group] > 0 ? 0 : -1);
        EXPECT_EQ(list(dialog)->palette().color(QPalette::Base).isValid(), true);
        // Enter takes the chosen entry.
        EXPECT_TRUE(button(dialog, "PSHOK")->isDefault());
    }
}

TEST(DlgDrucken, WaysToEndTheDialog)
{
    // The choice is the list row plus one: three steps down from row 0 reach row 3, which is
    // choice 4.
    struct Case {
        const char *name;
        std::function<void(DLGDRUCKEN &)> act;
        int result;
        int choice;
    } cases[] = {
        {"OK at once", [](DLGDRUCKEN &d) { QTest::mouseClick(button(d, "PSHOK"), Qt::LeftButton); }, 1, 1},
        {"keyboard then OK",
         [](DLGDRUCKEN &d) {
             list(d)->setFocus();
             QTest::keyClick(list(d), Qt::Key_Down);
             QTest::keyClick(list(d), Qt::Key_Down);
             QTest::keyClick(list(d), Qt::Key_Down);
             QTest::mouseClick(button(d, "PSHOK"), Qt::LeftButton);
         },
         1, 4},
        {"double click",
         [](DLGDRUCKEN &d) {
             QListWidget *l = list(d);
             const QRect r = l->visualItemRect(l->item(3));
             // A single click only selects the entry; the dialog must still be open before the
             // double click ends it.
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
             EXPECT_TRUE(d.isVisible());
             QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
         },
         1, 4},
        {"keyboard alone: arrows and Enter",
         [](DLGDRUCKEN &d) {
             list(d)->setFocus();
             QTest::keyClick(list(d), Qt::Key_Down);
             QTest::keyClick(list(d), Qt::Key_Down);
             QTest::keyClick(list(d), Qt::Key_Return);
         },
         1, 3},
        {"Alt+O",
         [](DLGDRUCKEN &d) {
             d.activateWindow();
             // Shortcuts reach only the active window, so the key has to wait for the activation.
             EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
             // The letter presses the button as a short animated click.
             EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }));
         },
         1, 1},
        {"Abbruch", [](DLGDRUCKEN &d) { QTest::mouseClick(button(d, "PSHCANCEL"), Qt::LeftButton); }, 2, 1},
        {"Escape", [](DLGDRUCKEN &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2, 1},
        {"close box", [](DLGDRUCKEN &d) { d.close(); }, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh dialog, so no row or result carries over; group 2 has enough
        // entries for item(3).
        DLGDRUCKEN dialog(nullptr, 2);
        dialog.show();
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        // After a cancel the choice still reads 1, the row that was current. Only result() tells
        // the two apart: 1 for OK, 2 for a cancel.
        EXPECT_EQ(dialog.DRUCKAUSWAHL(), c.choice);
    }
}
