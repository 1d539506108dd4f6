/*
 * Drives the window in which the marks of one subject are typed into a grid of candidates. A typed
 * mark goes from the cell editor through a check into the candidates file at once, while the
 * results that depend on it are calculated when the window closes; tests therefore read stored
 * fields both before and after closing. Closing only schedules the deletion of the window, so a
 * test has to let that event run. FakeOwner plays the window's owner and records menu holders, the
 * toolbar and requests for a further subject.
 */
#include "candidatefolder.h"
#include "fakeowner.h"
#include "gridtyping.h"

#include "domain/windows/dtanoteneingabe.h"
#include "ui/grid/servergridmodel.h"

#include <QAction>
#include <QFile>
#include <QPointer>

using namespace windowtest;

namespace {

class MarkEntryWindow : public CandidateFolderTest {
protected:
    // Opens the window on one mark field. The default filter is true for each record, so it
    // removes nobody from the list. Events are processed before returning so that the window is
    // shown when a test reaches for the grid. The pointer must not be used after closeWindow.
    DTANOTENEINGABE *open(const QString &field, const QString &filter = QStringLiteral(".T.=.T."))
    {
        auto *window = new DTANOTENEINGABE(&mOwner, {field}, filter);
        window->setWindowTitle(QStringLiteral("Deutsch (schriftlich)"));
        mOwner.disableMenu(window->menuHolder());
        window->show();
        QApplication::processEvents();
        return window;
    }
    // A grid row is not a record number: in the default list row 3 shows record 5, because record
    // 4 is left out.
    static quint32 recordOfRow(DTANOTENEINGABE *window, int row)
    {
        return window->grid()->serverModel()->recordOf(row);
    }
    // Closes the window and lets it be deleted.
    static void closeWindow(DTANOTENEINGABE *window)
    {
        window->close();
        // No event loop runs in a test, so a scheduled deletion would stay pending unless it is
        // sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeOwner mOwner;
};

TEST_F(MarkEntryWindow, ListsCandidatesBelowStatusThreeInClassOrder)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    // Tag KLASSE: class, sex, surname, first name; Ozan (withdrawn) is missing.
    const QList<quint32> expected = {1, 2, 3, 5};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(recordOfRow(window, row), expected.at(row)) << row;
    // The model counts columns from 0 and CURRENTCOLUMN from 1, so model column 3 and current
    // column 4 are both the mark. Rows count from 0 in both.
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_EQ(window->server()->ORDERNAME(), QStringLiteral("KLASSE"));
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    EXPECT_EQ(grid->CURRENTROW(), 0);
    EXPECT_EQ(mOwner.holders.size(), 1);
    closeWindow(window);
}

TEST_F(MarkEntryWindow, SurnameOrderWithDatsortTwo)
{
    // Has to be set before the window opens, which then selects the tag ALPHA. Records 1 and 2
    // change places compared with the default order.
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    // Tag ALPHA: class, surname, first name ("Özdemir" after "Ozan", before "Zander").
    EXPECT_EQ(window->server()->ORDERNAME(), QStringLiteral("ALPHA"));
    const QList<quint32> expected = {2, 1, 3, 5};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(recordOfRow(window, row), expected.at(row)) << row;
    closeWindow(window);
}

TEST_F(MarkEntryWindow, TypedMarkIsStoredAtOnceAndCloseRecalculates)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    EXPECT_EQ(typeIntoCell(grid, QStringLiteral("1,0")), QString());
    // Committed at once: another reader sees it before the window closes.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 1.0);
    EXPECT_EQ(mUi.errorTones, 0);
    // Read after the mark is stored but before closing, so a difference later on comes from the
    // closing and not from the typing.
    const double averageBefore = storedNumber(1, QStringLiteral("DUGL"));

    // The close box recalculates, as the buttons do.
    closeWindow(window);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUD")), 1.5); // (2,0 + 1,0) / 2
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUD")), 2.5); // (2,0 + 3,0) / 2
    // DUGL must be filled, differ from its earlier value and, with 1,5 against 2,5 in DEUD, be
    // lower for record 1 than for record 2.
    EXPECT_GT(storedNumber(1, QStringLiteral("DUGL")), 0.0);
    EXPECT_NE(storedNumber(1, QStringLiteral("DUGL")), averageBefore);
    EXPECT_LT(storedNumber(1, QStringLiteral("DUGL")), storedNumber(2, QStringLiteral("DUGL")));
    // The withdrawn candidate is not listed and not recalculated.
    EXPECT_DOUBLE_EQ(storedNumber(4, QStringLiteral("DEUD")), 0.0);
    EXPECT_TRUE(mOwner.toolbarVisible);
    EXPECT_TRUE(mOwner.holders.isEmpty());
    // One progress caption stands for one recalculation.
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
}

TEST_F(MarkEntryWindow, CloseButtonRecalculatesOnce)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    typeIntoCell(window->grid(), QStringLiteral("2"));
    window->PSHCLOSE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUD")), 2.0);
    // PSHCLOSE also closes the window, and closing recalculates by itself; the two must not add up
    // to a second run.
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
    EXPECT_TRUE(mOwner.toolbarVisible);
    // Plain closing must not ask the owner for a further subject of either kind.
    EXPECT_EQ(mOwner.yearChoices + mOwner.examChoices, 0);
}

TEST_F(MarkEntryWindow, FurtherEntryAsksForTheNextSubjectOfItsKind)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUJ"));
    // Replaces the title of a written exam that open() sets, so that field and title both speak of
    // a year mark. The second window keeps that title, and the owner is then asked for an exam
    // subject.
    window->setWindowTitle(QStringLiteral("Jahresleistung: Deutsch (4)"));
    window->PSHNOTENEINGABE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mOwner.yearChoices, 1);
    EXPECT_EQ(mOwner.examChoices, 0);

    window = open(QStringLiteral("DEUS"));
    window->PSHNOTENEINGABE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mOwner.examChoices, 1);
    EXPECT_EQ(mUi.progressCaptions.size(), 2);
}

struct TypedCase {
    const char *typed;
    bool refused;
    double stored; // what the field holds afterwards (old value 3,0 when refused)
};

TEST_F(MarkEntryWindow, TypedMarksAreCheckedBeforeTheyAreStored)
{
    // Marks from 1 to 6 pass, with comma or point, and so does 0; 0,5, 6,1 and -1 are refused.
    // 2,55 is rounded to one decimal and stored as 2,6. A lone minus and an empty entry are stored
    // as 0.
    const TypedCase cases[] = {
        {"x", true, 3.0},   {"7", true, 3.0},    {"0,5", true, 3.0},  {"-1", true, 3.0},  {"6,1", true, 3.0},
        {"2a", true, 3.0},  {"2,5", false, 2.5}, {"2.5", false, 2.5}, {"1", false, 1.0},  {"6", false, 6.0},
        {"2,55", false, 2.6}, {"0", false, 0.0}, {"-", false, 0.0},   {"", false, 0.0},
    };
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    for (const TypedCase &c : cases) {
        // The mark is reset in the file behind the grid's back, so REFRESH is needed before the
        // cell shows 3,0 again. Row and column are set anew so that each case types into the same
        // cell.
        put(1, QStringLiteral("DEUS"), 3.0);
        grid->REFRESH();
        grid->setCURRENTROW(0);
        grid->setCURRENTCOLUMN(4);
        // The counter runs on through all cases, so only the difference belongs to this one.
        const int tonesBefore = mUi.errorTones;
        const QString left = typeIntoCell(grid, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), c.stored) << c.typed;
        EXPECT_EQ(mUi.errorTones - tonesBefore, c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            // The editor stays open on the old value, so the user types again.
            EXPECT_EQ(left, QStringLiteral("3,0")) << c.typed;
            EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("status"));
            EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Ungültige Note: ") + QString::fromUtf8(c.typed));
            // Closes the editor that a refusal leaves open, so the next case does not start in the
            // middle of this one.
            QTest::keyClick(openEditor(grid), Qt::Key_Escape);
            QApplication::processEvents();
        } else {
            EXPECT_EQ(left, QString()) << c.typed;
        }
    }
    closeWindow(window);
}

TEST_F(MarkEntryWindow, ClosingInTheMiddleOfAnEditChecksTheTypedMark)
{
    struct Case {
        const char *typed;
        double stored;
    } cases[] = {{"4,5", 4.5}, {"x", 3.0}};
    // Enter is not pressed: the editor still holds the text when the window closes. Closing has to
    // store a valid 4,5 and to drop x, leaving the old 3,0.
    for (const Case &c : cases) {
        put(1, QStringLiteral("DEUS"), 3.0);
        DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
        QLineEdit *editor = openEditor(window->grid());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        closeWindow(window);
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), c.stored) << c.typed;
    }
}

TEST_F(MarkEntryWindow, EnterMovesOnToTheNextCandidate)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    typeIntoCell(grid, QStringLiteral("1,5"));
    // Moves from row 0 to row 1, so the second mark belongs to record 2.
    grid->SKIP(1);
    typeIntoCell(grid, QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 1.5);
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUS")), 2.5);
    closeWindow(window);
}

TEST_F(MarkEntryWindow, RecordMovesOfTheWindowMoveTheGrid)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    grid->commitOpenEditor();
    // The calls go to the window, and the grid has to follow. With four candidates listed the last
    // row is 3.
    window->GOBOTTOM();
    EXPECT_EQ(grid->CURRENTROW(), 3);
    window->SKIPPREVIOUS();
    EXPECT_EQ(grid->CURRENTROW(), 2);
    window->GOTOP();
    EXPECT_EQ(grid->CURRENTROW(), 0);
    window->SKIPNEXT();
    EXPECT_EQ(grid->CURRENTROW(), 1);
    closeWindow(window);
}

TEST_F(MarkEntryWindow, WithoutTheIndexTheOrderIsTheSame)
{
    // Removed before the window opens, so there is no tag to select and ORDERNAME stays empty. The
    // window must still list the same four candidates.
    QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.cdx")));
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    EXPECT_EQ(window->server()->ORDERNAME(), QString());
    const QList<quint32> expected = {1, 2, 3, 5};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(recordOfRow(window, row), expected.at(row)) << row;
    closeWindow(window);
}

TEST_F(MarkEntryWindow, MenuOfTheGridWindows)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    grid->commitOpenEditor();
    QAction *last = nullptr;
    QAction *first = nullptr;
    // The actions are found by their keys and not by their texts: F8 goes to the last candidate,
    // F5 to the first.
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F8))
            last = action;
        if (action->shortcut() == QKeySequence(Qt::Key_F5))
            first = action;
    }
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    last->trigger();
    EXPECT_EQ(grid->CURRENTROW(), 3);
    first->trigger();
    EXPECT_EQ(grid->CURRENTROW(), 0);
    // Help items go on to the owner; this one has none yet.
    window->dispatch(QStringLiteral("HELPINDEX"));
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("information"));
    closeWindow(window);
}

TEST_F(MarkEntryWindow, SubjectFilterNarrowsTheList)
{
    // Both records pass the subject filter, but the status condition applies as well, so only
    // record 1 remains.
    put(1, QStringLiteral("PDEU"), true);
    put(4, QStringLiteral("PDEU"), true);
    DTANOTENEINGABE *window = open(QStringLiteral("DEUM"), QStringLiteral("PDeu=.T."));
    EXPECT_EQ(window->grid()->model()->rowCount(), 1); // record 4 is withdrawn
    closeWindow(window);
}

TEST_F(MarkEntryWindow, EmptyListStillCloses)
{
    DTANOTENEINGABE *window = open(QStringLiteral("TE"), QStringLiteral("Profil_ID=9793"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
    // A QPointer becomes null when its object is deleted, which shows the deletion without
    // touching a dangling pointer. An empty list must not keep the window from closing or the
    // toolbar from coming back.
    QPointer<DTANOTENEINGABE> guard(window);
    window->PSHCLOSE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(mOwner.toolbarVisible);
}

TEST_F(MarkEntryWindow, MarkColumnTakesTheRestOfTheWidth)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    const GridColumn *mark = grid->GETCOLUMN(QStringLiteral("DEUS"));
    ASSERT_NE(mark, nullptr);
    // The three columns before the mark take 80, 130 and 130 pixels, and one more pixel is left
    // free. In a narrow grid the mark column still keeps at least 10.
    EXPECT_EQ(mark->width, std::max(10, grid->DATAAREAWIDTH() - 80 - 130 - 130 - 1));
    EXPECT_EQ(grid->columnWidth(3), mark->width);
    closeWindow(window);
}

} // namespace
