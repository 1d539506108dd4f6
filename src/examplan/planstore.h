// The plan tables as the plan's rules read and write them: plain records of
// the days, commissions, members and plan rows, the candidates of an oral
// exam, and the operations of the editors that change more than one field
// (a new commission, removing a commission or a day, adding a member).
//
// Every function opens the server it needs and closes it before it
// returns. Lists come in the tables' default orders: days by date,
// commissions by number, members by commission, plan rows by key; equal
// keys keep their record order.
#pragma once

#include "examplan/planoutcome.h"
#include "examplan/slottimes.h"

#include <QList>
#include <QString>

#include <optional>

namespace data {
class SchemaServer;
}

namespace examplan {

struct Commission {
    int number = 0;
    int subject = 0;
    QString name;
    QString days;  // TAGE
    quint32 recno = 0;
};

struct Member {
    int commission = 0;
    QString barcode;
    QString name;
    QString role;
    int roleNumber = 0;
    quint32 recno = 0;
};

struct PlanRow {
    QString key;  // trimmed
    QString barcode;
    QString firstName;
    QString surname;
    QDate date;
    int commission = 0;
    int slot = 0;
    int subject = 0;
    quint32 recno = 0;
};

struct Candidate {
    QString barcode;  // as stored
    QString firstName;  // trimmed
    QString surname;    // trimmed
    QString className;  // trimmed
    bool german = false;
    bool maths = false;
};

struct Teacher {
    QString barcode;
    QString surname;
    QString firstName;
};

// Reading one record of each table into its plain form, and back.
ExamDay dayFromRecord(const data::SchemaServer &days);
// Writes the fields of day that differ from the record.
void writeDayRecord(data::SchemaServer &days, const ExamDay &day);
PlanRow planRowFromRecord(const data::SchemaServer &plan);
Commission commissionFromRecord(const data::SchemaServer &commissions);
// Appends a plan row with the eight fields of row (key, barcode, names,
// date, commission, slot, subject). False when the table refused it.
bool appendPlanRow(data::SchemaServer &plan, const PlanRow &row);
// Puts the eight fields of row into the current record; false when one
// did not fit.
bool fillPlanRow(data::SchemaServer &plan, const PlanRow &row);

QList<ExamDay> readDays();
QList<Commission> readCommissions();
QList<Member> readMembers();
QList<PlanRow> readPlanRows();
QList<PlanRow> readPlanRows(data::SchemaServer &plan);
// Candidates with the oral exam in subject (1 German, otherwise maths; 0
// every candidate), in the candidates file's order by class, sex, surname
// and first name.
QList<Candidate> readCandidates(int subject);
// The teachers of Lehrer.dbf by surname and first name in German order.
QList<Teacher> readTeachers();

// The message the plan window's menu command shows when the candidates
// file or the teachers file holds no record; empty when both hold some.
QString missingDataMessage();

// ---- commissions editor -----------------------------------------------------

inline constexpr char kMsgSubjectLocked[] =
    "Dieser Prüfungskommission wurde schon Prüflinge zugeordnet, das Fach kann nicht geändert werden.";
inline constexpr char kMsgDeleteCommission[] =
    "Es wurden schon Prüfungen für diese Prüfungskommission geplant. Trotzdem löschen?";
inline constexpr char kMsgNoCommission[] = "Es ist keine Prüfungskommission ausgewählt.";
inline constexpr char kMsgNoTeacher[] = "Es ist keine Lehrkraft ausgewählt.";

// _CHECKIFPRUEFSCHUELER: true when the plan holds a row of the commission.
bool hasPlannedExams(int commission);

// A new commission with the highest number plus one, no subject, no name
// and no days, drawn and appended under the table's lock so that two
// workstations never draw the same number. Its record number goes to
// *recno. nullopt when the table could not be opened, locked or written;
// then *failure says why.
std::optional<int> createCommission(quint32 *recno = nullptr, std::optional<PlanFailure> *failure = nullptr);

// The subject a click on subject clicked leaves on the commission (current
// is its subject now), asking and telling as the editor does. The caller
// stores the result and shows it on the buttons.
int changeSubject(int commission, int current, int clicked);

// Deletes commission (asking first when exams are planned for it) with its
// planned exams and its members, all or nothing (see PlanChange). done when
// it was deleted; the failure when a table refused the lock or a write.
PlanOutcome deleteCommission(int commission);

// Appends a member without role. Refused (not done, with a message) without
// a commission (0) or without a teacher (empty barcode); the failure when
// the table refused the lock or the write.
PlanOutcome appendMember(int commission, const Teacher &teacher);

// The single-record writes of the editor: the changed fields of a
// commission (name, subject, days), a member's role with its number, a
// member's name (LEHRER only), and removing a member. Each takes the
// table's lock first.
PlanOutcome writeCommission(const Commission &commission);
PlanOutcome writeMemberRole(quint32 recno, const QString &role);
PlanOutcome writeMemberName(quint32 recno, const QString &name);
PlanOutcome removeMember(quint32 recno);

// ---- exam days editor -------------------------------------------------------

// A new day with the values of day (its record number to *recno), and the
// changed fields of the day of record recno, each under the table's lock.
PlanOutcome appendDay(const ExamDay &day, quint32 *recno = nullptr);
PlanOutcome writeDay(quint32 recno, const ExamDay &day);

// Removes the day of record recno of PruefTage after the editor's question,
// with its planned exams, all or nothing. done when the day was removed.
PlanOutcome removeDay(quint32 recno);

// ---- plan lists and clash checks --------------------------------------------

// The teacher clash test of a cell: true when a member of the cell's
// commission (by barcode, never an empty one) also sits in another
// commission that has an exam of either subject on the same day in the same
// slot number.
bool teacherClash(const QString &cellKey, const QList<Member> &members, const QList<PlanRow> &rows);
// CHECKPRUEFUNGSKOMMISSION: true when the cell may be edited (no clash),
// read from the tables.
bool CHECKPRUEFUNGSKOMMISSION(const QString &cellKey);

} // namespace examplan
