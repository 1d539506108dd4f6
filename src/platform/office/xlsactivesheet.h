// Which sheet of an old binary workbook (.xls) was active when it was saved.
//
// FreeXL reads the cells but does not tell the active sheet, so the
// workbook's window record (WINDOW1) and its sheet list (BOUNDSHEET) are read
// here from the "Workbook" stream of the compound file. The file is outside
// input: every offset, sector number and chain is checked against the file's
// size, and chains are walked at most once per sector, so a damaged or
// hostile file gives nothing rather than a wrong read.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace office {

struct XlsActiveSheet {
    QString name; // the sheet's name as the workbook stores it
    int worksheet = 0; // its place among the worksheets (chart sheets not counted), from 0
};

// The active sheet of the compound file's workbook stream; nothing when it
// cannot be told (not a compound file, damaged, encrypted, a chart sheet
// active, or a workbook stream so small that it lies in the mini stream).
std::optional<XlsActiveSheet> xlsActiveSheet(const QByteArray &compoundFile);

} // namespace office
