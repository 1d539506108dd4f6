/*
 * Drives the master data window for candidates as a user would, with mouse clicks, key strokes and
 * menu commands, and compares the panel, the list and the stored table afterwards. The fixture
 * writes candidates, classes and a barcode counter to a test folder before it opens the window,
 * because the window reads them from there. Questions are answered from mUi.answers, and modal
 * dialogs by a handler registered before the click that opens them. Edits reach the file when the
 * window moves, saves or closes, so the tests make such a step before they read the table. Later
 * tests bring in a second workstation that locks or deletes the record being shown.
 */
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "altletters.h"
#include "candidate/windows/dlgrelunt2.h"
#include "candidate/windows/dlgsuche.h"
#include "candidate/windows/dlgwahlpflicht.h"
#include "data/windows/dlgklassendef.h"
#include "fakeshell.h"
#include "masterdata/windows/dlgpruefnr.h"
#include "modalhelper.h"
#include "platform/dbf/filelock.h"
#include "recordinguserinterface.h"
#include "tablelockerprocess.h"
#include "transferfixtures.h"
#include "waitfor.h"
#include "transfer/windows/dlgeinlesen.h"
#include "ui/ccbuttonsle.h"
#include "ui/grid/bbrowser.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Opens a window on five candidates for each test. Their record numbers follow the order in SetUp:
// Zorn 1, Özdemir 2, Ozan 3, Jäger 4, Abel 5. The list runs in ALPHA order, by class and then
// name: Jäger, Ozan, Özdemir, Abel, Zorn. Columns read from the file come in record order, so
// expected values in the tests follow the first sequence and moves the second.
class CandidateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window opens, so that a test does not depend on what an earlier one left
        // in this global.
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        ASSERT_TRUE(mFolder.candidatesWith({{"9b", "Zorn", "Ali"},
                                            {"9a", "Özdemir", "Elif", "w"},
                                            {"9a", "Ozan", "Can"},
                                            {"9'a", "Jäger", "Tim"},
                                            {"9b", "Abel", "Ida", "w"}}));
        // The class "9a " is stored with a trailing blank while its candidates have "9a"; the two
        // must still be matched. The number is the class id that is copied to a candidate's
        // ID_KLASSE.
        ASSERT_TRUE(mFolder.classesWith({{"9b", 202}, {"9a ", 201}, {"9'a", 203}, {"Ü1", 204}}));
        ASSERT_TRUE(mFolder.counterAt(41));
        mWindow = EDITSTAMMDATEN(mShell);
        ASSERT_NE(mWindow, nullptr);
        mWindow->resize(760, 420);
        // The pending show, focus and layout events are handled before the test
        // drives the window; there is nothing to wait for beyond them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // A test that closes the window itself sets mWindow to null, so that it is not closed a
        // second time here.
        if (mWindow)
            mWindow->PSHCLOSE();
    }
    template <typename T = QPushButton>
    T *control(const char *name)
    {
        // Gives null when no child has both this name and this type. The default type covers the
        // push buttons; other controls must name theirs.
        return mWindow->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name)
    {
        QPushButton *b = control(name);
        // An ASSERT in a helper leaves only the helper: the calling test goes on after a missing
        // button, with the failure recorded.
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString current(const char *field) const
    {
        // Reads through the window's own server, at the record the window stands on. It can
        // therefore show a value that has been put but not yet written.
        return mWindow->server()->FIELDGET(QString::fromLatin1(field)).toString().trimmed();
    }
    QString stored(quint32 record, const char *field) const
    {
        // Reads the table in the folder by record number, independent of the window's position and
        // order.
        return mFolder.value(QStringLiteral("QVPW_HS.dbf"), record, field);
    }
    // Selects the list rows of the given records, as a user's Ctrl+clicks would.
    void selectRecords(const QList<quint32> &records)
    {
        // The list gives no record number for a row, so the walk makes each row current in turn
        // and asks the server where it stands. This moves the window: afterwards it is on the last
        // row of the list.
        BBROWSER *grid = mWindow->grid();
        QList<int> rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            grid->setCURRENTROW(row);
            if (records.contains(mWindow->server()->RECNO()))
                rows.append(row);
        }
        // Drops whatever the walk left selected. The rows are then added one at a time with
        // Select, which keeps those already chosen, and Rows, which takes the full width.
        grid->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
    DTASTAMMDATEN *mWindow = nullptr;
};

TEST_F(CandidateWindow, OpensWithListClassBoxAndHiddenToolbar)
{
    EXPECT_FALSE(mShell.toolbarVisible);
    EXPECT_TRUE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    auto *classes = control<QComboBox>("KLASSE");
    QStringList names;
    for (int i = 0; i < classes->count(); ++i)
        names.append(classes->itemText(i));
    // Sorted, although the classes were written as 9b, 9a, 9'a, Ü1, and "9a " is offered without
    // its blank.
    EXPECT_EQ(names, QStringList({"9'a", "9a", "9b", "Ü1"}));
    BBROWSER *grid = mWindow->grid();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("PrNr"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Vorname"));
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(mWindow->server()->ORDERNAME().toUpper(), QStringLiteral("ALPHA"));
    // ALPHA: 9'a Jäger first.
    EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Jäger"));
    EXPECT_EQ(control<QLineEdit>("ZUNAME_S")->text().trimmed(), QStringLiteral("Jäger"));
    // Closing undoes what opening did: the toolbar comes back and the global flag is cleared.
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
}

TEST_F(CandidateWindow, MovesAndClassJump)
{
    // The steps build on one another, starting from Jäger on top. GOBOTTOM reaches Zorn, and one
    // step back from there is Abel, the other candidate of 9b.
    const struct {
        const char *command;
        const char *surname;
    } steps[] = {{"SKIPNEXT", "Ozan"}, {"SKIPNEXT", "Özdemir"}, {"GOBOTTOM", "Zorn"},
                 {"SKIPPREVIOUS", "Abel"}, {"GOTOP", "Jäger"}};
    for (const auto &s : steps) {
        mWindow->dispatch(QString::fromLatin1(s.command));
        EXPECT_EQ(current("ZUNAME_S"), QString::fromUtf8(s.surname)) << s.command;
    }
    // Each call goes to the first candidate of the next class: from 9'a to Ozan in 9a, then to
    // Abel in 9b. After the last class it starts again at the top with Jäger. The panel must
    // follow the server, so both are checked.
    const char *jumps[] = {"Ozan", "Abel", "Jäger"};
    for (const char *name : jumps) {
        mWindow->SLEBUTTONUP(nullptr, false);
        EXPECT_EQ(current("ZUNAME_S"), QString::fromUtf8(name));
        EXPECT_EQ(control<QLineEdit>("ZUNAME_S")->text().trimmed(), QString::fromUtf8(name));
    }
}

TEST_F(CandidateWindow, AddingACandidateByHand)
{
    mUi.answers = {UserInterface::Answer::Yes};
    control<QComboBox>("KLASSE")->setCurrentText(QStringLiteral("9a"));  // class box of the current candidate
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));                         // Ozan, 9a
    // The class for the new candidate comes from the one shown, here Ozan in 9a, and the question
    // names it before anything is added.
    click("PSHNEU");
    ASSERT_TRUE(mWindow->addingCandidate());
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("zur Klasse 9a hinzufügen?")));
    // While a candidate is pending, the buttons that would leave, delete, print or open something
    // else are locked; saving is the way on.
    for (const char *name : {"PSHCHECK", "PSHCLOSE", "PSHKILL", "PSHNEU", "PSHKLASSEN", "PSHEINLESEN", "PSHDRUCKEN",
                             "PSHPRUEFNR", "PSHEXCEL", "PSHWORD"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    EXPECT_TRUE(control("PSHSAVE")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("KLASSE")->isEnabled());
    EXPECT_FALSE(control<QWidget>("PSHKLASSE")->isVisible());
    auto *surname = control<QLineEdit>("ZUNAME_S");
    surname->setFocus();
    QTest::keyClicks(surname, QStringLiteral("Neumann"));
    // Tab takes the focus out of the field, which ends the edit before the next step.
    QTest::keyClick(surname, Qt::Key_Tab);
    QTest::mouseClick(control<QRadioButton>("RBDDIV"), Qt::LeftButton);
    // The list moves elsewhere before saving: the new record is still the one completed.
    mWindow->dispatch(QStringLiteral("GOTOP"));
    click("PSHSAVE");
    EXPECT_FALSE(mWindow->addingCandidate());
    // The table had five records, so the new one is number 6. Its class id 201 is looked up from
    // the class 9a, and its barcode is counter 41 plus one.
    EXPECT_EQ(stored(6, "ZUNAME_S"), QStringLiteral("Neumann"));
    EXPECT_EQ(stored(6, "KLASSE"), QStringLiteral("9a"));
    EXPECT_EQ(stored(6, "ID_KLASSE"), QStringLiteral("201"));
    EXPECT_EQ(stored(6, "BARCODE"), QStringLiteral("0000042"));
    // The sex is stored twice, as a number and as a letter, and both must agree: "2" goes with
    // "d", as "3" goes with "o" in the panel test below.
    EXPECT_EQ(stored(6, "SEX"), QStringLiteral("2"));
    EXPECT_EQ(stored(6, "GESCHLECHT"), QStringLiteral("d"));
    EXPECT_EQ(stored(6, "NOQV"), QStringLiteral("true"));
    // Record 4 is Jäger, where GOTOP had moved the window. An empty barcode there shows that
    // saving did not complete whichever record happened to be current.
    EXPECT_EQ(stored(4, "BARCODE"), QString());
    for (const char *name : {"PSHCHECK", "PSHCLOSE", "PSHKILL", "PSHNEU", "PSHEXCEL"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
    EXPECT_FALSE(control("PSHSAVE")->isEnabled());
    EXPECT_TRUE(control<QComboBox>("KLASSE")->isEnabled());
}

TEST_F(CandidateWindow, NoToTheAddQuestionChangesNothing)
{
    // With no answer queued the question counts as refused, so no record is appended and the
    // window does not enter the adding state.
    click("PSHNEU");
    EXPECT_FALSE(mWindow->addingCandidate());
    EXPECT_FALSE(control("PSHSAVE")->isEnabled());
    EXPECT_TRUE(control("PSHNEU")->isEnabled());
    EXPECT_EQ(mWindow->server()->RECCOUNT(), 5u);
}

TEST_F(CandidateWindow, ClosingWhileAnEmptyCandidateIsPendingRemovesIt)
{
    mUi.answers = {UserInterface::Answer::Yes};
    click("PSHNEU");
    ASSERT_TRUE(mWindow->addingCandidate());
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    // The appended record stays in the file but is marked deleted, and column() reports it that
    // way.
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "ZUNAME_S").last(), QStringLiteral("<deleted>"));
    // Still 41: a candidate gets its number on saving, not on adding, so an abandoned one uses up
    // none.
    EXPECT_EQ(mFolder.counter(), 41);
    EXPECT_TRUE(mShell.toolbarVisible);
}

TEST_F(CandidateWindow, PanelWritesSexClassIdAndBirthText)
{
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));  // Ozan, record 3
    // SetUp gives no sex for Ozan, and the panel shows such a candidate as male.
    EXPECT_TRUE(control<QRadioButton>("RBDM")->isChecked());
    QTest::mouseClick(control<QRadioButton>("RBDOA"), Qt::LeftButton);
    auto *classes = control<QComboBox>("KLASSE");
    classes->setFocus();
    // The new class must bring its id along: "9'a" has the id 203, which ID_KLASSE takes on below
    // without being entered.
    classes->setCurrentText(QStringLiteral("9'a"));
    auto *birth = control<QLineEdit>("GEB_DATUM");
    birth->setFocus();
    birth->selectAll();
    QTest::keyClicks(birth, QStringLiteral("04052011"));
    QTest::keyClick(birth, Qt::Key_Tab);
    // The move makes the window write its edits; only then can stored() see them.
    mWindow->dispatch(QStringLiteral("GOTOP"));
    EXPECT_EQ(stored(3, "SEX"), QStringLiteral("3"));
    EXPECT_EQ(stored(3, "GESCHLECHT"), QStringLiteral("o"));
    EXPECT_EQ(stored(3, "KLASSE"), QStringLiteral("9'a"));
    EXPECT_EQ(stored(3, "ID_KLASSE"), QStringLiteral("203"));
    EXPECT_EQ(stored(3, "GEBURTSTAG"), QStringLiteral("04.05.2011"));
    // An impossible day is corrected by the date field to the month's last
    // day, and the birth-date text follows the date.
    mWindow->server()->GOTO(3);
    birth->setFocus();
    birth->selectAll();
    // February 2011 has 28 days, so the 31st becomes 28.02.2011. The same day must appear in the
    // text field GEBURTSTAG and in the date field GEB_DATUM.
    QTest::keyClicks(birth, QStringLiteral("31022011"));
    QTest::keyClick(birth, Qt::Key_Tab);
    mWindow->dispatch(QStringLiteral("GOTOP"));
    EXPECT_EQ(stored(3, "GEBURTSTAG"), QStringLiteral("28.02.2011"));
    EXPECT_EQ(mFolder.value(QStringLiteral("QVPW_HS.dbf"), 3, "GEB_DATUM"), QStringLiteral("2011-02-28"));
    // A record with SEX 3 shows "o.Ang." pressed.
    mWindow->server()->GOTO(3);
    EXPECT_TRUE(control<QRadioButton>("RBDOA")->isChecked());
}

TEST_F(CandidateWindow, ReligionForTheClassThroughTheDialog)
{
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));  // Ozan, 9a
    // Registered before the button is clicked, because the click does not return until the modal
    // dialog has been closed.
    whenModal<DLGRELUNT2>([](DLGRELUNT2 &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
        dialog.findChild<QRadioButton *>(QStringLiteral("RBKLASSE"))->click();
        list->setCurrentRow(2);
        // Selecting a row does not enable OK, and click() on a disabled button does nothing. The
        // double click is therefore sent as well, after the scope button and the row have been
        // set.
        emit list->itemDoubleClicked(list->item(2));
        dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    click("PSHRELUNT");
    // Class 9a holds records 2 and 3, so two entries are written, the same number the closing
    // message gives.
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "RELUNTER"), QStringList({"", "Ethik", "Ethik", "", ""}));
    EXPECT_EQ(current("RELUNTER"), QStringLiteral("Ethik"));
    EXPECT_EQ(control<QLineEdit>("RELUNTER")->text().trimmed(), QStringLiteral("Ethik"));
    // Writing to several records moves through the table; the window must come back to the
    // candidate it was showing.
    EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Ozan"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Eintrag erfolgte.\r\n2 Schüler eingetragen."));
}

TEST_F(CandidateWindow, MarkedRowsAndCancelledDialog)
{
    // Records 1 and 4, Zorn and Jäger, are the last and the first row of the list, so the
    // selection has a gap that must not be filled.
    selectRecords({1, 4});
    whenModal<DLGWAHLPFLICHT>([](DLGWAHLPFLICHT &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("RBDSPORT"))->click();
        dialog.findChild<QRadioButton *>(QStringLiteral("RBMARKIERTE"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    click("PSHWAHLPFLICHT");
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "PROFIL"), QStringList({"Sport", "", "", "Sport", ""}));
    // The marks that carry the selection to the table are gone again once the entry is made.
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "MERKER"), QStringList({"", "", "", "", ""}));
    whenModal<DLGWAHLPFLICHT>([](DLGWAHLPFLICHT &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("RBDTE"))->click();
        dialog.findChild<QRadioButton *>(QStringLiteral("RBALLE"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->click();
    });
    // The cancelled dialog must be silent too, so the number of messages is taken before the click
    // and compared afterwards.
    const int messages = mUi.messages.size();
    click("PSHWAHLPFLICHT");
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "PROFIL"), QStringList({"Sport", "", "", "Sport", ""}));
    EXPECT_EQ(mUi.messages.size(), messages);
    selectRecords({1, 4});
    // Called directly, this leaves the marks in place: an "X" for each selected record, and their
    // number as the result.
    EXPECT_EQ(mWindow->MARKIERUNG(), 2);
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "MERKER"), QStringList({"X", "", "", "X", ""}));
}

TEST_F(CandidateWindow, ExamNumbersThroughTheDialog)
{
    whenModal<DLGPRUEFNR>([](DLGPRUEFNR &dialog) {
        auto *renumber = dialog.findChild<QCheckBox *>(QStringLiteral("CHKNRNEU"));
        auto *clear = dialog.findChild<QCheckBox *>(QStringLiteral("CHKNRKILL"));
        clear->click();
        renumber->click();
        // The two boxes exclude each other: ticking the new numbering takes the tick off the
        // clearing that was chosen just before.
        EXPECT_FALSE(clear->isChecked());
        dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    // Answers the question that follows the dialog; without it the numbering would be refused.
    mUi.answers = {UserInterface::Answer::Yes};
    click("PSHPRUEFNR");
    // ALPHA: Jäger(4) 1, Ozan(3) 2, Özdemir(2) 3, Abel(5) 4, Zorn(1) 5.
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "PRNR"), QStringList({"5", "3", "2", "1", "4"}));
    // Enter takes the default button "Abbrechen": nothing changes.
    whenModal<DLGPRUEFNR>([](DLGPRUEFNR &dialog) {
        // The tick makes this a real request, so unchanged numbers prove that Return cancelled it.
        dialog.findChild<QCheckBox *>(QStringLiteral("CHKNRKILL"))->click();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    click("PSHPRUEFNR");
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "PRNR"), QStringList({"5", "3", "2", "1", "4"}));
}

TEST_F(CandidateWindow, ClassTeacherAndDeleteQuestion)
{
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));  // Ozan, 9a
    auto *teacher = control<QLineEdit>("KL_LEHRER");
    teacher->setFocus();
    QTest::keyClicks(teacher, QStringLiteral("Frau Weiß"));
    // No Tab is sent first: the button must take the name as it stands in the field.
    click("PSHLEHRER");
    // The teacher goes to both candidates of 9a, records 2 and 3, and to the class itself, the
    // second record of Klassen.dbf.
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "KL_LEHRER"),
              QStringList({"", "Frau Weiß", "Frau Weiß", "", ""}));
    EXPECT_EQ(mFolder.column(QStringLiteral("Klassen.dbf"), "KL_LEHRER1"), QStringList({"", "Frau Weiß", "", ""}));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Frau Weiß wurde als Klassenlehrer/in eingetragen."));
    click("PSHKILL");
    // Question and outcome are the last two messages, in this order. The class stands in the
    // question with its trailing blanks, so the expected text has them too.
    EXPECT_EQ(mUi.messages[mUi.messages.size() - 2].text,
              QStringLiteral("Soll der Schüler \r\nCan Ozan aus Klasse 9a            \r\ntatsächlich gelöscht werden?"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Prüfling wurde NICHT gelöscht!"));
    EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Ozan"));
    mUi.answers = {UserInterface::Answer::Yes};
    click("PSHKILL");
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Prüfling wurde gelöscht!"));
    EXPECT_EQ(mWindow->grid()->model()->rowCount(), 4);
    // The single Yes was used up by the delete above, so this question gets no answer and is taken
    // as a no.
    EXPECT_FALSE(mWindow->DATENLOESCHEN());  // "Nein" is the default
    EXPECT_EQ(mWindow->server()->visibleCount(), 4u);
}

// The class definitions stand beside the master data: the window goes on
// taking the user's input while they are open, and a second click brings
// the open ones to the front instead of opening them twice.
TEST_F(CandidateWindow, ClassDefinitionsDoNotBlockTheWindow)
{
    // Counts only visible dialogs, since a closed one can still be among the top-level widgets
    // until its deferred deletion has run.
    auto openDialogs = [] {
        QList<DLGKLASSENDEF *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<DLGKLASSENDEF *>(w); d && d->isVisible())
                found.append(d);
        return found;
    };
    click("PSHKLASSEN");  // returns at once: nothing waits for the dialog
    ASSERT_EQ(openDialogs().size(), 1);
    // No modal widget means the main window still receives input; the move and the typing below
    // prove it in practice.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(openDialogs().first()->windowTitle(), QStringLiteral("Klassendefinitionen"));
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));
    EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Ozan"));
    auto *teacher = control<QLineEdit>("KL_LEHRER");
    teacher->setFocus();
    QTest::keyClicks(teacher, QStringLiteral("Herr Alt"));
    EXPECT_EQ(teacher->text(), QStringLiteral("Herr Alt"));
    click("PSHKLASSEN");
    EXPECT_EQ(openDialogs().size(), 1);
    QTest::mouseClick(openDialogs().first()->findChild<QPushButton *>(QStringLiteral("PSHCLOSE")), Qt::LeftButton);
    // Deferred deletions wait for an event loop, which the test body does not return to, so they
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openDialogs().isEmpty());
}

// A class defined through "Klassen" is offered in the class box at once: when
// the user comes to the box while the definitions are still open, and when
// they are closed. The shown candidate keeps the class.
TEST_F(CandidateWindow, AClassDefinedThroughKlassenIsOfferedAtOnce)
{
    auto *box = control<QComboBox>("KLASSE");
    const QString shown = box->currentText();
    // Box and record are both remembered: refilling the box could change the shown text, or write
    // another class to the candidate.
    const QString storedClass = current("KLASSE");
    auto offered = [box] {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names.append(box->itemText(i));
        return names;
    };
    click("PSHKLASSEN");
    DLGKLASSENDEF *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DLGKLASSENDEF *>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    // Focus follows the active window, so the dialog is made active and waited for before its
    // focus is checked.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("PSHNEU")), Qt::LeftButton);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("KLASSE"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("10c"));

    // Back in the master data, the box offers the class just typed.
    QApplication::setActiveWindow(mWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    // Coming to the box is what refreshes its entries, since the definitions are still open and
    // have not reported anything by closing.
    box->setFocus(Qt::MouseFocusReason);
    // The order is by characters and not by number: "10c" begins with 1 and so stands before the
    // classes that begin with 9.
    EXPECT_EQ(offered(), QStringList({"10c", "9'a", "9a", "9b", "Ü1"}));
    EXPECT_EQ(box->currentText(), shown);
    EXPECT_EQ(current("KLASSE"), storedClass);

    // One more, then the definitions closed with Escape.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("PSHNEU")), Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("10d"));
    // Escape comes while "10d" is still being typed. Closing must keep that entry, because the box
    // is expected to offer it right after.
    QTest::keyClick(name, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(offered(), QStringList({"10c", "10d", "9'a", "9a", "9b", "Ü1"}));
    EXPECT_EQ(box->currentText(), shown);
    mWindow->PSHSAVE();
    // Record 1 is Zorn, not the candidate shown: refilling the box and saving must leave the other
    // records' classes alone too.
    EXPECT_EQ(stored(1, "KLASSE"), QStringLiteral("9b"));
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// The candidate's record held by another workstation: "Ja" to the question
// deletes nothing, the box names the file and "gelöscht" is not said; once
// free, the delete goes through.
TEST_F(CandidateWindow, ADeleteRefusedElsewhereIsSaidAndKeepsTheCandidate)
{
    // The timeout outlives this test, so the old value is remembered and restored at the end.
    const int oldTimeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(150);
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));  // Ozan
    const quint32 recno = mWindow->server()->RECNO();
    {
        // The record number is passed on so that the other process holds the very record the
        // window is about to delete. The hold ends with the block.
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), mWindow->server()->fileName(), QString::number(recno));
        ASSERT_TRUE(other.holding());
        mUi.answers = {UserInterface::Answer::Yes};
        click("PSHKILL");
        EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("warning"));
        EXPECT_EQ(mUi.messages.last().text,
                  QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz bearbeitet.\r\n"
                                 "Prüfling wurde NICHT gelöscht!")
                      .arg(QFileInfo(mWindow->server()->fileName()).fileName()));
        // Both the count and the current record must be unchanged: a refusal may neither hide the
        // candidate nor move the window.
        EXPECT_EQ(mWindow->server()->visibleCount(), 5u);
        EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Ozan"));
    }
    mUi.answers = {UserInterface::Answer::Yes};
    click("PSHKILL");
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Prüfling wurde gelöscht!"));
    EXPECT_EQ(mWindow->server()->visibleCount(), 4u);
    dbf::filelock::setTimeoutMs(oldTimeout);
}

// Removing the profile subject while another workstation writes the same
// record: the refusal is said, subject and id stay together in the file and
// on the panel; once the other write is done, both are cleared.
TEST_F(CandidateWindow, ARefusedProfileRemovalKeepsSubjectAndId)
{
    const int oldTimeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(150);
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));  // Ozan
    dbf::DBSERVER *server = mWindow->server();
    const quint32 recno = server->RECNO();
    // Subject and id are written and committed first, so that the file holds a full pair to be
    // kept or cleared together.
    ASSERT_TRUE(server->FIELDPUT(QStringLiteral("PROFFACH"), QStringLiteral("Technik")).isValid());
    ASSERT_TRUE(server->FIELDPUT(QStringLiteral("PROFGMSID"), 7).isValid());
    ASSERT_TRUE(server->COMMIT());
    {
        // Another open of the table in the middle of writing that record.
        QFile other(server->fileName());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        // Locks one byte, the one that stands for this record, exclusively and without waiting; 0
        // means the lock was obtained. It belongs to this separate open of the file and goes when
        // the QFile is closed at the end of the block.
        ASSERT_EQ(dbf::filelock::lock(other.handle(), dbf::filelock::RecordRegion + recno, 1,
                                      dbf::filelock::Mode::Exclusive, 0),
                  0);
        click("PSHKILLPROFIL");
        ASSERT_FALSE(mUi.messages.isEmpty());
        // Only the end is compared, because the box starts with the reason for the refusal.
        EXPECT_TRUE(mUi.messages.last().text.endsWith(QStringLiteral("Das Profilfach wurde NICHT entfernt.")))
            << mUi.messages.last().text.toStdString();
        EXPECT_EQ(current("PROFFACH"), QStringLiteral("Technik"));
        EXPECT_EQ(current("PROFGMSID"), QStringLiteral("7"));
    }
    // A later move must not write half of the refused change.
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));
    EXPECT_EQ(stored(recno, "PROFFACH"), QStringLiteral("Technik"));
    EXPECT_EQ(stored(recno, "PROFGMSID"), QStringLiteral("7"));
    ASSERT_TRUE(server->GOTO(recno));
    const qsizetype said = mUi.messages.size();
    click("PSHKILLPROFIL");
    EXPECT_EQ(mUi.messages.size(), said);
    EXPECT_EQ(stored(recno, "PROFFACH"), QString());
    // The id is a number and is cleared to 0, whereas the subject becomes blank. This time no box
    // appears, so the message count stays the same.
    EXPECT_EQ(stored(recno, "PROFGMSID"), QStringLiteral("0"));
    dbf::filelock::setTimeoutMs(oldTimeout);
}

TEST_F(CandidateWindow, SearchByKeyboard)
{
    // Return in the search field is enough to run the search; no button of the dialog is pressed.
    whenModal<DLGSUCHE>([](DLGSUCHE &dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("SLESUCHE")), QStringLiteral("Zo"));
        QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("SLESUCHE")), Qt::Key_Return);
    });
    mWindow->dispatch(QStringLiteral("DATENSATZSUCHEN"));
    EXPECT_EQ(current("ZUNAME_S"), QStringLiteral("Zorn"));
    EXPECT_EQ(mShell.status.last(), QStringLiteral("."));
    // Whatever the search does to find the name, the window must be left in its own order.
    EXPECT_EQ(mWindow->server()->ORDERNAME().toUpper(), QStringLiteral("ALPHA"));
}

TEST_F(CandidateWindow, ButtonsOfLaterWork)
{
    click("PSHHILFE");
    EXPECT_EQ(mShell.help, QStringList({"Stammdaten"}));
    click("PSHDRUCKEN");
    click("PSHCHECK");
    // Printing and checking are passed to the shell as named commands, so the fake shell's record
    // is what shows that the buttons work.
    EXPECT_TRUE(mShell.received.contains(QStringLiteral("DRUCKSTAMMDATEN")));
    EXPECT_TRUE(mShell.received.contains(QStringLiteral("CHECKVOLLSTAENDIGKEIT")));
    // The import dialog is left with its cancel, which must still be reported to the user as
    // nothing having been read.
    whenModal<DLGEINLESEN>([](DLGEINLESEN &d) { d.PSHCANCEL(); });
    click("PSHEINLESEN");
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es wird nichts eingelesen."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The list shows what the table holds, in the window's order, after every
// change the window makes: no row twice, none missing, none out of place.
TEST_F(CandidateWindow, ListFollowsTheTableThroughImportAddSaveAndDelete)
{
    // Builds one "class surname" text for each row from list columns 1 and 2, in the order shown.
    const auto listed = [&] {
        QAbstractItemModel *model = mWindow->grid()->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 1).data().toString().trimmed() + u' '
                        + model->index(row, 2).data().toString().trimmed();
        return rows;
    };
    // Builds the same texts from the file through a separate server in ALPHA order. It sees what
    // has been written, not what the window holds in memory, which makes it a check on the list
    // from outside.
    const auto table = [&] {
        dbf::DBSERVER reader(mFolder.path(QStringLiteral("QVPW_HS.dbf")), true, true);
        reader.SETORDER(QStringLiteral("ALPHA"));
        QStringList rows;
        for (bool ok = reader.GOTOP(); ok && !reader.ISEOF(); ok = reader.SKIP(1))
            rows << reader.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed() + u' '
                        + reader.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
        return rows;
    };
    testfixtures::RecordingTransferDisplays displays;
    QFile csv(mFolder.path(QStringLiteral("liste.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;Adler;Eva;w;\n9b;Berg;Tom;m;\n9a;Zeller;Ina;w;\n");
    csv.close();
    displays.file = csv.fileName();

    // The steps run in this order on one window, and each starts from what the step before left.
    // The row counts follow from that: five candidates and three imported make 8, adding makes 9,
    // saving and renaming keep 9, deleting gives 8.
    const struct {
        const char *step;
        std::function<void()> act;
        int rows;
        // The new record is not written yet: the list shows the class chosen
        // for it, the file a blank record in the same place.
        bool pending = false;
    } steps[] = {
        {"import", [&] {
             whenModal<DLGEINLESEN>([](DLGEINLESEN &d) {
                 d.findChild<QRadioButton *>(QStringLiteral("RBCSV"))->setChecked(true);
                 d.PSHOK();
             });
             // Two answers, because the import asks twice before it is through.
             mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
             click("PSHEINLESEN");
         }, 8},
        {"add", [&] {
             mUi.answers = {UserInterface::Answer::Yes};
             click("PSHNEU");
         }, 9, true},
        {"save", [&] {
             auto *surname = control<QLineEdit>("ZUNAME_S");
             surname->setFocus();
             QTest::keyClicks(surname, QStringLiteral("Neumann"));
             QTest::keyClick(surname, Qt::Key_Tab);
             click("PSHSAVE");
         }, 9},
        {"rename", [&] {
             // The new name "Aal" changes the sort position within the class, and the move writes
             // it. The list must put the row in its new place without keeping the old one.
             auto *surname = control<QLineEdit>("ZUNAME_S");
             surname->setFocus();
             surname->selectAll();
             QTest::keyClicks(surname, QStringLiteral("Aal"));
             QTest::keyClick(surname, Qt::Key_Tab);
             mWindow->dispatch(QStringLiteral("SKIPNEXT"));
         }, 9},
        {"delete", [&] {
             // Deletes the candidate that the move in the step before arrived at, not the renamed
             // one.
             mUi.answers = {UserInterface::Answer::Yes};
             click("PSHKILL");
         }, 8},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        // The list follows once the window is back in its event loop.
        QApplication::processEvents();
        EXPECT_EQ(listed().size(), s.rows);
        // Taken after the events are handled, when the list has settled; -1 would mean that no row
        // is current.
        const int row = mWindow->grid()->currentIndex().row();
        ASSERT_GE(row, 0);
        QStringList shown = listed(), stored = table();
        if (s.pending) {
            ASSERT_LT(row, stored.size());
            // A blank class and a blank name joined by the blank between them give " ". This row
            // is taken out on both sides at the same position, so the remaining rows can be
            // compared in full.
            EXPECT_EQ(stored.takeAt(row), QStringLiteral(" "));
            shown.removeAt(row);
        }
        EXPECT_EQ(shown, stored);
        // The list's current row is the window's record.
        EXPECT_EQ(listed().at(row), current("KLASSE") + u' ' + current("ZUNAME_S"));
    }
}

// By keyboard alone: every button has an Alt letter of its own (the menu
// bar keeps B and H, the search Alt+U), Alt+Z adds and Alt+S saves a
// candidate, and Esc leaves as "Schließen" once nothing is pending.
TEST_F(CandidateWindow, WorksByKeyboardAlone)
{
    // Checks the letters first, as a letter used twice would make the key strokes below ambiguous.
    // B, H and U are passed as already taken.
    altletters::expectUniqueAltLetters(*mWindow, QStringLiteral("BHU"));
    mWindow->activateWindow();
    // Keys are sent to the focus widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    mUi.answers = {UserInterface::Answer::Yes};
    // The window opened by the menu is on screen, so its buttons' letters
    // work; a letter presses its button as a short animated click.
    ASSERT_TRUE(mWindow->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
    // The animated click ends a little later, so the state is waited for and not checked at once.
    QV_ASSERT_EVENTUALLY(mWindow->addingCandidate());
    // Adding puts the cursor in the surname, so a user can type on without the mouse.
    ASSERT_TRUE(control<QLineEdit>("ZUNAME_S")->hasFocus());
    QTest::keyClicks(control<QLineEdit>("ZUNAME_S"), QStringLiteral("Neumann"));
    QTest::keyClick(control<QLineEdit>("ZUNAME_S"), Qt::Key_Tab);
    // Esc while a candidate is pending does not leave: "Schließen" is locked.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(globalFlag(QStringLiteral("FENSTEROFFEN"))) << "the window stays open";
    ASSERT_TRUE(mWindow->addingCandidate());
    // Sent to whatever has the focus after the Tab: the Alt letter must work from any place in the
    // window, not just from the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QV_ASSERT_EVENTUALLY(!mWindow->addingCandidate());
    EXPECT_EQ(stored(6, "ZUNAME_S"), QStringLiteral("Neumann"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN"))) << "Esc left as \"Schließen\" does";
    // The window has closed itself, so TearDown must not do it again.
    mWindow = nullptr;
    EXPECT_TRUE(mShell.toolbarVisible);
}

TEST(CandidateWindowEmpty, EmptyClassTableGivesAnEmptyClassBox)
{
    // Does without the fixture, because its SetUp would fill the tables. Folder, interface and
    // shell are created before the window that uses them.
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    FakeShell shell;
    ASSERT_TRUE(folder.candidatesWith({}));
    ASSERT_TRUE(folder.classesWith({}));
    DTASTAMMDATEN *window = EDITSTAMMDATEN(shell);
    // With no classes and no candidates the window must still open and close, with an empty box
    // and an empty list.
    EXPECT_EQ(window->findChild<QComboBox *>(QStringLiteral("KLASSE"))->count(), 0);
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
    window->PSHCLOSE();
}

} // namespace

namespace {

// A class missing from Klassen.dbf is shown and kept as stored; walking the
// list and closing changes no class, name or sex.
TEST(CandidateWindowMissingClass, WalkingAndClosingKeepsEveryRecord)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    FakeShell shell;
    // Records 1 to 3 are Abel, Berg and Cem. Only 9a is defined, so Abel's 9x and Cem's 9/b have
    // no entry in the box.
    ASSERT_TRUE(folder.candidatesWith({{"9x", "Abel", "Anna", "w"}, {"9a", "Berg", "Bert"}, {"9/b", "Cem", "Can"}}));
    ASSERT_TRUE(folder.classesWith({{"9a", 1}}));
    DTASTAMMDATEN *window = EDITSTAMMDATEN(shell);
    auto *box = window->findChild<QComboBox *>(QStringLiteral("KLASSE"));
    // The box stays empty for an unknown class. That empty text must not be taken for an edit, or
    // the next move would write it over "9/b".
    EXPECT_EQ(box->currentText(), QString());  // 9/b, first in ALPHA order
    window->dispatch(QStringLiteral("SKIPNEXT"));
    EXPECT_EQ(box->currentText(), QStringLiteral("9a"));
    window->dispatch(QStringLiteral("SKIPNEXT"));
    EXPECT_EQ(box->currentText(), QString());  // 9x
    // Goes past the last record and back to both ends, since each of these moves is an occasion
    // for the window to write the record it leaves.
    for (const char *command : {"SKIPNEXT", "SKIPNEXT", "GOTOP", "GOBOTTOM"})
        window->dispatch(QString::fromLatin1(command));
    window->SLEBUTTONUP(nullptr, false);
    window->PSHCLOSE();
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "KLASSE"), QStringList({"9x", "9a", "9/b"}));
    // Empty for Berg as well, although 9a is defined with the id 1: walking past does not fill in
    // an id that was not stored.
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "ID_KLASSE"), QStringList({"", "", ""}));
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "GESCHLECHT"), QStringList({"w", "m", "m"}));
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "ZUNAME_S"), QStringList({"Abel", "Berg", "Cem"}));
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "GEB_DATUM"), QStringList({"", "", ""}));
}

} // namespace

// Another workstation deletes the candidate shown while its surname is
// edited ("Daten löschen", an import that replaces the candidates): the next
// move (F7) and the close are refused with the message, the deleted record
// takes nothing, and the window goes on (and closes).
TEST_F(CandidateWindow, AnEditOfACandidateDeletedElsewhereIsRefusedWithTheMessage)
{
    const QString message = QStringLiteral(
        "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die Änderung wurde nicht gespeichert.");
    const QString table = mWindow->server()->fileName();
    // Acts as the other workstation: a second server on the same file deletes the record and
    // closes, so the deletion is in the file before the window makes its next step.
    auto deleteElsewhere = [&table](quint32 recno) {
        dbf::DBSERVER other(table);
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.DELETE());
        ASSERT_TRUE(other.CLOSE());
    };
    // Two ways of leaving an edited record, run one after the other on the same window. The close
    // comes last because nothing can be done with the window after it.
    const struct {
        const char *way;
        std::function<void()> leave;
    } ways[] = {
        {"F7", [this] { mWindow->dispatch(QStringLiteral("SKIPNEXT")); }},
        {"Schließen", [this] { mWindow->PSHCLOSE(); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        // Read anew in each round, because the first way has moved the window on to another
        // candidate.
        const quint32 recno = mWindow->server()->RECNO();
        const QString before = stored(recno, "ZUNAME_S");
        auto *surname = control<QLineEdit>("ZUNAME_S");
        surname->setFocus();
        surname->selectAll();
        QTest::keyClicks(surname, "Neumann");
        // The order matters: the name is typed while the record still exists, so that the edit is
        // pending when the deletion arrives and is refused only on leaving.
        deleteElsewhere(recno);
        mUi.messages.clear();
        w.leave();
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages.last().text, message);
        EXPECT_EQ(stored(recno, "ZUNAME_S"), before);
        // Looks through the whole column: the refused name must not have ended up in the record
        // the window moved to either.
        EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "ZUNAME_S").count(QStringLiteral("Neumann")), 0);
    }
    mWindow = nullptr;  // closed by "Schließen"
}
