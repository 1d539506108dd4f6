/*
 * Exercises the entry fields that pick files and folders, measure time and start a search. Most
 * checks call the fields' members directly and never show them. The search test differs: it sends
 * a real mouse double click, so its window must be shown and active first, and the result is read
 * from the owner window.
 */
#include "ui/filesle.h"
#include "classform.h"
#include "uitesthelpers.h"

#include <QFileDialog>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {


TEST(FileSle, DialogWithoutFilterOffersAllFiles)
{
    FILESLE field;
    QFileDialog dialog;
    field.prepareDialog(dialog);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("All Files (*.*)")});
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    // Type 2 turns the open dialog of the first half into a save dialog. Description and pattern
    // are joined into one filter, "Tabellen (*.dbf)", which replaces the entry for all files.
    field.DIALOGTYPE = 2;
    field.setFILTER({QStringLiteral("*.dbf")});
    field.setFILTERDESCRIPTION({QStringLiteral("Tabellen")});
    field.setTITLE(QStringLiteral("Tabelle wählen"));
    QFileDialog save;
    field.prepareDialog(save);
    EXPECT_EQ(save.nameFilters(), QStringList{QStringLiteral("Tabellen (*.dbf)")});
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.windowTitle(), QStringLiteral("Tabelle wählen"));
}

TEST(FolderSle, StartsAtTheRootWithItsTitle)
{
    FOLDERSLE field;
    EXPECT_EQ(field.XTITLE, QStringLiteral("Enter Folder"));
    // The root is only the fallback of an empty field; text in the field takes precedence.
    EXPECT_EQ(field.startFolder(), QDir::rootPath());
    field.setText(QStringLiteral("/tmp"));
    EXPECT_EQ(field.startFolder(), QStringLiteral("/tmp"));
    PBFOLDERSLE withButton;
    EXPECT_NE(withButton.PB(), nullptr);
}

TEST(TimerSle, StartStopReset)
{
    TIMERSLE field;
    EXPECT_FALSE(field.running());
    field.STYLE = 1;
    field.START();
    EXPECT_TRUE(field.running());
    field.START();  // a second start changes nothing
    EXPECT_TRUE(field.running());
    // The tick is called by hand, so the test need not wait for one; this soon after the start it
    // reads "0".
    field.SLETIMER();
    EXPECT_EQ(field.text(), QStringLiteral("0"));
    field.STOP();
    EXPECT_FALSE(field.running());
    // Stopping a stopped timer must leave it usable for the reset.
    field.STOP();
    field.RESET();
    EXPECT_EQ(field.text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(field.elapsedSeconds(), 0);
}

TEST(SearchSle, DoubleClickCallsTheOwnersSearch)
{
    SearchWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new SEARCHSLE(&window);
    layout->addWidget(field);
    ASSERT_TRUE(uitest::showActive(window));
    field->setText(QStringLiteral("Müller"));
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(window.searched, QStringList{QStringLiteral("Müller")});
    EXPECT_EQ(window.lastField, field);
    field->setREADONLY(true);
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(window.searched.size(), 1);  // a read-only field does not search
}

}  // namespace
