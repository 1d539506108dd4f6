/*
 * Works out display texts, numbers and day lists from its arguments and keeps no state between
 * calls. The day list is plain text: toggleDay returns the new text rather than changing its
 * argument, and dayMark looks a day up in such a text. roleNumber and roleNames repeat the same
 * three literals, so a changed role must be changed in both.
 */
#include "examplan/commissionrules.h"

#include "examplan/slottimes.h"

#include <algorithm>

namespace examplan {

QString toggleDay(const QString &tage, const QDate &day, bool *refused)
{
    if (refused)
        *refused = false;
    const QString entry = dayEntry(day);
    if (!day.isValid())
        return tage;
    // Removal comes before the length check, so a full list can still lose a day.
    if (tage.contains(entry))
        return QString(tage).remove(entry);
    const QString trimmed = tage.trimmed();
    // Counted in characters: ten entries of nine plus a new one make 99 and pass, eleven make 108
    // and are refused.
    if ((trimmed.size() + entry.size()) > kMaxCommissionDays * 9) {
        if (refused)
            *refused = true;
        return tage;
    }
    return trimmed + entry;
}

int nextCommissionNumber(const QList<int> &numbers)
{
    // Starting at 0 makes an empty list give 1; gaps stay unused, so 1, 2, 5 gives 6.
    int highest = 0;
    for (int n : numbers)
        highest = std::max(highest, n);
    return highest + 1;
}

int roleNumber(const QString &role)
{
    const QString trimmed = role.trimmed();
    if (trimmed == QLatin1String("Vorsitz"))
        return 1;
    if (trimmed == QLatin1String("Fachlehrkraft"))
        return 2;
    if (trimmed == QLatin1String("Protokoll"))
        return 3;
    return 0;
}

QStringList roleNames()
{
    return {QStringLiteral("Vorsitz"), QStringLiteral("Fachlehrkraft"), QStringLiteral("Protokoll")};
}

QString subjectLetter(int subject)
{
    return subject == 1 ? QStringLiteral("D") : subject == 2 ? QStringLiteral("M") : QStringLiteral(" ");
}

QString dayMark(const QString &tage, const QDate &day)
{
    return daysContain(tage, day) ? QStringLiteral("X") : QString();
}

QString dayColumnCaption(const QDate &day)
{
    return WOCHENTAG(day) + QStringLiteral("\r\n") + dateText(day);
}

QString memberName(const QString &surname, const QString &firstName)
{
    return surname.trimmed() + QStringLiteral(", ") + firstName.trimmed();
}

} // namespace examplan
