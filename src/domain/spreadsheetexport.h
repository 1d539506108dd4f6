// Shows the export work table dbExp.dbf of the per-machine folder in the
// desktop's spreadsheet program: the table is written as a workbook with one
// sheet "QV-Export" (a header row with the field names, one row per record,
// columns as wide as their content) and opened with the default program.
//
// Cells by field type: C trimmed text (kept as text, leading zeros and
// digit strings included), M the memo text (lines broken by line feeds), N the number, L a logical, D the
// text "DD.MM.YYYY", other types empty.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

namespace domain {

// Name of the workbook's only sheet.
inline const char kExportSheetName[] = "QV-Export";
// Title of the workbook's document properties.
inline const char kExportTitle[] = "Export aus VENDRANO";
// File name of the export work table in the per-machine folder.
inline const char kExportTable[] = "dbEXP.dbf";
// File name of the workbook in the per-machine temporary folder.
inline const char kExportWorkbook[] = "QV-Export.xlsx";

// Writes the visible records of server (from its first, in its order) as a
// workbook at path, replacing an existing file only once the new one is
// complete. False, with path as it was and a German reason in *error when
// given, when the workbook cannot be written.
bool writeExportWorkbook(dbf::DBSERVER &server, const QString &path, QString *error = nullptr);

// Writes dbEXP.dbf of the per-machine folder (global value CINIPFAD) as
// QV-Export.xlsx into its folder QV_TEMP and opens it with the desktop's
// spreadsheet program. Says what went wrong ("Fehler") and returns false
// when the table cannot be read, the workbook not be written or the program
// not be started.
bool SHOWEXCELALLGEMEIN();

// Asks "Designer?" (Yes preselected); 1 after Yes, 0 after No.
int AUSGABEDESIGNERJANEIN();

} // namespace domain
