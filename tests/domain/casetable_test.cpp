/*
 * Loads the CSV case tables and tests the CSV splitter they depend on. allCaseTables goes through
 * the folders and hands each file to readCaseTable, which has parseCsv split the text, takes the
 * first record as the header and checks the other rows against it. A file that fails adds one
 * message and is left out while the rest are still read, so callers must look at the errors as
 * well as the tables.
 */
#include "casetable.h"

#include "testenvironment.h"

#include <QDir>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace qvtest {

// Works in one pass with two flags: quoted while inside quotes, any once the current record has
// begun. The end of the text closes a record just as a line end does, so the last line needs no
// line break.
std::optional<QList<QStringList>> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool quoted = false;
    // Tells an empty line from a record of empty cells. A lone comma or an empty pair of quotes
    // sets it and the record is kept; a bare line end adds nothing.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The second quote of a pair is skipped, otherwise it would be read next as the
                // closing quote.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            record.append(cell);
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF, a lone CR and a lone LF each end one record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !cell.isEmpty()) {
                record.append(cell);
                records.append(record);
            }
            record.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (any || !cell.isEmpty()) {
        record.append(cell);
        records.append(record);
    }
    return records;
}

std::optional<CaseTable> readCaseTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read").arg(path);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // Drops a UTF-8 byte order mark, so that the first column name starts with its own first
    // letter.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    auto records = parseCsv(QString::fromUtf8(bytes));
    if (!records || records->isEmpty()) {
        *error = QStringLiteral("%1: no header or an open quote").arg(path);
        return std::nullopt;
    }
    CaseTable table;
    table.file = QFileInfo(path).fileName();
    table.header = records->takeFirst();
    for (QString &name : table.header)
        name = name.trimmed();
    // Line numbers: the header is line 1; records may span lines only inside
    // quotes, which these tables do not use for line breaks.
    int line = 1;
    for (const QStringList &cells : *records) {
        ++line;
        CaseRow row{table.file, line, cells};
        // cell() answers an empty text for a cell that is not there, so a short row would pass for
        // one with blank values. One row of the wrong length therefore rejects the whole file.
        if (cells.size() != table.header.size()) {
            *error = QStringLiteral("%1 line %2: %3 cells, header has %4")
                         .arg(path).arg(line).arg(cells.size()).arg(table.header.size());
            return std::nullopt;
        }
        table.rows.append(row);
    }
    return table;
}

QList<CaseTable> allCaseTables(QStringList *errors)
{
    QStringList folders{fixturesFolder() + QStringLiteral("/results")};
    const QString extra = qEnvironmentVariable("QVPRUEF_EXTRA_CASES");
    if (!extra.isEmpty())
        folders.append(extra);
    QList<CaseTable> tables;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) {
            // A missing folder is reported, but the next one is still searched.
            errors->append(QStringLiteral("%1: folder missing").arg(folder));
            continue;
        }
        // Sorting by name keeps the order of the tables independent of how the file system lists
        // them.
        const QStringList names = dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                                QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QString error;
            if (auto table = readCaseTable(dir.filePath(name), &error))
                tables.append(*table);
            else
                errors->append(error);
        }
    }
    return tables;
}

} // namespace qvtest

namespace {

TEST(CaseTableCsv, SplitsQuotedCellsAndLines)
{
    const auto records = qvtest::parseCsv(QStringLiteral("a,\"b, c\",\"d \"\"e\"\"\"\r\n1,,3\n"));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ(records->at(0), (QStringList{"a", "b, c", "d \"e\""}));
    EXPECT_EQ(records->at(1), (QStringList{"1", "", "3"}));
}

TEST(CaseTableCsv, RefusesAnOpenQuote)
{
    // The line break falls inside the open quote and joins the cell, so the text ends with quoted
    // still set.
    EXPECT_FALSE(qvtest::parseCsv(QStringLiteral("a,\"b\n")).has_value());
}

} // namespace
