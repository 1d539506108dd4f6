/*
 * Drives the window with the list of documents, and the dialog for one entry, by clicks, keys and
 * dispatched commands on a real table in a temporary folder. The fixture prepares two records and
 * a fake shell, and the window is opened through the shell's command. The entry dialog and the
 * file chooser are replaced by functions the tests install, so nothing waits for a user. Results
 * are checked in the grid, in the recorded messages and, after the window has closed, partly by
 * opening the table afresh. The installed functions outlive a single window, so the fixture has to
 * clear them at the end.
 */
#include "mail/windows/dlgneuausdruck.h"
#include "mail/windows/dtaausdrucke.h"
#include "mail/windows/dtaemail.h"

#include "../../examplan/planfixtures.h"
#include "../../masterdata/windows/fakeshell.h"

#include "base/globalstore.h"
#include "data/documentlist.h"
#include "platform/dbf/filelock.h"
#include "ui/grid/bbrowser.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Finds a child widget by its object name. A missing one is reported with that name, but EXPECT
// does not end the test, so the caller then gets null.
template <typename T>
T *named(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Gives "kind|title|text" per message, joined by " // ", so a question and the warning that
// follows it are checked together with their order.
QString shownMessages(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

// Reads the first two columns through the model, as the user would see them. Values are trimmed
// because table fields may be padded with blanks; a row without a file name ends in the bar, as in
// "leeres Seriendruck-Dokument|".
QStringList gridRows(BBROWSER *grid)
{
    QStringList list;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        list << grid->model()->index(row, 0).data().toString().trimmed() + u'|'
                    + grid->model()->index(row, 1).data().toString().trimmed();
    return list;
}

} // namespace

// Base of all tests here: a plan folder with the document table, a second folder with the text
// files, and a shell that knows the mail commands.
class DocumentListWindow : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        // Must come first, since the steps below work in the folder of the base class.
        PlanFolder::SetUp();
        ASSERT_TRUE(mTexts.isValid());
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), mTexts.path() + u'/');
        // The files stay empty; it is enough that they exist under these names.
        for (const char *name : {"Brief.docx", "Vorlage.dotx"}) {
            QFile f(mTexts.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Creates the built-in entry as record 1, so the row appended next becomes record 2. The
        // tests rely on these two numbers.
        ASSERT_TRUE(data::ensureEmptyDocumentRow(mDir.path()));
        data::DBPRUEFAUSDRUCK list;
        ASSERT_TRUE(list.USED());
        EXPECT_TRUE(list.APPEND());
        list.setValue(QStringLiteral("BESCHREIB"), QStringLiteral("Einladung"));
        list.setValue(QStringLiteral("DATEINAME"), QStringLiteral("Brief.docx"));
        // Closed here so that the window later opens the table without this instance still holding
        // it.
        list.CLOSE();
        installMailCommands(mShell);
    }
    void TearDown() override
    {
        // The runner and the chooser are static and may hold lambdas that refer to local variables
        // of a finished test. Emptying them keeps the next test from calling into those.
        DTAAUSDRUCKE::setEntryDialogRunner({});
        DLGNEUAUSDRUCK::setFileChooser({});
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), QString());
        PlanFolder::TearDown();
    }
    // Opens the window as the menu item does.
    DTAAUSDRUCKE *open()
    {
        mShell.dispatch(QStringLiteral("AUSDRUCKE"));
        // Null tells the caller that the command added no window; the cast below also gives null
        // if the last one is of another type.
        if (mShell.added.isEmpty())
            return nullptr;
        // The last one is the window just opened, which matters in the test that opens it twice
        // with the same shell.
        return qobject_cast<DTAAUSDRUCKE *>(mShell.added.constLast());
    }
    QTemporaryDir mTexts;
    FakeShell mShell;
};

TEST_F(DocumentListWindow, OpensFromTheMenuAndClosesWithEscape)
{
    // A QPointer turns null when the window is deleted, which is how the tests notice that closing
    // really destroyed it.
    QPointer<DTAAUSDRUCKE> window = open();
    ASSERT_NE(window, nullptr);
    // While the window is open the toolbar is hidden and the global flag is set; both are checked
    // again after closing, in reverse.
    EXPECT_FALSE(mShell.toolbarVisible);
    EXPECT_TRUE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Variable Ausdrucke"));
    const struct {
        const char *name, *caption, *tip;
    } buttons[] = {{"PSHHILFE", "&Hilfe", "Hilfe aufrufen"},
                   {"PSHKILL", "&Löschen", "Ausgewählter Ausdruck aus der Liste löschen"},
                   {"PSHNEU", "&Neu", "Neuen Ausdruck hinzufügen"},
                   {"PSHEDIT", "&Bearbeiten", "Aktuellen Eintrag bearbeiten"},
                   {"PSHCLOSE", "&Schließen", "Fenster schließen"}};
    for (const auto &b : buttons) {
        auto *button = named<QPushButton>(window, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tip));
    }
    BBROWSER *grid = window->AUSDRUCKEBROWSER();
    // Also the name under which the grid can be looked up among the child widgets.
    ASSERT_EQ(grid->objectName(), QStringLiteral("AUSDRUCKEBROWSER"));
    const QList<GridColumn> columns = grid->COLUMNOPENLIST();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].caption, QStringLiteral("Beschreibung"));
    EXPECT_EQ(columns[1].caption, QStringLiteral("Dateiname "));
    EXPECT_EQ(columns[1].width, 292);
    EXPECT_GE(columns[0].width, 10);
    EXPECT_EQ(gridRows(grid), (QStringList{"leeres Seriendruck-Dokument|", "Einladung|Brief.docx"}));
    // Cells cannot be typed into; changes go through the entry dialog.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, 0)) & Qt::ItemIsEditable);

    named<QPushButton>(window, "PSHHILFE")->click();
    EXPECT_EQ(mShell.help, QStringList{"Ausdrucke einbinden"});

    // Escape in the grid closes the window like "Schließen".
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    // Keeps processing events until the pointer is null, because the deletion may happen only
    // after the key press has been handled.
    QTRY_VERIFY(window.isNull());
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
}

TEST_F(DocumentListWindow, NewEntryTypedAndChosenThroughTheDialog)
{
    RecordingUserInterface ui;
    QPointer<DTAAUSDRUCKE> window = open();
    ASSERT_NE(window, nullptr);
    // Collects one entry per call of the chooser, so the list shows both which filter was offered
    // and how often.
    QStringList filters;
    DLGNEUAUSDRUCK::setFileChooser([&filters](QWidget *, const QString &filter, const QString &) {
        filters << filter;
        // Chosen in another folder: only the bare name is kept.
        return QStringLiteral("/anderswo/Texte/Vorlage.dotx");
    });
    int round = 0;
    // Runs in place of the modal loop. It has to show the dialog itself and return its result,
    // from which the window decides whether to store the entry. The first call fills in the fields
    // and ends with OK, the second ends with "Abbruch".
    DTAAUSDRUCKE::setEntryDialogRunner([&](DLGNEUAUSDRUCK &dialog) {
        ++round;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ausdruckmöglichkeit eingeben"));
        const struct {
            const char *name, *title;
        } groups[] = {{"GROUPBOX1", "Schritt 1:"}, {"GROUPBOX2", "Schritt 2:"}, {"GROUPBOX3", "Schritt 3:"},
                      {"RBGART", "Ausgabeart festlegen:"}};
        for (const auto &g : groups)
            EXPECT_EQ(named<QGroupBox>(&dialog, g.name)->title(), QString::fromUtf8(g.title));
        EXPECT_EQ(named<QLabel>(&dialog, "TXT1")->text(), QStringLiteral("Beschreibung des Ausdrucks eingeben:"));
        EXPECT_EQ(named<QLabel>(&dialog, "TXT2")->text(),
                  QStringLiteral("Zuständige Datei eingeben (mit Endung) oder auswählen:"));
        EXPECT_EQ(named<QPushButton>(&dialog, "PSHPFAD")->text(), QStringLiteral("..."));
        EXPECT_EQ(named<QPushButton>(&dialog, "PSHPFAD")->toolTip(), QStringLiteral("Dateidialog öffnen"));
        EXPECT_EQ(named<QPushButton>(&dialog, "PSHOK")->text(), QStringLiteral("&OK"));
        EXPECT_EQ(named<QPushButton>(&dialog, "PSHCANCEL")->text(), QStringLiteral("&Abbruch"));
        EXPECT_EQ(named<QPushButton>(&dialog, "PSHHILFE")->toolTip(), QStringLiteral("HIlfe aufrufen"));
        EXPECT_EQ(named<QLineEdit>(&dialog, "SLEDATEINAME")->maxLength(), 255);
        auto *document = named<QRadioButton>(&dialog, "RBDART2");
        auto *templ = named<QRadioButton>(&dialog, "RBDART3");
        EXPECT_EQ(document->text(), QStringLiteral("Textdokument"));
        EXPECT_EQ(templ->text(), QStringLiteral("Dokumentvorlage"));
        // The text document is preselected each time, also in the second round after a template
        // was chosen in the first.
        EXPECT_TRUE(document->isChecked());
        if (round == 2) {
            QTest::mouseClick(named<QPushButton>(&dialog, "PSHCANCEL"), Qt::LeftButton);
            return dialog.result();
        }
        // OK with empty fields keeps the dialog open with the warning.
        QTest::mouseClick(named<QPushButton>(&dialog, "PSHOK"), Qt::LeftButton);
        // A cancelled dialog has the result 0 as well, so the visibility check next to it is
        // needed to show that the dialog is still open.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(named<QLineEdit>(&dialog, "SLEBESCHREIB"), QStringLiteral("Zeugnisvorlage"));
        // Chosen before the file button is pressed, because the kind decides the filter; the
        // chooser is expected to get "*.DOT*".
        templ->click();
        QTest::mouseClick(named<QPushButton>(&dialog, "PSHPFAD"), Qt::LeftButton);
        EXPECT_EQ(named<QLineEdit>(&dialog, "SLEDATEINAME")->text(), QStringLiteral("Vorlage.dotx"));
        named<QPushButton>(&dialog, "PSHHILFE")->click();
        QTest::mouseClick(named<QPushButton>(&dialog, "PSHOK"), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(named<QPushButton>(window, "PSHNEU"), Qt::LeftButton);
    EXPECT_EQ(filters, QStringList{"*.DOT*"});
    EXPECT_EQ(mShell.help, QStringList{"Eingene Ausdrucke"});
    // Exactly one warning: it belongs to the first OK with empty fields, and the second OK passed
    // without any.
    EXPECT_EQ(shownMessages(ui), QStringLiteral("warning|Hinweis|Beschreibung und Dateiname müssen eingegeben werden!"));
    EXPECT_EQ(gridRows(window->AUSDRUCKEBROWSER()),
              (QStringList{"leeres Seriendruck-Dokument|", "Einladung|Brief.docx", "Zeugnisvorlage|Vorlage.dotx"}));
    // After storing, the window stands on record 1 again and not on the new record 3.
    EXPECT_EQ(window->server()->RECNO(), 1u);

    // "Abbruch" stores nothing.
    QTest::mouseClick(named<QPushButton>(window, "PSHNEU"), Qt::LeftButton);
    // Proves that the dialog did open a second time, so the unchanged row count comes from
    // cancelling and not from a dead button.
    EXPECT_EQ(round, 2);
    EXPECT_EQ(window->AUSDRUCKEBROWSER()->model()->rowCount(), 3);
    window->PSHCLOSE();
    QTRY_VERIFY(window.isNull());

    // The table read back by another reader.
    dbf::DBSERVER readBack(path(data::pruefAusdruckSchema().openedName), true, true);
    ASSERT_TRUE(readBack.USED());
    // New rows are appended, so the entry just stored is the last record.
    ASSERT_TRUE(readBack.GOBOTTOM());
    // Trimmed because character fields in the table are filled up with blanks.
    EXPECT_EQ(readBack.FIELDGET(QStringLiteral("BESCHREIB")).toString().trimmed(), QStringLiteral("Zeugnisvorlage"));
    EXPECT_EQ(readBack.FIELDGET(QStringLiteral("DATEINAME")).toString().trimmed(), QStringLiteral("Vorlage.dotx"));
}

TEST_F(DocumentListWindow, EditByDoubleClickDeleteWithQuestionAndMoves)
{
    RecordingUserInterface ui;
    QPointer<DTAAUSDRUCKE> window = open();
    ASSERT_NE(window, nullptr);
    BBROWSER *grid = window->AUSDRUCKEBROWSER();

    // The built-in entry refuses both.
    window->dispatch(QStringLiteral("GOTOP"));
    QTest::mouseClick(named<QPushButton>(window, "PSHEDIT"), Qt::LeftButton);
    QTest::mouseClick(named<QPushButton>(window, "PSHKILL"), Qt::LeftButton);
    EXPECT_EQ(shownMessages(ui), QStringLiteral("information|Info|Dieser Eintrag kann nicht bearbeitet werden. // "
                                                "information|Info|Dieser Eintrag kann nicht gelöscht werden."));
    // Cleared so that the later checks see just the messages caused from here on.
    ui.messages.clear();

    // SKIPNEXT stays on the last record; SKIPPREVIOUS on the first.
    window->dispatch(QStringLiteral("SKIPNEXT"));
    // From record 1 the first step reaches record 2 and this one would run past the end. The
    // window must then stand on record 2 with ISEOF false, not on the empty position behind the
    // last record.
    window->dispatch(QStringLiteral("SKIPNEXT"));
    EXPECT_EQ(window->server()->RECNO(), 2u);
    EXPECT_FALSE(window->server()->ISEOF());
    // Grid rows count from 0 and records from 1, so record 2 is row 1.
    EXPECT_EQ(grid->CURRENTROW(), 1);
    window->dispatch(QStringLiteral("GOTOP"));
    window->dispatch(QStringLiteral("SKIPPREVIOUS"));
    EXPECT_EQ(window->server()->RECNO(), 1u);
    window->dispatch(QStringLiteral("GOBOTTOM"));
    EXPECT_EQ(window->server()->RECNO(), 2u);

    // A double click edits the row: the caption, the values, the kind anew.
    DTAAUSDRUCKE::setEntryDialogRunner([](DLGNEUAUSDRUCK &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Variable Ausdruckmöglichkeit bearbeiten"));
        // The dialog opens filled with the values of record 2, which shows that the double click
        // hit the intended row.
        EXPECT_EQ(dialog.BESCHREIBUNG().trimmed(), QStringLiteral("Einladung"));
        EXPECT_EQ(dialog.DATEI().trimmed(), QStringLiteral("Brief.docx"));
        EXPECT_EQ(dialog.ART(), QStringLiteral("Textdokument"));
        auto *description = named<QLineEdit>(&dialog, "SLEBESCHREIB");
        // The field already holds "Einladung"; without clearing it, the typed text would be added
        // to the old one.
        description->clear();
        QTest::keyClicks(description, QStringLiteral("Einladung Juni"));
        QTest::mouseClick(named<QPushButton>(&dialog, "PSHOK"), Qt::LeftButton);
        return dialog.result();
    });
    // The rectangle is in viewport coordinates, therefore the mouse events below go to the
    // viewport and not to the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(gridRows(grid), (QStringList{"leeres Seriendruck-Dokument|", "Einladung Juni|Brief.docx"}));
    // Still two records: editing writes over the row instead of appending a new one.
    EXPECT_EQ(window->server()->RECCOUNT(), 2u);
    EXPECT_TRUE(ui.messages.isEmpty()) << qPrintable(shownMessages(ui));

    // Delete: "Nein" (the default) keeps the row, "Ja" hides it without a pack.
    window->dispatch(QStringLiteral("GOBOTTOM"));
    // No answer has been set yet, so the question gets its default and the row must survive.
    QTest::mouseClick(named<QPushButton>(window, "PSHKILL"), Qt::LeftButton);
    EXPECT_EQ(shownMessages(ui), QStringLiteral("question|Abfrage|Eintrag tatsächlich löschen?"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    ui.answers = {UserInterface::Answer::Yes};
    // Goes back to record 2 explicitly, so the second attempt does not depend on where the refused
    // one left the cursor.
    window->dispatch(QStringLiteral("GOBOTTOM"));
    QTest::mouseClick(named<QPushButton>(window, "PSHKILL"), Qt::LeftButton);
    EXPECT_EQ(gridRows(grid), QStringList{"leeres Seriendruck-Dokument|"});
    // The deleted row can no longer be the current one, so the window moves to record 1.
    EXPECT_EQ(window->server()->RECNO(), 1u);
    // Deleting an entry removes it from the list, while the document in the text folder stays.
    EXPECT_TRUE(QFile::exists(mTexts.filePath(QStringLiteral("Brief.docx"))));

    // Closed with "Schließen": the toolbar comes back.
    QTest::mouseClick(named<QPushButton>(window, "PSHCLOSE"), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    EXPECT_TRUE(mShell.toolbarVisible);

    dbf::DBSERVER readBack(path(data::pruefAusdruckSchema().openedName), true, true);
    ASSERT_TRUE(readBack.USED());
    // The deleted record still counts, as it is merely marked. It can be reached by its number and
    // keeps its last values, including the edited description.
    EXPECT_EQ(readBack.RECCOUNT(), 2u);
    ASSERT_TRUE(readBack.GOTO(2));
    EXPECT_TRUE(readBack.DELETED());
    EXPECT_EQ(readBack.FIELDGET(QStringLiteral("BESCHREIB")).toString().trimmed(), QStringLiteral("Einladung Juni"));
    const std::optional<QStringList> descriptions = data::readDocumentDescriptions(mDir.path());
    ASSERT_TRUE(descriptions.has_value());
    // The function that reads the descriptions skips marked records, so one of the two remains.
    ASSERT_EQ(descriptions->size(), 1);
    EXPECT_EQ(descriptions->first().trimmed(), QStringLiteral("leeres Seriendruck-Dokument"));
}

// Another workstation holds the list (the whole table, or the row) while the
// user deletes a row here: the user is told in German that nothing was
// deleted, the row stays, and the file is not touched. Once the other
// workstation lets go, the same delete goes through.
TEST_F(DocumentListWindow, DeleteRefusedWhileAnotherWorkstationHoldsTheList)
{
    const QString table = path(data::pruefAusdruckSchema().openedName);
    // Reads the whole table file anew on each call, so two results can be compared byte for byte.
    auto fileBytes = [&table] {
        QFile f(table);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The refusal comes after the lock wait; a short wait keeps the test quick.
    const int oldTimeout = dbf::filelock::timeoutMs();
    // Applies beyond this test, so the old value is kept and put back at the end.
    dbf::filelock::setTimeoutMs(200);
    // The argument for the helper process: "file" locks the whole table, "2" the record that is to
    // be deleted. Either must lead to the same refusal.
    for (const char *what : {"file", "2"}) {
        SCOPED_TRACE(what);
        RecordingUserInterface ui;
        QPointer<DTAAUSDRUCKE> window = open();
        ASSERT_NE(window, nullptr);
        window->dispatch(QStringLiteral("GOBOTTOM"));
        ASSERT_EQ(window->server()->RECNO(), 2u);

        // A process of its own plays the other workstation, so the lock is held from outside this
        // program.
        QProcess other;
        other.start(QStringLiteral(TABLE_LOCKER), {table, QString::fromLatin1(what)});
        ASSERT_TRUE(other.waitForStarted(30000));
        // Waits for the first line of output. Checking for the end of the process too avoids
        // sitting out the full 30 seconds if the helper stops early.
        ASSERT_TRUE(QTest::qWaitFor([&other] { return other.canReadLine() || other.state() == QProcess::NotRunning; },
                                    30000));
        // The helper reports "locked" once it holds the lock. Clicking before that would make the
        // outcome depend on timing.
        ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked")) << other.readAllStandardError().constData();

        // Taken after the lock is in place, so a difference later can only come from the attempted
        // delete.
        const QByteArray before = fileBytes();
        ui.answers = {UserInterface::Answer::Yes};
        QTest::mouseClick(named<QPushButton>(window, "PSHKILL"), Qt::LeftButton);
        EXPECT_EQ(shownMessages(ui), QStringLiteral("question|Abfrage|Eintrag tatsächlich löschen? // "
                                                    "warning|Hinweis|Die Liste der Ausdrucke wird gerade an einem "
                                                    "anderen Arbeitsplatz geändert.\r\nDer Eintrag wurde NICHT "
                                                    "gelöscht!"));
        EXPECT_EQ(gridRows(window->AUSDRUCKEBROWSER()),
                  (QStringList{"leeres Seriendruck-Dokument|", "Einladung|Brief.docx"}));
        // Unlike after a successful delete, the cursor stays on the row, so the user can simply
        // try again.
        EXPECT_EQ(window->server()->RECNO(), 2u);
        EXPECT_EQ(fileBytes(), before);

        // Closing its input tells the helper to release the lock and end; waiting for the exit
        // makes sure that the lock is gone before the next click.
        other.closeWriteChannel();
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_EQ(other.exitCode(), 0);

        // Free again: the delete the user repeats goes through.
        ui.messages.clear();
        // The question is asked again for the repeated delete, so "Ja" has to be set once more.
        ui.answers = {UserInterface::Answer::Yes};
        QTest::mouseClick(named<QPushButton>(window, "PSHKILL"), Qt::LeftButton);
        EXPECT_EQ(shownMessages(ui), QStringLiteral("question|Abfrage|Eintrag tatsächlich löschen?"));
        EXPECT_EQ(gridRows(window->AUSDRUCKEBROWSER()), QStringList{"leeres Seriendruck-Dokument|"});
        window->PSHCLOSE();
        QTRY_VERIFY(window.isNull());

        // The row back for the next round.
        dbf::DBSERVER restore(table);
        ASSERT_TRUE(restore.GOTO(2));
        // Works because the delete only marked the record: taking the mark away brings back the
        // row with its old values, and the second round starts with the same two entries.
        ASSERT_TRUE(restore.RECALL());
        // Closed and checked, so that the next round's window opens the table with the restored
        // row written.
        ASSERT_TRUE(restore.CLOSE());
    }
    dbf::filelock::setTimeoutMs(oldTimeout);
}

// Escape in the entry dialog cancels like "Abbruch": whatever was typed is
// not stored, neither for a new row nor over the row being edited.
TEST_F(DocumentListWindow, EscapeInTheEntryDialogStoresNothing)
{
    RecordingUserInterface ui;
    QPointer<DTAAUSDRUCKE> window = open();
    ASSERT_NE(window, nullptr);
    // The same runner serves both "Neu" and "Bearbeiten", so typing and cancelling are identical
    // for the two.
    DTAAUSDRUCKE::setEntryDialogRunner([](DLGNEUAUSDRUCK &dialog) {
        dialog.show();
        auto *description = named<QLineEdit>(&dialog, "SLEBESCHREIB");
        description->setFocus();
        // When editing, the field already has a text; selecting it makes the typed one replace it.
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Getippt"));
        // With both fields filled, OK would have been accepted. If nothing is stored, that is due
        // to Escape and not to a missing value.
        named<QLineEdit>(&dialog, "SLEDATEINAME")->setText(QStringLiteral("Vorlage.dotx"));
        QTest::keyClick(description, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    QTest::mouseClick(named<QPushButton>(window, "PSHNEU"), Qt::LeftButton);
    // Record 1 is the built-in entry and refuses editing, so the dialog would not open there.
    window->dispatch(QStringLiteral("GOBOTTOM"));
    QTest::mouseClick(named<QPushButton>(window, "PSHEDIT"), Qt::LeftButton);
    EXPECT_EQ(gridRows(window->AUSDRUCKEBROWSER()), (QStringList{"leeres Seriendruck-Dokument|", "Einladung|Brief.docx"}));
    // Also rules out an empty record appended before the dialog was cancelled.
    EXPECT_EQ(window->server()->RECCOUNT(), 2u);
    EXPECT_TRUE(ui.messages.isEmpty()) << qPrintable(shownMessages(ui));
    window->PSHCLOSE();
    QTRY_VERIFY(window.isNull());
}
