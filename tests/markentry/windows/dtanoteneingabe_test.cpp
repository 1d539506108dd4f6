/*
 * Opens the mark-entry grid window on one mark field, works it with simulated keys, mouse clicks
 * and direct calls, and checks what reaches the candidates file. A typed mark goes from the cell
 * editor through the grid into the record, where stored() and storedNumber() look for it; leaving
 * the window then starts the recalculation, which shows up as one progress caption in mUi. The
 * calls back to the surrounding program end in mOwner. Column numbers come in two countings:
 * CURRENTCOLUMN starts at 1 and the model's columns at 0, so the mark is column 4 in one and index
 * 3 in the other, while rows start at 0 in both.
 */
#include "candidatefolder.h"
#include "fakeowner.h"
#include "gridtyping.h"

#include "markentry/windows/dtanoteneingabe.h"
#include "ui/grid/servergridmodel.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPushButton>

using namespace windowtest;

namespace {

// Each test gets its own candidates folder and owner. The tests rely on records 1, 2, 3 and 5
// being listed and on record 4 being withdrawn.
class MarkEntryWindow : public CandidateFolderTest {
protected:
    // The default filter compares true with true and so keeps every candidate the window would
    // list anyway. The returned window deletes itself after closing, so a test ends with
    // closeWindow() or with a close followed by the deferred deletes.
    DTANOTENEINGABE *open(const QString &field, const QString &filter = QStringLiteral(".T.=.T."),
                          DTANOTENEINGABE::MarkKind kind = DTANOTENEINGABE::MarkKind::Exam)
    {
        auto *window = new DTANOTENEINGABE(&mOwner, kind, {field}, filter);
        window->setWindowTitle(QStringLiteral("Deutsch (schriftlich)"));
        // Registers the menu holder the way the commands do, so that a test can see the window
        // take it off the owner's list again when it closes.
        mOwner.disableMenu(window->menuHolder());
        window->show();
        // Lets the queued events of show() run, so that the grid is laid out and the first mark is
        // open for typing before the test goes on.
        QApplication::processEvents();
        return window;
    }
    // Translates a grid row into the record number of the file, which is what put() and stored()
    // work with.
    static quint32 recordOfRow(DTANOTENEINGABE *window, int row)
    {
        return window->grid()->serverModel()->recordOf(row);
    }
    // Closes the window and lets it be deleted.
    static void closeWindow(DTANOTENEINGABE *window)
    {
        window->close();
        // processEvents() does not promise to carry out deferred deletes, so they are sent
        // explicitly, for all objects. Without this the window could outlive the test's own steps
        // and still hold its pointer to mOwner.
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
    // Index 3 is the fourth column, the same one that CURRENTCOLUMN() calls 4 below.
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_EQ(window->server()->ORDERNAME(), QStringLiteral("KLASSE"));
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    EXPECT_EQ(grid->CURRENTROW(), 0);
    EXPECT_EQ(mOwner.holders.size(), 1);
    closeWindow(window);
}

TEST_F(MarkEntryWindow, SurnameOrderWithDatsortTwo)
{
    // Has to be set before open(), because the order is settled while the window is being built.
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    // Tag ALPHA: class, surname, first name ("Özdemir" after "Ozan", before "Zander").
    EXPECT_EQ(window->server()->ORDERNAME(), QStringLiteral("ALPHA"));
    // Records 1 and 2 change places against the KLASSE order: they share a class, and without the
    // sex between class and surname the names alone decide.
    const QList<quint32> expected = {2, 1, 3, 5};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(recordOfRow(window, row), expected.at(row)) << row;
    closeWindow(window);
}

TEST_F(MarkEntryWindow, TypedMarkIsStoredAtOnceAndCloseRecalculates)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    // An empty result means that the editor has closed, so the mark was accepted or dropped; the
    // stored number then tells which.
    EXPECT_EQ(typeIntoCell(grid, QStringLiteral("1,0")), QString());
    // Committed at once: another reader sees it before the window closes.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 1.0);
    EXPECT_EQ(mUi.errorTones, 0);
    // Read after typing but before closing, so that the change seen later can come only from the
    // recalculation.
    const double averageBefore = storedNumber(1, QStringLiteral("DUGL"));

    // The close box recalculates, as the buttons do.
    closeWindow(window);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUD")), 1.5); // (2,0 + 1,0) / 2
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUD")), 2.5); // (2,0 + 3,0) / 2
    EXPECT_GT(storedNumber(1, QStringLiteral("DUGL")), 0.0);
    EXPECT_NE(storedNumber(1, QStringLiteral("DUGL")), averageBefore);
    // A lower number is the better mark: record 1 now has 1,5 in German against 2,5 for record 2,
    // and the overall average has to follow.
    EXPECT_LT(storedNumber(1, QStringLiteral("DUGL")), storedNumber(2, QStringLiteral("DUGL")));
    // The withdrawn candidate is not listed and not recalculated.
    EXPECT_DOUBLE_EQ(storedNumber(4, QStringLiteral("DEUD")), 0.0);
    EXPECT_TRUE(mOwner.toolbarVisible);
    EXPECT_TRUE(mOwner.holders.isEmpty());
    // One caption stands for one recalculation run over the list, not for one candidate.
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
}

// The button's method closes the window, and closing recalculates by itself, so the two paths must
// not add up to two runs.
TEST_F(MarkEntryWindow, CloseButtonRecalculatesOnce)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    typeIntoCell(window->grid(), QStringLiteral("2"));
    window->PSHCLOSE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Year mark 2,0 and the typed 2 give (2,0 + 2,0) / 2 = 2,0.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUD")), 2.0);
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
    EXPECT_TRUE(mOwner.toolbarVisible);
    // Plain closing must ask for no further subject; the sum is 0 only if both counters are.
    EXPECT_EQ(mOwner.yearChoices + mOwner.examChoices, 0);
}

// Both windows get the caption of the other kind, so a decision taken from the title would raise
// the wrong counter. The fake owner only counts the request and opens nothing, which is why the
// test opens the second window itself.
TEST_F(MarkEntryWindow, FurtherEntryAsksForTheNextSubjectOfItsKind)
{
    // The kind decides, not the caption.
    DTANOTENEINGABE *window = open(QStringLiteral("DEUJ"), QStringLiteral(".T.=.T."), DTANOTENEINGABE::MarkKind::Year);
    window->setWindowTitle(QStringLiteral("Deutsch (4)"));
    window->PSHNOTENEINGABE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mOwner.yearChoices, 1);
    EXPECT_EQ(mOwner.examChoices, 0);

    window = open(QStringLiteral("DEUS"));
    window->setWindowTitle(QStringLiteral("Jahresleistung: Deutsch (4)"));
    window->PSHNOTENEINGABE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mOwner.examChoices, 1);
    // Going on to another subject leaves the window for good, so each of the two windows has
    // recalculated its list once.
    EXPECT_EQ(mUi.progressCaptions.size(), 2);
}

// One typed text with the outcome expected for it.
struct TypedCase {
    const char *typed;
    bool refused;
    double stored; // what the field holds afterwards (old value 3,0 when refused)
};

// Accepted are 1 to 6 with comma or point, rounded to one decimal (2,55 becomes 2,6), and the
// three ways to clear a mark: 0, a dash and nothing at all, which all read back as 0. Refused are
// values outside the range, such as 0,5 and 6,1, and text that is not wholly a number, such as 2a.
TEST_F(MarkEntryWindow, TypedMarksAreCheckedBeforeTheyAreStored)
{
    const TypedCase cases[] = {
        {"x", true, 3.0},   {"7", true, 3.0},    {"0,5", true, 3.0},  {"-1", true, 3.0},  {"6,1", true, 3.0},
        {"2a", true, 3.0},  {"2,5", false, 2.5}, {"2.5", false, 2.5}, {"1", false, 1.0},  {"6", false, 6.0},
        {"2,55", false, 2.6}, {"0", false, 0.0}, {"-", false, 0.0},   {"", false, 0.0},
    };
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    for (const TypedCase &c : cases) {
        // Every case starts from 3,0 again, since an accepted case before it has overwritten the
        // mark; a refused one must leave exactly this value.
        put(1, QStringLiteral("DEUS"), 3.0);
        // The value was put into the file from outside the grid, so the grid has to read it again
        // before the cell is edited.
        grid->REFRESH();
        // An accepted mark moves the cursor down a row, so it is brought back to record 1 and its
        // mark column.
        grid->setCURRENTROW(0);
        grid->setCURRENTCOLUMN(4);
        // The counter runs on through all cases, so only the difference belongs to this one.
        const int tonesBefore = mUi.errorTones;
        const QString left = typeIntoCell(grid, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), c.stored) << c.typed;
        EXPECT_EQ(mUi.errorTones - tonesBefore, c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            // The editor goes; the cell shows the stored value under the cursor.
            EXPECT_EQ(left, QString()) << c.typed;
            EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("3,0")) << c.typed;
            // Both sides are model indexes, hence 3 and not 4: the cursor has stayed on the
            // refused cell.
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 3)) << c.typed;
            EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("status"));
            EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Ungültige Note: ") + QString::fromUtf8(c.typed));
        } else {
            EXPECT_EQ(left, QString()) << c.typed;
        }
    }
    closeWindow(window);
}

// Closing with an open editor has to pass the text through the same check as Enter does: 4,5 is
// taken over, while x is dropped and the old 3,0 stays. The window closes in both cases.
TEST_F(MarkEntryWindow, ClosingInTheMiddleOfAnEditChecksTheTypedMark)
{
    struct Case {
        const char *typed;
        double stored;
    } cases[] = {{"4,5", 4.5}, {"x", 3.0}};
    for (const Case &c : cases) {
        // Written before open(), so the window already reads 3,0 and needs no refresh.
        put(1, QStringLiteral("DEUS"), 3.0);
        DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
        QLineEdit *editor = openEditor(window->grid());
        ASSERT_NE(editor, nullptr);
        // Selects the old mark so that the keys replace it and are not added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        closeWindow(window);
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), c.stored) << c.typed;
    }
}

// The keys as the user presses them, always to the widget that has the focus.
static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Asked anew for every key, because an editor that opens or closes takes the focus with it. An
    // ASSERT in this helper leaves only the helper; the calling test goes on.
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}
// Sends the whole text to the widget that has the focus at the start. When the first key is to
// open an editor, the keys have to be sent one by one instead, with the focus looked up each time.
static void typeKeys(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
}

TEST_F(MarkEntryWindow, EnterTakesTheMarkAndMovesDownTheColumn)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    window->activateWindow();
    // Without an active window QApplication has no focus widget, and press() and typeKeys() would
    // have nowhere to send their keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    BBROWSER *grid = window->grid();
    // "4 Enter 5 Enter": two candidates, one mark each.
    typeKeys(QStringLiteral("4"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid->CURRENTROW(), 1);
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    typeKeys(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 4.0);
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUS")), 5.0);
    EXPECT_EQ(grid->CURRENTROW(), 2);
    // A refused mark stays where it was typed.
    typeKeys(QStringLiteral("9"));
    press(Qt::Key_Return);
    // Row 2 holds record 3. Had the 9 been accepted, the cursor would be on row 3 now.
    EXPECT_EQ(grid->CURRENTROW(), 2);
    EXPECT_EQ(mUi.errorTones, 1);
    // Outside an editor Enter moves on too; at the last candidate it stays.
    grid->commitOpenEditor();
    press(Qt::Key_Return);
    EXPECT_EQ(grid->CURRENTROW(), 3);
    // Four candidates fill rows 0 to 3, so there is no row below this one to go to.
    press(Qt::Key_Return);
    EXPECT_EQ(grid->CURRENTROW(), 3);
    closeWindow(window);
}

// After a refused mark the cell shows its stored value again under the
// cursor, the whole typed text is named, and the next keys start a new
// entry; a valid mark and the window's end clear the complaint.
TEST_F(MarkEntryWindow, RefusedMarkShowsTheStoredValueAndTheNextKeysStartAfresh)
{
    put(1, QStringLiteral("DEUS"), 3.0);
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    BBROWSER *grid = window->grid();
    const QModelIndex cell = grid->model()->index(0, 3); // the mark column
    const auto lastStatus = [&] {
        for (qsizetype i = mUi.messages.size() - 1; i >= 0; --i)
            if (mUi.messages[i].kind == QLatin1String("status"))
                return mUi.messages[i].text;
        return QStringLiteral("<none>");
    };
    // One number out of range, one text without digits and one number with a letter behind it. No
    // cell is clicked or cleared between the rounds, so naming "abc" and not "7abc" shows that
    // nothing of the refused text is left over.
    for (const char *typed : {"7", "abc", "2a"}) {
        SCOPED_TRACE(typed);
        // Key by key to whatever has the focus, as the keyboard delivers them.
        for (const QChar c : QString::fromLatin1(typed))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        press(Qt::Key_Return);
        EXPECT_EQ(lastStatus(), QStringLiteral("Ungültige Note: ") + QString::fromLatin1(typed));
        // No visible editor may remain; the next key has to open a new one.
        EXPECT_EQ(openEditor(grid), nullptr);
        EXPECT_EQ(cell.data().toString(), QStringLiteral("3,0"));
        EXPECT_EQ(grid->currentIndex(), cell);
        EXPECT_TRUE(grid->hasFocus());
        // Whether the grid selects single cells or whole rows is left open here; either way the
        // cursor's cell has to be marked.
        EXPECT_TRUE(grid->selectionModel()->isSelected(cell) || grid->selectionModel()->isRowSelected(0, QModelIndex()));
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 3.0);
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    press(Qt::Key_Return);
    // Exactly 2,0: the refused "2a" of the last round has left nothing in front of or behind the
    // new key.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 2.0);
    // The accepted mark has sent an empty status text, which takes the last complaint away.
    EXPECT_EQ(lastStatus(), QString());
    closeWindow(window);
}

TEST_F(MarkEntryWindow, TabWalksTheMarksOnlyAndAClearedMarkShowsADash)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    BBROWSER *grid = window->grid();
    typeKeys(QStringLiteral("0"));
    // Tab leaves the editor and takes the typed 0 over, as Enter would.
    press(Qt::Key_Tab);
    // Past the class and name columns to the next candidate's mark.
    EXPECT_EQ(grid->CURRENTROW(), 1);
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 0.0);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 3)).toString(), QStringLiteral("-"));
    // Closes an editor that is open on row 1, so that Backtab goes to the grid itself.
    grid->commitOpenEditor();
    press(Qt::Key_Backtab);
    EXPECT_EQ(grid->CURRENTROW(), 0);
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    // The name columns still show text, not dashes.
    EXPECT_NE(grid->model()->data(grid->model()->index(0, 1)).toString(), QStringLiteral("-"));
    // F2 on the cleared mark opens an empty editor, not one holding the dash.
    press(Qt::Key_F2);
    ASSERT_NE(openEditor(grid), nullptr);
    // The dash is only how the grid displays 0. Were it in the editor, the following 3 would be
    // added to it or would have to replace it first.
    EXPECT_EQ(openEditor(grid)->text(), QString());
    typeKeys(QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 3.0);
    closeWindow(window);
}

// Escape (in the cell editor or on a button) and Alt+S leave as "Schließen"
// does: the listed candidates are recalculated and the owner gets its
// toolbar back. Enter on a focused button presses it.
TEST_F(MarkEntryWindow, KeysThatCloseTheWindowLikeItsButton)
{
    enum class Way { EscapeInEditor, EscapeOnButton, AltS, EnterOnButton };
    for (const Way way : {Way::EscapeInEditor, Way::EscapeOnButton, Way::AltS, Way::EnterOnButton}) {
        SCOPED_TRACE(int(way));
        const int calculationsBefore = int(mUi.progressCaptions.size());
        // The fake owner starts with a visible toolbar and the round before leaves it visible, so
        // it is hidden here; otherwise the check at the end would hold even if the window never
        // called showToolbar().
        mOwner.toolbarVisible = false;
        // The QPointer becomes null when the window is deleted, which a plain pointer could not
        // show.
        QPointer<DTANOTENEINGABE> window = open(QStringLiteral("DEUS"));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto *closeButton = window->findChild<QPushButton *>(QStringLiteral("PSHCLOSE"));
        ASSERT_NE(closeButton, nullptr);
        switch (way) {
        case Way::EscapeInEditor:
            // The first mark is already open for typing, so the 2 goes into this editor and Escape
            // has something to drop.
            ASSERT_NE(openEditor(window->grid()), nullptr);
            typeKeys(QStringLiteral("2"));
            press(Qt::Key_Escape);
            break;
        case Way::EscapeOnButton:
            closeButton->setFocus();
            press(Qt::Key_Escape);
            break;
        case Way::AltS:
            press(Qt::Key_S, Qt::AltModifier);
            break;
        case Way::EnterOnButton:
            closeButton->setFocus();
            press(Qt::Key_Return);
            break;
        }
        // Tests the pointer first, because the window may be deleted while the events run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        // Counted against the start of the round, since mUi collects the captions of all four.
        EXPECT_EQ(int(mUi.progressCaptions.size()), calculationsBefore + 1);
        EXPECT_TRUE(mOwner.toolbarVisible);
        // Escape drops what was being typed.
        EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 3.0);
    }
}

// The window's own record commands have to carry the grid's cursor along. With four rows the way
// is last (3), one up (2), first (0), one down (1).
TEST_F(MarkEntryWindow, RecordMovesOfTheWindowMoveTheGrid)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    // Ends the editing that begins on opening, so that the moves start from a grid without an open
    // editor.
    grid->commitOpenEditor();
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

// The sorting must not depend on the index file: without it the server reports no order name, yet
// the records come as they do under the tag KLASSE.
TEST_F(MarkEntryWindow, WithoutTheIndexTheOrderIsTheSame)
{
    // Has to go before open(), which would otherwise find the index and use it.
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
    for (QAction *action : window->findChildren<QAction *>()) {
        // The actions are looked up by their shortcut, so the test does not hang on the wording of
        // the menu.
        if (action->shortcut() == QKeySequence(Qt::Key_F8))
            last = action;
        if (action->shortcut() == QKeySequence(Qt::Key_F5))
            first = action;
    }
    // Makes sure that both actions exist before they are triggered through their pointers.
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    last->trigger();
    EXPECT_EQ(grid->CURRENTROW(), 3);
    first->trigger();
    EXPECT_EQ(grid->CURRENTROW(), 0);
    // Help items go on to the owner; one without such a method leaves the
    // command to the trace, and the user sees nothing.
    const qsizetype said = mUi.messages.size();
    window->dispatch(QStringLiteral("HELPINDEX"));
    EXPECT_EQ(mUi.messages.size(), said);
    closeWindow(window);
}

TEST_F(MarkEntryWindow, SubjectFilterNarrowsTheList)
{
    // Both candidates take part in the subject, but record 4 is withdrawn. The subject filter is
    // therefore combined with the status rule and does not replace it.
    put(1, QStringLiteral("PDEU"), true);
    put(4, QStringLiteral("PDEU"), true);
    DTANOTENEINGABE *window = open(QStringLiteral("DEUM"), QStringLiteral("PDeu=.T."));
    EXPECT_EQ(window->grid()->model()->rowCount(), 1); // record 4 is withdrawn
    closeWindow(window);
}

// The filter matches no candidate, so the window opens with zero rows; the recalculation on
// closing has to cope with an empty list and still let the window be deleted.
TEST_F(MarkEntryWindow, EmptyListStillCloses)
{
    DTANOTENEINGABE *window = open(QStringLiteral("TE"), QStringLiteral("Profil_ID=9793"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
    QPointer<DTANOTENEINGABE> guard(window);
    window->PSHCLOSE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(mOwner.toolbarVisible);
}

// The grid opens the first candidate's mark for typing by itself. Leaving
// that cell untouched, by any way the user leaves it, writes nothing: an
// empty mark stays empty (not 0), for every mark of the year grids.
TEST_F(MarkEntryWindow, ACellLeftUntouchedIsNotWritten)
{
    // The last way is the counter-check: it takes the same route as Down but types first, so the
    // mark must be written. It shows that the other ways write nothing because nothing was typed.
    enum class Way { CloseButton, AltS, CloseBox, ClickOnAnotherRow, Down, Enter, TypedThenDown };
    const struct {
        const char *name;
        Way way;
    } ways[] = {
        {"Schließen", Way::CloseButton}, {"Alt+S", Way::AltS},   {"close box", Way::CloseBox},
        {"a click on another candidate", Way::ClickOnAnotherRow}, {"Down", Way::Down},
        {"Enter", Way::Enter},           {"typed, then Down", Way::TypedThenDown},
    };
    for (const char *field : {"GES", "RELJ", "GEO", "GK", "BIO"}) {
        const QString mark = QString::fromLatin1(field);
        for (const auto &w : ways) {
            SCOPED_TRACE(testing::Message() << field << ", " << w.name);
            // Record 2 is emptied too, because moving down from record 1 lands on its mark, which
            // must not be written either.
            for (quint32 recno : {1u, 2u})
                put(recno, mark, QVariant());
            // stored() is used here and not a number, since an invalid QVariant also converts to
            // 0,0 and would hide the difference between an empty mark and a written 0.
            ASSERT_FALSE(stored(1, mark).isValid()) << "an empty mark to begin with";
            QPointer<DTANOTENEINGABE> window = open(mark, QStringLiteral(".T.=.T."), DTANOTENEINGABE::MarkKind::Year);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            BBROWSER *grid = window->grid();
            ASSERT_NE(openEditor(grid), nullptr) << "the first mark is open for typing";
            switch (w.way) {
            case Way::CloseButton:
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PSHCLOSE")), Qt::LeftButton);
                break;
            case Way::AltS:
                press(Qt::Key_S, Qt::AltModifier);
                break;
            case Way::CloseBox:
                window->close();
                break;
            case Way::ClickOnAnotherRow: {
                // Row 2, surname column: another candidate and not a mark. visualRect() counts in
                // viewport coordinates, so the click goes to the viewport and not to the grid.
                const QRect cell = grid->visualRect(grid->model()->index(2, 1));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                break;
            }
            case Way::Down:
                press(Qt::Key_Down);
                break;
            case Way::Enter:
                press(Qt::Key_Return);
                // An untouched mark still lets Enter move on; only the writing is left out.
                EXPECT_EQ(grid->CURRENTROW(), 1);
                break;
            case Way::TypedThenDown:
                typeKeys(QStringLiteral("2"));
                press(Qt::Key_Down);
                break;
            }
            // The click, Down and Enter leave the window open, so it is closed here. If it has
            // been deleted already, the QPointer is null and there is nothing to close.
            if (window)
                closeWindow(window);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(window.isNull());
            if (w.way == Way::TypedThenDown)
                EXPECT_DOUBLE_EQ(storedNumber(1, mark), 2.0);
            else
                EXPECT_FALSE(stored(1, mark).isValid()) << "stored " << stored(1, mark).toDouble();
            EXPECT_FALSE(stored(2, mark).isValid());
        }
    }
}

TEST_F(MarkEntryWindow, MarkColumnTakesTheRestOfTheWidth)
{
    DTANOTENEINGABE *window = open(QStringLiteral("DEUS"));
    BBROWSER *grid = window->grid();
    const GridColumn *mark = grid->GETCOLUMN(QStringLiteral("DEUS"));
    ASSERT_NE(mark, nullptr);
    // The other three columns take 80 + 130 + 130 and one more is taken off, with 10 as the least
    // width: an area of 600 leaves 259 for the mark, while one of 300 would give -41 and so ends
    // at 10.
    EXPECT_EQ(mark->width, std::max(10, grid->DATAAREAWIDTH() - 80 - 130 - 130 - 1));
    // The grid on the screen has to use the width computed for the column, not only remember it.
    EXPECT_EQ(grid->columnWidth(3), mark->width);
    closeWindow(window);
}

} // namespace
