/*
 * Checks the start times of the slots, the day grid, the plan keys and the table lookups of the
 * exam plan. The time and grid tests read text files, turn the first six cells of a case into an
 * ExamDay and compare the result with a later cell. The lookup tests write a day and commissions
 * into a plan folder first and then ask for a time or a name.
 */
#include "examplan/slottimes.h"

#include "planfixtures.h"

using namespace examplan;
using plantest::readCases;

namespace {

ExamDay dayOf(const plantest::CaseLine &c)
{
    return plantest::day(c.cell(0), c.cell(1).toInt(), c.cell(2).toInt(), c.cell(3), c.cell(4), c.cell(5));
}

// Flattens a grid to one string, so a whole walk fits into one cell of the case file. With 20
// minute slots from 08:00 and a break 09:00-09:15 a part of it reads "08:40 S3, 09:00 P1, 09:15
// S4".
QString rowsOf(const QList<GridStep> &steps)
{
    QStringList rows;
    for (const GridStep &step : steps)
        rows << step.startText() + (step.isBreak ? QStringLiteral(" P%1").arg(step.breakNumber)
                                                 : QStringLiteral(" S%1").arg(step.slot));
    return rows.join(QStringLiteral(", "));
}

} // namespace

TEST(SlotTimes, StartTimesOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("slot_times.txt"));
    // A shortened case file would leave the loop with little to check, so the count is asserted
    // before it.
    ASSERT_GT(cases.size(), 15);
    for (const auto &c : cases)
        EXPECT_EQ(slotStartTime(dayOf(c), c.cell(6).toInt()), c.cell(7)) << "line " << c.line;
}

TEST(SlotTimes, GridWalksOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("grid_walk.txt"));
    ASSERT_GT(cases.size(), 5);
    for (const auto &c : cases) {
        const ExamDay d = dayOf(c);
        EXPECT_EQ(rowsOf(walkDay(d, d.slotCount)), c.cell(6)) << "line " << c.line;
        // dayGrid has to give the same walk as walkDay with the day's own slot count, so one
        // expected cell serves both.
        EXPECT_EQ(rowsOf(dayGrid(d)), c.cell(6)) << "line " << c.line;
    }
}

TEST(SlotTimes, TheDayGridStopsAtSlot99)
{
    // 150 slots of one minute would end at 02:30, so the grid is cut by the limit of 99 and not by
    // midnight.
    const ExamDay d = plantest::day(QStringLiteral("00:00"), 1, 150);
    const QList<GridStep> steps = dayGrid(d);
    ASSERT_EQ(steps.size(), 99);
    EXPECT_EQ(steps.last().slot, 99);
}

TEST(SlotTimes, TimeFormatOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("time_format.txt"));
    ASSERT_GT(cases.size(), 10);
    for (const auto &c : cases)
        EXPECT_EQ(CHECKZEITFORMAT(c.cell(0)), c.cell(1) == QLatin1String("true"))
            << "line " << c.line << " '" << c.cell(0).toStdString() << "'";
}

TEST(SlotTimes, WeekdayNames)
{
    const QDate monday(2026, 6, 15);
    const QStringList longNames = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    const QStringList shortNames = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(WOCHENTAG(monday.addDays(i)), longNames[i]);
        EXPECT_EQ(WOCHENTAGKURZ(monday.addDays(i)), shortNames[i]);
    }
    EXPECT_EQ(WOCHENTAG(QDate()), QString());
    EXPECT_EQ(WOCHENTAGKURZ(QDate()), QString());
}

TEST(PlanKeys, PartsAndWholeComparison)
{
    const QDate d(2026, 6, 15);
    EXPECT_EQ(planKey(d, 3, 1, 2), "20260615_3_1_2");
    EXPECT_EQ(breakKey(d, 1, 1, 12), "20260615_PAUSE1_1_12");
    // 8 date digits, 3 for the slot, 1 for the subject, 8 for the commission and three underscores
    // make 23.
    EXPECT_EQ(planKey(QDate(9999, 12, 31), 999, 2, 99999999).size(), 23);
    EXPECT_EQ(keyField("20260615_3_1_12", 1), "20260615");
    EXPECT_EQ(keyNumber("20260615_3_1_12", 2), 3);
    EXPECT_EQ(keyNumber("20260615_PAUSE1_1_12", 2), 0);
    EXPECT_EQ(keyNumber("20260615_3_1_12", 4), 12);
    EXPECT_EQ(keyField("20260615_3", 4), QString());
    EXPECT_TRUE(isBreakKey("20260615_PAUSE2_1_1"));
    EXPECT_FALSE(isBreakKey("20260615_2_1_1"));
    // Trailing blanks do not count, but a key must not match the beginning of a longer one:
    // commission 1 would otherwise pick up the rows of commission 10.
    EXPECT_TRUE(sameKey("20260615_3_1_1   ", "20260615_3_1_1"));
    EXPECT_FALSE(sameKey("20260615_3_1_1", "20260615_3_1_10"));
    EXPECT_FALSE(sameKey("20260615_3_1_10", "20260615_3_1_1"));
    EXPECT_EQ(dateFromDigits("20260615"), d);
    EXPECT_FALSE(dateFromDigits("2026061").isValid());
    EXPECT_FALSE(dateFromDigits("20261345").isValid());
    EXPECT_TRUE(daysContain("20260614;20260615;", d));
    EXPECT_FALSE(daysContain("20260614;", d));
    // An entry counts only with its closing semicolon.
    EXPECT_FALSE(daysContain("20260615", d));
}

// The two lookups read the tables each time; another workstation's change
// is seen at the next call.
class SlotTables : public plantest::PlanFolder {};

TEST_F(SlotTables, SlotTimeAndCommissionNameFromTheTables)
{
    const QDate d(2026, 6, 15);
    EXPECT_EQ(PRUEFZEITVONSLOT(d, 1), "??");
    addDay(plantest::day("08:00", 20, 6, "09:00-09:15", {}, {}, d));
    // Slots 1 to 3 fill 08:00 to 09:00, the break ends at 09:15, and there slot 4 starts.
    EXPECT_EQ(PRUEFZEITVONSLOT(d, 4), "09:15");
    EXPECT_EQ(PRUEFZEITVONSLOT(d, 0), "??");
    EXPECT_EQ(PRUEFZEITVONSLOT(d.addDays(1), 1), "??");
    EXPECT_EQ(PRUEFKOMMNAME(1), QString());
    addCommission(1, 1, "  Deutsch A  ", "20260615;");
    addCommission(10, 1, "Deutsch B", "20260615;");
    EXPECT_EQ(PRUEFKOMMNAME(1), "Deutsch A");
    EXPECT_EQ(PRUEFKOMMNAME(10), "Deutsch B");
    EXPECT_EQ(PRUEFKOMMNAME(2), QString());
}

TEST_F(SlotTables, WithoutADataFolderTheLookupsAnswerNothing)
{
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    EXPECT_EQ(PRUEFZEITVONSLOT(QDate(2026, 6, 15), 1), "??");
    EXPECT_EQ(PRUEFKOMMNAME(1), QString());
}
