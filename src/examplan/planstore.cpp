#include "examplan/planstore.h"

#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "examplan/commissionrules.h"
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

// Deletes every plan row that passes keep == false of pick.
template <typename Pick>
void deletePlanRows(Pick pick)
{
    data::DBPRUEFSCHUELER plan;
    if (!plan.USED())
        return;
    if (plan.FLOCK()) {
        for (plan.GOTOP(); !plan.ISEOF(); plan.SKIP())
            if (pick(planRowFromRecord(plan)))
                plan.DELETE();
        plan.UNLOCK();
    }
    plan.CLOSE();
}

} // namespace

ExamDay dayFromRecord(const data::SchemaServer &days)
{
    ExamDay day;
    day.date = days.value(kDatum).toDate();
    day.startTime = text(days, "START_ZEIT");
    day.slotMinutes = number(days, "DAUER_MIN");
    day.slotCount = number(days, "ANZ_SLOTS");
    day.breaks = {text(days, "PAUSE1"), text(days, "PAUSE2"), text(days, "PAUSE3")};
    return day;
}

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
    row.recno = plan.RECNO();
    return row;
}

bool appendPlanRow(data::SchemaServer &plan, const PlanRow &row)
{
    if (!plan.APPEND())
        return false;
    bool ok = plan.setValue(QStringLiteral("PRFPLID"), row.key).isValid();
    ok = plan.setValue(QStringLiteral("BARCODE"), row.barcode).isValid() && ok;
    ok = plan.setValue(QStringLiteral("VORNAME"), row.firstName).isValid() && ok;
    ok = plan.setValue(QStringLiteral("ZUNAME"), row.surname).isValid() && ok;
    ok = plan.setValue(kDatum, row.date).isValid() && ok;
    ok = plan.setValue(QStringLiteral("PRKOMM"), row.commission).isValid() && ok;
    ok = plan.setValue(QStringLiteral("SLOT"), row.slot).isValid() && ok;
    ok = plan.setValue(QStringLiteral("FACH"), row.subject).isValid() && ok;
    return plan.COMMIT() && ok;
}

QList<ExamDay> readDays()
{
    QList<ExamDay> days;
    data::DBPRUEFTAGE table;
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
        list.append({number(table, "PRKOM"), number(table, "FACH"), text(table, "BEZEICH").trimmed(),
                     text(table, "TAGE"), table.RECNO()});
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
    std::stable_sort(list.begin(), list.end(),
                     [](const Member &a, const Member &b) { return a.commission < b.commission; });
    return list;
}

QList<PlanRow> readPlanRows(data::SchemaServer &plan)
{
    QList<PlanRow> rows;
    if (!plan.USED())
        return rows;
    plan.CLEARFILTER();
    for (plan.GOTOP(); !plan.ISEOF(); plan.SKIP())
        rows.append(planRowFromRecord(plan));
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
    domain::selectCandidateOrder(table, QStringLiteral("1"));
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        Candidate c;
        c.barcode = text(table, "BARCODE");
        c.firstName = text(table, "VORNAME_S").trimmed();
        c.surname = text(table, "ZUNAME_S").trimmed();
        c.className = text(table, "KLASSE").trimmed();
        c.german = table.value(QStringLiteral("PDEU")).toBool();
        c.maths = table.value(QStringLiteral("PMAT")).toBool();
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
        const int bySurname = germancollation::compareText(a.surname, b.surname);
        return bySurname != 0 ? bySurname < 0 : germancollation::lessText(a.firstName, b.firstName);
    });
    return list;
}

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
    for (plan.GOTOP(); !plan.ISEOF() && !found; plan.SKIP())
        found = number(plan, "PRKOMM") == commission;
    plan.CLOSE();
    return found;
}

std::optional<int> createCommission(quint32 *recno)
{
    data::DBPRUEFKOMMISSION table;
    if (!table.USED() || !table.FLOCK())
        return std::nullopt;
    QList<int> numbers;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        numbers.append(number(table, "PRKOM"));
    const int next = nextCommissionNumber(numbers);
    std::optional<int> result;
    if (table.APPEND() && table.setValue(QStringLiteral("PRKOM"), next).isValid()
        && table.setValue(QStringLiteral("FACH"), 0).isValid() && table.COMMIT()) {
        result = next;
        if (recno)
            *recno = table.RECNO();
    }
    table.UNLOCK();
    table.CLOSE();
    return result;
}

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

bool deleteCommission(int commission)
{
    if (commission <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoCommission));
        return false;
    }
    if (hasPlannedExams(commission)
        && ask(QStringLiteral("Choose"), QString::fromUtf8(kMsgDeleteCommission)) != UserInterface::Answer::Yes)
        return false;
    deletePlanRows([commission](const PlanRow &row) { return row.commission == commission; });
    {
        data::DBPRUEFKOMMLEHRER members;
        if (members.USED()) {
            for (members.GOTOP(); !members.ISEOF(); members.SKIP())
                if (number(members, "PRKOM") == commission)
                    members.DELETE();
            members.CLOSE();
        }
    }
    data::DBPRUEFKOMMISSION table;
    if (!table.USED())
        return false;
    bool deleted = false;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        if (number(table, "PRKOM") == commission) {
            deleted = table.DELETE() || deleted;
            break;
        }
    }
    table.CLOSE();
    return deleted;
}

bool appendMember(int commission, const Teacher &teacher)
{
    if (commission <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoCommission));
        return false;
    }
    if (teacher.barcode.trimmed().isEmpty() && teacher.surname.trimmed().isEmpty()) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgNoTeacher));
        return false;
    }
    data::DBPRUEFKOMMLEHRER members;
    if (!members.USED() || !members.APPEND())
        return false;
    bool ok = members.setValue(QStringLiteral("PRKOM"), commission).isValid();
    ok = members.setValue(QStringLiteral("BARCODE"), teacher.barcode).isValid() && ok;
    ok = members.setValue(QStringLiteral("LEHRER"), memberName(teacher.surname, teacher.firstName)).isValid() && ok;
    ok = members.COMMIT() && ok;
    members.CLOSE();
    return ok;
}

bool removeDay(quint32 recno)
{
    data::DBPRUEFTAGE days;
    if (!days.USED() || !days.GOTO(recno) || days.ISEOF())
        return false;
    const QDate date = days.value(kDatum).toDate();
    bool planned = false;
    for (const PlanRow &row : readPlanRows())
        planned = planned || row.date == date;
    const QString question = planned
        ? QStringLiteral("Für den ") + dateText(date) + QStringLiteral(" sind schon Schüler zur Prüfung eingeplant.")
              + QStringLiteral("\r\nTrotzdem löschen?")
        : dateText(date) + QStringLiteral(" als Prüfungstag entfernen?");
    if (ask(QStringLiteral("Choose"), question) != UserInterface::Answer::Yes)
        return false;
    if (planned)
        deletePlanRows([date](const PlanRow &row) { return row.date == date; });
    const bool deleted = days.GOTO(recno) && days.DELETE();
    days.CLOSE();
    return deleted;
}

bool teacherClash(const QString &cellKey, const QList<Member> &members, const QList<PlanRow> &rows)
{
    const QString day = keyField(cellKey, 1);
    const QString slot = keyField(cellKey, 2);
    const int commission = keyNumber(cellKey, 4);
    bool clash = false;
    for (const Member &m : members) {
        if (m.commission != commission || m.barcode.trimmed().isEmpty())
            continue;
        for (const Member &o : members) {
            if (o.barcode != m.barcode || o.commission == m.commission)
                continue;
            const QString n = QString::number(o.commission);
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
    return !teacherClash(cellKey, readMembers(), readPlanRows());
}

} // namespace examplan
