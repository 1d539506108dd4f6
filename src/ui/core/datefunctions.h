// Date arithmetic and the date texts of the edit fields and the calendar.
// Dates are QDate; the empty date is a null QDate. The program writes dates
// as "DD.MM.YYYY"; an empty date field shows "  .  .    ".
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace uidate {

// The text of the empty date in the program's format.
inline const QString kEmptyDateText = QStringLiteral("  .  .    ");

// "DD.MM.YYYY" of d, or the empty-date text for a null date.
QString toText(const QDate &d);
// The date of a "DD.MM.YYYY" text (blanks around parts allowed); a null date
// when the text is empty, the empty-date text or no valid date.
QDate fromText(const QString &text);
// True when text is a valid date in the program's format.
bool isValidDateText(const QString &text);
// True when text is empty or the empty-date text (only blanks and points).
bool isEmptyDateText(const QString &text);

}  // namespace uidate

// The last day of d's month; null for a null date.
QDate EOM(const QDate &d);
// d moved by n months, the day kept or cut back to the month's last day.
QDate ADDMONTH(const QDate &d, int n);
// First and last day of d's month; null for a null date.
QDate FIRSTDAYOFMONTH(const QDate &d);
QDate LASTDAYOFMONTH(const QDate &d);
// The date n days before d; null for a null date.
QDate DATEDEC(const QDate &d, unsigned n);
// Gregorian leap year.
bool ISLEAPYEAR(int year);

// The result of putting an impossible date text right when a date field is left.
struct FormattedDate {
    QString text;     // the text to show
    int warningBeeps; // 2 when the text was put right, else 0
};
// A valid or empty date text comes back unchanged. Otherwise the month (characters
// 4-5, limited to 1..12) and the year (from character 7) give the last day of that
// month: 31.02.2025 becomes 28.02.2025. A year that is no number cannot be put
// right: the result is the empty date with the two warning beeps.
FormattedDate FORMATDATE(const QString &text);

// The pair of dates that limits what a date field and the calendar offer.
// Inclusive at both ends; an empty end is open.
class WMDATERANGE {
public:
    WMDATERANGE() = default;
    WMDATERANGE(const QDate &min, const QDate &max) : mMin(min), mMax(max) {}
    // Ends from "DD.MM.YYYY" texts; a text that is no date gives an empty end.
    WMDATERANGE(const QString &min, const QString &max);

    QDate MIN() const { return mMin; }
    QDate MAX() const { return mMax; }
    void setMIN(const QDate &d) { mMin = d; }
    void setMAX(const QDate &d) { mMax = d; }
    // True when both ends are empty.
    bool isEmpty() const { return mMin.isNull() && mMax.isNull(); }
    // True when d lies inside the range (an empty end does not limit).
    bool contains(const QDate &d) const;

private:
    QDate mMin;
    QDate mMax;
};

// Calendar month arithmetic: the date moved by whole months (day cut back to
// the month's end) or years (29 February becomes 28 February in a common year).
QDate calendarMoveMonths(const QDate &d, int n);
QDate calendarMoveYears(const QDate &d, int n);

// Day-of-week numbers of the date functions: 1 Sunday, 2 Monday ... 7 Saturday.
int dayOfWeekNumber(const QDate &d);
// The first day of the week of the given locale as such a number (2 Monday,
// 1 Sunday); any other locale falls back to Monday.
int firstDayOfWeekNumber(Qt::DayOfWeek localeFirstDay);
// Column (1..7) of d in a month grid whose first column is firstDay.
int CASTDATE2COLUMN(const QDate &d, int firstDay);
// Row (1..6) of d in its month's grid.
int calendarRowOf(const QDate &d, int firstDay);
// The date in row/column of the month of 'month' (may fall outside that month).
QDate CASTROWCOL2DATE(const QDate &month, int row, int column, int firstDay);
