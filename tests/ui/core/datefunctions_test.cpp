/*
 * Checks the date helpers on fixed dates, most of them around month ends and leap years, where a
 * wrong day is easiest to produce. The short helpers d() and t() convert between text and QDate,
 * so the tables can be written in the form TT.MM.JJJJ. An unreadable text becomes a null date, and
 * a null date becomes a text of blanks and points, and several tests rely on both. The later tests
 * cover ranges with an open end and the row and column arithmetic of a month grid.
 */
#include "ui/core/datefunctions.h"

#include <gtest/gtest.h>

namespace {

QDate d(const char *text) { return uidate::fromText(QString::fromLatin1(text)); }
QString t(const QDate &date) { return uidate::toText(date); }

// A start date, the months to move (negative goes back) and the expected date as text.
struct AddMonthCase {
    const char *from;
    int months;
    const char *expected;
};

class AddMonthTest : public ::testing::TestWithParam<AddMonthCase> {};

TEST_P(AddMonthTest, MovesAndCutsBackToMonthEnd)
{
    const auto &c = GetParam();
    EXPECT_EQ(t(ADDMONTH(d(c.from), c.months)), QString::fromLatin1(c.expected));
}

// The day is kept if the target month has it and is otherwise cut to that month's last day:
// 31.01.2024 plus 1 gives 29.02.2024. Thirteen months cross the turn of the year in both
// directions, so 15.12.2024 plus 13 lands in January 2026.
INSTANTIATE_TEST_SUITE_P(Table, AddMonthTest,
                         ::testing::Values(AddMonthCase{"15.03.2024", 0, "15.03.2024"},
                                           AddMonthCase{"15.12.2024", 13, "15.01.2026"},
                                           AddMonthCase{"15.01.2024", -13, "15.12.2022"},
                                           AddMonthCase{"31.01.2024", 1, "29.02.2024"},
                                           AddMonthCase{"31.01.2024", 12, "31.01.2025"},
                                           AddMonthCase{"31.03.2023", -1, "28.02.2023"},
                                           AddMonthCase{"29.02.2024", -12, "28.02.2023"},
                                           AddMonthCase{"31.12.2025", 2, "28.02.2026"}));

TEST(DateFunctions, EndOfMonth)
{
    EXPECT_EQ(t(EOM(d("01.02.2024"))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(t(EOM(d("17.02.2024"))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(t(EOM(d("05.12.2023"))), QStringLiteral("31.12.2023"));
    // A null date passes through as null and does not turn into some month's end.
    EXPECT_TRUE(EOM(QDate()).isNull());
}

TEST(DateFunctions, MonthBoundsAndLeapYears)
{
    EXPECT_EQ(t(LASTDAYOFMONTH(d("15.02.2024"))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(t(LASTDAYOFMONTH(d("15.02.2026"))), QStringLiteral("28.02.2026"));
    EXPECT_EQ(t(LASTDAYOFMONTH(d("10.12.2026"))), QStringLiteral("31.12.2026"));
    EXPECT_EQ(t(FIRSTDAYOFMONTH(d("31.03.2026"))), QStringLiteral("01.03.2026"));
    EXPECT_EQ(t(DATEDEC(d("01.03.2024"), 1)), QStringLiteral("29.02.2024"));
    EXPECT_TRUE(ISLEAPYEAR(2000));
    EXPECT_TRUE(ISLEAPYEAR(2024));
    // 1900 can be divided by 100 but not by 400, so it is no leap year; 2000 can be divided by 400
    // and is one.
    EXPECT_FALSE(ISLEAPYEAR(1900));
    EXPECT_FALSE(ISLEAPYEAR(2026));
}

// The typed text, the text it is turned into and the number of warning beeps. A date that is
// right, or left blank, stays as it is and gives no beep.
struct FormatDateCase {
    const char *text;
    const char *expected;
    int beeps;
};

class FormatDateTest : public ::testing::TestWithParam<FormatDateCase> {};

TEST_P(FormatDateTest, PutsImpossibleDatesRight)
{
    const auto &c = GetParam();
    const FormattedDate r = FORMATDATE(QString::fromLatin1(c.text));
    EXPECT_EQ(r.text, QString::fromLatin1(c.expected));
    EXPECT_EQ(r.warningBeeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatDateTest,
                         ::testing::Values(FormatDateCase{"15.03.2025", "15.03.2025", 0},
                                           FormatDateCase{"  .  .    ", "  .  .    ", 0},
                                           FormatDateCase{"31.02.2025", "28.02.2025", 2},
                                           FormatDateCase{"31.02.2024", "29.02.2024", 2},
                                           FormatDateCase{"15.13.2025", "31.12.2025", 2},
                                           FormatDateCase{"31.04.2026", "30.04.2026", 2},
                                           FormatDateCase{"10.00.2026", "31.01.2026", 2},
                                           // A year typed as text cannot be put right: empty date, two beeps.
                                           FormatDateCase{"10.05.abcd", "  .  .    ", 2},
                                           FormatDateCase{"10.05.    ", "  .  .    ", 2},
                                           // so can a year of five digits
                                           FormatDateCase{"31.02.11222", "  .  .    ", 2}));

TEST(DateText, ReadsOnlyValidDates)
{
    EXPECT_EQ(d("15.03.2026"), QDate(2026, 3, 15));
    EXPECT_TRUE(d("31.02.2026").isNull());
    EXPECT_TRUE(d("  .  .    ").isNull());
    EXPECT_TRUE(d("ab.cd.efgh").isNull());
    EXPECT_TRUE(d("").isNull());
    // Blanks around the text and a day of one digit are accepted.
    EXPECT_EQ(d(" 2.12.2026 "), QDate(2026, 12, 2));
    // A year of five digits has no place in a table's date.
    EXPECT_TRUE(d("2.12.11222").isNull());
    // Extra leading zeros are refused even though the number itself would be valid.
    EXPECT_TRUE(d("02.12.02026").isNull());
    EXPECT_TRUE(d("002.12.2026").isNull());
    // The same kind of date in Arabic-Indic digits is refused. It is built with fromUtf8 because
    // d() reads Latin-1, which has no such characters.
    EXPECT_TRUE(uidate::fromText(QString::fromUtf8("٢.١٢.٢٠٢٦")).isNull());
    EXPECT_EQ(t(QDate()), QStringLiteral("  .  .    "));
}

TEST(DateRange, BuiltFromTextsAndOpenEnds)
{
    const WMDATERANGE r(QStringLiteral("01.08.2025"), QStringLiteral("31.07.2026"));
    EXPECT_EQ(r.MIN(), QDate(2025, 8, 1));
    EXPECT_EQ(r.MAX(), QDate(2026, 7, 31));
    EXPECT_TRUE(r.contains(QDate(2026, 1, 1)));
    EXPECT_FALSE(r.contains(QDate(2026, 8, 1)));
    // Neither text is a date, so both ends are null and the range counts as empty.
    const WMDATERANGE bad(QStringLiteral("12"), QString());
    EXPECT_TRUE(bad.isEmpty());
    // An empty end does not limit (instead of refusing every date).
    const WMDATERANGE openEnd(QDate(2026, 3, 1), QDate());
    EXPECT_TRUE(openEnd.contains(QDate(2030, 1, 1)));
    EXPECT_FALSE(openEnd.contains(QDate(2026, 2, 28)));
}

TEST(CalendarGrid, ColumnsAndRows)
{
    // 1 March 2026 is a Sunday: column 7 with Monday first, six rows.
    EXPECT_EQ(CASTDATE2COLUMN(QDate(2026, 3, 1), 2), 7);
    // The row follows from the column of the first: six places stand free before it, and 6 + 31 =
    // 37 days need six rows of seven. February 2026 also starts on a Sunday, but 6 + 28 = 34 fits
    // into five.
    EXPECT_EQ(calendarRowOf(QDate(2026, 3, 31), 2), 6);
    EXPECT_EQ(CASTDATE2COLUMN(QDate(2026, 2, 1), 2), 7);
    EXPECT_EQ(calendarRowOf(QDate(2026, 2, 28), 2), 5);
    EXPECT_EQ(CASTDATE2COLUMN(QDate(2026, 3, 1), 1), 1);
    // Row 2, column 1 with Monday first is the day after Sunday the 1st. The date passed in only
    // has to lie in the month shown.
    EXPECT_EQ(CASTROWCOL2DATE(QDate(2026, 3, 10), 2, 1, 2), QDate(2026, 3, 2));
    EXPECT_EQ(firstDayOfWeekNumber(Qt::Monday), 2);
    EXPECT_EQ(firstDayOfWeekNumber(Qt::Sunday), 1);
    EXPECT_EQ(firstDayOfWeekNumber(Qt::Saturday), 2);  // falls back to Monday
}

TEST(CalendarMoves, MonthsAndYears)
{
    // Moves keep the day where they can: 29 February becomes the 28th in 2025 but stays the 29th
    // in 2028.
    EXPECT_EQ(calendarMoveMonths(QDate(2026, 1, 31), 1), QDate(2026, 2, 28));
    EXPECT_EQ(calendarMoveYears(QDate(2024, 2, 29), 1), QDate(2025, 2, 28));
    EXPECT_EQ(calendarMoveYears(QDate(2024, 2, 29), 4), QDate(2028, 2, 29));
}

}  // namespace
