#include "examplan/cellassignment.h"

#include "data/schemaserver.h"
#include "examplan/planchange.h"
#include "examplan/plantrace.h"
#include "platform/system/userinterface.h"

#include <algorithm>

namespace examplan {

namespace {

bool sameBarcode(const QString &a, const QString &b)
{
    return a.trimmed() == b.trimmed();
}

QString subjectName(int subject)
{
    return subject == kGerman ? QStringLiteral("Deutsch") : QStringLiteral("Mathe");
}

bool askMove(const QString &question)
{
    return UserInterface::current().question(QStringLiteral("Schüler gefunden"), question, UserInterface::Answer::No)
        == UserInterface::Answer::Yes;
}

QString moveQuestionTail(const PlanRow &row)
{
    return QStringLiteral("\r\nSoll ") + row.firstName.trimmed() + u' ' + row.surname.trimmed()
        + QStringLiteral(" in den aktuellen Prüfungsslot verschoben werden?");
}

// Another exam of the candidate in the cell's subject.
bool sameSubjectElsewhere(const CellContext &cell, const PlanRow &row)
{
    return !sameKey(row.key, cell.key) && keyNumber(row.key, 3) == cell.subject;
}

// Another exam of the candidate at the cell's time: the same day and slot
// number, any commission and either subject.
bool sameTimeElsewhere(const CellContext &cell, const PlanRow &row)
{
    return !sameKey(row.key, cell.key) && keyField(row.key, 1) == dateDigits(cell.date)
        && keyNumber(row.key, 2) == keyNumber(cell.key, 2);
}

// A row the candidate must leave to go into the cell.
bool conflictsWith(const CellContext &cell, const PlanRow &row)
{
    return sameSubjectElsewhere(cell, row) || sameTimeElsewhere(cell, row);
}

// Whether rows holds row: the same record, still of the same cell and
// candidate.
bool isListed(const QList<PlanRow> &rows, const PlanRow &row)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&row](const PlanRow &r) {
        return r.recno == row.recno && sameKey(r.key, row.key) && sameBarcode(r.barcode, row.barcode);
    });
}

PlanRow rowFor(const CellContext &cell, const ListRow &row)
{
    PlanRow planRow;
    planRow.key = cell.key;
    planRow.barcode = row.barcode;
    planRow.firstName = row.firstName;
    planRow.surname = row.surname;
    planRow.date = cell.date;
    planRow.commission = cell.commission;
    planRow.slot = cell.slot;
    planRow.subject = cell.subject;
    return planRow;
}

} // namespace

bool mayOpenCell(const CellRequest &request)
{
    UserInterface &ui = UserInterface::current();
    if (!request.hasDay) {
        ui.error(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoDays));
        return false;
    }
    if (request.subject != kGerman && request.subject != kMaths) {
        ui.error(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoSubject));
        return false;
    }
    if (request.timeColumn || request.cellKey.trimmed().isEmpty()) {
        ui.error(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoCell));
        return false;
    }
    if (isBreakKey(request.cellKey)) {
        ui.information(QStringLiteral("Information"), QString::fromUtf8(kMsgBreakCell));
        return false;
    }
    if (keyNumber(request.cellKey, 2) > kMaxSlot) {
        ui.information(QStringLiteral("Information"), QString::fromUtf8(kMsgSlotTooHigh));
        return false;
    }
    if (!CHECKPRUEFUNGSKOMMISSION(request.cellKey)) {
        ui.information(QStringLiteral("Mitglied doppelt"), QString::fromUtf8(kMsgMemberTwice));
        return false;
    }
    return true;
}

QString cellInfoText(const CellContext &cell)
{
    return dateText(cell.date) + u' ' + cell.time + u' '
        + (cell.subject == kGerman ? QStringLiteral("Deutsch") : QStringLiteral("Mathematik")) + u' '
        + cell.commissionName;
}

QList<ListRow> candidateList(const CellContext &cell, const QList<Candidate> &candidates, const QList<PlanRow> &rows)
{
    QList<ListRow> list;
    list.reserve(candidates.size());
    for (const Candidate &c : candidates) {
        bool active = false;
        for (const PlanRow &row : rows)
            if (sameKey(row.key, cell.key) && sameBarcode(row.barcode, c.barcode) && !c.barcode.trimmed().isEmpty())
                active = true;
        list.append({c.surname, c.firstName, active, c.barcode});
    }
    return list;
}

QList<ListRow> candidateList(const CellContext &cell, data::SchemaServer &plan)
{
    return candidateList(cell, readCandidates(cell.subject), readPlanRows(plan));
}

bool mayTick(const ListRow &row)
{
    if (!row.barcode.trimmed().isEmpty())
        return true;
    UserInterface::current().information(
        QStringLiteral("Hinweis"),
        QStringLiteral("%1 %2 hat keinen Barcode und kann nicht eingeplant werden.").arg(row.firstName, row.surname));
    return false;
}

bool ISTPRUEFLINGFACHDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<PlanRow> &moves)
{
    bool refused = false;
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || !sameSubjectElsewhere(cell, row) || isListed(moves, row))
            continue;
        const QDate day = dateFromDigits(keyField(row.key, 1));
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" ist bereit für die Prüfung eintragen.") + QStringLiteral("\r\nam: ") + dateText(day)
            + QStringLiteral("  ") + PRUEFZEITVONSLOT(day, keyNumber(row.key, 2)) + QStringLiteral("\r\nFach: ")
            + subjectName(cell.subject) + QStringLiteral("\r\nPrüfungskommission: ")
            + PRUEFKOMMNAME(keyNumber(row.key, 4)) + QStringLiteral("\r\n") + moveQuestionTail(row);
        if (askMove(question))
            moves.append(row);
        else
            refused = true;
    }
    return refused;
}

bool ISTPRUEFLINGZEITDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<PlanRow> &moves)
{
    bool refused = false;
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || !sameTimeElsewhere(cell, row) || isListed(moves, row))
            continue;
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" hat bereits eine Prüfung zur gleichen Zeit.") + moveQuestionTail(row);
        if (askMove(question))
            moves.append(row);
        else
            refused = true;
    }
    return refused;
}

namespace {

// Both questions for one candidate. True when the candidate may go into
// the cell; then the rows to move out are added to moves. A No to any
// question keeps all of the candidate's other rows (an earlier Yes
// included), and the same-time question is not asked once the same-subject
// move was declined.
bool confirmMoves(const CellContext &cell, data::SchemaServer &plan, const QString &barcode, QList<PlanRow> &moves)
{
    QList<PlanRow> mine;
    if (ISTPRUEFLINGFACHDOPPELT(cell, plan, barcode, mine) || ISTPRUEFLINGZEITDOPPELT(cell, plan, barcode, mine))
        return false;
    moves << mine;
    return true;
}

// The plan as it stands under the locks of a write.
struct LockedPlan {
    QList<ExamDay> days;
    QList<Commission> commissions;
    QList<PlanRow> rows;
};

// Takes the locks of a write of the cell: the days and the commissions, so
// that the cell stays in the plan until the write is done, and the plan
// rows. False when one was refused; the change keeps the failure.
bool lockCell(PlanChange &change, LockedPlan &now)
{
    if (!change.lock({PlanTable::Days, PlanTable::Commissions, PlanTable::Rows}))
        return false;
    data::SchemaServer &days = change.table(PlanTable::Days);
    for (days.GOTOP(); !days.ISEOF(); days.SKIP())
        now.days.append(dayFromRecord(days));
    data::SchemaServer &commissions = change.table(PlanTable::Commissions);
    for (commissions.GOTOP(); !commissions.ISEOF(); commissions.SKIP())
        now.commissions.append(commissionFromRecord(commissions));
    now.rows = readPlanRows(change.table(PlanTable::Rows));
    return true;
}

// Why the cell is not in the plan of now; empty when it is.
QString goneCellText(const CellContext &cell, const LockedPlan &now)
{
    const auto day = std::find_if(now.days.cbegin(), now.days.cend(),
                                  [&cell](const ExamDay &d) { return d.date == cell.date; });
    const auto commission = std::find_if(now.commissions.cbegin(), now.commissions.cend(),
                                         [&cell](const Commission &c) { return c.number == cell.commission; });
    QString why;
    if (day == now.days.cend()) {
        why = QStringLiteral("Der Prüfungstag %1 wurde inzwischen an einem anderen Arbeitsplatz gelöscht.")
                  .arg(dateText(cell.date));
    } else if (commission == now.commissions.cend()) {
        why = QStringLiteral("Die Prüfungskommission %1 wurde inzwischen an einem anderen Arbeitsplatz gelöscht.")
                  .arg(cell.commissionName);
    } else {
        // The plan window shows the cell while its commission examines the
        // subject on that day and the day's grid has its slot.
        const QList<GridStep> grid = dayGrid(*day);
        if (commission->subject == cell.subject && daysContain(commission->days, cell.date)
            && std::any_of(grid.cbegin(), grid.cend(),
                           [&cell](const GridStep &step) { return !step.isBreak && step.slot == cell.slot; }))
            return QString();
        why = QStringLiteral("Die Prüfungszelle %1 gibt es nicht mehr: Der Prüfungstag oder die Prüfungskommission "
                             "wurde inzwischen an einem anderen Arbeitsplatz geändert.")
                  .arg(cellInfoText(cell));
    }
    return why + QStringLiteral("\r\nEs wurde nichts gespeichert; der Prüfungsplan wird neu geladen.");
}

// Whether the write of written (the candidates to go into the cell) still
// rests on what the window and the answers saw; the reason and its text
// when not.
CellStale staleness(const CellContext &cell, const LockedPlan &now, const QList<ListRow> &written,
                    const QList<PlanRow> &moves, QString &text)
{
    text = goneCellText(cell, now);
    if (!text.isEmpty())
        return CellStale::CellGone;
    for (const ListRow &candidate : written) {
        for (const PlanRow &row : now.rows) {
            if (sameBarcode(row.barcode, candidate.barcode) && conflictsWith(cell, row) && !isListed(moves, row)) {
                text = QStringLiteral("%1 %2 wurde inzwischen an einem anderen Arbeitsplatz anders eingeplant."
                                      "\r\nEs wurde nichts gespeichert; bitte noch einmal versuchen.")
                           .arg(candidate.firstName, candidate.surname);
                return CellStale::MovesChanged;
            }
        }
    }
    return CellStale::No;
}

// A write that did not happen because the plan changed meanwhile.
CellOutcome staleOutcome(CellStale stale)
{
    CellOutcome outcome;
    outcome.stale = stale;
    return outcome;
}

CellOutcome outcomeOf(const PlanChange &change)
{
    CellOutcome outcome;
    static_cast<PlanOutcome &>(outcome) = change.outcome();
    return outcome;
}

// Says why a write was refused as stale, once the locks are let go.
CellOutcome tellStale(const CellOutcome &outcome, const QString &text)
{
    if (outcome.stale != CellStale::No)
        UserInterface::current().information(QStringLiteral("Hinweis"), text);
    return outcome;
}

} // namespace

CellOutcome saveCell(const CellContext &cell, data::SchemaServer &plan, QList<ListRow> &rows)
{
    QList<ListRow> wanted = rows;
    QList<PlanRow> moves;
    QList<ListRow> written;
    for (ListRow &row : wanted) {
        if (!row.active)
            continue;
        if (row.barcode.trimmed().isEmpty() || !confirmMoves(cell, plan, row.barcode, moves))
            row.active = false;  // stays out of the cell; a row he had here goes with the others
        else
            written << row;
    }

    CellOutcome outcome;
    QString text;
    {
        PlanChange change(&plan);
        LockedPlan now;
        if (!lockCell(change, now))
            return outcomeOf(change);
        const CellStale stale = staleness(cell, now, written, moves, text);
        if (stale != CellStale::No) {
            outcome = staleOutcome(stale);
        } else {
            // The cell's rows are replaced whole; the other rows of the
            // candidates written are the moves the user agreed to.
            bool ok = true;
            for (const PlanRow &row : now.rows) {
                const bool moved = std::any_of(written.cbegin(), written.cend(), [&](const ListRow &w) {
                    return sameBarcode(w.barcode, row.barcode) && conflictsWith(cell, row);
                });
                if (sameKey(row.key, cell.key) || moved)
                    ok = ok && change.remove(PlanTable::Rows, row.recno);
            }
            for (const ListRow &row : written)
                ok = ok && change.appendRow(rowFor(cell, row));
            if (ok) {
                rows = wanted;
                planTrace(QStringLiteral("Zelle gespeichert: ") + cell.key);
            }
            outcome = outcomeOf(change);
        }
    }
    return tellStale(outcome, text);
}

CellOutcome toggleByDoubleClick(const CellContext &cell, data::SchemaServer &plan, ListRow &row)
{
    const bool adding = !row.active;
    QList<PlanRow> moves;
    QList<ListRow> written;
    if (adding) {
        if (!mayTick(row) || !confirmMoves(cell, plan, row.barcode, moves))
            return {};
        written << row;
    }

    CellOutcome outcome;
    QString text;
    {
        PlanChange change(&plan);
        LockedPlan now;
        if (!lockCell(change, now))
            return outcomeOf(change);
        const CellStale stale = staleness(cell, now, written, moves, text);
        std::optional<quint32> inCell;
        for (const PlanRow &existing : now.rows)
            if (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode))
                inCell = existing.recno;
        if (stale != CellStale::No) {
            outcome = staleOutcome(stale);
        } else if (adding) {
            bool ok = true;
            for (const PlanRow &existing : now.rows)
                if (sameBarcode(existing.barcode, row.barcode) && conflictsWith(cell, existing))
                    ok = ok && change.remove(PlanTable::Rows, existing.recno);
            // Already in the cell (a tick taken away and not saved): never a second row.
            if (ok && !inCell)
                change.appendRow(rowFor(cell, row));
            outcome = outcomeOf(change);
        } else if (inCell) {
            change.remove(PlanTable::Rows, *inCell);
            outcome = outcomeOf(change);
        }
        // Otherwise ticked in the list only: nothing to take out, nothing to say.
    }
    return tellStale(outcome, text);
}

} // namespace examplan
