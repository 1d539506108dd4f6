// Writing rows into a worksheet of a workbook made with libxlsxwriter.
#pragma once

#include <QList>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;

namespace office {

// FILLRANGE: puts rows into sheet (of workbook) from the cell in firstColumn
// and firstRow (both from 1) over as many rows as the list has and as many
// columns as its first row has (a shorter row leaves its last cells empty,
// a longer one is cut); the whole range is bold when asked. False, with
// nothing written, for an empty list or a range outside the sheet.
bool FILLRANGE(lxw_workbook *workbook, lxw_worksheet *sheet, int firstColumn, int firstRow,
               const QList<QStringList> &rows, bool bold);

} // namespace office
