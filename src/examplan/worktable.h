// The work table of the plan lists: one row per candidate with the German
// exam in the D_ columns and the maths exam in the M_ columns (merged into
// the German row by barcode); for one commission also the exams of a maths
// commission in the D_ columns and a row per break of each day on which the
// commission examines.
//
// The table is built per workstation, in the per-machine folder (CINIPFAD),
// with the layout and tags of PruefTmpSchueler, so that two workstations
// making lists at the same time never compete for one file. The shared
// PruefTmpSchueler of the data folder stays as the database check keeps it.
#pragma once

#include "examplan/planstore.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace examplan {

struct WorkRow {
    QString klasse;
    QString barcode;
    QString firstName;
    QString surname;
    QString dKey;
    QDate dDate;
    QString dTime;
    int dCommission = 0;
    QString mKey;
    QDate mDate;
    QString mTime;
    int mCommission = 0;
};

// _PREPARETMPSCHUELER on plain inputs: commission 0 for every commission.
// rows in the plan's order (by key), candidates of the candidates file,
// days in date order.
QList<WorkRow> workTableRows(int commission, const QList<PlanRow> &rows, const QList<Candidate> &candidates,
                             const QList<ExamDay> &days);

// The class filter of the lists as a typed predicate: "ALLE" (or an empty
// choice) keeps every row, any other class the rows of exactly that class.
QList<WorkRow> filterByClass(const QList<WorkRow> &rows, const QString &klasse);

// The list order: by class (DATSORT "1"), or by class, surname and first
// name (DATSORT "2", the tag ALPHA); German order, equal keys as built.
QList<WorkRow> sortedForList(const QList<WorkRow> &rows, const QString &datsort);

// The values of row under the work table's field names (KLASSE to
// M_PRKOMM): what the table holds and what the lists print from.
QList<std::pair<QString, QVariant>> workTableValues(const WorkRow &row);

// Writes rows as PruefTmpSchueler.dbf into folder (replacing the file of
// an earlier list). False with a German reason.
bool writeWorkTable(const QString &folder, const QList<WorkRow> &rows, QString *error = nullptr);

// Reads the tables and builds the rows for commission.
QList<WorkRow> prepareWorkRows(int commission);

} // namespace examplan
