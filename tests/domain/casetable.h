// Case tables of the result calculation: CSV files (UTF-8, comma-separated,
// a header row) from tests/fixtures/results and, when QVPRUEF_EXTRA_CASES
// names a folder, from that folder too.
//
// A record table has columns named after fields of the candidates file
// (input values), "CheckVollstaendigkeit" (the setting; empty = key missing),
// "=FIELD" (expected value after the full calculation; empty = blank field)
// and "case". A function table has a column "function" and gives arguments
// and the expected result of one domain function per row.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvtest {

struct CaseRow {
    QString file;   // file name, for messages
    int line = 0;   // line of the row in the file
    QStringList cells;
};

struct CaseTable {
    QString file;
    QStringList header;
    QList<CaseRow> rows;

    int column(const QString &name) const { return header.indexOf(name); }
    QString cell(const CaseRow &row, const QString &name) const
    {
        const int c = column(name);
        return c >= 0 && c < row.cells.size() ? row.cells.at(c) : QString();
    }
    bool isFunctionTable() const { return header.contains(QStringLiteral("function")); }
};

// Splits CSV text into records of cells (quotes with doubled quotes inside,
// line breaks inside quotes). Returns nothing when a quote is left open.
std::optional<QList<QStringList>> parseCsv(const QString &text);

// Reads one file; sets *error when it cannot be read or parsed.
std::optional<CaseTable> readCaseTable(const QString &path, QString *error);

// Every case table: the project's fixtures, then the extra folder.
QList<CaseTable> allCaseTables(QStringList *errors);

} // namespace qvtest
