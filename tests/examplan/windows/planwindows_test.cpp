/*
 * Drives the windows of the exam plan as a user would, by clicks, keys and modal dialogs, and
 * compares the grids and the stored tables afterwards. Dialogs block their caller, so a test arms
 * onNextModal first and then clicks the button that opens one. PlanWindows supplies candidates and
 * teachers; PlanWindowsRefused adds a plan and a short lock timeout for tables held by another
 * process; PlanWorkstations lets a second process change the same folder while an assignment is
 * open. Messages are recorded, and questions are answered from a queue filled beforehand.
 */
#include "ui/shellaccess.h"
#include "examplan/windows/dtapruef_plan.h"
#include "examplan/windows/dtapruefkommission.h"
#include "examplan/windows/dtapruefschuelerzuordnung.h"
#include "examplan/windows/dtaprueftage.h"
#include "examplan/windows/examplancommands.h"
#include "examplan/windows/lockwaitnotice.h"
#include "examplan/windows/smalldialogs.h"
#include "../planfixtures.h"
#include "ui_dlgdatepicker_vo.h"
#include "ui_dlgpruefplangetfromlist_vo.h"
#include "ui_dtapruef_plan_vo.h"
#include "ui_dtapruefkommission_vo.h"
#include "ui_dtaprueflehrersuchen_vo.h"
#include "ui_dtapruefschuelerzuordnung_vo.h"
#include "ui_dtaprueftage_vo.h"
#include "altletters.h"
#include "platform/dbf/filelock.h"
#include "tablelockerprocess.h"
#include "waitfor.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace examplan;

namespace {

// Replaces the program's main window for the plan command. It keeps the registered methods by
// name, the help keywords asked for and whether the toolbar is hidden; the remaining calls do
// nothing. A test that opens a window through it waits for that window to be deleted before the
// shell goes out of scope.
class FakeShell : public ShellAccess {
public:
    QWidget *shellWindow() override { return &window; }
    CommandTarget *commandTarget() override { return nullptr; }
    void registerMethod(const QString &name, std::function<void()> method) override { methods[name] = method; }
    void dispatch(const QString &name) override
    {
        // A name nobody registered is passed over, so a test has to check the effect of the
        // command and not just that the call returned.
        if (methods.contains(name))
            methods[name]();
    }
    void addDataWindow(QWidget *) override {}
    void hideToolbar() override { toolbarHidden = true; }
    void showToolbar() override { toolbarHidden = false; }
    void holdMenu(const QString &) override {}
    void releaseMenu(const QString &) override {}
    void showStatus(const QString &) override {}
    bool openHelp(const QString &keyword) override
    {
        help << keyword;
        return true;
    }

    QWidget window;
    QMap<QString, std::function<void()>> methods;
    QStringList help;
    bool toolbarHidden = false;
};

// Runs action on the next modal dialog as soon as it is shown.
void onNextModal(std::function<void(QWidget *)> action)
{
    // Polls every 10 ms, because the code that opens a dialog does not return until it is closed.
    // The timer stops before the action, so a further dialog opened from inside the action does
    // not trigger it a second time. Nested calls therefore work: each one waits for the dialog
    // that follows.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

QString cellText(QTableWidget *grid, int row, int column)
{
    // A cell that was never filled has no item. It reads as empty text here, so tests can compare
    // it like a filled one.
    QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Base data for the window tests. The first flag of a candidate stands for German, the second for
// maths: all three take German and only Ben takes maths, so the assignment offers three rows for a
// German cell and one for a maths cell.
class PlanWindows : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addCandidate("0000001", "9a", "Anna", "Adler", true, false, "w");
        addCandidate("0000002", "9a", "Ben", "Bauer", true, true);
        addCandidate("0000003", "9b", "Cem", "Celik", true, false);
        addTeacher("T1", "Müller", "Anna");
        addTeacher("T2", "Özdemir", "Ali");
    }

    // Gives two German commissions on 15 June, of which only Deutsch A also sits on 16 June, and
    // one for maths. Number 10 starts with the digit of number 1, so a comparison by beginning
    // would show up. Grid rows count from 0 and include the break: row 1 is slot 2 at 08:20, row 3
    // the break, and row 4 slot 4 at 09:15.
    void twoCommissionsWithABreak()
    {
        addDay(plantest::day("08:00", 20, 6, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addDay(plantest::day("08:00", 20, 4, {}, {}, {}, QDate(2026, 6, 16)));
        addCommission(1, kGerman, "Deutsch A", "20260615;20260616;");
        addCommission(10, kGerman, "Deutsch B", "20260615;");
        addCommission(2, kMaths, "Mathe A", "20260615;");
    }
};

// ---- forms -------------------------------------------------------------------------

TEST_F(PlanWindows, EveryControlOfTheFormsIsThere)
{
    struct Control {
        QWidget *widget;
        const char *className;
        const char *text;
    };
    DTAPRUEF_PLAN plan(nullptr);
    DTAPRUEFTAGE days(nullptr);
    DTAPRUEFKOMMISSION commissions(nullptr);
    DTAPRUEFLEHRERSUCHEN search(nullptr);
    DTAPRUEFSCHUELERZUORDNUNG assign(nullptr);
    DLGDATEPICKER picker(nullptr);
    DLGPRUEFPLANGETFROMLIST choice(nullptr);
    auto *p = plan.ui();
    auto *d = days.ui();
    auto *k = commissions.ui();
    // Expected class and text of each control, with the & that marks its Alt letter. An empty text
    // stands either for a control without a text property, such as a table, or for an input that
    // starts empty.
    const Control controls[] = {
        {p->FIXEDTEXT1, "QLabel", "Prüfungstag"}, {p->CBPRUEFTAG, "QComboBox", ""},
        {p->RBGPRUEFFACH, "QGroupBox", "Prüfungsfach"}, {p->RBDEUTSCH, "QRadioButton", "&Deutsch"},
        {p->RBMATHE, "QRadioButton", "&Mathematik"}, {p->BBROWSER1, "QTableWidget", ""},
        {p->PSHPRUEFLINGE, "QPushButton", "&Prüflinge"}, {p->PSHCLOSE, "QPushButton", "&Schließen"},
        {p->PSHPRUEFTAGE, "QPushButton", "Prüfungs&tage"}, {p->GROUPBOX1, "QGroupBox", "Einrichten"},
        {p->PSHPRUEFKOMMISSIONEN, "QPushButton", "Prüfungs&kommissionen"}, {p->PSHPRINT, "QPushButton", "D&rucken"},
        {p->PSHPRUEFLINGEAUTOMATISCH, "QPushButton", "Prüflinge &autom. eintragen"},
        {p->PSHHILFE, "QPushButton", "&Hilfe"}, {p->PSHEXCEL, "QPushButton", "Ta&bellenkalkulation"},
        {d->BBROWSER1, "QTableWidget", ""}, {d->PSHCLOSE, "QPushButton", "&Schließen"},
        {d->PSHPRINT, "QPushButton", "&Drucken"}, {d->PSHENTFERNEN, "QPushButton", "&Entfernen"},
        {d->PSHNEU, "QPushButton", "&Neu"}, {d->PSHEXCEL, "QPushButton", "&Tabellenkalkulation"},
        {d->PSHHILFE, "QPushButton", "&Hilfe"},
        {k->PSHCLOSE, "QPushButton", "&Schließen"}, {k->PSHPRINT, "QPushButton", "&Drucken"},
        {k->PSHLEHRERENTFERNEN, "QPushButton", "Lehrkraft &entfernen"},
        {k->PSHLEHRERHINZU, "QPushButton", "Lehrkraft hin&zufügen"}, {k->FIXEDTEXT1, "QLabel", "Bezeichnung"},
        {k->BEZEICH, "QLineEdit", ""}, {k->_FACH, "QGroupBox", "Prüfungsfach"},
        {k->RBDEUTSCH, "QRadioButton", "Deu&tsch"}, {k->RBMATHE, "QRadioButton", "&Mathematik"},
        {k->BBROWSERLEHRER, "QTableWidget", ""}, {k->BBROWSERKOMMISSION, "QTableWidget", ""},
        {k->PSHKOMMENTFERNEN, "QPushButton", "Prüfungskommission &löschen"},
        {k->PSHKOMMNEU, "QPushButton", "Prüfungskommission &anlegen"}, {k->PSHHILFE, "QPushButton", "&Hilfe"},
        {search.ui()->BBROWSER1, "QTableWidget", ""}, {search.ui()->PSHCLOSE, "QPushButton", "&Schließen"},
        {search.ui()->PSHHINZU, "QPushButton", "&Einfügen"},
        {assign.ui()->BBROWSER1, "QTableWidget", ""}, {assign.ui()->PSHCLOSE, "QPushButton", "&Abbrechen"},
        {assign.ui()->INFO, "QLabel", "Fixed Text"}, {assign.ui()->PSHOK, "QPushButton", "Ü&bernehmen"},
        {picker.ui()->MONTHCALENDAR1, "QCalendarWidget", ""}, {picker.ui()->PBOK, "QPushButton", "&OK"},
        {choice.ui()->LSTAUSWAHL, "QListWidget", ""}, {choice.ui()->PSHOK, "QPushButton", "&OK"},
        {choice.ui()->PSHCANCEL, "QPushButton", "&Abbruch"},
    };
    for (const Control &c : controls) {
        ASSERT_NE(c.widget, nullptr);
        EXPECT_STREQ(c.widget->metaObject()->className(), c.className) << qPrintable(c.widget->objectName());
        // A group box keeps its caption in "title", the other controls in "text". Asking for a
        // property the class does not have gives an invalid QVariant.
        const QVariant text = c.widget->property(QByteArray(c.className) == "QGroupBox" ? "title" : "text");
        // Skips the comparison only if no text is expected and the control has no such property. A
        // line edit has one, so it must really be empty; an expected caption with no property
        // behind it fails.
        if (QByteArray(c.text).size() > 0 || text.isValid()) {
            EXPECT_EQ(text.toString(), QString::fromUtf8(c.text)) << qPrintable(c.widget->objectName());
        }
    }
    EXPECT_EQ(p->PSHPRUEFLINGE->toolTip(), "Prüflinge zuordnen bzw. herausnehmen ");
    EXPECT_EQ(d->PSHNEU->toolTip(), "Neuen Prüfungstag anlegen");
    EXPECT_EQ(plan.windowTitle(), "Prüfungsplan (mdl.)");
    EXPECT_EQ(days.windowTitle(), "Prüfungstage festlegen");
    EXPECT_EQ(commissions.windowTitle(), "Prüfungskommissionen festlegen");
    EXPECT_EQ(search.windowTitle(), "Lehrer auswählen");
    EXPECT_EQ(assign.windowTitle(), "Schüler zuordnen");
    EXPECT_EQ(picker.windowTitle(), "Anfangsdatum");
    EXPECT_EQ(choice.windowTitle(), "Druckauswahl");
}

// ---- keyboard ----------------------------------------------------------------------

// Every button of the plan windows has an Alt letter of its own; the plan
// window answers them and Esc; the print choice takes Enter as OK.
TEST_F(PlanWindows, ThePlanWindowsWorkByKeyboardAlone)
{
    DTAPRUEF_PLAN plan(nullptr);
    DTAPRUEFTAGE days(nullptr);
    DTAPRUEFKOMMISSION commissions(nullptr);
    DTAPRUEFLEHRERSUCHEN search(nullptr);
    DTAPRUEFSCHUELERZUORDNUNG assign(nullptr);
    DLGDATEPICKER picker(nullptr);
    DLGPRUEFPLANGETFROMLIST choice(nullptr);
    for (QWidget *window : std::initializer_list<QWidget *>{&plan, &days, &commissions, &search, &assign, &picker, &choice}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        altletters::expectUniqueAltLetters(*window);
    }

    FakeShell shell;
    // The command hands out a window that deletes itself after closing. The QPointer turns null at
    // that moment, which is what the last check on this window waits for.
    QPointer<DTAPRUEF_PLAN> window = PRUEFPLAN(shell);
    ASSERT_TRUE(window);
    window->activateWindow();
    // Alt letters are shortcuts, and Qt hands those to the active window. Sending the keys before
    // the window is active would lose them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A button's letter presses it as a short animated click.
    QTest::keyClick(window, Qt::Key_M, Qt::AltModifier);
    QV_ASSERT_EVENTUALLY(window->ui()->RBMATHE->isChecked());
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    QV_ASSERT_EVENTUALLY(window->ui()->RBDEUTSCH->isChecked());
    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
    QV_ASSERT_EVENTUALLY(shell.help == QStringList({"Prüfungsplan"}));
    QTest::keyClick(window, Qt::Key_Escape);
    // The toolbar has to be back as soon as Esc has closed the window, while the window object is
    // deleted later from the event loop. Hence the direct check here and the waiting one below.
    EXPECT_FALSE(shell.toolbarHidden);
    QV_ASSERT_EVENTUALLY(!window);

    // "Druckauswahl": Enter takes the chosen list.
    choice.ui()->LSTAUSWAHL->addItems({QStringLiteral("Liste 1"), QStringLiteral("Liste 2")});
    choice.ui()->LSTAUSWAHL->setCurrentRow(1);
    // exec blocks until the dialog is closed, so the Return key has to be arranged before it.
    onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(choice.exec(), QDialog::Accepted);
}

// ---- the menu command ------------------------------------------------------------

TEST(PlanCommand, MissingDataIsNamedAndNothingOpens)
{
    QTemporaryDir dir;
    SETGLOBAL(QStringLiteral("CDATPFAD"), dir.path() + u'/');
    // Creates each table of the data folder with its fields but without rows. The command then
    // finds its files and has to stop because there are no pupils and teachers in them.
    for (const data::TableSchema *schema : data::allSchemas())
        ASSERT_FALSE(dbf::TableFile::create(dir.filePath(schema->openedName), schema->structure()).failed());
    RecordingUserInterface ui;
    FakeShell shell;
    installExamPlanCommands(shell);
    // Goes through the registered name, as a menu would, so the registration is tested together
    // with the command.
    shell.dispatch(QStringLiteral("PRUEFPLAN"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, "error");
    EXPECT_EQ(ui.messages[0].title, "Hinweis");
    EXPECT_TRUE(ui.messages[0].text.startsWith("Es sind noch keine Schüler- und Lehrerdaten vorhanden!"));
    EXPECT_FALSE(shell.toolbarHidden);
    // This test does not use the PlanFolder fixture, so it has to reset the global folder itself
    // before the temporary one disappears.
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
}

TEST_F(PlanWindows, TheCommandOpensThePlanWithTheToolbarHiddenUntilItCloses)
{
    FakeShell shell;
    QPointer<DTAPRUEF_PLAN> window = PRUEFPLAN(shell);
    ASSERT_TRUE(window);
    EXPECT_TRUE(shell.toolbarHidden);
    EXPECT_EQ(window->windowTitle(), "Prüfungsplan (mdl.)");
    QTest::mouseClick(window->ui()->PSHHILFE, Qt::LeftButton);
    EXPECT_EQ(shell.help, QStringList({"Prüfungsplan"}));
    window->ui()->PSHCLOSE->click();
    EXPECT_FALSE(shell.toolbarHidden);
    QV_ASSERT_EVENTUALLY(!window);
}

// ---- the plan window -------------------------------------------------------------

TEST_F(PlanWindows, WithoutADayTheStartDateIsAskedAndACancelOpensNothing)
{
    DTAPRUEF_PLAN plan(nullptr);
    EXPECT_EQ(plan.dayList()->count(), 0);
    EXPECT_EQ(plan.grid()->rowCount(), 0);
    bool asked = false;
    // The type is only noted here and checked after the click. The click returns when the dialog
    // is closed, so by then the flag is set.
    onNextModal([&](QWidget *modal) {
        asked = qobject_cast<DLGDATEPICKER *>(modal) != nullptr;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    plan.ui()->PSHPRUEFTAGE->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(plan.dayList()->count(), 0);
    EXPECT_TRUE(readDays().isEmpty());

    // The "Prüflinge" button says that there is no day.
    plan.ui()->PSHPRUEFLINGE->click();
    // The list holds one entry: the cancelled date question before it has left no message.
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, kMsgNoDays);
}

TEST_F(PlanWindows, TheStartDateBecomesTheFirstDayEvenOnASaturday)
{
    DTAPRUEF_PLAN plan(nullptr);
    onNextModal([](QWidget *modal) {
        auto *picker = qobject_cast<DLGDATEPICKER *>(modal);
        picker->ui()->MONTHCALENDAR1->setSelectedDate(QDate(2026, 6, 13));
        // The day editor opens right after the date picker is accepted. Its handler is armed
        // before OK is clicked, since afterwards the editor would already be blocking with nobody
        // to close it.
        onNextModal([](QWidget *editor) {
            EXPECT_NE(qobject_cast<DTAPRUEFTAGE *>(editor), nullptr);
            qobject_cast<DTAPRUEFTAGE *>(editor)->ui()->PSHCLOSE->click();
        });
        picker->ui()->PBOK->click();
    });
    plan.ui()->PSHPRUEFTAGE->click();
    ASSERT_EQ(plan.dayList()->count(), 1);
    // 13 June 2026 is a Saturday, and the chosen start date is taken as it is. That differs from
    // the button for a new day in the editor, which goes from a Friday to the following Monday.
    EXPECT_EQ(plan.dayList()->itemText(0), "Samstag,  13.06.2026");
}

TEST_F(PlanWindows, TheGridShowsTheDaysSlotsBreaksAndCommissions)
{
    twoCommissionsWithABreak();
    // Two rows share one key, so two names have to appear in one cell. Ben's key differs from
    // theirs in the last field alone, 10 instead of 1.
    addPlanRow("20260615_2_1_1", "0000001", "Anna", "Adler");
    addPlanRow("20260615_2_1_1", "0000003", "Cem", "Celik");
    addPlanRow("20260615_2_1_10", "0000002", "Ben", "Bauer");
    DTAPRUEF_PLAN plan(nullptr);
    ASSERT_EQ(plan.dayList()->count(), 2);
    EXPECT_EQ(plan.dayList()->itemText(0), "Montag,  15.06.2026");
    QTableWidget *grid = plan.grid();
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Zeit");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Deutsch A");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Deutsch B");
    // Six slots and one break make seven rows, while the second day below has four slots and no
    // break and so four rows.
    ASSERT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(cellText(grid, 3, 0), "09:00");
    EXPECT_EQ(cellText(grid, 3, 1), "Pause");
    EXPECT_EQ(grid->item(3, 1)->background().color(), QColor(192, 192, 192));
    EXPECT_EQ(cellText(grid, 4, 0), "09:15");
    EXPECT_EQ(cellText(grid, 1, 1), "Anna Adler\nCem Celik");
    EXPECT_EQ(cellText(grid, 1, 2), "Ben Bauer") << "commission 10 keeps its own rows";
    EXPECT_GT(grid->rowHeight(1), grid->rowHeight(0)) << "rows grow with their names";

    plan.ui()->RBMATHE->click();
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Mathe A");
    plan.ui()->RBDEUTSCH->click();
    plan.dayList()->setCurrentIndex(1);
    // The time column and Deutsch A remain, because Deutsch B and Mathe A do not list 16 June
    // among their days.
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 4);
}

TEST_F(PlanWindows, PrueflingeSaysWhatIsMissingInOrder)
{
    twoCommissionsWithABreak();
    DTAPRUEF_PLAN plan(nullptr);
    // Column 0 holds the times and belongs to no commission, so it counts as no cell chosen. Row 3
    // further down is the break. In both cases a message comes instead of the assignment, which is
    // why no dialog handler is armed.
    plan.grid()->setCurrentCell(0, 0);
    plan.ui()->PSHPRUEFLINGE->click();
    plan.grid()->setCurrentCell(3, 1);
    plan.ui()->PSHPRUEFLINGE->click();
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[0].text, kMsgNoCell);
    EXPECT_EQ(mUi.messages[1].text, kMsgBreakCell);
}

TEST_F(PlanWindows, ACellIsAssignedWithTheKeyboardAndSaved)
{
    twoCommissionsWithABreak();
    DTAPRUEF_PLAN plan(nullptr);
    // Row 4 is slot 4 at 09:15 and column 2 is commission 10, so the stored key must become
    // 20260615_4_1_10.
    plan.grid()->setCurrentCell(4, 2);
    QString info;
    onNextModal([&info](QWidget *modal) {
        auto *window = qobject_cast<DTAPRUEFSCHUELERZUORDNUNG *>(modal);
        ASSERT_NE(window, nullptr);
        info = window->ui()->INFO->text();
        QTableWidget *list = window->ui()->BBROWSER1;
        ASSERT_EQ(list->rowCount(), 3);
        list->setFocus();
        // Column 2 is the tick column. The space bar toggles the current row, here Anna.
        list->setCurrentCell(1, 2);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(window->rows()[1].active);
        window->ui()->PSHOK->click();
    });
    // Returns after the assignment has closed, so the stored rows and the refreshed grid can be
    // checked at once.
    plan.ui()->PSHPRUEFLINGE->click();
    EXPECT_EQ(info, "15.06.2026 09:15 Deutsch Deutsch B");
    EXPECT_EQ(planRows(), QStringList({"20260615_4_1_10 0000001"}));
    EXPECT_EQ(cellText(plan.grid(), 4, 2), "Anna Adler");
}

TEST_F(PlanWindows, TheAutomaticRunFillsThePlanAndReports)
{
    twoCommissionsWithABreak();
    // The barcode is blank, and a plan row could not name this candidate by it. The run has to
    // leave Lea out and report her, while the other three are planned.
    addCandidate("       ", "9b", "Lea", "Leer", true, false);
    DTAPRUEF_PLAN plan(nullptr);
    // The question whether old entries may be removed is answered from this queue, so the answer
    // has to be there before the click.
    mUi.answers << UserInterface::Answer::Yes;
    onNextModal([](QWidget *modal) {
        // The number dialog has no caption of its own: it bears the plan's.
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Prüfungsplan (mdl.)"));
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("EDIT"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "1");
        // The field starts with "1". Without the selection the typed digit would be added to it
        // instead of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, "2");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    plan.ui()->PSHPRUEFLINGEAUTOMATISCH->click();
    ASSERT_GE(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[0].text, "Prüflinge für Deutsch automatisch eintragen? Alle bisherigen Einträge werden entfernt.");
    EXPECT_EQ(mUi.messages.last().title, "Automatische Zuordnung");
    EXPECT_TRUE(mUi.messages.last().text.contains("Prüfling 'Lea Leer konnte nicht zugeordnet werden."));
    EXPECT_EQ(planRows().size(), 3);
    // Counts the entries in the grid from column 1 on, leaving out the times. A filled cell counts
    // one plus one for each line break, so "Anna Adler\nCem Celik" gives 2. The word "Pause"
    // stands in the break row of both commissions and adds 2 to the three names.
    int named = 0;
    for (int r = 0; r < plan.grid()->rowCount(); ++r)
        for (int c = 1; c < plan.grid()->columnCount(); ++c)
            named += cellText(plan.grid(), r, c).count(u'\n') + (cellText(plan.grid(), r, c).isEmpty() ? 0 : 1);
    EXPECT_EQ(named, 3 + 2) << "three names and the break of both commissions";
}

// ---- the editors ------------------------------------------------------------------

TEST_F(PlanWindows, DaysEditorTakesTypedValuesThroughTheRules)
{
    DTAPRUEFTAGE editor(nullptr);
    // 12 June 2026 is a Friday, chosen so that the next day added has to jump over the weekend.
    editor.STARTDATE(QDate(2026, 6, 12));
    ASSERT_EQ(editor.days().size(), 1);
    editor.show();
    QTableWidget *grid = editor.ui()->BBROWSER1;
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *edit = grid->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // The digits alone are typed; the field puts in the colon, and the text is checked before
    // Return hands it over.
    QTest::keyClicks(edit, "0800");
    EXPECT_EQ(edit->text(), "08:00");
    QTest::keyClick(edit, Qt::Key_Return);
    // The editor of a cell hands its value over through the event loop, so the day is polled and
    // not read at once.
    QV_ASSERT_EQ_EVENTUALLY(editor.days()[0].startTime, QStringLiteral("08:00"));
    EXPECT_TRUE(editor.acceptText(0, 3, "20"));
    EXPECT_TRUE(editor.acceptText(0, 4, "6"));
    EXPECT_FALSE(editor.mayEdit(0, 6)) << "break 2 needs break 1";
    mUi.answers << UserInterface::Answer::Yes;
    // Slots of 20 minutes from 08:00 meet 09:00 but not 09:05. After the question is answered with
    // yes the break is moved to 09:00 and keeps its 15 minutes, so it becomes 09:00-09:15.
    EXPECT_TRUE(editor.acceptText(0, 5, "09:05-09:20"));
    EXPECT_EQ(editor.days()[0].breaks[0], "09:00-09:15");
    // A refused value must leave the old one in place: the count read back from the table further
    // down is still 6.
    EXPECT_FALSE(editor.acceptText(0, 4, "100"));

    // The new day takes over the values of the one before it, break included, so a series of equal
    // days needs its times typed just once.
    editor.ui()->PSHNEU->click();
    ASSERT_EQ(editor.days().size(), 2);
    EXPECT_EQ(editor.days()[1].date, QDate(2026, 6, 15)) << "Friday to Monday";
    EXPECT_EQ(editor.days()[1].breaks[0], "09:00-09:15");
    const QList<ExamDay> stored = readDays();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].startTime, "08:00");
    EXPECT_EQ(stored[0].slotCount, 6);

    mUi.answers << UserInterface::Answer::Yes;
    // The current row decides which day is removed. Row 1 is the Monday added above, so the Friday
    // stays.
    grid->setCurrentCell(1, 0);
    editor.ui()->PSHENTFERNEN->click();
    EXPECT_EQ(editor.days().size(), 1);
    EXPECT_EQ(readDays().size(), 1);
}

TEST_F(PlanWindows, CommissionsEditorCreatesNamesTogglesAndSeatsTeachers)
{
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 15)));
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 16)));
    DTAPRUEFKOMMISSION editor(nullptr);
    editor.show();
    auto *ui = editor.ui();
    // Two fixed columns come first and then one for each exam day, so column 2 is 15 June and
    // column 3 is 16 June.
    EXPECT_EQ(ui->BBROWSERKOMMISSION->columnCount(), 4);
    EXPECT_EQ(ui->BBROWSERKOMMISSION->horizontalHeaderItem(2)->text(), "Montag\n15.06.2026");

    ui->PSHLEHRERHINZU->click();
    ASSERT_EQ(mUi.messages.size(), 1) << "no commission yet";
    ui->PSHKOMMNEU->click();
    ASSERT_EQ(editor.commissions().size(), 1);
    EXPECT_EQ(editor.currentCommission(), 1);
    // A new commission has no subject yet, and neither button may suggest one.
    EXPECT_FALSE(ui->RBDEUTSCH->isChecked());
    EXPECT_FALSE(ui->RBMATHE->isChecked());
    QTest::keyClicks(ui->BEZEICH, "Deutsch A");
    // Leaving the field is what stores the name; typing alone would not yet show in the table read
    // below.
    QTest::keyClick(ui->BEZEICH, Qt::Key_Tab);
    ui->RBDEUTSCH->click();
    QTableWidget *grid = ui->BBROWSERKOMMISSION;
    grid->setFocus();
    grid->setCurrentCell(0, 3);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(cellText(grid, 0, 3), "X");
    const QList<Commission> stored = readCommissions();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, "Deutsch A");
    EXPECT_EQ(stored[0].subject, kGerman);
    // The stored text may be padded with blanks to the width of its field, so it is trimmed before
    // the comparison. The entry keeps its closing semicolon.
    EXPECT_EQ(stored[0].days.trimmed(), "20260616;");

    onNextModal([](QWidget *modal) {
        auto *search = qobject_cast<DTAPRUEFLEHRERSUCHEN *>(modal);
        ASSERT_NE(search, nullptr);
        QTableWidget *teachers = search->ui()->BBROWSER1;
        EXPECT_EQ(cellText(teachers, 0, 0), "Müller");
        EXPECT_EQ(cellText(teachers, 1, 0), "Özdemir");
        teachers->setCurrentCell(1, 0);
        // Inserting a teacher leaves the search open, so that several can be added in a row. It
        // has to be closed separately, or the click that opened it would not return.
        search->ui()->PSHHINZU->click();
        search->ui()->PSHCLOSE->click();
    });
    ui->PSHLEHRERHINZU->click();
    ASSERT_EQ(editor.members().size(), 1);
    EXPECT_EQ(cellText(ui->BBROWSERLEHRER, 0, 0), "Özdemir, Ali");
    // The role is chosen in a combo box that sits in the cell as a widget, so it is reached
    // through cellWidget and not through an item.
    auto *role = qobject_cast<QComboBox *>(ui->BBROWSERLEHRER->cellWidget(0, 1));
    ASSERT_NE(role, nullptr);
    // The choice is stored at once, together with the number that belongs to the role: "Protokoll"
    // gives 3.
    role->setCurrentText("Protokoll");
    ASSERT_EQ(readMembers().size(), 1);
    EXPECT_EQ(readMembers()[0].role, "Protokoll");
    EXPECT_EQ(readMembers()[0].roleNumber, 3);

    ui->PSHKOMMNEU->click();
    EXPECT_EQ(editor.currentCommission(), 2);
    EXPECT_TRUE(editor.members().isEmpty()) << "the member grid follows the commission";
    // Moves back from commission 2, which has no subject, to commission 1. The subject buttons
    // have to follow the current row, or a click on them would seem to belong to the wrong
    // commission.
    grid->setCurrentCell(0, 0);
    EXPECT_TRUE(ui->RBDEUTSCH->isChecked()) << "the buttons follow a move to the first commission";
    ui->PSHKOMMENTFERNEN->click();
    // Commission 2 is left. The teacher seated in commission 1 must go with it, so that no member
    // points to a commission that no longer exists.
    EXPECT_EQ(readCommissions().size(), 1);
    EXPECT_TRUE(readMembers().isEmpty());
}

// ---- refused writes -------------------------------------------------------------

class PlanWindowsRefused : public PlanWindows {
protected:
    void SetUp() override
    {
        PlanWindows::SetUp();
        // The timeout applies to the whole process, so the old value is kept and put back in
        // TearDown. 150 ms let a refused write come back quickly instead of holding up each test.
        mOldTimeout = dbf::filelock::timeoutMs();
        dbf::filelock::setTimeoutMs(150);
        twoCommissionsWithABreak();
        // Commission 1 gets two members and one planned candidate, so that a refused change has
        // something it could damage in each of the tables concerned.
        addMember(1, "T1", "Müller, Anna");
        addMember(1, "T2", "Özdemir, Ali");
        addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
    }
    void TearDown() override
    {
        dbf::filelock::setTimeoutMs(mOldTimeout);
        PlanWindows::TearDown();
    }
    QString table(const char *name) const { return path(QString::fromLatin1(name)); }
    QString lockedText(const char *file) const
    {
        // Spelled kind|title|text, the same form that last() builds from a recorded message, so
        // the two can be compared directly.
        return QStringLiteral("warning|Hinweis|Die Datei %1 wird gerade an einem anderen Arbeitsplatz bearbeitet."
                              "\r\nEs wurde nichts geändert.")
            .arg(QString::fromLatin1(file));
    }
    // The message boxes shown (the status bar's texts left out).
    qsizetype boxes() const
    {
        return std::count_if(mUi.messages.cbegin(), mUi.messages.cend(),
                             [](const RecordingUserInterface::Message &m) { return m.kind != QLatin1String("status"); });
    }
    QString last() const
    {
        if (mUi.messages.isEmpty())
            return QString();
        const auto &m = mUi.messages.last();
        return m.kind + u'|' + m.title + u'|' + m.text;
    }
    int mOldTimeout = 0;
};

// "Übernehmen" with the plan held elsewhere: the box names the file, the
// dialog stays open with its ticks, the candidate keeps his exam; once the
// plan is free the same button saves and closes. CHECKSCHUELER ticks and
// unticks the current candidate.
TEST_F(PlanWindowsRefused, ARefusedSaveKeepsTheAssignmentOpen)
{
    DTAPRUEF_PLAN plan(nullptr);
    plan.grid()->setCurrentCell(4, 2);  // 09:15, Deutsch B
    bool stayedOpen = false;
    onNextModal([&](QWidget *modal) {
        auto *window = qobject_cast<DTAPRUEFSCHUELERZUORDNUNG *>(modal);
        ASSERT_NE(window, nullptr);
        QTableWidget *list = window->ui()->BBROWSER1;
        list->setCurrentCell(1, 0);  // Anna
        // The method toggles, so three calls leave the tick set: on, off and on again.
        window->CHECKSCHUELER();
        EXPECT_TRUE(window->rows()[1].active);
        window->CHECKSCHUELER();
        EXPECT_FALSE(window->rows()[1].active);
        window->CHECKSCHUELER();
        {
            // The lock is held by a separate process, as it would be by another workstation. The
            // surrounding block ends it, and the second save below then finds the table free.
            TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QStringLiteral("PruefSchueler.dbf")));
            ASSERT_TRUE(other.holding());
            // Anna already stands at 08:00 in Deutsch A, so saving her in another cell asks first.
            // The answer is used up by the refused attempt, which is why the second attempt needs
            // one of its own.
            mUi.answers << UserInterface::Answer::Yes;
            window->ui()->PSHOK->click();
            stayedOpen = window->isVisible();
            EXPECT_EQ(last(), lockedText("PruefSchueler.dbf"));
            EXPECT_TRUE(window->rows()[1].active) << "the tick stays";
            // Anna's old row must still be there. Removing it before the new one can be written
            // would leave her without an exam after a refusal.
            EXPECT_EQ(planRows(), QStringList({"20260615_1_1_1 0000001"}));
        }
        mUi.answers << UserInterface::Answer::Yes;
        window->ui()->PSHOK->click();
    });
    plan.ui()->PSHPRUEFLINGE->click();
    EXPECT_TRUE(stayedOpen);
    // One row in all: the exam has moved from slot 1 of commission 1 to slot 4 of commission 10
    // and was not added to the old one.
    EXPECT_EQ(planRows(), QStringList({"20260615_4_1_10 0000001"}));
    EXPECT_EQ(cellText(plan.grid(), 4, 2), "Anna Adler");
}

TEST_F(PlanWindowsRefused, ARefusedAutomaticRunChangesNothingAndSaysSo)
{
    DTAPRUEF_PLAN plan(nullptr);
    const QString before = cellText(plan.grid(), 0, 1);
    // The plan rows themselves are free; only the table of the members is held. The run must still
    // give up as a whole and may not clear the old entries first.
    TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QStringLiteral("PruefKommLehrer.dbf")));
    ASSERT_TRUE(other.holding());
    mUi.answers << UserInterface::Answer::Yes;
    onNextModal([](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("EDIT"));
        ASSERT_NE(edit, nullptr);
        // Return accepts the number already in the field, since the value does not matter for a
        // run that is refused.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    plan.ui()->PSHPRUEFLINGEAUTOMATISCH->click();
    EXPECT_EQ(last(), lockedText("PruefKommLehrer.dbf"));
    EXPECT_EQ(planRows(), QStringList({"20260615_1_1_1 0000001"}));
    EXPECT_EQ(cellText(plan.grid(), 0, 1), before);
}

TEST_F(PlanWindowsRefused, TheCommissionsEditorSaysEveryRefusalAndKeepsItsData)
{
    DTAPRUEFKOMMISSION editor(nullptr);
    editor.show();
    auto *ui = editor.ui();
    ui->BBROWSERKOMMISSION->setCurrentCell(0, 0);
    ASSERT_EQ(editor.currentCommission(), 1);
    {
        // Deleting a commission concerns three tables. With just the plan rows held, the
        // commission and its members have to stay as well, so the three counts are checked
        // together.
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QStringLiteral("PruefSchueler.dbf")));
        ASSERT_TRUE(other.holding());
        mUi.answers << UserInterface::Answer::Yes;
        ui->PSHKOMMENTFERNEN->click();
        EXPECT_EQ(last(), lockedText("PruefSchueler.dbf"));
        EXPECT_EQ(readCommissions().size(), 3);
        EXPECT_EQ(readMembers().size(), 2);
        EXPECT_EQ(planRows().size(), 1);
    }
    {
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QStringLiteral("PruefKommLehrer.dbf")));
        ASSERT_TRUE(other.holding());
        // Clears the messages of the block before, so that the count of two below belongs to the
        // two changes tried here.
        mUi.messages.clear();
        ui->BBROWSERLEHRER->setCurrentCell(0, 0);
        ui->PSHLEHRERENTFERNEN->click();
        // Row 1 is the second member. It still exists because the removal of the first was refused
        // just before.
        auto *role = qobject_cast<QComboBox *>(ui->BBROWSERLEHRER->cellWidget(1, 1));
        ASSERT_NE(role, nullptr);
        role->setCurrentText(QStringLiteral("Vorsitz"));
        EXPECT_EQ(boxes(), 2) << "one box per refusal";
        EXPECT_EQ(last(), lockedText("PruefKommLehrer.dbf"));
        EXPECT_EQ(editor.members().size(), 2);
        // The stored role is empty, so the box has to drop the refused "Vorsitz" again; otherwise
        // the editor would show a role the table does not have.
        EXPECT_EQ(role->currentText(), QString()) << "the box shows what is stored";
        EXPECT_EQ(readMembers()[1].role, QString());
    }
    {
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QStringLiteral("PruefKommission.dbf")));
        ASSERT_TRUE(other.holding());
        mUi.messages.clear();
        ui->BEZEICH->setFocus();
        ui->BEZEICH->selectAll();
        QTest::keyClicks(ui->BEZEICH, "Neu");
        // Closing first tries to store the name still being edited. If that is refused the window
        // stays with the typed text, so nothing the user entered is lost.
        ui->PSHCLOSE->click();
        EXPECT_TRUE(editor.isVisible()) << "a name not stored keeps the editor open";
        EXPECT_EQ(last(), lockedText("PruefKommission.dbf"));
        EXPECT_EQ(readCommissions()[0].name, "Deutsch A");
        EXPECT_EQ(ui->BEZEICH->text(), "Neu");
    }
    // The block above has released the table, so the same button now stores the kept text and
    // closes the window.
    ui->PSHCLOSE->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(readCommissions()[0].name, "Neu");
}

// Typing over a name in the member grid writes that member's LEHRER and
// nothing else.
TEST_F(PlanWindowsRefused, ANameEditWritesOnlyThatMembersName)
{
    DTAPRUEFKOMMISSION editor(nullptr);
    editor.show();
    QTableWidget *members = editor.ui()->BBROWSERLEHRER;
    editor.ui()->BBROWSERKOMMISSION->setCurrentCell(0, 0);
    ASSERT_EQ(members->rowCount(), 2);
    members->setFocus();
    members->setCurrentCell(1, 0);
    // Opens the cell for editing. The line edit exists only while the cell is being edited, so it
    // is looked up after this key.
    QTest::keyClick(members, Qt::Key_F2);
    auto *edit = members->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "Özdemir-Kaya, Ali");
    QTest::keyClick(edit, Qt::Key_Return);
    // The value is stored through the event loop after Return, so the table is read repeatedly for
    // up to five seconds.
    QV_EXPECT_EVENTUALLY_T(readMembers().value(1).name == QStringLiteral("Özdemir-Kaya, Ali"), 5000);
    const QList<Member> stored = readMembers();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, "Müller, Anna");
    // The barcode, role and commission prove that the edit did not rewrite the rest of the row
    // with empty or foreign values.
    EXPECT_EQ(stored[1].barcode.trimmed(), "T2");
    EXPECT_EQ(stored[1].role, QString());
    EXPECT_EQ(stored[1].commission, 1);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// Every change of the plan that waits for a table another workstation holds
// shows it before the wait: the busy cursor and, in the status bar, the
// file. Both end with the wait, and the refusal follows as before.
TEST_F(PlanWindowsRefused, EveryLockWaitOfAPlanChangeIsShown)
{
    // The assignment of the cell 09:15, Deutsch B, with Anna ticked.
    auto assignment = [this](std::function<void(DTAPRUEFSCHUELERZUORDNUNG *)> act) {
        // Returns a function that builds a new plan window on each run, so no case starts with the
        // ticks or the selection of an earlier one.
        return [this, act] {
            DTAPRUEF_PLAN plan(nullptr);
            plan.grid()->setCurrentCell(4, 2);
            onNextModal([act](QWidget *modal) {
                auto *window = qobject_cast<DTAPRUEFSCHUELERZUORDNUNG *>(modal);
                ASSERT_NE(window, nullptr);
                act(window);
                // A refused save leaves the assignment open. Closing it here lets the click that
                // opened it return, whatever the action did.
                window->ui()->PSHCLOSE->click();
            });
            plan.ui()->PSHPRUEFLINGE->click();
        };
    };
    // Row 1 is Anna. She already has an exam at 08:00, so the save asks a question before it
    // reaches the wait for the table.
    auto tickAnnaAndSave = [](DTAPRUEFSCHUELERZUORDNUNG *window) {
        window->ui()->BBROWSER1->setCurrentCell(1, 0);
        window->CHECKSCHUELER();
        window->ui()->PSHOK->click();
    };
    auto commissions = [](std::function<void(DTAPRUEFKOMMISSION &)> act) {
        return [act] {
            DTAPRUEFKOMMISSION editor(nullptr);
            editor.show();
            editor.ui()->BBROWSERKOMMISSION->setCurrentCell(0, 0);
            act(editor);
        };
    };
    auto days = [](std::function<void(DTAPRUEFTAGE &)> act) {
        return [act] {
            DTAPRUEFTAGE editor(nullptr);
            editor.show();
            editor.ui()->BBROWSER1->setCurrentCell(0, 0);
            act(editor);
        };
    };
    // Pairs a change with one table it has to wait for. Saving an assignment appears twice because
    // it needs both the plan rows and the commissions. As each run is expected to be refused, the
    // stored data stay as they were and the cases can share one folder.
    const struct Case {
        const char *name;
        const char *file;
        std::function<void()> run;
    } cases[] = {
        {"Übernehmen", "PruefSchueler.dbf", assignment(tickAnnaAndSave)},
        {"Übernehmen", "PruefKommission.dbf", assignment(tickAnnaAndSave)},
        {"double click on a name", "PruefSchueler.dbf",
         assignment([](DTAPRUEFSCHUELERZUORDNUNG *window) { window->CELLDOUBLECLICK(1, 0); })},
        {"automatic run", "PruefKommLehrer.dbf",
         [] {
             DTAPRUEF_PLAN plan(nullptr);
             onNextModal([](QWidget *modal) {
                 auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("EDIT"));
                 ASSERT_NE(edit, nullptr);
                 QTest::keyClick(edit, Qt::Key_Return);
             });
             plan.ui()->PSHPRUEFLINGEAUTOMATISCH->click();
         }},
        {"delete a commission", "PruefKommLehrer.dbf",
         commissions([](DTAPRUEFKOMMISSION &editor) { editor.ui()->PSHKOMMENTFERNEN->click(); })},
        {"new commission", "PruefKommission.dbf",
         commissions([](DTAPRUEFKOMMISSION &editor) { editor.ui()->PSHKOMMNEU->click(); })},
        {"remove a member", "PruefKommLehrer.dbf",
         commissions([](DTAPRUEFKOMMISSION &editor) {
             editor.ui()->BBROWSERLEHRER->setCurrentCell(0, 0);
             editor.ui()->PSHLEHRERENTFERNEN->click();
         })},
        {"delete a day", "PruefTage.dbf", days([](DTAPRUEFTAGE &editor) { editor.ui()->PSHENTFERNEN->click(); })},
        {"new day", "PruefTage.dbf", days([](DTAPRUEFTAGE &editor) { editor.ui()->PSHNEU->click(); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.file + " held");
        // Lives until the end of the round, so the table stays held through the whole change and
        // its timeout.
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), table(c.file));
        ASSERT_TRUE(other.holding());
        QStringList seen;
        // Called at the start and at the end of a wait. It notes what a user would see at that
        // moment: the file, whether the busy cursor is set, and the latest status text, as in
        // "PruefTage.dbf fertig | " when cursor and text are gone. The handler that was there
        // before is kept so it can be put back.
        const dbf::LockWaitHandler before = dbf::setLockWaitHandler([&](const QString &path, bool waiting) {
            const QCursor *cursor = QApplication::overrideCursor();
            const bool busy = cursor && cursor->shape() == Qt::WaitCursor;
            QString status;
            for (const auto &m : mUi.messages)
                if (m.kind == QLatin1String("status"))
                    status = m.text;
            seen << QFileInfo(path).fileName() + (waiting ? " wartet" : " fertig") + (busy ? " busy" : "") + " | "
                    + status;
        });
        mUi.messages.clear();
        // Assigned and not appended, so answers a change did not need are not carried over into
        // the next case.
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        c.run();
        // The handler refers to local variables of this round, so it has to be taken out before
        // they end, and before an assertion can leave the test.
        dbf::setLockWaitHandler(before);
        const QString file = QString::fromLatin1(c.file);
        ASSERT_FALSE(seen.isEmpty()) << "the change did not wait";
        EXPECT_EQ(seen.first(), file + " wartet busy | " + LockWaitNotice::waitText(table(c.file)));
        EXPECT_EQ(seen.last(), file + " fertig | ") << "cursor and status bar as before the wait";
        // Override cursors are stacked in Qt. A null pointer shows that each one set for the wait
        // has also been taken back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QStringList boxes;
        // Status texts and questions are left out, so exactly one box, the refusal, must remain.
        for (const auto &m : mUi.messages)
            if (m.kind != QLatin1String("status") && m.kind != QLatin1String("question"))
                boxes << m.kind + u'|' + m.title + u'|' + m.text;
        EXPECT_EQ(boxes, QStringList({lockedText(c.file)}));
    }
}

// The assignment list shows all its columns, the tick column inside the
// list beside the names and the surname taking the rest of the width, also
// when the candidates need a scroll bar.
TEST_F(PlanWindows, TheAssignmentListShowsAllItsColumns)
{
    twoCommissionsWithABreak();
    // 40 more German candidates make 43 rows, enough to need a scroll bar. The number is padded to
    // five digits behind "10", so 7 gives the barcode 1000007 and none repeats one of the
    // fixture's.
    for (int i = 0; i < 40; ++i)
        addCandidate(QStringLiteral("10%1").arg(i, 5, 10, QChar(u'0')), "9c", QStringLiteral("Vorname%1").arg(i),
                     QStringLiteral("Zuname%1").arg(i), true, false);
    DTAPRUEF_PLAN plan(nullptr);
    plan.grid()->setCurrentCell(4, 2);
    bool seen = false;
    onNextModal([&seen](QWidget *modal) {
        auto *window = qobject_cast<DTAPRUEFSCHUELERZUORDNUNG *>(modal);
        ASSERT_NE(window, nullptr);
        QTableWidget *list = window->ui()->BBROWSER1;
        // The scroll bar takes width away from the viewport, so the columns are measured only
        // after it has appeared.
        QV_EXPECT_EVENTUALLY(list->verticalScrollBar()->isVisible());
        // The surname column gets what the two fixed columns leave, less one pixel: with a
        // viewport of 500 that is 500 - 150 - 50 - 1 = 299. The second condition makes sure that
        // the right edge of the tick column lies inside the viewport.
        const auto fills = [list] {
            return list->columnWidth(0) == list->viewport()->width() - 150 - 50 - 1
                && list->columnViewportPosition(2) + list->columnWidth(2) <= list->viewport()->width();
        };
        QV_EXPECT_EVENTUALLY(fills());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_EQ(list->columnWidth(1), 150);
        EXPECT_EQ(list->columnWidth(2), 50);
        EXPECT_GT(list->columnWidth(0), 150);
        seen = true;
        window->ui()->PSHCLOSE->click();
    });
    plan.ui()->PSHPRUEFLINGE->click();
    EXPECT_TRUE(seen);
}

// ---- two workstations on one plan --------------------------------------------------

class PlanWorkstations : public PlanWindows {
protected:
    // Unlike the refused writes, these tests keep the normal lock timeout: the other process is
    // meant to finish its change, not to block this one.
    void SetUp() override
    {
        PlanWindows::SetUp();
        twoCommissionsWithABreak();
    }

    // Runs the other workstation's change to its end; true when it was made.
    bool other(const QStringList &change)
    {
        QProcess workstation;
        workstation.start(QStringLiteral(PLAN_WORKSTATION), QStringList{mDir.path()} + change);
        EXPECT_TRUE(workstation.waitForFinished(60000));
        EXPECT_EQ(workstation.exitCode(), 0) << workstation.readAllStandardError().constData();
        // The exit code means nothing after a crash, so a normal end is required as well.
        return workstation.exitStatus() == QProcess::NormalExit && workstation.exitCode() == 0;
    }

    // Opens the assignment of the plan window's cell at row and column, lets
    // act work in it and says whether it closed.
    bool inAssignment(DTAPRUEF_PLAN &plan, int row, int column, std::function<void(DTAPRUEFSCHUELERZUORDNUNG *)> act)
    {
        plan.grid()->setCurrentCell(row, column);
        QPointer<DTAPRUEFSCHUELERZUORDNUNG> open;
        onNextModal([&open, act](QWidget *modal) {
            auto *window = qobject_cast<DTAPRUEFSCHUELERZUORDNUNG *>(modal);
            ASSERT_NE(window, nullptr);
            act(window);
            // If the work has left the dialog open, it is closed here. Otherwise its event loop
            // would go on and the click on PSHPRUEFLINGE below would not return.
            if (window->isVisible()) {
                open = window;
                window->ui()->PSHCLOSE->click();
            }
        });
        plan.ui()->PSHPRUEFLINGE->click();
        return open.isNull();
    }
    static void tick(DTAPRUEFSCHUELERZUORDNUNG *window, int row)
    {
        // The space bar toggles, so the row must be unticked beforehand if it is to end up ticked.
        QTableWidget *list = window->ui()->BBROWSER1;
        list->setFocus();
        list->setCurrentCell(row, 2);
        QTest::keyClick(list, Qt::Key_Space);
    }
};

// Another workstation deletes the commission, or the day, of the cell whose
// assignment is open here: "Übernehmen" writes nothing, says why, the
// assignment closes and the plan window shows the plan as it now is.
TEST_F(PlanWorkstations, ACellWhoseCommissionOrDayIsDeletedElsewhereTakesNoRow)
{
    {
        SCOPED_TRACE("Mathe A deleted");
        DTAPRUEF_PLAN plan(nullptr);
        plan.ui()->RBMATHE->click();
        ASSERT_EQ(plan.grid()->columnCount(), 2);
        EXPECT_TRUE(inAssignment(plan, 4, 1, [this](DTAPRUEFSCHUELERZUORDNUNG *window) {
            // Ben is the only candidate with maths, so he is row 0 here as well.
            ASSERT_EQ(window->rows().size(), 1);
            tick(window, 0);  // Ben
            // The deletion comes after the tick and before the save. The open dialog still knows
            // the commission, so the save has to look into the tables again to notice.
            ASSERT_TRUE(other({"kommission-loeschen", "2"}));
            window->ui()->PSHOK->click();
        }));
        EXPECT_TRUE(planRows().isEmpty());
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.last().text,
                  "Die Prüfungskommission Mathe A wurde inzwischen an einem anderen Arbeitsplatz gelöscht."
                  "\r\nEs wurde nichts gespeichert; der Prüfungsplan wird neu geladen.");
        EXPECT_EQ(plan.grid()->columnCount(), 1) << "the commission's column is gone";
    }
    {
        SCOPED_TRACE("15 June deleted");
        mUi.messages.clear();
        DTAPRUEF_PLAN plan(nullptr);
        EXPECT_TRUE(inAssignment(plan, 4, 2, [this](DTAPRUEFSCHUELERZUORDNUNG *window) {
            tick(window, 1);  // Anna
            ASSERT_TRUE(other({"tag-loeschen", "20260615"}));
            // A double click saves without the button, so the check for a deleted day has to cover
            // this way too.
            window->CELLDOUBLECLICK(0, 0);  // Ben, at once
        }));
        EXPECT_TRUE(planRows().isEmpty());
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.last().text,
                  "Der Prüfungstag 15.06.2026 wurde inzwischen an einem anderen Arbeitsplatz gelöscht."
                  "\r\nEs wurde nichts gespeichert; der Prüfungsplan wird neu geladen.");
        ASSERT_EQ(plan.dayList()->count(), 1);
        // The chosen day no longer exists, so the reloaded window has to move to the one that is
        // left.
        EXPECT_EQ(plan.chosenDay(), QDate(2026, 6, 16));
        EXPECT_EQ(plan.grid()->columnCount(), 2) << "Deutsch A on 16 June";
        EXPECT_EQ(plan.grid()->rowCount(), 4);
    }
}

// Ben stands in the cell; while its assignment is open here, another
// workstation plans him into a second German cell as well. "Übernehmen" asks
// about that one: "Nein" leaves him there alone, "Ja" here alone.
TEST_F(PlanWorkstations, ACandidateAlsoPlannedElsewhereEndsInOneCell)
{
    // cell42 is the text at row 4, column 2 (09:15, Deutsch B) and cell21 the one at row 1, column
    // 1 (08:20, Deutsch A). After each answer one of them names Ben and the other is empty.
    const struct Case {
        UserInterface::Answer answer;
        QStringList rows;
        QString cell42;
        QString cell21;
    } cases[] = {
        {UserInterface::Answer::No, {"20260615_2_1_1 0000002"}, "", "Ben Bauer"},
        {UserInterface::Answer::Yes, {"20260615_4_1_10 0000002"}, "Ben Bauer", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer == UserInterface::Answer::No ? "Nein" : "Ja");
        {
            // Removes the plan row left by the previous case, so that each case starts with Ben in
            // one cell. The block ends the table object before the rows are written again.
            data::DBPRUEFSCHUELER rows;
            for (rows.GOTOP(); !rows.ISEOF(); rows.SKIP())
                ASSERT_TRUE(rows.DELETE() && rows.COMMIT());
        }
        addPlanRow("20260615_4_1_10", "0000002", "Ben", "Bauer");
        mUi.messages.clear();
        DTAPRUEF_PLAN plan(nullptr);
        EXPECT_TRUE(inAssignment(plan, 4, 2, [this, &c](DTAPRUEFSCHUELERZUORDNUNG *window) {
            ASSERT_TRUE(window->rows()[0].active) << "Ben is ticked: he stands in the cell";
            // Slot 2 is at 08:00 + 20 minutes, the 08:20 that the question has to name.
            ASSERT_TRUE(other({"zeile", "20260615_2_1_1", "0000002", "Ben", "Bauer"}));
            mUi.answers = {c.answer};
            // Saves without touching the ticks. The second exam has to be found although nothing
            // was changed in the dialog.
            window->ui()->PSHOK->click();
        }));
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains("am: 15.06.2026  08:20\r\nFach: Deutsch\r\nPrüfungskommission: Deutsch A"))
            << qPrintable(mUi.messages[0].text);
        EXPECT_EQ(planRows(), c.rows);
        EXPECT_EQ(cellText(plan.grid(), 4, 2), c.cell42);
        EXPECT_EQ(cellText(plan.grid(), 1, 1), c.cell21);
    }
}

// While "Übernehmen" waits for the plan rows, another workstation, which
// holds them, plans the candidate into another German cell: once the rows
// are free the save is refused, as the candidate would stand twice; the
// assignment stays open with its ticks, and the next "Übernehmen" asks
// about the new cell.
TEST_F(PlanWorkstations, ACandidatePlannedElsewhereDuringTheWaitIsNotWrittenTwice)
{
    const int timeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(60000);  // the wait ends when the other workstation is done
    DTAPRUEF_PLAN plan(nullptr);
    bool stayedOpen = false;
    EXPECT_TRUE(inAssignment(plan, 4, 2, [&](DTAPRUEFSCHUELERZUORDNUNG *window) {
        tick(window, 0);  // Ben, planned nowhere yet
        QProcess workstation;
        // This change runs in step with the test: the process takes the lock, writes "locked",
        // waits for a line on its input and only then plans the candidate.
        workstation.start(QStringLiteral(PLAN_WORKSTATION),
                          {mDir.path(), "zeile-nach-zeichen", "20260615_2_1_1", "0000002", "Ben", "Bauer"});
        // The save must not start before the other process holds the rows, or it would go through
        // without any wait.
        ASSERT_TRUE(workstation.waitForReadyRead(60000));
        ASSERT_EQ(workstation.readLine().trimmed(), "locked");
        // Gives the go-ahead at the moment the save begins to wait. The new row therefore appears
        // after the save has looked for other exams of Ben and before it gets the lock, which is
        // the gap this test is about.
        const dbf::LockWaitHandler before = dbf::setLockWaitHandler([&workstation](const QString &, bool waiting) {
            if (waiting) {
                workstation.write("los\n");
                // No event loop runs during the wait for the lock, so the line has to be pushed
                // out explicitly or both processes would wait for each other.
                workstation.waitForBytesWritten(60000);
            }
        });
        window->ui()->PSHOK->click();
        dbf::setLockWaitHandler(before);
        // The process must have ended before its result and the tables are checked.
        ASSERT_TRUE(workstation.waitForFinished(60000));
        EXPECT_EQ(workstation.exitCode(), 0);
        stayedOpen = window->isVisible();
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.last().text, "Ben Bauer wurde inzwischen an einem anderen Arbeitsplatz anders "
                                            "eingeplant.\r\nEs wurde nichts gespeichert; bitte noch einmal versuchen.");
        // Just the other workstation's row is there: the refused save has added none of its own.
        EXPECT_EQ(planRows(), QStringList({"20260615_2_1_1 0000002"}));
        EXPECT_TRUE(window->rows()[0].active);

        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        // The row written meanwhile is now known from the start, so this save asks about it like
        // any other exam elsewhere, and "Ja" moves Ben into the open cell.
        window->ui()->PSHOK->click();
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].kind, "question");
    }));
    // Puts the timeout back for the tests that follow, as the setting outlives this one.
    dbf::filelock::setTimeoutMs(timeout);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(planRows(), QStringList({"20260615_4_1_10 0000002"}));
    EXPECT_EQ(cellText(plan.grid(), 4, 2), "Ben Bauer");
}
