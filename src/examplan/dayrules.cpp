/*
 * Checks and adjusts the values typed for one exam day, so that its breaks sit on the slot grid
 * and its last slot ends before midnight. The checks for start time, slot length, slot count and
 * breaks work on a copy of the day, move or pack the breaks there, pass the copy to
 * fitsBeforeMidnight() and assign it back only when that succeeds. A refused value therefore
 * leaves the caller's record as it was. Breaks are handled from first to third, because each later
 * one is measured from the end of the one before.
 */
#include "examplan/dayrules.h"

#include "examplan/plantrace.h"
#include "platform/system/userinterface.h"

namespace examplan {

namespace {

QString breakText(int start, int length)
{
    return timeText(start) + u'-' + timeText(start + length);
}

bool isEmptyBreak(const QString &text)
{
    // A half-cleared mask counts as empty too: once colons and dashes are gone, only blanks are
    // left. The text is copied first because remove() changes a string in place.
    return text.trimmed().isEmpty() || text == QLatin1String(kEmptyBreakMask)
        || QString(text).remove(u':').remove(u'-').trimmed().isEmpty();
}

void tellPastMidnight()
{
    UserInterface::current().warning(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgPastMidnight));
}

// True when every break that is set has a valid form.
bool breaksWellFormed(const ExamDay &day)
{
    for (const QString &b : day.breaks)
        if (!b.trimmed().isEmpty() && !CHECKPAUSEFORMAT(b))
            return false;
    return true;
}

} // namespace

bool CHECKPAUSEFORMAT(const QString &text)
{
    planTrace(QStringLiteral("CheckPauseFormat: ") + text);
    // The length test must come first: text.at(5) needs a sixth character, and 5 + 1 + 5
    // characters leave no room for anything beside the two times and the dash.
    if (text.size() != 11 || !CHECKZEITFORMAT(text.left(5)) || !CHECKZEITFORMAT(text.right(5))
        || text.at(5) != u'-')
        return false;
    const int start = timeSeconds(text.left(5));
    const int end = timeSeconds(text.right(5));
    // Equal times pass, so a break of zero length is well formed.
    if (end < start) {
        planTrace(QStringLiteral("CheckPauseFormat: Anfang/Ende  %1-%2").arg(start).arg(end));
        return false;
    }
    return true;
}

bool CHECKPAUSE(const ExamDay &day, QString &text, int number, bool automatic)
{
    const int d = day.slotMinutes * 60;
    if (d <= 0) {
        // Breaks snap to a grid of slot length; without one there is none.
        if (!automatic)
            UserInterface::current().warning(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgDurationFirst));
        return automatic;
    }
    const int s = breakStart(text);
    const int length = breakEnd(text) - s;
    // The grid's anchor: the day's start for break 1, the end of the break before for 2 and 3. The
    // earlier break must therefore already hold its final value.
    int r = number == 1 ? timeSeconds(day.startTime)
          : number == 2 ? breakEnd(day.breaks[0])
                        : breakEnd(day.breaks[1]);
    if (r >= s) {
        if (automatic) {
            // A break at or before its anchor goes one slot behind it and keeps its length: with
            // the anchor at 08:00 and 30-minute slots, 07:50-08:05 becomes 08:30-08:45.
            text = breakText(r + d, length);
            return true;
        }
        UserInterface::current().warning(QStringLiteral("Attention"),
                                         QString::fromUtf8(number == 1 ? kMsgBreakAfterStart : kMsgBreakAfterBreak));
        return false;
    }
    // This ends because r starts below s and d is above zero, so r must meet or pass s.
    for (;;) {
        r += d;
        if (r == s)
            return true;
        if (r > s) {
            if (!automatic
                && UserInterface::current().question(QStringLiteral("Choose"), QString::fromUtf8(kMsgBreakOffGrid),
                                                     UserInterface::Answer::Yes)
                       != UserInterface::Answer::Yes)
                return false;
            // Snaps to the nearer grid point, a tie going to the later one. From 08:00 with
            // 30-minute slots, 09:10 stops the walk at 09:30; the 20 minutes between exceed half a
            // slot, so the break starts at 09:00. A break at 09:15 moves to 09:30.
            const int start = r - s > d / 2 ? r - d : r;
            text = breakText(start, length);
            return true;
        }
    }
}

std::optional<QString> MOVEPAUSE(const QString &text, const QString &oldStart, const QString &newStart)
{
    // Positive when the day now starts earlier. From 08:00 to 09:00 the difference is -3600, so
    // subtracting it turns 10:00-10:15 into 11:00-11:15.
    const int diff = timeSeconds(oldStart) - timeSeconds(newStart);
    const int start = breakStart(text) - diff;
    const int end = breakEnd(text) - diff;
    if (start < 0 || end >= 24 * 3600)
        return std::nullopt;
    return timeText(start) + u'-' + timeText(end);
}

void packBreaks(ExamDay &day)
{
    // The order matters: the first move empties the second place, which the next step then fills.
    // Empty, A, B becomes A, empty, B and then A, B, empty.
    if (day.breaks[0].trimmed().isEmpty()) {
        day.breaks[0] = day.breaks[1];
        day.breaks[1].clear();
    }
    if (day.breaks[1].trimmed().isEmpty()) {
        day.breaks[1] = day.breaks[2];
        day.breaks[2].clear();
    }
}

bool fitsBeforeMidnight(const ExamDay &day)
{
    // Without slots there is no grid to walk, so only the start time itself can lie too late.
    if (day.slotCount <= 0)
        return timeSeconds(day.startTime) <= kLastMinuteOfDay;
    const QList<GridStep> steps = walkDay(day, day.slotCount);
    for (const GridStep &step : steps)
        if (step.startSeconds >= 24 * 3600 || step.startSeconds < 0)
            return false;
    return dayEndSeconds(day) <= kLastMinuteOfDay;
}

bool mayStartEdit(const ExamDay &day, int column)
{
    // Columns 5 to 7 each need the value from which CHECKPAUSE measures their break: the start
    // time, break 1 or break 2.
    switch (column) {
    case 5:
        return !day.startTime.trimmed().isEmpty();
    case 6:
        return !day.breaks[0].trimmed().isEmpty();
    case 7:
        return !day.breaks[1].trimmed().isEmpty();
    default:
        return true;
    }
}

bool acceptDate(ExamDay &day, const QDate &date)
{
    if (!date.isValid())
        return false;
    day.date = date;
    return true;
}

bool acceptStartTime(ExamDay &day, const QString &text)
{
    if (!CHECKZEITFORMAT(text))
        return false;
    ExamDay changed = day;
    for (QString &b : changed.breaks) {
        if (b.trimmed().isEmpty())
            continue;
        // Every set break moves by the same difference as the start, so its distance from the
        // start stays the same and no new snapping is needed.
        const std::optional<QString> moved = MOVEPAUSE(b, day.startTime, text);
        if (!moved) {
            tellPastMidnight();
            return false;
        }
        b = *moved;
    }
    changed.startTime = text;
    if (!fitsBeforeMidnight(changed)) {
        tellPastMidnight();
        return false;
    }
    day = changed;
    return true;
}

bool acceptSlotMinutes(ExamDay &day, int minutes)
{
    if (minutes < 0) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNegativeDuration));
        return false;
    }
    ExamDay changed = day;
    changed.slotMinutes = minutes;
    // Ascending order is required, since break 2 is snapped against the already moved break 1. The
    // result can be ignored because the automatic mode returns true on every path.
    for (int n = 1; n <= 3; ++n) {
        QString &b = changed.breaks[n - 1];
        if (!b.trimmed().isEmpty())
            CHECKPAUSE(changed, b, n, true);
    }
    // Snapping can push a break to a later time, so the form is checked again before the day is
    // accepted.
    if (!breaksWellFormed(changed) || !fitsBeforeMidnight(changed)) {
        tellPastMidnight();
        return false;
    }
    day = changed;
    return true;
}

bool acceptSlotCount(ExamDay &day, int count)
{
    if (count < 0 || count > kMaxSlot) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgSlotRange));
        return false;
    }
    ExamDay changed = day;
    changed.slotCount = count;
    if (!fitsBeforeMidnight(changed)) {
        tellPastMidnight();
        return false;
    }
    day = changed;
    return true;
}

bool acceptBreak(ExamDay &day, int number, const QString &text)
{
    if (number < 1 || number > 3)
        return false;
    ExamDay changed = day;
    if (isEmptyBreak(text)) {
        changed.breaks[number - 1].clear();
    } else {
        if (!CHECKPAUSEFORMAT(text))
            return false;
        QString value = text;
        if (!CHECKPAUSE(changed, value, number, false))
            return false;
        // The typed text passed this check above, but CHECKPAUSE may have moved the break since,
        // so the moved value has to pass it as well.
        if (!CHECKPAUSEFORMAT(value)) {
            tellPastMidnight();
            return false;
        }
        changed.breaks[number - 1] = value;
    }
    packBreaks(changed);
    if (!fitsBeforeMidnight(changed)) {
        tellPastMidnight();
        return false;
    }
    day = changed;
    return true;
}

ExamDay newDayAfter(const std::optional<ExamDay> &lastDay, const QDate &startDate)
{
    ExamDay day;
    day.date = startDate;
    if (lastDay && lastDay->date.isValid()) {
        day.date = lastDay->date.addDays(1);
        day.startTime = lastDay->startTime.trimmed();
        day.slotMinutes = lastDay->slotMinutes;
        day.slotCount = lastDay->slotCount;
        // A break that fails the form check, an empty one included, stays empty in the new day.
        for (int b = 0; b < 3; ++b)
            if (CHECKPAUSEFORMAT(lastDay->breaks[b]))
                day.breaks[b] = lastDay->breaks[b];
    }
    // Qt counts Monday as 1, so 6 and 7 are the weekend. After a last day on a Friday the date
    // goes from Saturday over Sunday to Monday. The given startDate is moved in the same way.
    while (day.date.isValid() && day.date.dayOfWeek() >= 6)
        day.date = day.date.addDays(1);
    return day;
}

} // namespace examplan
