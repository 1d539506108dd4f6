/*
 * Converts dates to and from the fixed ten-character text, moves them by months and lays out the
 * calendar grid. fromText is the one parser: the validity check, the text constructor of
 * WMDATERANGE and FORMATDATE rest on it. The month functions answer an invalid date with a null
 * one, so calls can be chained without a check in between. The grid functions count weekdays from
 * Sunday as 1, and CASTROWCOL2DATE reverses calendarRowOf and CASTDATE2COLUMN as long as all three
 * get the same firstDay.
 */
#include "ui/core/datefunctions.h"

#include <QLocale>

#include <cstdlib>

namespace uidate {

QString toText(const QDate &d)
{
    if (!d.isValid())
        return kEmptyDateText;
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// A part of a date text: one to maxDigits digits, blanks around allowed.
static std::optional<int> wholeNumber(const QString &part, int maxDigits)
{
    const QString t = part.trimmed();
    if (t.isEmpty() || t.size() > maxDigits)
        return std::nullopt;
    // toInt would also take a sign, so "+5" or "-1" has to be stopped here.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toInt();
}

QDate fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Leading zeros are optional, so "1.2.2025" is 1 February 2025, but "01.02" with two parts and
    // "01.02.2025." with four are refused.
    if (parts.size() != 3)
        return {};
    // A year has four digits at most: the tables store dates as YYYYMMDD.
    const auto day = wholeNumber(parts[0], 2);
    const auto month = wholeNumber(parts[1], 2);
    const auto year = wholeNumber(parts[2], 4);
    if (!day || !month || !year)
        return {};
    const QDate d(*year, *month, *day);
    return d.isValid() ? d : QDate();
}

bool isValidDateText(const QString &text) { return fromText(text).isValid(); }

bool isEmptyDateText(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('.'))
            return false;
    return true;
}

}  // namespace uidate

QDate EOM(const QDate &d)
{
    if (!d.isValid())
        return {};
    // December is answered directly, because the step below would ask for month 13.
    if (d.month() == 12)
        return QDate(d.year(), 12, 31);
    return QDate(d.year(), d.month() + 1, 1).addDays(-1);
}

QDate ADDMONTH(const QDate &d, int n)
{
    if (!d.isValid())
        return {};
    // Splitting the absolute value keeps years and months at the same sign: -14 becomes -1 year
    // and -2 months.
    const int a = std::abs(n);
    int years = a / 12;
    int months = a % 12;
    if (n < 0) {
        years = -years;
        months = -months;
    }
    int y = d.year() + years;
    int m = d.month() + months;
    // months lies within -11..11, so one correction by a year is enough. January 2025 moved by -14
    // gives year 2024 and month -1, which becomes November 2023.
    if (m < 1) {
        m += 12;
        --y;
    } else if (m > 12) {
        m -= 12;
        ++y;
    }
    // QDate has no year 0, so a move that lands there gives a null date. The first of the month
    // also supplies the month's length for cutting back the day: 31 January plus one month is 28
    // or 29 February.
    const QDate first(y, m, 1);
    if (!first.isValid())
        return {};
    return QDate(y, m, std::min(d.day(), first.daysInMonth()));
}

QDate FIRSTDAYOFMONTH(const QDate &d) { return d.isValid() ? d.addDays(1 - d.day()) : QDate(); }

QDate LASTDAYOFMONTH(const QDate &d)
{
    if (!d.isValid())
        return {};
    const QDate next = d.month() == 12 ? QDate(d.year() + 1, 1, 1) : QDate(d.year(), d.month() + 1, 1);
    return DATEDEC(next, 1);
}

// n is widened before the minus sign; negating the unsigned value itself would wrap round to a
// large positive number.
QDate DATEDEC(const QDate &d, unsigned n) { return d.isValid() ? d.addDays(-qint64(n)) : QDate(); }

bool ISLEAPYEAR(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

FormattedDate FORMATDATE(const QString &text)
{
    if (uidate::isValidDateText(text) || text == uidate::kEmptyDateText || text.trimmed().isEmpty())
        return {text, 0};
    // Characters 4-5 hold the month, the year follows from character 7.
    const QString monthText = text.mid(3, 2).trimmed();
    QString yearText = text.mid(6);
    yearText.remove(QLatin1Char(' '));
    bool monthOk = false;
    int month = monthText.toInt(&monthOk);
    if (!monthOk)
        month = 0;
    // A month that is missing or no number counts as 0 and so becomes January. The typed day plays
    // no part: "45.00.2024" gives 31.01.2024 and "10.99.2025" gives 31.12.2025.
    month = std::clamp(month, 1, 12);
    bool yearOk = !yearText.isEmpty();
    for (QChar c : yearText)
        yearOk = yearOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Four digits at most: a longer year is no date the tables can store.
    yearOk = yearOk && yearText.size() <= 4;
    const int year = yearOk ? yearText.toInt() : 0;
    // The year 0 is refused as well, since EOM could make no valid date of it.
    if (!yearOk || year < 1)
        return {uidate::kEmptyDateText, 2};
    return {uidate::toText(EOM(QDate(year, month, 1))), 2};
}

WMDATERANGE::WMDATERANGE(const QString &min, const QString &max)
    : mMin(uidate::fromText(min)), mMax(uidate::fromText(max))
{
}

bool WMDATERANGE::contains(const QDate &d) const
{
    // A null date sorts before every valid one, so it fails a set lower end but passes when only
    // the upper end is set.
    if (mMin.isValid() && d < mMin)
        return false;
    if (mMax.isValid() && d > mMax)
        return false;
    return true;
}

QDate calendarMoveMonths(const QDate &d, int n) { return d.isValid() ? d.addMonths(n) : QDate(); }

QDate calendarMoveYears(const QDate &d, int n) { return d.isValid() ? d.addYears(n) : QDate(); }

// Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0 and thus into 1, and Saturday
// into 7.
int dayOfWeekNumber(const QDate &d) { return d.dayOfWeek() % 7 + 1; }

int firstDayOfWeekNumber(Qt::DayOfWeek localeFirstDay)
{
    // Only Monday- and Sunday-first weeks can be laid out; anything else is
    // shown Monday-first, as the program's German setting has it.
    return localeFirstDay == Qt::Sunday ? 1 : 2;
}

int CASTDATE2COLUMN(const QDate &d, int firstDay)
{
    // In a Monday-first grid (firstDay 2) Sunday gives 1 - 1 = 0 and wraps to column 7.
    int column = dayOfWeekNumber(d) - (firstDay - 1);
    if (column < 1)
        column += 7;
    return column;
}

int calendarRowOf(const QDate &d, int firstDay)
{
    const int firstColumn = CASTDATE2COLUMN(FIRSTDAYOFMONTH(d), firstDay);
    // The cells before the first of the month count as used. With the 1st in column 7, day 1 gives
    // 6 / 7 + 1 = row 1, day 2 gives 7 / 7 + 1 = row 2 and day 31 reaches row 6.
    return (d.day() + firstColumn - 2) / 7 + 1;
}

QDate CASTROWCOL2DATE(const QDate &month, int row, int column, int firstDay)
{
    const QDate first = FIRSTDAYOFMONTH(month);
    // The offset is counted from the cell of the 1st. When that is column 3, row 1 column 1 is two
    // days earlier, in the previous month.
    return first.addDays(7 * (row - 1) + (column - CASTDATE2COLUMN(first, firstDay)));
}
