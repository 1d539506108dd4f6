// Putting candidates into one plan cell by hand: the preconditions of the
// plan window's "Prüflinge", the candidate list of the assignment window,
// the same-subject and same-time questions, and the save of the cell.
//
// Every plan row read, written or deleted here goes through the plan
// window's PruefSchueler server, passed in as plan. The questions come
// first, without locks, so that no workstation waits while a user thinks;
// a write then takes the locks of the days, the commissions and the plan
// rows as one PlanChange, so two workstations saving one cell never
// interleave (the later save wins) and a refused write leaves the plan as
// it was. Under the locks it checks again what the window and the answers
// were based on, since another workstation may have changed the plan
// meanwhile: the cell must still be in the plan, and a candidate to be
// written must have no other exam of the subject, nor one at the same time,
// than those the user agreed to move. Otherwise nothing is written and a
// message says why (CellStale). A candidate never stands twice in one
// subject's plan.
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
// move an existing exam. A Yes adds the other row, as read, to moves;
// nothing is deleted here. Rows already in moves are not asked about again.
bool ISTPRUEFLINGFACHDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<PlanRow> &moves);
bool ISTPRUEFLINGZEITDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<PlanRow> &moves);

// Why a write of the assignment window was refused after its locks were
// taken (its message has been shown by then, after the locks were let go).
enum class CellStale {
    No,
    // The cell's day or commission was deleted, or the cell is no longer in
    // the plan of its day and subject (the commission examines another
    // subject or not that day, the day has fewer slots): the window closes
    // and the plan window loads the plan anew.
    CellGone,
    // A candidate to be written has another exam of the subject, or one at
    // the same time, that no answer was about: the window stays open with
    // its ticks, and the next try asks again.
    MovesChanged,
};

// A write of the assignment window: done, refused by the engine (failure,
// for the window to show), refused as stale, or neither (the user declined;
// nothing to say).
struct CellOutcome : PlanOutcome {
    CellStale stale = CellStale::No;
};

// "Übernehmen": asks every question first (for a ticked candidate the
// same-subject question, then the same-time one unless the move was
// declined); a candidate with a No stays out of the cell and keeps his other
// rows, and his row of this cell, if he had one, goes. Then, as one change
// under the locks and after the checks above, deletes the moved rows and the
// cell's rows and appends the ticked ones in list order. done: written, and
// rows unticked where a move was declined; otherwise nothing changed and
// rows are as they were.
CellOutcome saveCell(const CellContext &cell, data::SchemaServer &plan, QList<ListRow> &rows);

// Double click on a name: an unticked candidate is written at once after the
// questions, with his moves, as one change (never a second row of the same
// candidate in the cell); a ticked one is taken out when the cell holds its
// row. Both after the checks above. done when something was done (the
// window closes).
CellOutcome toggleByDoubleClick(const CellContext &cell, data::SchemaServer &plan, ListRow &row);

} // namespace examplan
