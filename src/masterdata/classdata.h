// Exam numbers, class teacher and the clearing of the candidates file, as
// the master-data window offers them.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

namespace masterdata {

// MODUS of the exam-number dialog.
enum class ExamNumberMode { None = 0, Renumber = 1, Clear = 2 };

// The highest exam number PRNR holds.
inline constexpr int kLargestExamNumber = 999;

// Asks ("Abfrage", No preselected) and then gives every candidate of the
// file PRNR 1, 2, 3 ... in the list order of datsort, or 0 to every one.
// More candidates than three digits can number are refused with a message
// before anything is written. The window's server goes to its first record
// afterwards. Returns the number of candidates written (0 after No).
int changeExamNumbers(dbf::DBSERVER &server, ExamNumberMode mode, const QString &datsort);
// The message for a file with more candidates than exam numbers.
QString tooManyCandidatesMessage(int count);

// PSHLEHRER: KL_LEHRER of the current candidate into every candidate of its
// class (names compared trimmed and whole) and into the class's entry of
// Klassen.dbf in dataFolder; then "<teacher> wurde als Klassenlehrer/in
// eingetragen." ("Info"). Returns the number of candidates written.
int spreadClassTeacher(dbf::DBSERVER &server, const QString &dataFolder);

// KL_LEHRER1 := teacher and LEHRER1_ID := 0 in every entry of Klassen.dbf
// (in dataFolder) whose trimmed name equals the trimmed class name. A class
// without an entry leaves the table unchanged. False when the table cannot
// be opened or written.
bool CORRECTKLASSEN_DBF(const QString &teacher, const QString &className, const QString &dataFolder);

// The question before the present candidates go: "Wollen Sie die
// vorhandenen Daten tatsächlich löschen?" ("Abfrage", No preselected).
// True on Yes.
bool askDeleteExistingCandidates();

// askDeleteExistingCandidates, and on Yes marks every candidate of server
// deleted, all of them or none (one change under the table engine's change
// journal: a refused write or a kill takes it back). True when the
// candidates were deleted; a refusal is in server's lastError().
bool DATENLOESCHEN(dbf::DBSERVER &server);

} // namespace masterdata
