// Putting candidates into one plan cell by hand: the preconditions of the
// plan window's "Prüflinge", the candidate list of the assignment window,
// the same-subject and same-time questions, and the save of the cell.
//
// Every plan row read, written or deleted here goes through the plan
// window's PruefSchueler server, passed in as plan. The questions come
// first; the deletes and appends of a save then run as one PlanChange under
// the table's lock, so two workstations saving one cell never interleave
// (the later save wins) and a refused write leaves the plan as it was.
#pragma once

#include "examplan/planoutcome.h"
#include "examplan/planstore.h"

namespace data {
class SchemaServer;
}

namespace examplan {

inline constexpr char kMsgNoDays[] =
    "Es wurden keine Prüfungstage konfiguriert!\r\nBitte zuerst Prüfungstage konfigurieren!";
inline constexpr char kMsgNoSubject[] =
    "Es wurde kein Prüfungsfach ausgewählt!\r\nBitte zuerst ein Prüfungsfach auswählen!";
inline constexpr char kMsgNoCell[] =
    "Es wurde keine Prüfungszelle ausgewählt!\r\nBitte zuerst eine Prüfungszelle auswählen!";
inline constexpr char kMsgBreakCell[] = "Sie können einer Pause keine Prüfling hinzufügen.";
inline constexpr char kMsgMemberTwice[] = "Ein Mitglied der Prüfungskommission hat zur gleichen Zeit bereits eine Prüfung!";
inline constexpr char kMsgSlotTooHigh[] = "Slots über 99 können nicht verplant werden.";

// The state of the plan window when "Prüflinge" is pressed.
struct CellRequest {
    bool hasDay = false;
    int subject = 0;
    bool timeColumn = false;  // the current column is the time column
    QString cellKey;
};

// The preconditions of "Prüflinge" in their order: shows the first that
// fails (with its message) and returns false; true when the window may open.
bool mayOpenCell(const CellRequest &request);

// The cell being edited.
struct CellContext {
    QDate date;
    QString time;
    int commission = 0;
    QString commissionName;
    int slot = 0;
    int subject = 0;
    QString key;
};

// The line above the candidate list: date, time, subject, commission name.
QString cellInfoText(const CellContext &cell);

// One row of the candidate list.
struct ListRow {
    QString surname;
    QString firstName;
    bool active = false;  // PAKTIV
    QString barcode;
};

// CREATESERVER: the candidates with the oral exam in the cell's subject in
// the candidates file's order, ticked when plan holds their row of the cell.
QList<ListRow> candidateList(const CellContext &cell, data::SchemaServer &plan);
QList<ListRow> candidateList(const CellContext &cell, const QList<Candidate> &candidates,
                             const QList<PlanRow> &rows);

// Whether a row may be ticked: a candidate without a barcode cannot be
// planned (a message names the candidate).
bool mayTick(const ListRow &row);

// ISTPRUEFLINGFACHDOPPELT / ISTPRUEFLINGZEITDOPPELT: true when the
// candidate must not be written into the cell because the user declined to
// move an existing exam. A Yes adds the other row's record number to moves;
// nothing is deleted here. Rows already in moves are not asked about again.
bool ISTPRUEFLINGFACHDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<quint32> &moves);
bool ISTPRUEFLINGZEITDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<quint32> &moves);

// "Übernehmen": asks every question first (for a ticked candidate the
// same-subject question, then the same-time one unless the move was
// declined); a candidate with a No stays out of the cell and keeps all of
// his rows as they were. Then, as one change under the table's lock,
// deletes the moved rows and the cell's rows and appends the ticked ones in
// list order. done: written, and rows unticked where a move was declined;
// the failure: nothing changed, rows as they were.
PlanOutcome saveCell(const CellContext &cell, data::SchemaServer &plan, QList<ListRow> &rows);

// Double click on a name: an unticked candidate is written at once after the
// questions, with his moves, as one change (never a second row of the same
// candidate in the cell); a ticked one is taken out when the cell holds its
// row. done when something was done (the window closes).
PlanOutcome toggleByDoubleClick(const CellContext &cell, data::SchemaServer &plan, ListRow &row);

} // namespace examplan
