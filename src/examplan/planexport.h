// The spreadsheet export of the plan window and of the days editor: the
// grid's columns become the fields of the work table dbExp.dbf in the
// per-machine folder, its rows the records, and the table goes to the
// spreadsheet hand-over (domain/spreadsheetexport.h). The work table is
// written in Windows-1252, which that hand-over reads.
//
// A plan column is named after its caption (the first ten characters,
// blanks as "_"), made a valid field name and unique among the fields; it
// is as wide as its longest cell, at least 320 characters, so that no name
// is cut.
#pragma once

#include "examplan/plantable.h"
#include "platform/dbf/dbfstructure.h"

#include <QVariant>

namespace examplan {

inline constexpr char kMsgExportQuestion[] =
    "Hiermit können Sie die Tabelle in die Tabellenkalkulation exportieren.\r\n\r\nWollen Sie die Daten exportieren?";
inline constexpr char kMsgExportNotCreated[] = "EXPORT-Datei konnte nicht angelegt werden!";
inline constexpr char kMsgExportEmpty[] = "Es sind keine zu exportierenden Daten vorhanden.";

struct ExportTable {
    dbf::Structure fields;
    QList<QVariantList> rows;
};

// A field name made of a caption, unique among used.
QString exportFieldName(const QString &caption, const QStringList &used);

// The export of the plan grid: the time, then per commission the cell's
// names on separate lines or "Pause". The lines are broken by a line feed
// alone, which the workbook keeps as a line break of the cell.
ExportTable planExport(const PlanTable &table, const QList<PlanRow> &rows);
// The export of the days grid: the seven fields with their types.
ExportTable daysExport(const QList<ExamDay> &days);

// Writes table as dbExp.dbf into folder. False with a German reason.
bool writeExportTable(const QString &folder, const ExportTable &table, QString *error = nullptr);

// The button: the question, the table, then the hand-over. False when
// nothing was handed over.
bool runExport(const ExportTable &table);
inline bool exportPlanTable(const PlanTable &table, const QList<PlanRow> &rows)
{
    return runExport(planExport(table, rows));
}

} // namespace examplan
