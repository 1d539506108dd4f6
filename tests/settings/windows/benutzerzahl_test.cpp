/*
 * Exercises the user list window BENUTZERZAHL on a real table in a temporary folder. The fixture
 * writes four entries into QVHSUser.dbf and closes it, and the window is then built on that
 * folder. The tests press buttons by object name and read the outcome from the grid model, from
 * data::countCheckedIn and from the messages collected in mUi. Row numbers mean the sorted grid,
 * not the order in the table, and the row is set before each button that acts on it.
 */
#include "settings/windows/benutzerzahl.h"

#include "data/checkin.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"
#include "waitfor.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BenutzerzahlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const QString table = mDir.filePath("QVHSUser.dbf");
        ASSERT_FALSE(dbf::TableFile::create(table, {{"USER", 'C', 100, 0}, {"CHECKED_IN", 'L', 1, 0}}).failed());
        dbf::DBSERVER server(table);
        // The order here differs from the one on screen: PC9_zora is appended first and must be
        // shown last. Two of the four are checked in.
        for (const auto &[user, in] : std::initializer_list<std::pair<const char *, bool>>{
                 {"PC9_zora", false}, {"PC1_Özlem", true}, {"PC1_Ozan", false}, {"PC1_Paul", true}}) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT("USER", QString::fromUtf8(user));
            server.FIELDPUT("CHECKED_IN", in);
        }
        // Closes the table before a test opens a window on the same file.
        server.CLOSE();
    }
    // Gives each row as "name=1" or "name=0". The name is trimmed because the field is 100
    // characters wide, and the second column is read by its check state, not its text.
    QStringList rows(BBROWSER *grid) const
    {
        QStringList list;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            list.append(grid->model()->index(r, 0).data().toString().trimmed() + "="
                        + (grid->model()->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "1" : "0"));
        return list;
    }
    void click(BENUTZERZAHL &window, const char *button)
    {
        QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    }

    QTemporaryDir mDir;
    // Is not handed to the window, yet collects its messages, so it has to exist while a window is
    // in use.
    RecordingUserInterface mUi;
};

} // namespace

TEST_F(BenutzerzahlTest, ShowsTheEntriesInGermanOrderWithTheirControls)
{
    BENUTZERZAHL window(nullptr, mDir.path());
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.windowTitle(), "Info Benutzer");
    BBROWSER *grid = window.grid();
    EXPECT_EQ(grid->objectName(), "BBROWSER1");
    EXPECT_EQ(grid->toolTip(), "Angezeigt werden alle PCs, welche sich schon einmal angemeldet haben.");
    // Ö sorts with O: "Ozan" comes before "Özlem" because a precedes l, and both come before
    // "Paul". By character code Ö would follow P.
    EXPECT_EQ(rows(grid), (QStringList{"PC1_Ozan=0", "PC1_Özlem=1", "PC1_Paul=1", "PC9_zora=0"}));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Benutzer-Name");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Angemeldet");
    EXPECT_FALSE(grid->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    const struct {
        const char *name;
        const char *text;
    } buttons[] = {{"PSHABMELDEN", "Auswahl ABmelden"}, {"PSHANMELDEN", "Auswahl ANmelden"},
                   {"PSHKILL", "Auswahl löschen"}, {"PSHCLOSE", "Schließen"}};
    for (const auto &b : buttons)
        EXPECT_EQ(window.findChild<QPushButton *>(b.name)->text(), QString::fromUtf8(b.text));
    // The focus may arrive only with later events, hence the waiting comparison.
    QV_ASSERT_EQ_EVENTUALLY(QApplication::focusWidget(), window.findChild<QPushButton *>("PSHCLOSE"));
    click(window, "PSHCLOSE");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BenutzerzahlTest, AStaleEntryCheckedOutNoLongerBlocksAndCanBeDeleted)
{
    // The -1 keeps a count that failed apart from a real count of 0.
    EXPECT_EQ(data::countCheckedIn(mDir.path()).value_or(-1), 2);
    BENUTZERZAHL window(nullptr, mDir.path());
    window.show();
    BBROWSER *grid = window.grid();
    grid->setCURRENTROW(1);  // PC1_Özlem, checked in
    click(window, "PSHKILL");
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, "Info");
    EXPECT_EQ(mUi.messages[0].text, "Ein angemeldeter Benutzer kann nicht gelöscht werden!");
    EXPECT_EQ(rows(grid).size(), 4);

    grid->setCURRENTROW(1);
    click(window, "PSHABMELDEN");
    EXPECT_EQ(rows(grid)[1], "PC1_Özlem=0");
    EXPECT_EQ(data::countCheckedIn(mDir.path()).value_or(-1), 1);  // written at once

    grid->setCURRENTROW(1);
    click(window, "PSHKILL");
    EXPECT_EQ(mUi.messages.size(), 1);  // no question
    EXPECT_EQ(rows(grid), (QStringList{"PC1_Ozan=0", "PC1_Paul=1", "PC9_zora=0"}));
    // Deleting row 1 leaves the selection on row 0, so the next step has to choose its row again.
    EXPECT_EQ(grid->CURRENTROW(), 0);

    // After the deletion row 2 is PC9_zora. Checking it in makes two with PC1_Paul in row 1, and
    // checking both out brings the count to 0.
    grid->setCURRENTROW(2);
    click(window, "PSHANMELDEN");
    EXPECT_EQ(rows(grid)[2], "PC9_zora=1");
    grid->setCURRENTROW(1);
    click(window, "PSHABMELDEN");
    grid->setCURRENTROW(2);
    click(window, "PSHABMELDEN");
    EXPECT_EQ(data::countCheckedIn(mDir.path()).value_or(-1), 0);
}

TEST_F(BenutzerzahlTest, WithoutTableTheGridStaysEmpty)
{
    QTemporaryDir empty;
    BENUTZERZAHL window(nullptr, empty.path());
    window.show();
    // The grid may have no model at all when there is no table; that counts as empty too.
    EXPECT_EQ(window.grid()->model() ? window.grid()->model()->rowCount() : 0, 0);
    // With no row to act on, both buttons must do nothing and stay silent.
    click(window, "PSHKILL");
    click(window, "PSHABMELDEN");
    EXPECT_TRUE(mUi.messages.isEmpty());
}
