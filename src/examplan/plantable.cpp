/*
 * Turns one exam day and subject into the columns, rows and cell keys of the plan grid, and
 * resolves a key into the names written in its cell. The columns come first, because each row then
 * builds its keys by running through the commissions already collected, in the same order. Names
 * are not part of the table, so a caller can look them up against newly read plan rows without
 * building the table again.
 */
#include "examplan/plantable.h"

#include "examplan/plantrace.h"

namespace examplan {

PlanTable buildPlanTable(const QDate &day, int subject, const QList<ExamDay> &days,
                         const QList<Commission> &commissions)
{
    PlanTable table;
    if (!day.isValid() || (subject != kGerman && subject != kMaths))
        return table;
    table.fieldNames << QStringLiteral("zeit");
    planTrace(QStringLiteral("Kom:Filter  fach=%1").arg(subject));
    for (const Commission &c : commissions) {
        if (c.subject != subject || !daysContain(c.days, day))
            continue;
        table.commissions << c.number;
        table.captions << c.name;
        table.fieldNames << QStringLiteral("prKom_%1").arg(c.number);
    }
    planTrace(QStringLiteral("Tage:Filter  datum=%1").arg(dateText(day)));
    for (const ExamDay &d : days) {
        if (d.date != day)
            continue;
        // Each step adds one entry to times, breakRows and keys alike, so one row index fits all
        // three lists.
        for (const GridStep &step : dayGrid(d)) {
            table.times << step.startText();
            table.breakRows << step.isBreak;
            QStringList keys;
            for (int commission : table.commissions)
                keys << (step.isBreak ? breakKey(day, step.breakNumber, subject, commission)
                                      : planKey(day, step.slot, subject, commission));
            table.keys << keys;
        }
        // The first row of the date decides; a second one would append another grid below it.
        break;
    }
    return table;
}

PlanTable buildPlanTable(const QDate &day, int subject)
{
    return buildPlanTable(day, subject, readDays(), readCommissions());
}

QStringList cellNames(const QString &key, const QList<PlanRow> &rows)
{
    QStringList names;
    for (const PlanRow &row : rows)
        if (sameKey(row.key, key))
            names << row.firstName.trimmed() + u' ' + row.surname.trimmed();
    return names;
}

QString dayListText(const QDate &day)
{
    return WOCHENTAG(day) + QStringLiteral(",  ") + dateText(day);
}

} // namespace examplan
