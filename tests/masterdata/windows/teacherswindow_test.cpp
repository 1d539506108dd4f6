/*
 * Tests the teachers window on a small table of its own: sorted list, record moves, adding,
 * deleting, cell editing, marking and the mail merge. The fixture fills the table, closes it and
 * opens the window through the same function the shell command uses, with a fake shell and a
 * recorder in place of message boxes. Checks compare three views that can differ: the grid's rows,
 * the record the window's server stands on, and the file read back through the data folder. A test
 * that closes the window sets mWindow to nullptr, because TearDown closes whatever is still there.
 */
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "altletters.h"
#include "fakeshell.h"
#include "mergeletters.h"
#include "modalhelper.h"
#include "recordinguserinterface.h"
#include "waitfor.h"
#include "ui/grid/bbrowser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Base for the plain window tests and for the mail merge fixture, which adds letters and paths on
// top of the same three teachers.
class TeachersWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.create(data::lehrerSchema()));
        // New entries take the next number, so the first teacher added in a test gets 0000042 and
        // the second brings the counter to 43.
        ASSERT_TRUE(mFolder.counterAt(41));
        {
            dbf::DBSERVER fill(mFolder.path(QStringLiteral("Lehrer.dbf")));
            // Records are stored as Weiß, Adler, Jäger, but the window lists Adler, Jäger, Weiß.
            // Expected values read from the file follow the first order, those read from the grid
            // the second.
            for (const char *name : {"Weiß", "Adler", "Jäger"}) {
                EXPECT_TRUE(fill.APPEND());
                // The names hold letters that take two bytes in UTF-8; read as Latin-1 each would
                // turn into two wrong characters.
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
        // The pointer does not become null by itself when the window closes, so a test that has
        // closed it must have reset mWindow by now.
        if (mWindow)
            mWindow->PSHCLOSE();
    }
    void click(const char *name)
    {
        QTest::mouseClick(mWindow->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Gives the text shown in the grid, by list position. Table fields may come padded with
    // blanks, hence the trimming.
    QString cell(int row, int column) const
    {
        return mWindow->grid()->model()->index(row, column).data().toString().trimmed();
    }
    // Reads the record the window's server stands on, which shows whether a command moved the
    // table and not merely the highlight.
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
    // The fake shell handles no function keys, so the key only picks the command that is
    // dispatched. From Adler the moves lead to Jäger, Weiß, back to Jäger and to Adler.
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
    // An empty name sorts before the others, so the new entry is the first row of the list.
    EXPECT_EQ(cell(0, 0), QString());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Information"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("In der Tabelle wurde ein leerer Eintrag angelegt. Durch Doppelklicken in die Zelle "
                             "können Sie nun die neue Lehrkraft erfassen."));
    click("PSHNEU");
    EXPECT_EQ(mFolder.counter(), 43);
    EXPECT_EQ(mWindow->grid()->model()->rowCount(), 5);
    // The two empty entries stand at the top, so the last row is Weiß, a teacher with a name to
    // ask about.
    mWindow->dispatch(QStringLiteral("GOBOTTOM"));
    click("PSHKILL");
    // The question is the last message but one, followed by the notice. No answer was prepared for
    // the recorder, so the deletion counts as not confirmed and the record stays.
    EXPECT_EQ(mUi.messages[mUi.messages.size() - 2].text,
              QStringLiteral("Soll die Lehrkraft \r\nEva Weiß\r\ntatsächlich gelöscht werden?"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Lehrkraft wurde NICHT gelöscht!"));
    EXPECT_EQ(current("ZUNAME"), QStringLiteral("Weiß"));
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    // Closing deletes the two entries that never got a name. They remain in the file as deleted
    // records behind the three original ones.
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME"),
              QStringList({"Weiß", "Adler", "Jäger", "<deleted>", "<deleted>"}));
}

TEST_F(TeachersWindow, NameTypedIntoTheCellKeepsItsFortyCharactersCutToThirty)
{
    click("PSHNEU");
    BBROWSER *grid = mWindow->grid();
    grid->setFocus();
    // Row 0 is the entry just added, since its name is still empty. Column 1 is the surname: the
    // typed text is later found in ZUNAME.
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
    // Of the 40 characters typed, "Mueller-" and "Luedenscheidt-" take 22, which leaves 8 for
    // "Wolkenst" in a field of 30.
    EXPECT_EQ(names[3], QStringLiteral("Mueller-Luedenscheidt-Wolkenst"));  // kept, not removed on closing
    // Record numbers count from 1, so record 4 here is the same entry as names[3] above.
    EXPECT_EQ(mFolder.value(QStringLiteral("Lehrer.dbf"), 4, "BARCODE"), QStringLiteral("0000042"));
}

// By keyboard alone: every button has an Alt letter of its own (the menu
// bar keeps B and H), Alt+Z adds a teacher, a name typed into the list goes
// to its sorted place, Esc in the cell editor drops the typing and Esc
// outside it leaves as "Schließen".
TEST_F(TeachersWindow, WorksByKeyboardAlone)
{
    altletters::expectUniqueAltLetters(*mWindow, QStringLiteral("BH"));
    mWindow->show();
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    // A button's letter presses it as a short animated click.
    QTest::keyClick(mWindow, Qt::Key_Z, Qt::AltModifier);
    QV_ASSERT_EVENTUALLY(mWindow->grid()->model()->rowCount() == 4);
    BBROWSER *grid = mWindow->grid();
    grid->setFocus();
    // Adding moves the current row to the new entry, which a keyboard user needs in order to type
    // the name straight away.
    ASSERT_EQ(cell(grid->currentIndex().row(), 0), QString());
    grid->setCURRENTCOLUMN(1);
    QTest::keyClick(grid, Qt::Key_F2);
    // F2 opens an editor inside the grid and gives it the focus, so the keys go to the focus
    // widget and not to the grid itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Berg"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // The list follows the table: Berg between Adler and Jäger, no row twice.
    const auto names = [&] {
        // Collects the whole first column anew on each call, so the waiting check below can repeat
        // it until the list has been sorted again.
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << cell(row, 0);
        return shown;
    };
    QV_EXPECT_EQ_EVENTUALLY(names(), QStringList({"Adler", "Berg", "Jäger", "Weiß"}));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Xaver"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(mWindow, nullptr);
    EXPECT_TRUE(mWindow->isVisible()) << "Esc in the editor only drops the typing";
    EXPECT_FALSE(mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME").contains(QStringLiteral("Xaver")));
    // The first Esc closed the editor and gave the focus back. This one reaches the window and
    // closes it, so the pointer is dropped next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    mWindow = nullptr;
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
}

TEST_F(TeachersWindow, MarkingTheSelectedTeachers)
{
    BBROWSER *grid = mWindow->grid();
    // Each call adds a row to the selection because the flags do not include Clear. Rows 0 and 2
    // are Adler and Weiß, which are records 2 and 1, hence the marks X, X and an empty one.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(mWindow->MARKIERUNG(), 2);
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "MERKER"), QStringList({"X", "X", ""}));
}

// Adds a folder for letters, one for the results and a table of available documents. The base
// SetUp runs first because the document table goes into the data folder it prepares.
class TeachersMailMerge : public TeachersWindow {
protected:
    void SetUp() override
    {
        TeachersWindow::SetUp();
        ASSERT_TRUE(mFiles.isValid());
        QDir(mFiles.path()).mkpath(QStringLiteral("Texte"));
        QDir(mFiles.path()).mkpath(QStringLiteral("User_x"));
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), mFiles.filePath(QStringLiteral("Texte")) + u'/');
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), mFiles.filePath(QStringLiteral("User_x")) + u'/');
        // The two placeholders are written in different case, yet both are expected to be filled
        // from ZUNAME and VORNAME.
        ASSERT_TRUE(mdtest::writeLetter(mFiles.filePath(QStringLiteral("Texte/Aufsicht.docx")),
                                        {QStringLiteral("Liebe Kollegin, lieber Kollege «VORNAME» «Zuname» "),
                                         QStringLiteral("Ihre Aufsicht beginnt um 8 Uhr.")}));
        ASSERT_TRUE(mFolder.create(data::pruefAusdruckSchema()));
        dbf::DBSERVER list(mFolder.path(QStringLiteral("PruefAusdruck.dbf")));
        // Two documents are listed, but only Aufsicht.docx exists on disk. Einladung is there for
        // the test of a missing file.
        for (const auto &[description, file] : {std::pair{"Einladung", "Einladung.docx"}, {"Aufsicht", "Aufsicht.docx"}}) {
            EXPECT_TRUE(list.APPEND());
            list.FIELDPUT(QStringLiteral("BESCHREIB"), QString::fromLatin1(description));
            list.FIELDPUT(QStringLiteral("DATEINAME"), QString::fromLatin1(file));
        }
        list.CLOSE();
    }
    void TearDown() override
    {
        // The window is closed first, while the path settings are still in place, and they are
        // emptied after that.
        TeachersWindow::TearDown();
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), QVariant());
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), QVariant());
    }
    // Clears the old selection first, so exactly the given list rows are chosen.
    void selectRows(std::initializer_list<int> rows)
    {
        BBROWSER *grid = mWindow->grid();
        grid->selectionModel()->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Chooses the document of the given description in the chooser the
    // button opens with a click, and confirms it with OK.
    void chooseDocument(const char *description, bool confirm = true)
    {
        // Only prepares the answer: it has to be called before the click on PSHWORD, which does
        // not return until the chooser is closed.
        whenModal<QDialog>([this, description, confirm](QDialog &dialog) {
            mChooserTitle = dialog.windowTitle();
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTVORGABE"));
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"));
            if (!list || !ok) {
                dialog.reject();
                return;
            }
            int wanted = -1;
            // The loop runs on after a match, so mChooserRows ends up with the complete list of
            // documents for the test to compare.
            for (int i = 0; i < list->count(); ++i) {
                mChooserRows << list->item(i)->text().trimmed();
                if (mChooserRows.last() == QString::fromLatin1(description))
                    wanted = i;
            }
            if (wanted < 0 || !confirm) {
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL")), Qt::LeftButton);
                return;
            }
            // The item's rectangle is given in the coordinates of the viewport, so the click has
            // to go there and not to the list widget.
            const QRect row = list->visualItemRect(list->item(wanted));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            if (list->currentRow() != wanted || !ok->isEnabled()) {
                dialog.reject();  // a failure, never a dialog left waiting
                return;
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    }

    QTemporaryDir mFiles;
    mdtest::RecordingOpener mOpener;
    QString mChooserTitle;
    QStringList mChooserRows;
};

TEST_F(TeachersMailMerge, LetterForTheChosenTeachersOpensFilled)
{
    // Puts the window on Weiß, who is not among the chosen teachers. The check at the end can then
    // tell whether the merge brought the window back to its place.
    mWindow->dispatch(QStringLiteral("GOBOTTOM"));
    selectRows({0, 1});  // Adler and Jäger
    chooseDocument("Aufsicht");
    click("PSHWORD");
    EXPECT_EQ(mChooserTitle, QStringLiteral("Ausdruck festlegen"));
    EXPECT_EQ(mChooserRows, QStringList({"Einladung", "Aufsicht"}));
    ASSERT_EQ(mOpener.opened.size(), 1) << qPrintable(mUi.messages.isEmpty() ? QString() : mUi.messages.last().text);
    const QString letter = mOpener.opened.first();
    EXPECT_TRUE(letter.startsWith(mFiles.filePath(QStringLiteral("User_x/Serienbrief_")))) << qPrintable(letter);
    EXPECT_TRUE(letter.endsWith(QStringLiteral(".docx")));
    // One section per teacher, each letter with its own names, nobody else's.
    EXPECT_EQ(mdtest::letterText(letter), QStringLiteral("2 Liebe Kollegin, lieber Kollege Eva Adler |Ihre Aufsicht beginnt um 8 "
                                                   "Uhr.|Liebe Kollegin, lieber Kollege Eva Jäger |Ihre Aufsicht "
                                                   "beginnt um 8 Uhr."));
    // The marking's busy box, then the merge's.
    EXPECT_EQ(mUi.busyCaptions, QStringList({"Drucken", "Textverarbeitung"}));
    EXPECT_EQ(mUi.busyTexts.last(), QStringLiteral("Textverarbeitung wird gestartet..."));
    // The box must be closed again once the letter has been handed over.
    EXPECT_FALSE(mUi.busyOpen);
    // The control file holds the teachers, not the candidates.
    QFile control(mFiles.filePath(QStringLiteral("User_x/QVText.doc")));
    ASSERT_TRUE(control.open(QIODevice::ReadOnly));
    EXPECT_TRUE(control.readLine().startsWith("LEHRER_ID;BARCODE;ZUNAME;VORNAME"));
    // The marks follow the choice; the window stays where it stood, the button usable again.
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "MERKER"), QStringList({"", "X", "X"}));
    EXPECT_EQ(current("ZUNAME"), QStringLiteral("Weiß"));
    EXPECT_TRUE(mWindow->findChild<QPushButton *>(QStringLiteral("PSHWORD"))->isEnabled());
    for (const auto &m : mUi.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("nicht verfügbar"))) << qPrintable(m.text);
}

TEST_F(TeachersMailMerge, CancelledChoiceOpensNothing)
{
    selectRows({2});
    chooseDocument("Aufsicht", false);
    click("PSHWORD");
    EXPECT_TRUE(mOpener.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(mFiles.filePath(QStringLiteral("User_x/QVText.doc"))));
    EXPECT_FALSE(mUi.busyCaptions.contains(QStringLiteral("Textverarbeitung")));
    // Row 2 is Weiß, the first record. The marks are set before the chooser appears, so they stay
    // even though the choice was cancelled.
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "MERKER"), QStringList({"X", "", ""}));
    EXPECT_TRUE(mWindow->findChild<QPushButton *>(QStringLiteral("PSHWORD"))->isEnabled());
}

TEST_F(TeachersMailMerge, MissingDocumentIsNamedAndNothingOpens)
{
    selectRows({0});
    chooseDocument("Einladung");
    click("PSHWORD");
    EXPECT_TRUE(mOpener.opened.isEmpty());
    ASSERT_FALSE(mUi.messages.isEmpty());
    // The message gives the file name in capitals and the folder as it stands in CTEXTPFAD, with
    // its closing slash.
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Datei EINLADUNG.DOCX wurde im Verzeichnis\r\n") +
                                            mFiles.filePath(QStringLiteral("Texte")) +
                                            QStringLiteral("/\r\nnicht gefunden!"));
}

TEST_F(TeachersMailMerge, ControlFileThatCannotBeWrittenIsReported)
{
    // A folder in the control file's place: nothing can be written there.
    QDir(mFiles.path()).mkpath(QStringLiteral("User_x/QVText.doc"));
    selectRows({0});
    chooseDocument("Aufsicht");
    click("PSHWORD");
    EXPECT_TRUE(mOpener.opened.isEmpty());
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("warning"));
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("QVText.doc"))) << qPrintable(mUi.messages.last().text);
    // The merge's busy box never came up, so the failure ended the job before the word processing
    // step.
    EXPECT_FALSE(mUi.busyCaptions.contains(QStringLiteral("Textverarbeitung")));
}

} // namespace

// Another workstation deletes the teacher shown, and then a name is typed
// into the list for it: the write is refused with the message, the deleted
// record takes nothing, and the window goes on to the next teacher.
TEST_F(TeachersWindow, ANameTypedIntoATeacherDeletedElsewhereIsRefusedWithTheMessage)
{
    const QString message = QStringLiteral(
        "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die Änderung wurde nicht gespeichert.");
    mWindow->show();
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    BBROWSER *grid = mWindow->grid();
    grid->setFocus();
    grid->setCURRENTROW(0);
    grid->setCURRENTCOLUMN(0);
    // Remembers the record behind row 0, which is Adler, because the list moves on to another
    // teacher later and the deleted record must still be found.
    const quint32 recno = mWindow->server()->RECNO();
    {
        // A second server on the same file plays the other workstation. It deletes the record
        // while the window still shows it and is closed before the typing starts.
        dbf::DBSERVER other(mFolder.path(QStringLiteral("Lehrer.dbf")));
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.DELETE());
        ASSERT_TRUE(other.CLOSE());
    }
    QTest::keyClick(grid, Qt::Key_F2);
    // Selects the old name so that the typing replaces it instead of being added to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Neumann"));
    // Emptied right before Return, so the single message counted below can only come from the
    // attempt to store the name.
    mUi.messages.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.last().text, message);
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME").count(QStringLiteral("Neumann")), 0);
    // A deleted record can still be read by its number, which shows that its old content was not
    // overwritten.
    EXPECT_EQ(mFolder.value(QStringLiteral("Lehrer.dbf"), recno, "ZUNAME"), QStringLiteral("Adler"));

    // The window moves and closes as usual afterwards.
    mUi.messages.clear();
    mWindow->dispatch(QStringLiteral("SKIPNEXT"));
    // The move has to leave the deleted record behind; staying on it would offer the same dead
    // entry for editing again.
    EXPECT_NE(mWindow->server()->RECNO(), recno);
    mWindow->PSHCLOSE();
    mWindow = nullptr;
    EXPECT_TRUE(mUi.messages.isEmpty());
}
