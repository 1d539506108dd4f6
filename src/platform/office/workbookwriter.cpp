/*
 * Writes a block of texts into a libxlsxwriter sheet, checking the whole range before the first
 * cell so that a refused call leaves the sheet untouched.
 */
#include "platform/office/workbookwriter.h"

#include <xlsxwriter.h>

namespace office {

bool FILLRANGE(lxw_workbook *workbook, lxw_worksheet *sheet, int firstColumn, int firstRow,
               const QList<QStringList> &rows, bool bold)
{
    if (!workbook || !sheet || rows.isEmpty() || firstColumn < 1 || firstRow < 1)
        return false;
    const qsizetype columns = rows.constFirst().size();
    // The first sum is the last column counted from 1: two columns from column 3 end at 4, and a
    // range may end exactly on the limit.
    if (columns == 0 || firstColumn - 1 + columns > LXW_COL_MAX || firstRow - 1 + rows.size() > LXW_ROW_MAX)
        return false;
    lxw_format *format = nullptr;
    if (bold) {
        format = workbook_add_format(workbook);
        format_set_bold(format);
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto row = lxw_row_t(firstRow - 1 + r);
        for (qsizetype c = 0; c < columns; ++c) {
            const auto col = lxw_col_t(firstColumn - 1 + c);
            const QString value = c < rows[r].size() ? rows[r][c] : QString();
            // libxlsxwriter ignores a blank cell without a format, so only a bold range stores its
            // empty cells.
            if (value.isEmpty())
                worksheet_write_blank(sheet, row, col, format);
            else
                worksheet_write_string(sheet, row, col, value.toUtf8().constData(), format);
        }
    }
    return true;
}

} // namespace office
