/*
 * Builds the report designer's tables in two steps. INITRDDDBS supplies file paths and
 * descriptions; designerTables reads those files in turn and then the candidates file. The result
 * keeps the order of the rows and has an entry even for a file that cannot be opened.
 */
#include "app/reportdesignertables.h"

#include "platform/dbf/dbserver.h"

#include <QDir>

QList<RddDbsRow> INITRDDDBS(const QString &dataFolder)
{
    const struct {
        const char *file;
        const char *description;
    } tables[] = {{"PruefTmpSchueler.DBF", "Schülerprüfungstermine"},
                  {"PruefTmpTermine.DBF", "Prüfungstermine"},
                  {"PruefKommission.DBF", "Prüfungskommission"},
                  {"PruefKommLehrer.DBF", "Prüfungskommission (Lehrer)"},
                  {"PruefTage.DBF", "Prüfungstage"}};
    QList<RddDbsRow> rows;
    for (const auto &t : tables)
        rows.append({QDir(dataFolder).filePath(QString::fromLatin1(t.file)), QString::fromUtf8(t.description),
                     QStringLiteral("DBFCDX"), false});
    return rows;
}

namespace {

report::DesignerTable readTable(const QString &file, const QString &description, int maxRecords)
{
    // File and description are set before opening, so a failed open still returns both, without
    // fields or records.
    report::DesignerTable table{file, description, {}, {}};
    dbf::DBSERVER server(file, true, true);
    if (!server.USED())
        return table;
    // Field numbers start at 1 while the list starts at 0, hence the i - 1 when a record is filled
    // below.
    for (int i = 1; i <= server.FCOUNT(); ++i)
        table.fields.append(server.FIELDNAME(i).toUpper());
    for (bool ok = server.GOTOP(); ok && !server.ISEOF() && int(table.records.size()) < maxRecords;
         ok = server.SKIP()) {
        // Deleted records do not count towards maxRecords: with a limit of 2 and the second of
        // three records deleted, the first and third are kept.
        if (server.DELETED())
            continue;
        report::Record record;
        for (int i = 1; i <= server.FCOUNT(); ++i)
            record.insert(table.fields[i - 1], server.FIELDGET(i));
        table.records.push_back(record);
    }
    server.CLOSE();
    return table;
}

} // namespace

QList<report::DesignerTable> designerTables(const QString &dataFolder, const QList<RddDbsRow> &rows, int maxRecords)
{
    QList<report::DesignerTable> tables;
    for (const RddDbsRow &row : rows)
        tables.append(readTable(row.file, row.description, maxRecords));
    tables.append(readTable(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.dbf")), QStringLiteral("Prüflinge"),
                            maxRecords));
    return tables;
}
