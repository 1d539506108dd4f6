// The CSV import of candidates and teachers (source "CSV-Datei" of the import
// dialogs): the file choice, the questions and messages of the two runs, and
// the append into the table of the master-data window.
//
// The whole file is read and checked before the table is touched; the
// existing candidates go (when the user confirmed it) only right before the
// append; every new person gets a barcode drawn under the counter's lock;
// and a failure part-way takes back what the run appended, so the table
// shows what it showed before.
#pragma once

#include "transfer/csvsource.h"
#include "transfer/recordsimport.h"

#include <QString>

#include <functional>
#include <optional>

namespace dbf {
class DBSERVER;
}

namespace transfer {

// The file-open dialog for the CSV file, opening in dataFolder (the process's
// current folder stays); the chosen file's full name, empty when cancelled.
QString GETCSV(const QString &dataFolder = QString());

// Appends the candidates to target (the candidates file), each with NOQV, KL_NR
// 10 and a barcode of the counter of dataFolder. Nothing, or the reason why
// nothing was appended (what was appended is taken back).
std::optional<QString> appendCsvCandidates(dbf::DBSERVER &target, const QList<CsvCandidate> &candidates,
                                           const QString &dataFolder, bool deleteExisting);
// The same for teachers into the teachers file.
std::optional<QString> appendCsvTeachers(dbf::DBSERVER &target, const QList<CsvTeacher> &teachers,
                                         const QString &dataFolder);

// The candidates' run on the window's candidates file: the class question,
// the file choice, the confirmation, the reading, the class ids of the new
// candidates from the class definitions (CHECKKLASSENID) and the closing
// message.
// deleteExisting: the user confirmed the deletion of the present candidates.
ImportOutcome csvCandidateRun(dbf::DBSERVER &target, bool deleteExisting, const QString &dataFolder = QString());

// The teachers' run on the window's teachers file up to the reading, then
// the counter brought up to the highest barcode in use. Cancelled when the
// confirmation is answered No.
ImportOutcome csvTeacherRun(dbf::DBSERVER &target, const QString &dataFolder = QString());

// Test seam: called after each appended person (n from 1); true makes the
// append fail there.
void setCsvFaultHook(std::function<bool(int n)> hook);

} // namespace transfer
