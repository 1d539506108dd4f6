#include "examplan/cellassignment.h"

#include "data/schemaserver.h"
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

bool deleteRecord(data::SchemaServer &plan, quint32 recno)
{
    return plan.GOTO(recno) && !plan.ISEOF() && plan.DELETE() && plan.COMMIT();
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

bool ISTPRUEFLINGFACHDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode)
{
    bool refused = false;
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || sameKey(row.key, cell.key) || keyNumber(row.key, 3) != cell.subject)
            continue;
        const QDate day = dateFromDigits(keyField(row.key, 1));
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" ist bereit für die Prüfung eintragen.") + QStringLiteral("\r\nam: ") + dateText(day)
            + QStringLiteral("  ") + PRUEFZEITVONSLOT(day, keyNumber(row.key, 2)) + QStringLiteral("\r\nFach: ")
            + subjectName(cell.subject) + QStringLiteral("\r\nPrüfungskommission: ")
            + PRUEFKOMMNAME(keyNumber(row.key, 4)) + QStringLiteral("\r\n") + moveQuestionTail(row);
        if (askMove(question))
            deleteRecord(plan, row.recno);
        else
            refused = true;
    }
    return refused;
}

bool ISTPRUEFLINGZEITDOPPELT(const CellContext &cell, data::SchemaServer &plan, const QString &barcode)
{
    bool refused = false;
    const QString day = dateDigits(cell.date);
    const int slot = keyNumber(cell.key, 2);
    for (const PlanRow &row : readPlanRows(plan)) {
        if (!sameBarcode(row.barcode, barcode) || sameKey(row.key, cell.key) || keyField(row.key, 1) != day
            || keyNumber(row.key, 2) != slot)
            continue;
        const QString question = row.firstName.trimmed() + u' ' + row.surname.trimmed()
            + QStringLiteral(" hat bereits eine Prüfung zur gleichen Zeit.") + moveQuestionTail(row);
        if (askMove(question))
            deleteRecord(plan, row.recno);
        else
            refused = true;
    }
    return refused;
}

bool saveCell(const CellContext &cell, data::SchemaServer &plan, QList<ListRow> &rows)
{
    for (ListRow &row : rows) {
        if (!row.active)
            continue;
        if (row.barcode.trimmed().isEmpty()) {
            row.active = false;
            continue;
        }
        // A candidate whose move was declined stays out of this cell; asking
        // the second question would only cost the candidate another exam.
        if (ISTPRUEFLINGFACHDOPPELT(cell, plan, row.barcode) || ISTPRUEFLINGZEITDOPPELT(cell, plan, row.barcode))
            row.active = false;
    }
    if (!plan.FLOCK())
        return false;
    plan.CLEARFILTER();
    for (plan.GOTOP(); !plan.ISEOF(); plan.SKIP())
        if (sameKey(plan.value(QStringLiteral("PRFPLID")).toString(), cell.key))
            plan.DELETE();
    bool ok = plan.COMMIT();
    for (const ListRow &row : rows)
        if (row.active)
            ok = appendPlanRow(plan, rowFor(cell, row)) && ok;
    plan.UNLOCK();
    planTrace(QStringLiteral("Zelle gespeichert: ") + cell.key);
    return ok;
}

bool toggleByDoubleClick(const CellContext &cell, data::SchemaServer &plan, ListRow &row)
{
    if (!row.active) {
        if (!mayTick(row))
            return false;
        if (ISTPRUEFLINGFACHDOPPELT(cell, plan, row.barcode) || ISTPRUEFLINGZEITDOPPELT(cell, plan, row.barcode))
            return false;
        for (const PlanRow &existing : readPlanRows(plan))
            if (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode))
                return true;  // already in the cell: nothing to write twice
        if (!plan.FLOCK())
            return false;
        const bool ok = appendPlanRow(plan, rowFor(cell, row));
        plan.UNLOCK();
        return ok;
    }
    for (const PlanRow &existing : readPlanRows(plan))
        if (sameKey(existing.key, cell.key) && sameBarcode(existing.barcode, row.barcode))
            return deleteRecord(plan, existing.recno);
    return false;
}

} // namespace examplan
