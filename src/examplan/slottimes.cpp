/*
 * Computes the time grid of an exam day, looks up single slot times and commission names in the
 * tables, and builds and takes apart the text keys of the plan cells. Times are reckoned in
 * seconds since midnight and become text only for output. walkDay and slotStartTime apply the same
 * break rule in two separate loops, so a change to one belongs in the other too, or the grid and
 * the single lookup will disagree. In the same way keyField and keyNumber depend on the field
 * order that planKey and breakKey write.
 */
#include "examplan/slottimes.h"

#include "data/serverclasses.h"

namespace examplan {

namespace {

// The leading decimal number of text (0 when it starts with no digit).
int leadingNumber(QStringView text)
{
    int value = 0;
    int digits = 0;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            break;
        // Nine digits always fit an int; what follows them is ignored, so "1234567890" gives
        // 123456789.
        if (++digits > 9)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool twoDigitsBelow(QStringView text, int limit)
{
    // Both characters are checked first, since leadingNumber alone would take "7x" as 7.
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit() || text[0].unicode() > '9'
        || text[1].unicode() > '9')
        return false;
    return leadingNumber(text) < limit;
}

} // namespace

int timeSeconds(QStringView text)
{
    const QStringView trimmed = text;
    // The positions are fixed, so the hour needs two characters: "08:30" gives 28800 + 1800 =
    // 30600, but "8:30" gives 28800, because the fourth character is the 0.
    const int hours = leadingNumber(trimmed.mid(0, 2).trimmed());
    const int minutes = trimmed.size() > 3 ? leadingNumber(trimmed.mid(3, 2).trimmed()) : 0;
    return hours * 3600 + minutes * 60;
}

QString timeText(int seconds)
{
    if (seconds < 0 || seconds >= 24 * 3600)
        return QStringLiteral("??");
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

bool CHECKZEITFORMAT(const QString &text)
{
    return text.size() == 5 && twoDigitsBelow(QStringView(text).mid(0, 2), 24) && text.at(2) == u':'
        && twoDigitsBelow(QStringView(text).mid(3, 2), 60);
}

int breakStart(const QString &breakText)
{
    return timeSeconds(QStringView(breakText).left(5));
}

int breakEnd(const QString &breakText)
{
    return timeSeconds(QStringView(breakText).right(qMin<qsizetype>(5, breakText.size())));
}

// Only exam slots raise n, so breaks come on top of slotsWanted and a break due after the last
// slot is left out. With a start at 08:00, 20 minutes per slot, PAUSE1 "08:40-08:50" and three
// slots, the steps are slot 1 at 08:00, slot 2 at 08:20, the break at 08:40 and slot 3 at 08:50.
QList<GridStep> walkDay(const ExamDay &day, int slotsWanted)
{
    QList<GridStep> steps;
    int t = timeSeconds(day.startTime);
    int nextBreak = 1;
    int n = 1;
    const int slotLength = day.slotMinutes * 60;
    while (n <= slotsWanted) {
        GridStep step;
        step.startSeconds = t;
        const QString breakText = nextBreak <= 3 ? day.breaks[nextBreak - 1] : QString();
        // A break that is blank, or whose start the running time never hits exactly, leaves
        // nextBreak where it is and so holds back the breaks after it.
        if (nextBreak <= 3 && !breakText.trimmed().isEmpty() && breakStart(breakText) == t) {
            step.isBreak = true;
            step.breakNumber = nextBreak;
            // qMax keeps the running time from moving backwards; with "10:00-09:50" the next slot
            // also starts at 10:00.
            t += qMax(0, breakEnd(breakText) - breakStart(breakText));
            ++nextBreak;
        } else {
            step.slot = n;
            t += slotLength;
            ++n;
        }
        steps.append(step);
    }
    return steps;
}

QList<GridStep> dayGrid(const ExamDay &day)
{
    // A negative slot count gives an empty grid, and 120 gives 99 exam slots.
    return walkDay(day, qBound(0, day.slotCount, kMaxSlot));
}

int dayEndSeconds(const ExamDay &day)
{
    // The stored slot count is used without the limit of dayGrid, so beyond 99 slots the end lies
    // later than the last row of the grid.
    const QList<GridStep> steps = walkDay(day, day.slotCount);
    for (qsizetype i = steps.size() - 1; i >= 0; --i)
        if (!steps[i].isBreak)
            return steps[i].startSeconds + day.slotMinutes * 60;
    return timeSeconds(day.startTime);
}

QString slotStartTime(const ExamDay &day, int slot)
{
    if (slot < 1)
        return QStringLiteral("??");
    // Past midnight nothing is written; a day long enough to get there is
    // cut short so that a large slot number does not walk for long.
    int t = timeSeconds(day.startTime);
    int nextBreak = 1;
    int n = 1;
    const int slotLength = day.slotMinutes * 60;
    QString result = QStringLiteral("??");
    while (n <= slot) {
        if (t >= 24 * 3600 || t < 0)
            return QStringLiteral("??");
        // On a pass that takes a break this is the break's start, but n stays the same, so another
        // pass follows before the loop can end.
        result = timeText(t);
        const QString breakText = nextBreak <= 3 ? day.breaks[nextBreak - 1] : QString();
        if (nextBreak <= 3 && !breakText.trimmed().isEmpty() && breakStart(breakText) == t) {
            t += qMax(0, breakEnd(breakText) - breakStart(breakText));
            ++nextBreak;
        } else {
            // Without a slot length the time stands still and the next
            // break, not taken now, is never taken: every later slot
            // starts at this time.
            if (slotLength == 0)
                return result;
            t += slotLength;
            ++n;
        }
    }
    return result;
}

QString PRUEFZEITVONSLOT(const QDate &day, int slot)
{
    data::DBPRUEFTAGE days;
    if (!days.USED())
        return QStringLiteral("??");
    QString result = QStringLiteral("??");
    for (days.GOTOP(); !days.ISEOF(); days.SKIP()) {
        if (days.value(QStringLiteral("DATUM")).toDate() != day)
            continue;
        ExamDay row;
        row.date = day;
        row.startTime = days.value(QStringLiteral("START_ZEIT")).toString();
        row.slotMinutes = days.value(QStringLiteral("DAUER_MIN")).toInt();
        row.slotCount = days.value(QStringLiteral("ANZ_SLOTS")).toInt();
        for (int b = 0; b < 3; ++b)
            row.breaks[b] = days.value(QStringLiteral("PAUSE%1").arg(b + 1)).toString();
        result = slotStartTime(row, slot);
        // The first row of the day decides. Leaving by break rather than return keeps CLOSE on the
        // path.
        break;
    }
    days.CLOSE();
    return result;
}

// An empty result can mean a table that is not open, an unknown number or a blank name.
QString PRUEFKOMMNAME(int number)
{
    data::DBPRUEFKOMMISSION commissions;
    if (!commissions.USED())
        return QString();
    QString result;
    for (commissions.GOTOP(); !commissions.ISEOF(); commissions.SKIP()) {
        if (commissions.value(QStringLiteral("PRKOM")).toInt() == number) {
            result = commissions.value(QStringLiteral("BEZEICH")).toString().trimmed();
            break;
        }
    }
    commissions.CLOSE();
    return result;
}

QString WOCHENTAG(const QDate &day)
{
    static const char *const names[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                        "Freitag", "Samstag", "Sonntag"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday and is 0 for an invalid date, which would
    // index before the array.
    return day.isValid() ? QString::fromLatin1(names[day.dayOfWeek() - 1]) : QString();
}

QString WOCHENTAGKURZ(const QDate &day)
{
    static const char *const names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return day.isValid() ? QString::fromLatin1(names[day.dayOfWeek() - 1]) : QString();
}

QString dateDigits(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate dateFromDigits(const QString &digits)
{
    return digits.size() == 8 ? QDate::fromString(digits, QStringLiteral("yyyyMMdd")) : QDate();
}

QString dayEntry(const QDate &day)
{
    return dateDigits(day) + u';';
}

bool daysContain(const QString &tage, const QDate &day)
{
    // The validity test is needed because the entry of an invalid day is just ";", which would be
    // found in any list holding an entry.
    return day.isValid() && tage.contains(dayEntry(day));
}

QString planKey(const QDate &day, int slot, int subject, int commission)
{
    // Slot 3 of subject 1 and commission 10 on 15.06.2026 gives "20260615_3_1_10": field 2 is the
    // slot, field 4 the commission.
    return QStringLiteral("%1_%2_%3_%4").arg(dateDigits(day)).arg(slot).arg(subject).arg(commission);
}

QString breakKey(const QDate &day, int breakNumber, int subject, int commission)
{
    // No underscore stands between PAUSE and its number, so a break key also has four fields and
    // the commission remains field 4.
    return QStringLiteral("%1_PAUSE%2_%3_%4").arg(dateDigits(day)).arg(breakNumber).arg(subject).arg(commission);
}

QString keyField(const QString &key, int n)
{
    const QStringList fields = key.split(u'_');
    if (n < 1 || n > fields.size())
        return QString();
    return fields.at(n - 1);
}

int keyNumber(const QString &key, int n)
{
    return leadingNumber(QStringView(keyField(key, n)).trimmed());
}

bool isBreakKey(const QString &key)
{
    return key.contains(QStringLiteral("_PAUSE"), Qt::CaseInsensitive);
}

bool sameKey(const QString &a, const QString &b)
{
    QStringView left(a);
    QStringView right(b);
    // Only spaces at the end are dropped; leading spaces and letter case still make keys differ.
    while (left.endsWith(u' '))
        left.chop(1);
    while (right.endsWith(u' '))
        right.chop(1);
    return left == right;
}

QString dateText(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace examplan
