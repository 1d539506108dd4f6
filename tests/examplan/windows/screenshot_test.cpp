// Pictures of the plan window (a day of two commissions and a break), the
// commissions editor and the days editor, saved under SCREENSHOT_DIR for a
// look at their layout (run under Xvfb on the X11 platform for real fonts).
#include "examplan/windows/dtapruef_plan.h"
#include "examplan/windows/dtapruefkommission.h"
#include "examplan/windows/dtaprueftage.h"

#include "../planfixtures.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

// Fills a plan folder with two exam days, three commissions, their members and six plan rows, then
// opens three windows on that data and writes each one to a PNG. The checks cover only that a
// picture was taken and saved, so the layout itself has to be judged by eye.
class PlanScreenshots : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addDay(plantest::day("08:00", 20, 8, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addDay(plantest::day("08:30", 30, 6, "10:00-10:10", {}, {}, QDate(2026, 6, 16)));
        // Commission 1 lists both days added above, while 2 and 3 list one each, 15 and 16 June.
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
        // QPixmap::save does not create missing folders, so the target must exist before the first
        // picture.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    static void save(QWidget &window, const char *name)
    {
        window.show();
        // Handles the pending show and layout events before the grab.
        QApplication::processEvents();
        const QPixmap picture = window.grab();
        // EXPECT rather than ASSERT lets a failed picture still reach close() and the remaining
        // windows.
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/") + QLatin1String(name)));
        window.close();
    }
};

TEST_F(PlanScreenshots, PlanWindowCommissionsEditorAndDaysEditor)
{
    DTAPRUEF_PLAN plan(nullptr);
    // The window lives on the stack, so close() in save() must not delete it.
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    plan.resize(plan.width() + 120, plan.height() + 60);
    save(plan, "dtapruef_plan.png");
    DTAPRUEFKOMMISSION commissions(nullptr);
    save(commissions, "dtapruefkommission.png");
    DTAPRUEFTAGE days(nullptr);
    save(days, "dtaprueftage.png");
}
