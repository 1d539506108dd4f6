/*
 * Reads the exam plan tables into plain structs and carries out the editors' changes to them. Most
 * readers open a table, walk it from top to end and sort the copy in memory. A change goes through
 * a PlanChange: lock the tables involved, append, update or remove, then return its outcome.
 * Questions to the user are asked before the lock is taken, so whatever they rest on has to be
 * looked up again once the lock is held. The clash test works on lists already read and opens no
 * table itself.
 */
#include "examplan/planstore.h"

#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "examplan/commissionrules.h"
#include "examplan/planchange.h"
#include "examplan/plantrace.h"
#include "platform/system/germancollation.h"
#include "platform/system/userinterface.h"

#include <algorithm>

namespace examplan {

namespace {

const QString kDatum = QStringLiteral("DATUM");

QString text(const data::SchemaServer &server, const char *field)
{
    return server.value(QString::fromLatin1(field)).toString();
}

int number(const data::SchemaServer &server, const char *field)
{
    return server.value(QString::fromLatin1(field)).toInt();
}

UserInterface::Answer ask(const QString &title, const QString &question,
                          UserInterface::Answer preset = UserInterface::Answer::Yes)
{
    return UserInterface::current().question(title, question, preset);
}

// The record numbers of the records of table for which pick holds.
template <typename Pick>
QList<quint32> recordsWhere(data::SchemaServer &table, Pick pick)
{
    // The numbers are collected first and the records removed afterwards by the caller, so a
    // removal cannot disturb the walk. The pick function must only look at the current record and
    // not move the table.
    QList<quint32> recnos;
    // A filter left on the table would hide records that belong to the deletion.
    table.CLEARFILTER();
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        if (pick(table))
            recnos.append(table.RECNO());
    return recnos;
}

// Stops at the first refusal, which lets the caller leave the next table alone. An empty list
// gives true, so a commission without exams or members passes.
bool removeAll(PlanChange &change, PlanTable table, const QList<quint32> &recnos)
{
    for (quint32 recno : recnos)
        if (!change.remove(table, recno))
            return false;
    return true;
}

} // namespace

ExamDay dayFromRecord(const data::SchemaServer &days)
{
    ExamDay day;
    day.date = days.value(kDatum).toDate();
    day.startTime = text(days, "START_ZEIT");
    day.slotMinutes = number(days, "DAUER_MIN");
    day.slotCount = number(days, "ANZ_SLOTS");
    // Start time and breaks stay as stored; writeDayRecord and the printout trim them where they
    // use them.
    day.breaks = {text(days, "PAUSE1"), text(days, "PAUSE2"), text(days, "PAUSE3")};
    return day;
}

// Compares day with the current record and sets only what differs, so the table must already stand
// on the right record. Texts are compared trimmed: "08:00" against "08:00 " causes no write, but
// when a text does differ it is written as given.
void writeDayRecord(data::SchemaServer &days, const ExamDay &day)
{
    const ExamDay stored = dayFromRecord(days);
    if (stored.date != day.date)
        days.setValue(kDatum, day.date);
    if (stored.startTime.trimmed() != day.startTime.trimmed())
        days.setValue(QStringLiteral("START_ZEIT"), day.startTime);
    if (stored.slotMinutes != day.slotMinutes)
        days.setValue(QStringLiteral("DAUER_MIN"), day.slotMinutes);
    if (stored.slotCount != day.slotCount)
        days.setValue(QStringLiteral("ANZ_SLOTS"), day.slotCount);
    for (int b = 0; b < 3; ++b)
        if (stored.breaks[b].trimmed() != day.breaks[b].trimmed())
            days.setValue(QStringLiteral("PAUSE%1").arg(b + 1), day.breaks[b]);
}

PlanRow planRowFromRecord(const data::SchemaServer &plan)
{
    PlanRow row;
    row.key = text(plan, "PRFPLID").trimmed();
    row.barcode = text(plan, "BARCODE");
    row.firstName = text(plan, "VORNAME");
    row.surname = text(plan, "ZUNAME");
    row.date = plan.value(kDatum).toDate();
    row.commission = number(plan, "PRKOMM");
    row.slot = number(plan, "SLOT");
    row.subject = number(plan, "FACH");
    // The record number must be taken while the table still stands on the row; it is not a field
    // that could be read later from the copy.
    row.recno = plan.RECNO();
    return row;
}

Commission commissionFromRecord(const data::SchemaServer &commissions)
{
    // The values follow the order of the fields in Commission. Swapping number and subject in the
    // struct would still compile and mix up the two.
    return {number(commissions, "PRKOM"), number(commissions, "FACH"), text(commissions, "BEZEICH").trimmed(),
            text(commissions, "TAGE"), commissions.RECNO()};
}

bool appendPlanRow(data::SchemaServer &plan, const PlanRow &row)
{
    if (!plan.APPEND())
        return false;
    const bool ok = fillPlanRow(plan, row);
    // COMMIT stands first so that it runs even when a field was refused: the record exists since
    // APPEND. False therefore does not mean that no record was added.
    return plan.COMMIT() && ok;
}

// Works on the current record and does not commit; appendPlanRow does that for a new row.
bool fillPlanRow(data::SchemaServer &plan, const PlanRow &row)
{
    bool ok = plan.setValue(QStringLiteral("PRFPLID"), row.key).isValid();
    // The call stands before "&& ok" on purpose: with the operands swapped, one refused field
    // would keep all later ones from being written.
    ok = plan.setValue(QStringLiteral("BARCODE"), row.barcode).isValid() && ok;
    ok = plan.setValue(QStringLiteral("VORNAME"), row.firstName).isValid() && ok;
    ok = plan.setValue(QStringLiteral("ZUNAME"), row.surname).isValid() && ok;
    ok = plan.setValue(kDatum, row.date).isValid() && ok;
    ok = plan.setValue(QStringLiteral("PRKOMM"), row.commission).isValid() && ok;
    ok = plan.setValue(QStringLiteral("SLOT"), row.slot).isValid() && ok;
    ok = plan.setValue(QStringLiteral("FACH"), row.subject).isValid() && ok;
    return ok;
}

QList<ExamDay> readDays()
{
    QList<ExamDay> days;
    data::DBPRUEFTAGE table;
    // A table that cannot be opened gives an empty list, just as an empty one does. The other list
    // readers do the same, so callers cannot tell the two apart.
    if (!table.USED())
        return days;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        days.append(dayFromRecord(table));
    table.CLOSE();
    std::stable_sort(days.begin(), days.end(), [](const ExamDay &a, const ExamDay &b) {
        // An empty date sorts first, as in the date index.
        return a.date.isValid() != b.date.isValid() ? !a.date.isValid() : a.date < b.date;
    });
    return days;
}

QList<Commission> readCommissions()
{
    QList<Commission> list;
    data::DBPRUEFKOMMISSION table;
    if (!table.USED())
        return list;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        list.append(commissionFromRecord(table));
    table.CLOSE();
    std::stable_sort(list.begin(), list.end(),
                     [](const Commission &a, const Commission &b) { return a.number < b.number; });
    return list;
}

QList<Member> readMembers()
{
    QList<Member> list;
    data::DBPRUEFKOMMLEHRER table;
    if (!table.USED())
        return list;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        list.append({number(table, "PRKOM"), text(table, "BARCODE"), text(table, "LEHRER").trimmed(),
                     text(table, "FUNKTION").trimmed(), number(table, "FUNKTNR"), table.RECNO()});
    table.CLOSE();
    // Members of one commission stay in record order, which is also the order in which the
    // commissions list prints them.
    std::stable_sort(list.begin(), list.end(),
                     [](const Member &a, const Member &b) { return a.commission < b.commission; });
    return list;
}

QList<PlanRow> readPlanRows(data::SchemaServer &plan)
{
    QList<PlanRow> rows;
    if (!plan.USED())
        return rows;
    // The caller's table loses its filter here and is left at its end, still open. A caller that
    // needs a certain record must go to it again.
    plan.CLEARFILTER();
    for (plan.GOTOP(); !plan.ISEOF(); plan.SKIP())
        rows.append(planRowFromRecord(plan));
    // Keys are compared as text by German collation, so numbers inside a key sort by their digits
    // and not by their value.
    std::stable_sort(rows.begin(), rows.end(), [](const PlanRow &a, const PlanRow &b) {
        return germancollation::lessText(a.key, b.key);
    });
    return rows;
}

QList<PlanRow> readPlanRows()
{
    data::DBPRUEFSCHUELER plan;
    QList<PlanRow> rows = readPlanRows(plan);
    plan.CLOSE();
    return rows;
}

QList<Candidate> readCandidates(int subject)
{
    QList<Candidate> list;
    data::DBQVPW_HS table;
    if (!table.USED())
        return list;
    // The order has to be chosen before GOTOP, which goes to the first record of the active order.
    // This list is not sorted again afterwards, unlike the others.
    domain::selectCandidateOrder(table, QStringLiteral("1"));
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        Candidate c;
        c.barcode = text(table, "BARCODE");
        c.firstName = text(table, "VORNAME_S").trimmed();
        c.surname = text(table, "ZUNAME_S").trimmed();
        c.className = text(table, "KLASSE").trimmed();
        c.german = table.value(QStringLiteral("PDEU")).toBool();
        c.maths = table.value(QStringLiteral("PMAT")).toBool();
        // Subject 0 takes everybody, even candidates with neither exam. Any other value than
        // kGerman counts as maths, so a candidate with PDEU alone is passed over there.
        if (subject == 0 || (subject == kGerman ? c.german : c.maths))
            list.append(c);
    }
    table.CLOSE();
    return list;
}

QList<Teacher> readTeachers()
{
    QList<Teacher> list;
    data::DBLEHRER table;
    if (!table.USED())
        return list;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        list.append({text(table, "BARCODE"), text(table, "ZUNAME").trimmed(), text(table, "VORNAME").trimmed()});
    table.CLOSE();
    std::stable_sort(list.begin(), list.end(), [](const Teacher &a, const Teacher &b) {
        // The first name decides only when the surnames compare as equal. The three-way result
        // saves a second comparison to find that out.
        const int bySurname = germancollation::compareText(a.surname, b.surname);
        return bySurname != 0 ? bySurname < 0 : germancollation::lessText(a.firstName, b.firstName);
    });
    return list;
}

// A file that cannot be opened counts as zero records and leads to the same message as an empty
// one. Each table lives in its own block, so the first is gone before the second is opened.
QString missingDataMessage()
{
    quint32 candidates = 0;
    quint32 teachers = 0;
    {
        data::DBQVPW_HS table;
        if (table.USED())
            candidates = table.visibleCount();
    }
    {
        data::DBLEHRER table;
        if (table.USED())
            teachers = table.visibleCount();
    }
    if (candidates > 0 && teachers > 0)
        return QString();
    // The last case needs no test of its own: with both counts above zero the function has already
    // returned. For example, 120 candidates and 0 teachers name the teacher data, 0 and 40 the
    // pupil data.
    const QString what = candidates == 0 && teachers == 0 ? QStringLiteral("Schüler- und Lehrerdaten")
                       : teachers == 0                    ? QStringLiteral("Lehrerdaten")
                                                          : QStringLiteral("Schülerdaten");
    return QStringLiteral("Es sind noch keine ") + what + QStringLiteral(" vorhanden!\r\nBitte zuerst einlesen! ")
        + QStringLiteral("\r\nMenü Daten -> Stammdaten");
}

bool hasPlannedExams(int commission)
{
    data::DBPRUEFSCHUELER plan;
    if (!plan.USED())
        return false;
    bool found = false;
    // The walk ends at the first row found, since one exam is enough for the answer.
    for (plan.GOTOP(); !plan.ISEOF() && !found; plan.SKIP())
        found = number(plan, "PRKOMM") == commission;
    plan.CLOSE();
    return found;
}

std::optional<int> createCommission(quint32 *recno, std::optional<PlanFailure> *failure)
{
    PlanChange change;
    std::optional<int> result;
    if (change.lock({PlanTable::Commissions})) {
        QList<int> numbers;
        data::SchemaServer &table = change.table(PlanTable::Commissions);
        for (table.GOTOP(); !table.ISEOF(); table.SKIP())
            numbers.append(number(table, "PRKOM"));
        const int next = nextCommissionNumber(numbers);
        // Subject 0 is neither German nor maths, which is what lets changeSubject accept the first
        // choice without a question.
        if (change.append(PlanTable::Commissions, [next](data::SchemaServer &t) {
                return t.setValue(QStringLiteral("PRKOM"), next).isValid()
                    && t.setValue(QStringLiteral("FACH"), 0).isValid();
            })) {
            result = next;
            // Read directly after the append, while the table still stands on the new record.
            if (recno)
                *recno = table.RECNO();
        }
    }
    const std::optional<PlanFailure> &ended = change.failure();
    // A recorded failure takes the number back, so the caller never receives a number and a
    // failure together.
    if (ended)
        result.reset();
    // Written on success too, as nullopt, so an older failure in the caller's variable does not
    // survive.
    if (failure)
        *failure = ended;
    return result;
}

// The order of the tests decides who is asked. An unknown button or the present subject changes
// nothing, and a commission without subject takes the click at once. Only a switch between German
// and maths looks at the plan: from German to maths with exams planned it stays German and a
// message appears, without exams the user is asked.
int changeSubject(int commission, int current, int clicked)
{
    if (clicked != kGerman && clicked != kMaths)
        return current;
    if (current == clicked)
        return current;
    if (current != kGerman && current != kMaths)
        return clicked;
    if (hasPlannedExams(commission)) {
        UserInterface::current().information(QStringLiteral("Information"), QString::fromUtf8(kMsgSubjectLocked));
        return current;
    }
    const QString question = clicked == kGerman ? QStringLiteral("Das Fach der Prüfungskommission auf 'Deutsch' ändern?")
                                                : QStringLiteral("Das Fach der Prüfungskommission auf 'Mathe' ändern?");
    return ask(QStringLiteral("Choose"), question) == UserInterface::Answer::Yes ? clicked : current;
}

PlanOutcome deleteCommission(int commission)
{
    if (commission <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoCommission));
        return {};
    }
    // Without planned exams no question is asked at all; members alone do not count.
    if (hasPlannedExams(commission)
        && ask(QStringLiteral("Choose"), QString::fromUtf8(kMsgDeleteCommission)) != UserInterface::Answer::Yes)
        return {};
    PlanChange change;
    if (!change.lock({PlanTable::Commissions, PlanTable::Members, PlanTable::Rows}))
        return change.outcome();
    // Builds the test for a given field name, because the commission number is called PRKOM in the
    // commissions and members tables but PRKOMM in the plan rows.
    auto ofCommission = [commission](const char *field) {
        return [commission, field](const data::SchemaServer &t) { return number(t, field) == commission; };
    };
    // All three lists are gathered under the lock, so exams planned by others while the question
    // was open are removed as well.
    const QList<quint32> commissions = recordsWhere(change.table(PlanTable::Commissions), ofCommission("PRKOM"));
    const QList<quint32> rows = recordsWhere(change.table(PlanTable::Rows), ofCommission("PRKOMM"));
    const QList<quint32> members = recordsWhere(change.table(PlanTable::Members), ofCommission("PRKOM"));
    if (commissions.isEmpty())
        return {};  // deleted meanwhile at another workstation
    // The dependent records go first and the commission last, and each step needs the one before
    // to succeed, so the commission is not removed while rows or members that name it were
    // refused.
    if (removeAll(change, PlanTable::Rows, rows) && removeAll(change, PlanTable::Members, members))
        removeAll(change, PlanTable::Commissions, commissions);
    return change.outcome();
}

PlanOutcome appendMember(int commission, const Teacher &teacher)
{
    if (commission <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoCommission));
        return {};
    }
    // The refusal needs both texts to be blank. A teacher with a surname but no barcode is
    // accepted, and teacherClash later skips such a member.
    if (teacher.barcode.trimmed().isEmpty() && teacher.surname.trimmed().isEmpty()) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoTeacher));
        return {};
    }
    PlanChange change;
    if (change.lock({PlanTable::Members}))
        change.append(PlanTable::Members, [&](data::SchemaServer &members) {
            bool ok = members.setValue(QStringLiteral("PRKOM"), commission).isValid();
            ok = members.setValue(QStringLiteral("BARCODE"), teacher.barcode).isValid() && ok;
            return members.setValue(QStringLiteral("LEHRER"), memberName(teacher.surname, teacher.firstName)).isValid()
                && ok;
        });
    return change.outcome();
}

PlanOutcome writeCommission(const Commission &commission)
{
    PlanChange change;
    if (change.lock({PlanTable::Commissions}))
        change.update(PlanTable::Commissions, commission.recno, [&commission](data::SchemaServer &table) {
            bool ok = true;
            // Each field is compared with the record as it is now under the lock, so a value that
            // already matches is not written again. When nothing differs, the callback still
            // returns true.
            if (text(table, "BEZEICH").trimmed() != commission.name)
                ok = table.setValue(QStringLiteral("BEZEICH"), commission.name).isValid();
            if (number(table, "FACH") != commission.subject)
                ok = table.setValue(QStringLiteral("FACH"), commission.subject).isValid() && ok;
            if (text(table, "TAGE").trimmed() != commission.days.trimmed())
                ok = table.setValue(QStringLiteral("TAGE"), commission.days).isValid() && ok;
            return ok;
        });
    return change.outcome();
}

PlanOutcome writeMemberRole(quint32 recno, const QString &role)
{
    PlanChange change;
    if (change.lock({PlanTable::Members}))
        change.update(PlanTable::Members, recno, [&role](data::SchemaServer &members) {
            // The number is derived from the role text and both are written in one update, so they
            // cannot drift apart. If the text is refused, the number is not tried.
            return members.setValue(QStringLiteral("FUNKTION"), role).isValid()
                && members.setValue(QStringLiteral("FUNKTNR"), roleNumber(role)).isValid();
        });
    return change.outcome();
}

PlanOutcome writeMemberName(quint32 recno, const QString &name)
{
    PlanChange change;
    if (change.lock({PlanTable::Members}))
        change.update(PlanTable::Members, recno, [&name](data::SchemaServer &members) {
            // The barcode is left alone, so after a change of name the clash test still follows
            // the teacher first entered.
            return members.setValue(QStringLiteral("LEHRER"), name).isValid();
        });
    return change.outcome();
}

PlanOutcome removeMember(quint32 recno)
{
    PlanChange change;
    if (change.lock({PlanTable::Members}))
        change.remove(PlanTable::Members, recno);
    return change.outcome();
}

PlanOutcome appendDay(const ExamDay &day, quint32 *recno)
{
    PlanChange change;
    // The conditions run from left to right: append only with the lock, and the record number only
    // after a successful append and only if the caller wants it.
    if (change.lock({PlanTable::Days})
        && change.append(PlanTable::Days, [&day](data::SchemaServer &days) {
               // The date is tested here because writeDayRecord reports nothing. An empty date may
               // come back as invalid without being an error, hence the second condition.
               if (!days.setValue(kDatum, day.date).isValid() && day.date.isValid())
                   return false;
               writeDayRecord(days, day);
               return true;
           })
        && recno)
        *recno = change.table(PlanTable::Days).RECNO();
    return change.outcome();
}

PlanOutcome writeDay(quint32 recno, const ExamDay &day)
{
    PlanChange change;
    if (change.lock({PlanTable::Days}))
        change.update(PlanTable::Days, recno, [&day](data::SchemaServer &days) {
            writeDayRecord(days, day);
            return true;
        });
    return change.outcome();
}

PlanOutcome removeDay(quint32 recno)
{
    // The date is needed for the question and again after the lock, so it outlives the block. The
    // table object does not: it is gone before the user is asked.
    QDate date;
    {
        data::DBPRUEFTAGE days;
        // A table that cannot be opened for writing (a read-only share) is
        // said, not passed over as if the day were gone.
        if (!days.USED()) {
            PlanOutcome refused;
            refused.failure = PlanFailure{
                days.lastError().value_or(dbf::makeError(
                    dbf::ErrorKind::Io, QStringLiteral("DBSERVER"), days.fileName(),
                    QStringLiteral("Die Tabelle der Prüfungstage kann nicht geöffnet werden."), 0, 0, dbf::GenCodeOpen)),
                {}};
            return refused;
        }
        // A record that no longer exists ends the call quietly, with neither a question nor a
        // failure.
        if (!days.GOTO(recno) || days.ISEOF() || days.DELETED())
            return {};
        date = days.value(kDatum).toDate();
    }
    // This only picks the wording. The user is asked in either case, unlike in deleteCommission.
    bool planned = false;
    for (const PlanRow &row : readPlanRows())
        planned = planned || row.date == date;
    const QString question = planned
        ? QStringLiteral("Für den ") + dateText(date) + QStringLiteral(" sind schon Schüler zur Prüfung eingeplant.")
              + QStringLiteral("\r\nTrotzdem löschen?")
        : dateText(date) + QStringLiteral(" als Prüfungstag entfernen?");
    if (ask(QStringLiteral("Choose"), question) != UserInterface::Answer::Yes)
        return {};
    PlanChange change;
    if (!change.lock({PlanTable::Days, PlanTable::Rows}))
        return change.outcome();
    data::SchemaServer &days = change.table(PlanTable::Days);
    // The user agreed to remove one certain date. If the record now holds another one, that answer
    // no longer applies, so the date is compared as well as the record's existence.
    if (!days.GOTO(recno) || days.ISEOF() || days.DELETED() || days.value(kDatum).toDate() != date)
        return {};  // changed meanwhile at another workstation
    // Searched anew instead of using the rows read for the question, since exams may have been
    // added for this date in between.
    const QList<quint32> rows = recordsWhere(change.table(PlanTable::Rows), [date](const data::SchemaServer &t) {
        return t.value(kDatum).toDate() == date;
    });
    // As with a commission, the exams go first, and the day is removed only when all of them could
    // be.
    if (removeAll(change, PlanTable::Rows, rows))
        change.remove(PlanTable::Days, recno);
    return change.outcome();
}

// A key reads day_slot_subject_commission, with its fields counted from 1. The subject of the cell
// is not read, because an exam in either subject occupies the teacher.
bool teacherClash(const QString &cellKey, const QList<Member> &members, const QList<PlanRow> &rows)
{
    const QString day = keyField(cellKey, 1);
    const QString slot = keyField(cellKey, 2);
    const int commission = keyNumber(cellKey, 4);
    bool clash = false;
    for (const Member &m : members) {
        // Members without a barcode are skipped; otherwise two of them in different commissions
        // would pass for the same teacher.
        if (m.commission != commission || m.barcode.trimmed().isEmpty())
            continue;
        for (const Member &o : members) {
            // Leaving out the same commission also leaves out the member itself and a second entry
            // of the teacher there.
            if (o.barcode != m.barcode || o.commission == m.commission)
                continue;
            const QString n = QString::number(o.commission);
            // For a cell in slot 3 of commission 2 and a teacher who also sits in commission 5,
            // the keys looked for are the day followed by _3_1_5 and _3_2_5.
            const QString first = day + u'_' + slot + QStringLiteral("_1_") + n;
            const QString second = day + u'_' + slot + QStringLiteral("_2_") + n;
            planTrace(QStringLiteral("Filter: PRFPLID='%1'.or. PRFPLID='%2'").arg(first, second));
            for (const PlanRow &row : rows)
                if (sameKey(row.key, first) || sameKey(row.key, second))
                    clash = true;
        }
    }
    return clash;
}

bool CHECKPRUEFUNGSKOMMISSION(const QString &cellKey)
{
    // The sense is reversed against teacherClash: true here means that the cell is free. Both
    // lists are read anew on each call.
    return !teacherClash(cellKey, readMembers(), readPlanRows());
}

} // namespace examplan
