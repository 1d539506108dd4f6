// The plan window (a day of two commissions and a break), the commissions
// editor and the days editor on the X11 platform: the controls are there,
// nothing sticks out, texts fit, the grids show their rows.
#include "screenshot.h"

#include "app/windows/winshell.h"
#include "examplan/windows/dtapruef_plan.h"
#include "examplan/windows/dtapruefkommission.h"
#include "examplan/windows/dtaprueftage.h"

#include "../examplan/planfixtures.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QTemporaryDir>

namespace {

class PlanScreenshot : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addDay(plantest::day("08:00", 20, 8, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addDay(plantest::day("08:30", 30, 6, "10:00-10:10", {}, {}, QDate(2026, 6, 16)));
        addCommission(1, examplan::kGerman, "Deutsch A (Raum 101)", "20260615;20260616;");
        addCommission(2, examplan::kGerman, "Deutsch B (Raum 102)", "20260615;");
        addCommission(3, examplan::kMaths, "Mathe A (Raum 201)", "20260616;");
        addMember(1, "T1", "Müller, Anna");
        addMember(1, "T2", "Özdemir, Ali");
        addMember(2, "T3", "Schmidt, Jörg");
        addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
        addPlanRow("20260615_1_1_1", "0000002", "Ben", "Bauer");
        addPlanRow("20260615_2_1_2", "0000003", "Cem", "Çelik");
        addPlanRow("20260615_4_1_1", "0000004", "Dora", "Dietz");
        addPlanRow("20260615_4_1_1", "0000005", "Emil", "Eßer");
        addPlanRow("20260615_4_1_1", "0000006", "Fatma", "Fröhlich");
    }

    static void check(QWidget &window, const char *name, const QStringList &controls)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(screenshot::showAndWait(window));
        screenshot::expectControls<QWidget>(window, controls);
        screenshot::expectNothingClipped(window);
        screenshot::expectTextsFit(window);
        screenshot::save(window, name);
    }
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
    QTemporaryDir machine;
    SETGLOBAL(QStringLiteral("CINIPFAD"), machine.path() + u'/');
    SETGLOBAL(QStringLiteral("QVINIDATEI"), QStringLiteral("QVPW_HS.INI"));
    WINSHELL shell{QString()};
    shell.move(150, 120);
    ASSERT_TRUE(screenshot::showAndWait(shell));
    screenshot::expectTextsFit(shell);
    DTAPRUEF_PLAN plan(nullptr);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(screenshot::showAndWait(plan));
    const QRect area = shell.screen()->availableGeometry();
    const QRect placed = plan.frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
    const QPoint centre = shell.frameGeometry().center();
    if (placed.width() + 2 * 150 <= area.width())
        EXPECT_LE(std::abs(placed.center().x() - centre.x()), 4);
    plan.close();
    SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
}

TEST_F(PlanScreenshot, PlanWindowCommissionsEditorAndDaysEditor)
{
    QV_NEED_X11();
    DTAPRUEF_PLAN plan(nullptr);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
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
    EXPECT_EQ(rows(days, "BBROWSER1"), 2);
    days.close();

    // The teacher search: the first names' column takes the rest of the
    // list and shows its heading whole.
    addTeacher(QStringLiteral("T1"), QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Anna"));
    addTeacher(QStringLiteral("T2"), QStringLiteral("Özdemir"), QStringLiteral("Ali"));
    DTAPRUEFLEHRERSUCHEN search(nullptr);
    check(search, "dtaprueflehrersuchen", {"BBROWSER1", "PSHHINZU"});
    EXPECT_EQ(rows(search, "BBROWSER1"), 2);
    search.close();
}

} // namespace
