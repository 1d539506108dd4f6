// The CSV import of candidates and teachers (source "CSV-Datei" of the import
// dialogs): the file choice, the questions and messages of the two runs, and
// the append into the table of the master-data window.
//
// The whole file is read and checked before the table is touched; the
// existing candidates go (when the user confirmed it, and only when the file
// brings at least one) in the same change as the append, which is whole or
// not at all (liveappend.h); every new person gets a barcode drawn under the
// counter's lock.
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
// nothing was appended (what was appended is taken back); replacing the
// present candidates by none is refused.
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

} // namespace transfer
