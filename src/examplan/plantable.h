// The plan of one day and subject as the plan window shows it: a time
// column and one column per commission of the subject that sits on the
// day, one row per step of the day's grid, every cell holding its plan
// key; and the names each cell lists, read from the plan at every refresh.
#pragma once

#include "examplan/planstore.h"

namespace examplan {

struct PlanTable {
    QList<int> commissions;      // PRKOM per column after the time column
    QStringList captions;        // the commissions' names
    QStringList fieldNames;      // "zeit", then "prKom_<n>"
    QStringList times;           // HH:MM per row
    QList<QStringList> keys;     // per row: one key per commission
    QList<bool> breakRows;
};

// CREATESERVER: the table of day and subject; empty (no columns) without a
// valid day or subject. A day without a PruefTage row gives columns without
// rows; rows stop at slot 99.
PlanTable buildPlanTable(const QDate &day, int subject, const QList<ExamDay> &days,
                         const QList<Commission> &commissions);
PlanTable buildPlanTable(const QDate &day, int subject);

// The names a cell lists: "first surname" of every plan row whose key is
// the cell's key, in key order (within a cell in the order written).
QStringList cellNames(const QString &key, const QList<PlanRow> &rows);

// The day list of the plan window: "Montag,  15.06.2026".
QString dayListText(const QDate &day);

} // namespace examplan
