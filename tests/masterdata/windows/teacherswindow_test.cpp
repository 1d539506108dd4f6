#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "fakeshell.h"
#include "recordinguserinterface.h"
#include "ui/grid/bbrowser.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TeachersWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.create(data::lehrerSchema()));
        ASSERT_TRUE(mFolder.counterAt(41));
        {
            dbf::DBSERVER fill(mFolder.path(QStringLiteral("Lehrer.dbf")));
            for (const char *name : {"Weiß", "Adler", "Jäger"}) {
                fill.APPEND();
                fill.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromUtf8(name));
                fill.FIELDPUT(QStringLiteral("VORNAME"), QStringLiteral("Eva"));
            }
            fill.CLOSE();
        }
        mWindow = EDITSTAMMDATENL(mShell);
        mWindow->resize(460, 360);
    }
    void TearDown() override
    {
        if (mWindow)
            mWindow->PSHCLOSE();
    }
    void click(const char *name)
    {
        QTest::mouseClick(mWindow->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QString cell(int row, int column) const
    {
        return mWindow->grid()->model()->index(row, column).data().toString().trimmed();
    }
    QString current(const char *field) const
    {
        return mWindow->server()->FIELDGET(QString::fromLatin1(field)).toString().trimmed();
    }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
    DTASTAMMDATENL *mWindow = nullptr;
};

TEST_F(TeachersWindow, SortedListAndMoves)
{
    EXPECT_FALSE(mShell.toolbarVisible);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Adler"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Weiß"));
    EXPECT_EQ(mWindow->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zuname"));
    EXPECT_EQ(mWindow->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Vorname"));
    const struct {
        Qt::Key key;
        const char *name;
    } keys[] = {{Qt::Key_F7, "Jäger"}, {Qt::Key_F8, "Weiß"}, {Qt::Key_F6, "Jäger"}, {Qt::Key_F5, "Adler"}};
    for (const auto &k : keys) {
        const char *command = k.key == Qt::Key_F5 ? "GOTOP" : k.key == Qt::Key_F6 ? "SKIPPREVIOUS"
                                                          : k.key == Qt::Key_F7 ? "SKIPNEXT" : "GOBOTTOM";
        mWindow->dispatch(QString::fromLatin1(command));
        EXPECT_EQ(current("ZUNAME"), QString::fromUtf8(k.name)) << command;
    }
}

TEST_F(TeachersWindow, AddTwiceDeleteAndCloseRemovesEmptyEntries)
{
    click("PSHNEU");
    EXPECT_EQ(current("BARCODE"), QStringLiteral("0000042"));
    EXPECT_EQ(cell(0, 0), QString());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Information"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("In der Tabelle wurde ein leerer Eintrag angelegt. Durch Doppelklicken in die Zelle "
                             "können Sie nun die neue Lehrkraft erfassen."));
    click("PSHNEU");
    EXPECT_EQ(mFolder.counter(), 43);
    EXPECT_EQ(mWindow->grid()->model()->rowCount(), 5);
    mWindow->dispatch(QStringLiteral("GOBOTTOM"));
    click("PSHKILL");
    EXPECT_EQ(mUi.messages[mUi.messages.size() - 2].text,
              QStringLiteral("Soll die Lehrkraft \r\nEva Weiß\r\ntatsächlich gelöscht werden?"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Lehrkraft wurde NICHT gelöscht!"));
    EXPECT_EQ(current("ZUNAME"), QStringLiteral("Weiß"));
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME"),
              QStringList({"Weiß", "Adler", "Jäger", "<deleted>", "<deleted>"}));
}

TEST_F(TeachersWindow, NameTypedIntoTheCellKeepsItsFortyCharactersCutToThirty)
{
    click("PSHNEU");
    BBROWSER *grid = mWindow->grid();
    grid->setFocus();
    grid->setCURRENTROW(0);
    grid->setCURRENTCOLUMN(1);
    ASSERT_TRUE(grid->EDIT());
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Mueller-Luedenscheidt-Wolkenstein-Hohenb"));
    QTest::keyClick(editor, Qt::Key_Return);
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    const QStringList names = mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME");
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names[3], QStringLiteral("Mueller-Luedenscheidt-Wolkenst"));  // kept, not removed on closing
    EXPECT_EQ(mFolder.value(QStringLiteral("Lehrer.dbf"), 4, "BARCODE"), QStringLiteral("0000042"));
}

TEST_F(TeachersWindow, MarkingTheSelectedTeachers)
{
    BBROWSER *grid = mWindow->grid();
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(mWindow->MARKIERUNG(), 2);
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "MERKER"), QStringList({"X", "X", ""}));
    click("PSHWORD");
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Der Serienbrief ist in dieser Programmversion noch nicht verfügbar."));
}

} // namespace
