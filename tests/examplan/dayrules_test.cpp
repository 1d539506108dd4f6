/*
 * Checks the rules for editing an exam day: the format and position of breaks, the effect of a
 * changed start, which cells may be edited, and how a new day is derived. Three tests read their
 * cases from text files, where each line holds the input, the answer to a question, the expected
 * result and the expected message. The rules change the ExamDay or text they are given, so the
 * tests compare that object as well as the return value.
 */
#include "examplan/dayrules.h"

#include "planfixtures.h"

using namespace examplan;
using plantest::readCases;

namespace {

QString messageOf(const RecordingUserInterface &ui)
{
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.kind + u':' + m.text;
    return shown.join(QStringLiteral(" / "));
}

// Any text but "yes" counts as No; the callers filter out "-", which means that no question is
// expected.
UserInterface::Answer answerOf(const QString &cell)
{
    return cell == QLatin1String("yes") ? UserInterface::Answer::Yes : UserInterface::Answer::No;
}

} // namespace

TEST(DayRules, BreakFormatOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("break_format.txt"));
    ASSERT_GT(cases.size(), 5);
    for (const auto &c : cases)
        EXPECT_EQ(CHECKPAUSEFORMAT(c.cell(0)), c.cell(1) == QLatin1String("true")) << "line " << c.line;
}

TEST(DayRules, BreakChecksOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("break_checks.txt"));
    ASSERT_GT(cases.size(), 10);
    for (const auto &c : cases) {
        RecordingUserInterface ui;
        if (c.cell(7) != QLatin1String("-"))
            ui.answers << answerOf(c.cell(7));
        const ExamDay d = plantest::day(c.cell(0), c.cell(1).toInt(), 6, c.cell(2), c.cell(3));
        // A copy, because CHECKPAUSE may change the text it is given; the result is compared with
        // column 9.
        QString text = c.cell(5);
        const bool result = CHECKPAUSE(d, text, c.cell(4).toInt(), c.cell(6) == QLatin1String("yes"));
        EXPECT_EQ(result, c.cell(8) == QLatin1String("true")) << "line " << c.line;
        EXPECT_EQ(text, c.cell(9)) << "line " << c.line;
        EXPECT_EQ(messageOf(ui), c.cell(10)) << "line " << c.line;
        // An answer left over shows that an expected question was not asked.
        EXPECT_TRUE(ui.answers.isEmpty()) << "line " << c.line << ": the question was not asked";
    }
}

TEST(DayRules, CellEditsOfTheCaseFile)
{
    const auto cases = readCases(QStringLiteral("day_edits.txt"));
    ASSERT_GT(cases.size(), 15);
    for (const auto &c : cases) {
        RecordingUserInterface ui;
        if (c.cell(8) != QLatin1String("-"))
            ui.answers << answerOf(c.cell(8));
        ExamDay d = plantest::day(c.cell(0), c.cell(1).toInt(), c.cell(2).toInt(), c.cell(3), c.cell(4), c.cell(5));
        // Names the edited field; for a break its last character is the number passed to
        // acceptBreak.
        const QString edit = c.cell(6);
        const QString value = c.cell(7);
        bool accepted = false;
        if (edit == QLatin1String("start"))
            accepted = acceptStartTime(d, value);
        else if (edit == QLatin1String("minutes"))
            accepted = acceptSlotMinutes(d, value.toInt());
        else if (edit == QLatin1String("slots"))
            accepted = acceptSlotCount(d, value.toInt());
        else
            accepted = acceptBreak(d, edit.right(1).toInt(), value);
        EXPECT_EQ(accepted, c.cell(9) == QLatin1String("true")) << "line " << c.line;
        // The whole day is compared, also after a refused edit, so side effects on other fields
        // show up.
        const ExamDay expected =
            plantest::day(c.cell(10), c.cell(11).toInt(), c.cell(12).toInt(), c.cell(13), c.cell(14), c.cell(15));
        EXPECT_EQ(d.startTime, expected.startTime) << "line " << c.line;
        EXPECT_EQ(d.slotMinutes, expected.slotMinutes) << "line " << c.line;
        EXPECT_EQ(d.slotCount, expected.slotCount) << "line " << c.line;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(d.breaks[b].trimmed(), expected.breaks[b]) << "line " << c.line << " break " << b + 1;
        EXPECT_EQ(messageOf(ui), c.cell(16)) << "line " << c.line;
    }
}

TEST(DayRules, BreakMovesWithTheStart)
{
    // The break shifts by as much as the start: 30 minutes later turns 09:00-09:15 into
    // 09:30-09:45.
    EXPECT_EQ(MOVEPAUSE("09:00-09:15", "08:00", "08:30"), QString("09:30-09:45"));
    EXPECT_EQ(MOVEPAUSE("09:00-09:15", "08:30", "08:00"), QString("08:30-08:45"));
    // The start moves by 15 hours 30 minutes, which would put the break at 24:30. The next case
    // moves 01:00 back by eight hours, before midnight. Neither gives a break.
    EXPECT_FALSE(MOVEPAUSE("09:00-09:15", "08:00", "23:30").has_value());
    EXPECT_FALSE(MOVEPAUSE("01:00-01:15", "08:00", "00:00").has_value());
}

TEST(DayRules, BreakCellsNeedTheFieldBefore)
{
    // Columns 5 to 7 are the breaks. The first needs a start time, each further one the break
    // before it, so no gaps arise; columns 1 and 4 are free even on an empty day.
    ExamDay d = plantest::day({}, 20, 6);
    EXPECT_FALSE(mayStartEdit(d, 5));
    EXPECT_FALSE(mayStartEdit(d, 6));
    EXPECT_TRUE(mayStartEdit(d, 1));
    EXPECT_TRUE(mayStartEdit(d, 4));
    d.startTime = "08:00";
    EXPECT_TRUE(mayStartEdit(d, 5));
    EXPECT_FALSE(mayStartEdit(d, 6));
    d.breaks[0] = "09:00-09:15";
    EXPECT_TRUE(mayStartEdit(d, 6));
    EXPECT_FALSE(mayStartEdit(d, 7));
    d.breaks[1] = "09:35-09:40";
    EXPECT_TRUE(mayStartEdit(d, 7));
}

TEST(DayRules, DatesAreAcceptedOnlyWhenValid)
{
    ExamDay d = plantest::day("08:00", 20, 6);
    EXPECT_FALSE(acceptDate(d, QDate()));
    EXPECT_EQ(d.date, QDate(2026, 6, 15));
    EXPECT_TRUE(acceptDate(d, QDate(2026, 6, 16)));
    EXPECT_EQ(d.date, QDate(2026, 6, 16));
}

TEST(DayRules, NewDayAfterAFridayIsTheMondayWithItsTimes)
{
    // 12 June 2026 is a Friday, so the weekend is skipped. The start time is taken over trimmed,
    // and the second break is dropped because its hour has one digit.
    const ExamDay friday = plantest::day("08:00 ", 20, 6, "09:00-09:15", "9:35-09:40", {}, QDate(2026, 6, 12));
    const ExamDay next = newDayAfter(friday, QDate());
    EXPECT_EQ(next.date, QDate(2026, 6, 15));
    EXPECT_EQ(next.startTime, "08:00");
    EXPECT_EQ(next.slotMinutes, 20);
    EXPECT_EQ(next.slotCount, 6);
    EXPECT_EQ(next.breaks[0], "09:00-09:15");
    EXPECT_EQ(next.breaks[1], QString()) << "an invalid break is not taken over";

    const ExamDay wednesday = plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 17));
    // With a previous day present, the start date passed in has no effect.
    EXPECT_EQ(newDayAfter(wednesday, QDate(2026, 6, 1)).date, QDate(2026, 6, 18));
}

TEST(DayRules, NewDayWithoutADayTakesTheStartDateOrNothing)
{
    const ExamDay fromStart = newDayAfter(std::nullopt, QDate(2026, 6, 16));
    EXPECT_EQ(fromStart.date, QDate(2026, 6, 16));
    EXPECT_EQ(fromStart.startTime, QString());
    EXPECT_EQ(fromStart.slotMinutes, 0);
    EXPECT_EQ(fromStart.slotCount, 0);

    const ExamDay empty = newDayAfter(std::nullopt, QDate());
    EXPECT_FALSE(empty.date.isValid());
    EXPECT_EQ(empty.slotMinutes, 0);

    // A previous day without a date gives no date to count from, so the new day has none either.
    ExamDay undated = plantest::day("08:00", 20, 6, {}, {}, {}, QDate());
    EXPECT_FALSE(newDayAfter(undated, QDate()).date.isValid());
}

TEST(DayRules, PackingMovesBreaksToTheFront)
{
    // Gaps close while the order is kept: b and c move up one place, and the last place becomes
    // empty.
    ExamDay d = plantest::day("08:00", 20, 6, {}, "b", "c");
    packBreaks(d);
    EXPECT_EQ(d.breaks[0], "b");
    EXPECT_EQ(d.breaks[1], "c");
    EXPECT_EQ(d.breaks[2], QString());
    d = plantest::day("08:00", 20, 6, "a", {}, "c");
    packBreaks(d);
    EXPECT_EQ(d.breaks[1], "c");
    EXPECT_EQ(d.breaks[2], QString());
}

TEST(DayRules, ADayFitsBeforeMidnight)
{
    // 47 slots of 20 minutes are 940 minutes, so the day ends at 23:40. One more slot ends at
    // exactly 24:00, which is already too late; the 59 and 60 minute cases below meet the same
    // limit.
    EXPECT_TRUE(fitsBeforeMidnight(plantest::day("08:00", 20, 47)));
    EXPECT_FALSE(fitsBeforeMidnight(plantest::day("08:00", 20, 48)));
    EXPECT_TRUE(fitsBeforeMidnight(plantest::day("23:59", 0, 3)));
    EXPECT_TRUE(fitsBeforeMidnight(plantest::day("23:00", 59, 1)));
    EXPECT_FALSE(fitsBeforeMidnight(plantest::day("23:00", 60, 1)));
}
