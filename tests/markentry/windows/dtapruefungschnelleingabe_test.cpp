/*
 * Checks the quick-entry grid, in which two tick columns, Deutsch and Mathe, are set for each
 * candidate. The tests open the window on its own server, send Tab and Space straight to the grid
 * and read the records after closing. Unlike the mark-entry window it lists withdrawn candidates
 * too and recalculates nothing when it closes. CURRENTCOLUMN and GETOPENCOLUMN count columns from
 * 1, rows start at 0.
 */
#include "candidatefolder.h"
#include "fakeowner.h"

#include "data/serverclasses.h"
#include "markentry/windows/dtapruefungschnelleingabe.h"
#include "base/inifile.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QTest>

using namespace windowtest;

namespace {

class QuickEntryWindow : public CandidateFolderTest {
protected:
    DTAPRUEFUNGSCHNELLEINGABE *open()
    {
        // The server is handed over as a unique_ptr, so its ownership passes to the window and the
        // test keeps no pointer to it.
        auto *window = new DTAPRUEFUNGSCHNELLEINGABE(&mOwner, std::make_unique<data::DBQVPW_HS>(true));
        window->show();
        QApplication::processEvents();
        return window;
    }
    static void closeWindow(DTAPRUEFUNGSCHNELLEINGABE *window)
    {
        // Goes through the button's method because this window is shown without a close box.
        window->PSHCLOSE();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeOwner mOwner;
};

TEST_F(QuickEntryWindow, ListsEveryCandidateWithSixColumns)
{
    DTAPRUEFUNGSCHNELLEINGABE *window = open();
    BBROWSER *grid = window->grid();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    QStringList captions;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        captions << grid->model()->headerData(i, Qt::Horizontal).toString();
    // The order matters as well as the names, since the cursor and the Tab walk depend on the
    // column positions.
    EXPECT_EQ(captions, (QStringList{"PrNr", "Klasse", "Zuname", "Vorname", "Deutsch", "Mathe"}));
    EXPECT_EQ(grid->CURRENTCOLUMN(), 5);
    EXPECT_EQ(grid->GETCOLUMN(QStringLiteral("ZUNAME_S"))->width,
              std::max(10, grid->DATAAREAWIDTH() - 321));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    closeWindow(window);
    EXPECT_TRUE(mOwner.toolbarVisible);
}

// With NoPruefNr set the first column is missing, so every later column moves up by one and the
// start column Deutsch is 4, not 5.
TEST_F(QuickEntryWindow, WithoutExamNumbersTheNumberColumnGoes)
{
    // Written before open(), as the columns are chosen while the window is being built.
    INIFILE(folder() + QStringLiteral("QVPW_HS.INI")).WRITESTRING(QStringLiteral("Setup"), QStringLiteral("NoPruefNr"),
                                                                  QStringLiteral("1"));
    DTAPRUEFUNGSCHNELLEINGABE *window = open();
    BBROWSER *grid = window->grid();
    EXPECT_EQ(grid->model()->columnCount(), 5);
    // 0 means "not in the grid", which is unambiguous because real columns start at 1.
    EXPECT_EQ(grid->GETOPENCOLUMN(QStringLiteral("PRNR")), 0);
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    // 30 less is taken off than with the number column, and the surname gets that width: an area
    // of 700 gives 409 here against 379 there.
    EXPECT_EQ(grid->GETCOLUMN(QStringLiteral("ZUNAME_S"))->width,
              std::max(10, grid->DATAAREAWIDTH() - 291));
    closeWindow(window);
}

TEST_F(QuickEntryWindow, TabWalksDeutschMatheNextRow)
{
    DTAPRUEFUNGSCHNELLEINGABE *window = open();
    BBROWSER *grid = window->grid();
    const int deutsch = grid->GETOPENCOLUMN(QStringLiteral("PDEU"));
    const int mathe = grid->GETOPENCOLUMN(QStringLiteral("PMAT"));
    const struct {
        int row;
        int column;
    } walk[] = {{0, mathe}, {1, deutsch}, {1, mathe}, {2, deutsch}, {2, mathe}};
    // The window opens on Deutsch of row 0, so the first Tab already leads to Mathe and the second
    // one to the next row.
    for (const auto &step : walk) {
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_EQ(grid->CURRENTROW(), step.row);
        EXPECT_EQ(grid->CURRENTCOLUMN(), step.column);
    }
    // From another column Tab goes to Deutsch of the same row.
    grid->setCURRENTCOLUMN(2);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->CURRENTROW(), 2);
    EXPECT_EQ(grid->CURRENTCOLUMN(), deutsch);
    // On the last row the walk stays there.
    grid->setCURRENTROW(4);
    grid->setCURRENTCOLUMN(mathe);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->CURRENTROW(), 4);
    EXPECT_EQ(grid->CURRENTCOLUMN(), deutsch);
    closeWindow(window);
}

TEST_F(QuickEntryWindow, SpaceTicksTheCurrentBoxIntoTheRecord)
{
    DTAPRUEFUNGSCHNELLEINGABE *window = open();
    BBROWSER *grid = window->grid();
    // Deutsch is ticked once and stays set; Mathe is ticked twice and so ends as it began, unset.
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Tab);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Space);
    // Asked before closing, because the grid and its model go with the window.
    const quint32 first = grid->serverModel()->recordOf(0);
    closeWindow(window);
    EXPECT_TRUE(stored(first, QStringLiteral("PDEU")).toBool());
    EXPECT_FALSE(stored(first, QStringLiteral("PMAT")).toBool());
    // Nothing is recalculated.
    EXPECT_DOUBLE_EQ(storedNumber(first, QStringLiteral("DEUD")), 0.0);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
}

} // namespace
