/*
 * Reads holiday colours from their text and finds a day's holiday by a linear search, in which the
 * first entry for a date wins.
 */
#include "ui/core/holidays.h"

QStringList CREATECOLORARRAY(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList pieces = text.split(QLatin1Char(','));
    for (QString &p : pieces)
        p = p.trimmed();
    return pieces;
}

std::tuple<int, int, int> holidayColour(const HolidayEntry &entry)
{
    const QStringList pieces = CREATECOLORARRAY(entry.colour);
    // A piece that is no number counts as 0, and larger numbers keep their low byte: 300 becomes
    // 44.
    if (pieces.size() == 3)
        return {pieces[0].toInt() & 0xFF, pieces[1].toInt() & 0xFF, pieces[2].toInt() & 0xFF};
    return {160, 160, 160};
}

int ISINHOLIDAY(const HolidayList &holidays, const QDate &date)
{
    for (int i = 0; i < holidays.size(); ++i)
        if (holidays[i].date == date)
            return i + 1;
    return 0;
}
