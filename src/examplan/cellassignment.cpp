#include "examplan/cellassignment.h"

#include "data/schemaserver.h"
#include "examplan/planchange.h"
#include "examplan/plantrace.h"
#include "platform/system/userinterface.h"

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
                             QList<quint32> &moves)
{
    bool refused = false;
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || sameKey(row.key, cell.key) || keyNumber(row.key, 3) != cell.subject
            || moves.contains(row.recno))
            continue;
        const QDate day = dateFromDigits(keyField(row.key, 1));
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" ist bereit für die Prüfung eintragen.") + QStringLiteral("\r\nam: ") + dateText(day)
            + QStringLiteral("  ") + PRUEFZEITVONSLOT(day, keyNumber(row.key, 2)) + QStringLiteral("\r\nFach: ")
            + subjectName(cell.subject) + QStringLiteral("\r\nPrüfungskommission: ")
            + PRUEFKOMMNAME(keyNumber(row.key, 4)) + QStringLiteral("\r\n") + moveQuestionTail(row);
        if (askMove(question))
            moves.append(row.recno);
        else
            refused = true;
    }
    return refused;
}

bool ISTPRUEFLINGZEITDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode,
                             QList<quint32> &moves)
{
    bool refused = false;
    const QString day = dateDigits(cell.date);
    const int slot = keyNumber(cell.key, 2);
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || sameKey(row.key, cell.key) || keyField(row.key, 1) != day
            || keyNumber(row.key, 2) != slot || moves.contains(row.recno))
            continue;
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" hat bereits eine Prüfung zur gleichen Zeit.") + moveQuestionTail(row);
        if (askMove(question))
            moves.append(row.recno);
        else
            refused = true;
    }
    return refused;
}

namespace {

// Both questions for one candidate. True when the candidate may go into
// the cell; then the rows to move out are added to moves. A No to any
// question keeps all of the candidate's rows (an earlier Yes included), and
// the same-time question is not asked once the same-subject move was
// declined.
bool confirmMoves(const CellContext &cell, data::SchemaServer &plan, const QString &barcode, QList<quint32> &moves)
{
    QList<quint32> mine;
    if (ISTPRUEFLINGFACHDOPPELT(cell, plan, barcode, mine) || ISTPRUEFLINGZEITDOPPELT(cell, plan, barcode, mine))
        return false;
    moves << mine;
    return true;
}

} // namespace

PlanOutcome saveCell(const CellContext &cell, data::SchemaServer &plan, QList<ListRow> &rows)
{
    QList<ListRow> wanted = rows;
    QList<quint32> moves;
    QStringList kept;  // barcodes of candidates whose move was declined
    for (ListRow &row : wanted) {
        if (!row.active)
            continue;
        if (row.barcode.trimmed().isEmpty()) {
            row.active = false;
            continue;
        }
        if (!confirmMoves(cell, plan, row.barcode, moves)) {
            row.active = false;
            kept << row.barcode.trimmed();
        }
    }

    PlanChange change(&plan);
    if (!change.lock({PlanTable::Rows}))
        return change.outcome();
    QList<quint32> cellRows;
    for (const PlanRow &row : readPlanRows(plan))
        if (sameKey(row.key, cell.key) && !kept.contains(row.barcode.trimmed()))
            cellRows << row.recno;
    bool ok = true;
    for (quint32 recno : moves)
        ok = ok && change.remove(PlanTable::Rows, recno);
    for (quint32 recno : cellRows)
        ok = ok && change.remove(PlanTable::Rows, recno);
    for (const ListRow &row : wanted)
        if (row.active)
            ok = ok && change.appendRow(rowFor(cell, row));
    if (ok) {
        rows = wanted;
        planTrace(QStringLiteral("Zelle gespeichert: ") + cell.key);
    }
    return change.outcome();
}

PlanOutcome toggleByDoubleClick(const CellContext &cell, data::SchemaServer &plan, ListRow &row)
{
    if (!row.active) {
        if (!mayTick(row))
            return {};
        QList<quint32> moves;
        if (!confirmMoves(cell, plan, row.barcode, moves))
            return {};
        for (const PlanRow &existing : readPlanRows(plan))
            if (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode) && moves.isEmpty())
                return {true, std::nullopt};  // already in the cell: nothing to write twice
        PlanChange change(&plan);
        if (change.lock({PlanTable::Rows})) {
            bool ok = true;
            for (quint32 recno : moves)
                ok = ok && change.remove(PlanTable::Rows, recno);
            bool present = false;
            for (const PlanRow &existing : readPlanRows(plan))
                present = present || (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode));
            if (ok && !present)
                change.appendRow(rowFor(cell, row));
        }
        return change.outcome();
    }
    for (const PlanRow &existing : readPlanRows(plan)) {
        if (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode)) {
            PlanChange change(&plan);
            if (change.lock({PlanTable::Rows}))
                change.remove(PlanTable::Rows, existing.recno);
            return change.outcome();
        }
    }
    return {};
}

} // namespace examplan
