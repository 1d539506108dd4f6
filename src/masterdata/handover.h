// What the master-data windows hand to the spreadsheet and to the word
// processor: the export table dbEXP.dbf built from the list's open columns,
// and the mail-merge data of the selected candidates or teachers.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

// Writes the export table at path: one field per name in fields (name,
// type, width and decimals as in server's table), one record per visible
// record of server in its order, text values without blanks at either
// end. The table is written in Windows-1252 like every table here. The
// window's server is walked with its notifications held and ends on its
// first record. Returns the number of records; with none the file is
// removed again. The table is rebuilt with its memo and index files
// (dbf::recreateWorkTable). Nothing when the table cannot be created or
// written; *why (when given) then holds the engine's reason.
std::optional<int> writeExportTable(dbf::DBSERVER &server, const QStringList &fields, const QString &path,
                                    QString *why = nullptr);

// The spreadsheet button of both windows: asks, writes dbEXP.dbf into the
// per-machine folder (CINIPFAD) and hands it to the spreadsheet program.
// Warns when the table cannot be created or holds no record.
bool exportToSpreadsheet(dbf::DBSERVER &server, const QStringList &fields);

// Texts of the spreadsheet button.
QString exportQuestion();

// The mail-merge control file of the teachers selected in the list: the
// fields of Lehrer.dbf (never the candidates file) for exactly the given
// records of teachers (deleted ones left out), in the control-file format
// of domain/mergedata.h. False when it cannot be written.
bool writeTeacherMergeData(const QString &teachersFile, const QList<quint32> &selectedRecords,
                           const QString &controlFile, QString *error = nullptr);

// The predicate for the candidates chosen in the list: exactly those
// records, whatever MERKER holds.
dbf::RecordPredicate selectedRecords(const QList<quint32> &records);

// The mail-merge data of the candidates selected in the list: exactly those
// records, whatever MERKER holds, through the merge data of
// domain/mergedata.h (data file in userFolder, control file controlFile).
bool writeCandidateMergeData(const QList<quint32> &selectedRecords, const QString &controlFile,
                             const QString &dataFolder, const QString &userFolder);

} // namespace masterdata
