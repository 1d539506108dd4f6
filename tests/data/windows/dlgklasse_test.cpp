/*
 * Checks a dialog that offers a list of classes and reports how it was ended and which entry was
 * current. The dialogs are built from one unsorted list, and the widgets are found by object name.
 * One test looks at the opened form, one at the sorting alone, and the last ends a fresh dialog in
 * six ways and then reads RESULT and ERGEBNIS from the closed dialog.
 */
#include "data/windows/dlgklasse.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Class names are 14 characters long with their blanks. The expected choices below contain the
// same blanks, so the dialog must hand entries back untrimmed.
const QStringList kClassList = {QStringLiteral("9a            "), QStringLiteral("9b            "),
                                QStringLiteral("10a           "), QStringLiteral("ALLE")};

QListWidget *list(DLGKLASSE &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
}

QPushButton *button(DLGKLASSE &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

QStringList shown(DLGKLASSE &dialog)
{
    QStringList entries;
    for (int i = 0; i < list(dialog)->count(); ++i)
        entries << list(dialog)->item(i)->text();
    return entries;
}

// Entries are compared as text, character by character, which puts "10a" before "9a".
TEST(DlgKlasse, SortedListWithTheFirstEntrySelected)
{
    DLGKLASSE dialog(nullptr, kClassList);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klasse auswählen"));
    EXPECT_EQ(shown(dialog), (QStringList{QStringLiteral("10a           "), QStringLiteral("9a            "),
                                          QStringLiteral("9b            "), QStringLiteral("ALLE")}));
    EXPECT_EQ(list(dialog)->currentRow(), 0);
    EXPECT_TRUE(button(dialog, "PSHOK")->isDefault());
    EXPECT_EQ(button(dialog, "PSHOK")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(button(dialog, "PSHCANCEL")->text(), QStringLiteral("&Abbruch"));
}

// With case ignored, "a2" precedes "ALLE" because a digit sorts before a letter. "Ä1" comes after
// "ALLE" and before "b1", so Ä counts as a letter of its own between A and B.
TEST(DlgKlasse, SortOrderIgnoresLetterCase)
{
    EXPECT_EQ(DLGKLASSE::sortedEntries({QStringLiteral("ALLE"), QStringLiteral("b1"), QStringLiteral("a2"),
                                        QStringLiteral("Ä1")}),
              (QStringList{QStringLiteral("a2"), QStringLiteral("ALLE"), QStringLiteral("Ä1"), QStringLiteral("b1")}));
}

TEST(DlgKlasse, WaysToEnd)
{
    enum class Way { Ok, Enter, DoubleClick, Cancel, Escape, CloseBox };
    const struct {
        Way way;
        // Row in the sorted list, not in kClassList: row 0 is "10a" and row 3 is "ALLE".
        int row;
        // Confirming gives 1 and leaving gives 2. ERGEBNIS names the current entry in both cases,
        // so callers have to look at RESULT to tell them apart.
        int result;
        const char *choice;
    } cases[] = {
        {Way::Ok, 3, 1, "ALLE"},
        {Way::Enter, 0, 1, "10a           "},
        {Way::DoubleClick, 2, 1, "9b            "},
        {Way::Cancel, 1, 2, "9a            "},
        {Way::Escape, 0, 2, "10a           "},
        {Way::CloseBox, 0, 2, "10a           "},
    };
    for (const auto &c : cases) {
        DLGKLASSE dialog(nullptr, kClassList);
        dialog.show();
        // Keyboard focus only takes effect in the active window, and the Enter case sets it on the
        // list.
        QApplication::setActiveWindow(&dialog);
        list(dialog)->setCurrentRow(c.row);
        switch (c.way) {
        case Way::Ok:
            button(dialog, "PSHOK")->click();
            break;
        case Way::Enter:
            list(dialog)->setFocus();
            QTest::keyClick(list(dialog), Qt::Key_Return);
            break;
        case Way::DoubleClick: {
            // The entry must lie inside the viewport, or the click at its centre would miss it.
            list(dialog)->scrollToItem(list(dialog)->item(c.row));
            const QRect rect = list(dialog)->visualItemRect(list(dialog)->item(c.row));
            // A double click follows the click that pressed the entry.
            QTest::mouseClick(list(dialog)->viewport(), Qt::LeftButton, {}, rect.center());
            // A single click only selects; the dialog has to stay open for the second one.
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseDClick(list(dialog)->viewport(), Qt::LeftButton, {}, rect.center());
            break;
        }
        case Way::Cancel:
            button(dialog, "PSHCANCEL")->click();
            break;
        case Way::Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            dialog.close();
            break;
        }
        EXPECT_FALSE(dialog.isVisible()) << c.choice;
        EXPECT_EQ(dialog.RESULT(), c.result) << c.choice;
        EXPECT_EQ(dialog.ERGEBNIS(), QString::fromLatin1(c.choice));
    }
}

} // namespace
