// The plan window (a day of two commissions and a break), the commissions
// editor and the days editor on the X11 platform: the controls are there,
// nothing sticks out, texts fit, the grids show their rows.
#include "screenshot.h"

#include "app/windows/winshell.h"
#include "examplan/windows/dtapruef_plan.h"
#include "examplan/windows/dtapruefkommission.h"
#include "examplan/windows/dtapruefschuelerzuordnung.h"
#include "examplan/windows/dtaprueftage.h"
#include "platform/report/windows/reportpreview.h"
#include "print/windows/widgetprintchoices.h"

#include "../examplan/planfixtures.h"
#include "waitfor.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Fixture with two exam days, three commissions and six planned candidates. The row counts
// expected in the tests come from this data, so a change here has to be followed there.
class PlanScreenshot : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addDay(plantest::day("08:00", 20, 8, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addDay(plantest::day("08:30", 30, 6, "10:00-10:10", {}, {}, QDate(2026, 6, 16)));
        // The last argument lists the commission's days, each closed by a semicolon, and they
        // match the days added above. Commissions 1 and 2 share 15 June; commissions 1 and 3 share
        // 16 June.
        addCommission(1, examplan::kGerman, "Deutsch A (Raum 101)", "20260615;20260616;");
        addCommission(2, examplan::kGerman, "Deutsch B (Raum 102)", "20260615;");
        addCommission(3, examplan::kMaths, "Mathe A (Raum 201)", "20260616;");
        addMember(1, "T1", "Müller, Anna");
        addMember(1, "T2", "Özdemir, Ali");
        addMember(2, "T3", "Schmidt, Jörg");
        // Rows with the same key belong together: two candidates under the first key, one under
        // the second and three under the third.
        addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
        addPlanRow("20260615_1_1_1", "0000002", "Ben", "Bauer");
        addPlanRow("20260615_2_1_2", "0000003", "Cem", "Çelik");
        addPlanRow("20260615_4_1_1", "0000004", "Dora", "Dietz");
        addPlanRow("20260615_4_1_1", "0000005", "Emil", "Eßer");
        addPlanRow("20260615_4_1_1", "0000006", "Fatma", "Fröhlich");
    }

    // The name serves as both the failure trace and the screenshot's name. A failing ASSERT only
    // leaves this helper, so the calling test still goes on to its next window.
    static void check(QWidget &window, const char *name, const QStringList &controls)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(screenshot::showAndWait(window));
        screenshot::expectControls<QWidget>(window, controls);
        screenshot::expectNothingClipped(window);
        screenshot::expectTextsFit(window);
        screenshot::save(window, name);
    }
    // Returns -1 when no such grid exists, which keeps a missing grid apart from an empty one.
    static int rows(QWidget &window, const char *grid)
    {
        auto *browser = window.findChild<QAbstractItemView *>(QString::fromLatin1(grid));
        return browser ? browser->model()->rowCount() : -1;
    }
};

// Without a placement of its own the plan window opens centred over the
// shell and whole on the screen.
TEST_F(PlanScreenshot, PlanWindowOpensOverTheShell)
{
    QV_NEED_X11();
    // A fresh folder holds no ini file from an earlier run, so no stored placement can influence
    // where the window opens.
    QTemporaryDir machine;
    SETGLOBAL(QStringLiteral("CINIPFAD"), machine.path() + u'/');
    SETGLOBAL(QStringLiteral("QVINIDATEI"), QStringLiteral("QVPW_HS.INI"));
    WINSHELL shell{QString()};
    // Moved away from the corner, so that a plan window centred over the shell differs from one
    // left at the screen's origin.
    shell.move(150, 120);
    ASSERT_TRUE(screenshot::showAndWait(shell));
    screenshot::expectTextsFit(shell);
    DTAPRUEF_PLAN plan(nullptr);
    // The window lives on the stack. With delete-on-close, Qt would delete it in close() and the
    // scope's end would destroy it again.
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(screenshot::showAndWait(plan));
    const QRect area = shell.screen()->availableGeometry();
    const QRect placed = plan.frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
    const QPoint centre = shell.frameGeometry().center();
    // The horizontal centre is compared only if the plan window fits with 150 pixels to spare on
    // each side, since on a narrower screen staying whole on it may shift the window. A window
    // 1000 wide needs 1300, so 1280 skips the check. The 4 pixels allow for rounding and frames.
    if (placed.width() + 2 * 150 <= area.width()) {
        EXPECT_LE(std::abs(placed.center().x() - centre.x()), 4);
    }
    plan.close();
    SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
}

TEST_F(PlanScreenshot, PlanWindowCommissionsEditorAndDaysEditor)
{
    QV_NEED_X11();
    DTAPRUEF_PLAN plan(nullptr);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    // Enlarged before it is shown, so the checks and the screenshot apply to this larger size.
    plan.resize(plan.width() + 120, plan.height() + 60);
    check(plan, "dtapruef_plan",
          {"CBPRUEFTAG", "RBDEUTSCH", "RBMATHE", "BBROWSER1", "PSHPRUEFLINGE", "PSHCLOSE", "PSHPRUEFTAGE",
           "PSHPRUEFKOMMISSIONEN", "PSHPRINT", "PSHPRUEFLINGEAUTOMATISCH", "PSHHILFE", "PSHEXCEL"});
    EXPECT_GT(rows(plan, "BBROWSER1"), 0);
    plan.close();

    DTAPRUEFKOMMISSION commissions(nullptr);
    check(commissions, "dtapruefkommission",
          {"PSHCLOSE", "PSHPRINT", "PSHLEHRERENTFERNEN", "PSHLEHRERHINZU", "BEZEICH", "RBDEUTSCH", "RBMATHE",
           "BBROWSERLEHRER", "BBROWSERKOMMISSION", "PSHKOMMENTFERNEN", "PSHKOMMNEU", "PSHHILFE"});
    EXPECT_GT(rows(commissions, "BBROWSERKOMMISSION"), 0);
    commissions.close();

    DTAPRUEFTAGE days(nullptr);
    check(days, "dtaprueftage", {"BBROWSER1", "PSHCLOSE", "PSHPRINT", "PSHENTFERNEN", "PSHNEU", "PSHEXCEL", "PSHHILFE"});
    // One row for each day added in SetUp.
    EXPECT_EQ(rows(days, "BBROWSER1"), 2);
    days.close();

    // The teacher search: the first names' column takes the rest of the
    // list and shows its heading whole.
    addTeacher(QStringLiteral("T1"), QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Anna"));
    addTeacher(QStringLiteral("T2"), QStringLiteral("Özdemir"), QStringLiteral("Ali"));
    // Opened only after both teachers were added. T1 and T2 already sit on commission 1, and the
    // search is still expected to list them.
    DTAPRUEFLEHRERSUCHEN search(nullptr);
    check(search, "dtaprueflehrersuchen", {"BBROWSER1", "PSHHINZU"});
    EXPECT_EQ(rows(search, "BBROWSER1"), 2);
    search.close();
}

// Runs action on the next modal dialog as soon as it is shown.
void onNextModal(std::function<void(QWidget *)> action)
{
    // Must be called before the dialog opens, because a modal dialog blocks its caller. The timer
    // is on the heap since this function returns long before it fires, from within the dialog's
    // own event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            // Stopped before action runs: action may process events itself, and another tick would
            // then run it a second time.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// The assignment of a cell lists many candidates: the scroll bar, the
// names and the tick column all inside the list, nothing cut.
TEST_F(PlanScreenshot, AssignmentShowsAllItsColumns)
{
    QV_NEED_X11();
    // Thirty rows are meant to overflow the list. The number is padded to five digits, so i = 7
    // gives "1000007", seven characters like the fixture's other candidates.
    for (int i = 0; i < 30; ++i)
        addCandidate(QStringLiteral("10%1").arg(i, 5, 10, QChar(u'0')), "9a", QStringLiteral("Maximiliane-Theresia"),
                     QStringLiteral("Schmidt-Müller-Lüdenscheidt %1").arg(i), true, false, "w");
    // Declared before the window and therefore destroyed after it.
    data::DBPRUEFSCHUELER rows;
    DTAPRUEFSCHUELERZUORDNUNG window(nullptr);
    examplan::CellContext cell;
    cell.date = QDate(2026, 6, 15);
    cell.time = QStringLiteral("08:00");
    cell.commission = 1;
    cell.commissionName = QStringLiteral("Deutsch A (Raum 101)");
    cell.slot = 1;
    cell.subject = examplan::kGerman;
    // Built from the same date, commission, subject and slot as the fields above; change them
    // together.
    cell.key = examplan::planKey(cell.date, 1, examplan::kGerman, 1);
    window.SETVALUES(cell, rows);
    ASSERT_TRUE(screenshot::showAndWait(window));
    auto *list = window.findChild<QTableWidget *>(QStringLiteral("BBROWSER1"));
    ASSERT_NE(list, nullptr);
    // Column 2 is the tick column. Its left edge plus its width must not pass the viewport: at 300
    // with a width of 60, the viewport needs at least 360. Polled because the vertical scroll bar
    // narrows the viewport when it appears.
    QV_EXPECT_EVENTUALLY(list->verticalScrollBar()->isVisible()
                         && list->columnViewportPosition(2) + list->columnWidth(2) <= list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    check(window, "dtapruefschuelerzuordnung", {"BBROWSER1", "INFO", "PSHOK", "PSHCLOSE"});
    window.close();
}

// After "OK" in "Druckauswahl", the class pick and the preview the plan
// window is in front of the shell and active, as the user left it; the pick
// and the preview lie in front of it, owned by it.
TEST_F(PlanScreenshot, AfterPrintingThePlanWindowIsInFrontAndActive)
{
    QV_NEED_X11();
    QTemporaryDir machine;
    SETGLOBAL(QStringLiteral("CINIPFAD"), machine.path() + u'/');
    SETGLOBAL(QStringLiteral("QVINIDATEI"), QStringLiteral("QVPW_HS.INI"));
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
    SETGLOBAL(QStringLiteral("CREPPFAD"), mDir.path() + QStringLiteral("/Report/"));
    // The candidates are in two different classes, 9a and 9b, ahead of the class pick.
    addCandidate("0000001", "9a", "Anna", "Adler", true, false, "w");
    addCandidate("0000002", "9b", "Ben", "Bauer", true, false);
    WINSHELL shell{QString()};
    ASSERT_TRUE(screenshot::showAndWait(shell));
    // The choices are given the shell, while the test expects the plan window as owner, so a
    // dialog parented to the shell is recorded as "other".
    print::WidgetPrintChoices choices([&shell] { return &shell; });
    print::PrintChoices::install(&choices);
    report::WidgetReportOutput output;
    report::ReportOutput::install(&output);
    // Child of the shell but on the stack: declared after it, it is destroyed first and leaves the
    // shell's children before the shell goes.
    DTAPRUEF_PLAN plan(&shell);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(screenshot::showAndWait(plan));
    plan.activateWindow();
    // Activation is granted by the window system some time after the request, so it is waited for.
    QV_ASSERT_EVENTUALLY(QApplication::activeWindow() == &plan);

    QStringList owners;  // each dialog of the road and the window that owns it
    // Compares the parent's top-level window, so a dialog whose parent is a control inside the
    // plan window counts as owned by it. No parent gives "other".
    auto owned = [&owners, &plan](QWidget *dialog) {
        owners << QString::fromLatin1(dialog->metaObject()->className())
                + (dialog->parentWidget() && dialog->parentWidget()->window() == &plan ? " plan" : " other");
    };
    // Each handler registers the next one before it presses its key, because that key closes the
    // current dialog and lets printing move on to the following one.
    onNextModal([&](QWidget *selection) {
        owned(selection);
        onNextModal([&](QWidget *klasse) {
            owned(klasse);
            onNextModal([&](QWidget *preview) {
                owned(preview);
                QTest::keyClick(preview, Qt::Key_Escape);
            });
            // Without a focused child the key goes to the dialog itself.
            QTest::keyClick(klasse->focusWidget() ? klasse->focusWidget() : klasse, Qt::Key_Return);
        });
        QTest::keyClick(selection->findChild<QListWidget *>(QStringLiteral("LSTAUSWAHL")), Qt::Key_Return);
    });
    // All three dialogs run inside this call, so the first handler has to be in place beforehand
    // and owners is complete afterwards.
    plan.PSHPRINT();
    EXPECT_EQ(owners.join(" / "), "DLGPRUEFPLANGETFROMLIST plan / DLGKLASSE plan / report::ReportPreviewDialog plan");
    QV_EXPECT_EVENTUALLY(QApplication::activeWindow() == &plan);
    const QPoint centre = plan.mapToGlobal(plan.rect().center());
    // Being active does not prove being in front. widgetAt() returns the application's topmost
    // widget at that point, so a shell covering the plan window's centre would fail here.
    QV_EXPECT_EVENTUALLY(QApplication::widgetAt(centre) && QApplication::widgetAt(centre)->window() == &plan);

    plan.close();
    // output and choices are locals, so both are uninstalled before the scope ends and leaves
    // dangling pointers behind.
    report::ReportOutput::install(nullptr);
    print::PrintChoices::install(nullptr);
    for (const char *key : {"CINIPFAD", "CPRGPFAD", "CREPPFAD"})
        SETGLOBAL(QString::fromLatin1(key), QString());
}

} // namespace
