#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace office {

// Rows of one sheet as texts, row 1 first. Numbers are plain text (integers
// without ".0", decimals with a point), dates "DD.MM.YYYY", logicals "WAHR"
// or "FALSCH", empty and error cells "".
using SheetRows = QList<QStringList>;

// Column reference: 1 gives "A", 27 "AA", 702 "ZZ"; with a row above 0 the
// row number follows ("C7"). Columns outside 1..702 give "".
QString CELLSTR(int column, int row = 0);

// Formats an Excel serial day number as "DD.MM.YYYY" in the 1900 or the 1904
// date system; "" when it lies outside the calendar.
QString serialDateText(double serial, bool system1904);

// Turns a number into the plain text the import works on.
QString numberText(double value);

// How large a sheet the caller takes. A cell beyond these is refused while
// the sheet is parsed, before any grid is built: a 1 KB workbook can name
// cell ZZ100000.
struct WorkbookLimits {
    int columns = 702;
    int rows = 100000;
    // The block from A1 to the last used cell, rows times columns.
    qint64 cells = 5000000;
};

// Reads the active sheet of a workbook (.xlsx or .xls, by content) from A1
// to the last row and column that hold a value. No spreadsheet program
// runs: an .xlsx is read by our own parser, an .xls by the helper program
// qvxlsread in a child process (xlschild.h), so damaged or hostile files
// end in a German error text.
class PRN_E_GETDATA {
public:
    explicit PRN_E_GETDATA(const QString &fileName, const WorkbookLimits &limits = {});

    // True when the sheet was read. When false, errorText() says why.
    bool ok() const { return m_ok; }
    QString errorText() const { return m_error; }

    // The block read. A sheet whose block is the single cell A1 (also an
    // empty sheet) gives one row with one value.
    const SheetRows &EXCELDATEN() const { return m_rows; }
    // True when the block was a single cell.
    bool singleCell() const { return m_single; }

    // Nothing stays open after the read; kept for the callers' order.
    void CLOSEEXCEL(bool quit = false) { Q_UNUSED(quit); }

    // The widest and longest sheet read at all (the default limits).
    static constexpr int maxColumns = 702;
    static constexpr int maxRows = 100000;

private:
    void fail(const QString &text);
    bool m_ok = false;
    bool m_single = false;
    QString m_error;
    SheetRows m_rows;
    friend class WorkbookParser;
};

} // namespace office
