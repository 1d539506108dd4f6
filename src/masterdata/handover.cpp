/*
 * Copies chosen fields of an open table into an export table for the spreadsheet, and writes
 * mail-merge data for chosen records. exportToSpreadsheet asks the user, lets writeExportTable
 * build the file and passes control on to the domain code. Both merge functions turn the list's
 * record numbers into a predicate through selectedRecords, so the selection rests on record
 * numbers and not on marks in the table.
 */
#include "masterdata/handover.h"

#include "base/globalstore.h"
#include "domain/mergedata.h"
#include "domain/spreadsheetexport.h"
#include "platform/dbf/worktable.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QFile>
#include <QSet>

namespace masterdata {

std::optional<int> writeExportTable(dbf::DBSERVER &server, const QStringList &fields, const QString &path,
                                    QString *why)
{
    const auto failed = [why](const std::optional<dbf::Error> &error) -> std::optional<int> {
        if (why && error)
            *why = error->message;
        return std::nullopt;
    };
    const dbf::Structure source = server.DBSTRUCT();
    dbf::Structure structure;
    // The outer loop runs over fields, so the columns stand in the order asked for and not in that
    // of the table. A name the table lacks is left out without an error.
    for (const QString &field : fields) {
        for (const dbf::FieldSpec &spec : source) {
            if (spec.name.compare(field, Qt::CaseInsensitive) == 0)
                structure.append(spec);
        }
    }
    // Without a matching field there is no engine error, so *why stays as the caller set it.
    if (structure.isEmpty())
        return std::nullopt;
    if (const dbf::Status created = dbf::recreateWorkTable(path, structure); created.failed())
        return failed(created.error());
    dbf::DBSERVER table(path, false);
    if (!table.USED())
        return failed(table.lastError());
    int count = 0;
    bool ok = server.COMMIT();
    server.SUSPENDNOTIFICATION();
    // A failed COMMIT makes the condition false at once, so no record is copied and the code below
    // removes the file and returns nothing.
    for (bool moved = ok && server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        ok = table.APPEND() && ok;
        for (const dbf::FieldSpec &spec : std::as_const(structure)) {
            QVariant value = server.FIELDGET(spec.name);
            if (spec.type == 'C' || spec.type == 'M')
                value = value.toString().trimmed();
            // An invalid value is not put, and the field stays as APPEND left it.
            if (value.isValid())
                ok = table.FIELDPUT(spec.name, value).isValid() && ok;
        }
        ++count;
    }
    server.RESETNOTIFICATION();
    server.GOTOP();
    // Kept before CLOSE, so that the reason for a failed copy is still at hand if the table
    // reports none afterwards.
    const std::optional<dbf::Error> error = table.lastError() ? table.lastError() : server.lastError();
    ok = table.CLOSE() && ok;
    // An empty list is no failure: the file goes, but the result is 0. The caller tells this from
    // nothing and shows a different warning.
    if (!ok || count == 0) {
        QFile::remove(path);
        if (!ok)
            return failed(table.lastError() ? table.lastError() : error);
    }
    return count;
}

QString exportQuestion()
{
    return QStringLiteral("Hiermit können Sie die Tabelle in die Tabellenkalkulation exportieren.\r\n\r\n"
                          "Wollen Sie die Daten exportieren?");
}

bool exportToSpreadsheet(dbf::DBSERVER &server, const QStringList &fields)
{
    UserInterface &ui = UserInterface::current();
    if (ui.question(QStringLiteral("Abfrage"), exportQuestion(), UserInterface::Answer::No) != UserInterface::Answer::Yes)
        return false;
    const QString path = pathresolver::resolveIn(globalText(QStringLiteral("CINIPFAD")),
                                                 QString::fromLatin1(domain::kExportTable));
    QString why;
    const std::optional<int> count = writeExportTable(server, fields, path, &why);
    if (!count) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("EXPORT-Datei konnte nicht angelegt werden!")
                                                  + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
        return false;
    }
    if (*count == 0) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Es sind keine zu exportierenden Daten vorhanden."));
        return false;
    }
    return domain::SHOWEXCELALLGEMEIN();
}

dbf::RecordPredicate selectedRecords(const QList<quint32> &records)
{
    // The set is copied into the lambda, so the predicate stays valid after the list is gone. An
    // empty list gives a predicate that matches no record.
    const QSet<quint32> chosen(records.cbegin(), records.cend());
    return [chosen](const dbf::DBSERVER &server) { return chosen.contains(server.RECNO()); };
}

bool writeTeacherMergeData(const QString &teachersFile, const QList<quint32> &selected, const QString &controlFile,
                           QString *error)
{
    dbf::DBSERVER teachers(teachersFile, true, true);
    if (!teachers.USED()) {
        if (error)
            *error = QStringLiteral("Die Lehrerdatei %1 kann nicht geöffnet werden.").arg(teachersFile);
        return false;
    }
    teachers.SETFILTER(selectedRecords(selected));
    const bool ok = domain::writeControlFile(teachers, controlFile, {}, error);
    teachers.CLOSE();
    return ok;
}

bool writeCandidateMergeData(const QList<quint32> &selected, const QString &controlFile, const QString &dataFolder,
                             const QString &userFolder)
{
    return domain::MSWORD_PRUEF(controlFile, selectedRecords(selected), dataFolder, userFolder);
}

} // namespace masterdata
