/*
 * Spreads the candidates of one subject over the exam slots of its commissions and replaces the
 * subject's rows in the stored plan. runAutomaticAssignment locks the tables, reads them into an
 * AutoInput, checks the room and hands the input to RUN, which works in memory only. There a
 * candidate's SLOT and a slot's SCHUELER list point at each other and must change together. RUN
 * tries a free slot away from the day of the candidate's other exam, then a swap, then a slot on
 * that same day. Its rows go back into the table; leftovers and clashes go into the report.
 */
#include "examplan/autoassign.h"

#include "data/serverclasses.h"
#include "examplan/planchange.h"
#include "examplan/plantrace.h"
#include "platform/system/userinterface.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace examplan {

namespace {

QString names(const PRUEFPLANSCHUELERHELPERITEM &item)
{
    return item.VORNAME + u' ' + item.NACHNAME;
}

// The slot number is padded on the left to 11 characters: slot 3 becomes ten spaces and a 3.
QString where(const PRUEFPLANSLOTHELPERITEM &slot)
{
    return dateText(slot.DATUM) + QStringLiteral(" / ") + QStringLiteral("%1").arg(slot.SLOT, 11);
}

void traceRemembered(const char *what, const QDate &day, int slot, const PRUEFPLANSLOTHELPERITEM &item)
{
    planTrace(QStringLiteral("PRUEFPLANAUTOMATISCHEZUORDNUNG:GETNEXTSLOTITEM  %1: fremd: %2 / %3  -> %4")
                  .arg(QString::fromLatin1(what), dateText(day), QStringLiteral("%1").arg(slot, 11), where(item)));
}

const QString kTrace = QStringLiteral("PRUEFPLANAUTOMATISCHEZUORDNUNG:RUN  ");

} // namespace

// Sets both directions of the link. It does not take the candidate out of an earlier slot; the
// caller has to do that first, as the swap in RUN does.
void PRUEFPLANSLOTHELPERITEM::ADDSCHUELER(PRUEFPLANSCHUELERHELPERITEM *candidate)
{
    candidate->SLOT = this;
    SCHUELER.append(candidate);
}

PRUEFPLANSLOTHELPERITEM *HELPERPRUEFKOMMISSION::PUSH(PRUEFPLANSLOTHELPERITEM *item)
{
    mItems.append(item);
    return item;
}

// Takes from the front, so slots leave in the order in which PUSH received them; an empty queue
// gives nullptr.
PRUEFPLANSLOTHELPERITEM *HELPERPRUEFKOMMISSION::POP()
{
    return mItems.isEmpty() ? nullptr : mItems.takeFirst();
}

// One step of the SplitMix64 generator. The unsigned arithmetic wraps at 64 bits, and the sequence
// depends on the seed alone, so a plan can be repeated.
double PlanRandom::next()
{
    mState += 0x9E3779B97F4A7C15ull;
    quint64 z = mState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 53 bits, which a double holds exactly; dividing by 2 to the 53rd gives a
    // value from 0 up to but not including 1.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

// A section without entries is left out together with its heading, so a plan with nothing to
// report gives an empty text.
QString AutoResult::report() const
{
    QStringList parts;
    if (!unplacedText.isEmpty())
        parts << QStringLiteral("Nicht zugeordnet:\r\n") + unplacedText;
    if (!sameTime.isEmpty())
        parts << QStringLiteral("Zur gleichen Zeit wie die andere mündliche Prüfung eingeplant:\r\n")
                + sameTime.join(QStringLiteral("\r\n"));
    if (!teacherClashes.isEmpty())
        parts << QStringLiteral("Doppelt eingeplante Lehrkräfte:\r\n") + teacherClashes.join(QStringLiteral("\r\n"));
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// Counts slots, not seats: each commission of the subject adds the slots of every day it examines
// on. Two commissions on the same two days of 10 slots give 40. A negative slot count adds
// nothing.
int PRUEFPLANAUTOMATISCHEZUORDNUNG::places(const AutoInput &input)
{
    int total = 0;
    for (const ExamDay &day : input.days)
        for (const Commission &c : input.commissions)
            if (c.subject == input.subject && daysContain(c.days, day.date))
                total += qMax(0, day.slotCount);
    return total;
}

// With 40 places and 2 candidates per slot, 80 candidates pass and 81 do not. The product is taken
// in 64 bits so that it cannot overflow an int. Only totals are compared: candidates without a
// barcode count as well, though RUN does not place them.
bool PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(const AutoInput &input, int count)
{
    return qint64(input.candidates.size()) <= qint64(count) * places(input);
}

// Looks only at days on which a commission of the subject examines and returns the first one above
// kMaxSlot; an invalid date means there is none.
QDate PRUEFPLANAUTOMATISCHEZUORDNUNG::dayWithTooManySlots(const AutoInput &input)
{
    for (const ExamDay &day : input.days)
        for (const Commission &c : input.commissions)
            if (c.subject == input.subject && daysContain(c.days, day.date) && day.slotCount > kMaxSlot)
                return day.date;
    return QDate();
}

// Builds one queue of slots per commission, by day and slot number, and then deals them out in
// turn. If commission 1 has slots 1 to 3 and commission 2 only slot 1, the order is 1/1, 2/1, 1/2,
// 1/3 (commission/slot). Later searches take the first fitting slot, so this order spreads
// candidates over the commissions.
std::vector<std::unique_ptr<PRUEFPLANSLOTHELPERITEM>> PRUEFPLANAUTOMATISCHEZUORDNUNG::_GETSLOTS(const AutoInput &input) const
{
    std::vector<std::unique_ptr<PRUEFPLANSLOTHELPERITEM>> owned;
    QList<HELPERPRUEFKOMMISSION> queues;
    for (const Commission &c : input.commissions) {
        if (c.subject != input.subject)
            continue;
        queues.append(HELPERPRUEFKOMMISSION(c.number));
        for (const ExamDay &day : input.days) {
            if (!daysContain(c.days, day.date))
                continue;
            for (int s = 1; s <= day.slotCount; ++s) {
                auto item = std::make_unique<PRUEFPLANSLOTHELPERITEM>();
                item->PRKOMM = c.number;
                item->DATUM = day.date;
                item->SLOT = s;
                item->PRFPLID = planKey(day.date, s, input.subject, c.number);
                queues.last().PUSH(item.get());
                owned.push_back(std::move(item));
            }
        }
    }
    // The list owns the items in rotation order.
    QHash<PRUEFPLANSLOTHELPERITEM *, qsizetype> position;
    // The queues hold plain pointers, so this index finds the owning entry to move. Moving a
    // unique_ptr does not move the item, and the emptied entry stays in place, so the other
    // positions remain right.
    for (size_t i = 0; i < owned.size(); ++i)
        position.insert(owned[i].get(), qsizetype(i));
    std::vector<std::unique_ptr<PRUEFPLANSLOTHELPERITEM>> slotList;
    slotList.reserve(owned.size());
    // Each round takes at most one slot from every queue; the first round that gives nothing ends
    // the loop.
    for (;;) {
        bool gave = false;
        for (HELPERPRUEFKOMMISSION &queue : queues) {
            if (queue.ITEMCOUNT() > 0) {
                PRUEFPLANSLOTHELPERITEM *item = queue.POP();
                slotList.push_back(std::move(owned[size_t(position.value(item))]));
                gave = true;
            }
        }
        if (!gave)
            break;
    }
    return slotList;
}

std::vector<std::unique_ptr<PRUEFPLANSCHUELERHELPERITEM>> PRUEFPLANAUTOMATISCHEZUORDNUNG::_GETSCHUELERITEMS(
    const AutoInput &input)
{
    // Seeding anew on each call makes the same candidates in the same order come out in the same
    // shuffled order.
    mRandom.seed(0);
    std::vector<std::unique_ptr<PRUEFPLANSCHUELERHELPERITEM>> items;
    for (const AutoCandidate &c : input.candidates) {
        auto item = std::make_unique<PRUEFPLANSCHUELERHELPERITEM>();
        item->BARCODE = c.barcode;
        item->VORNAME = c.firstName.trimmed();
        item->NACHNAME = c.surname.trimmed();
        item->RANDNR = mRandom.next();
        // Without this test a candidate with no barcode would match a row that has none either and
        // take over its date.
        if (!c.barcode.trimmed().isEmpty()) {
            for (const PlanRow &row : input.otherRows) {
                if (row.barcode.trimmed() == c.barcode.trimmed()) {
                    // The first row found for the barcode wins; its key supplies day and slot
                    // number of the other exam. A candidate without such a row keeps the item's
                    // initial values.
                    item->FREMDPRUEFDATUM = dateFromDigits(keyField(row.key, 1));
                    item->FREMDPRUEFSLOT = keyNumber(row.key, 2);
                    break;
                }
            }
        }
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a->RANDNR < b->RANDNR; });
    return items;
}

// Finds the commission with the fewest candidates so far. Slots still empty add 0, so an unused
// commission takes part too. On a tie the one standing first in slotList wins: tallies of 2, 1 and
// 1 for commissions 1, 2 and 3 give 2. An empty list gives 0.
int PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTPRKOM(const QList<PRUEFPLANSLOTHELPERITEM *> &slotList)
{
    // QHash has no dependable iteration order; this list keeps the order of first appearance, on
    // which the tie rule rests.
    QList<int> order;
    QHash<int, int> tally;
    for (const PRUEFPLANSLOTHELPERITEM *slot : slotList) {
        if (!tally.contains(slot->PRKOMM))
            order.append(slot->PRKOMM);
        tally[slot->PRKOMM] += int(slot->SCHUELER.size());
    }
    int minimum = 999999;
    int result = 0;
    for (int commission : order) {
        if (tally.value(commission) < minimum) {
            minimum = tally.value(commission);
            result = commission;
        }
    }
    planTrace(QStringLiteral("PRUEFPLANAUTOMATISCHEZUORDNUNG:GETNEXTPRKOM  Return: %1").arg(result, 11));
    return result;
}

// Picks a slot with room in this order of preference: the least used commission on another day,
// any commission on another day, the same day at another slot, the same day and slot. Within each
// group the first in slotList wins. The two same-day groups are open only to a call with a slot
// number above 0.
PRUEFPLANSLOTHELPERITEM *PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM(
    const QList<PRUEFPLANSLOTHELPERITEM *> &slotList, const QDate &day, int slot, int capacity)
{
    const int best = GETNEXTPRKOM(slotList);
    PRUEFPLANSLOTHELPERITEM *bestFound = nullptr;
    PRUEFPLANSLOTHELPERITEM *otherDay = nullptr;
    PRUEFPLANSLOTHELPERITEM *sameDay = nullptr;
    PRUEFPLANSLOTHELPERITEM *sameTime = nullptr;
    for (PRUEFPLANSLOTHELPERITEM *item : slotList) {
        if (item->SCHUELER.size() >= capacity)
            continue;
        // An invalid day means the candidate has no other exam, so every slot with room counts as
        // lying on another day.
        if (item->DATUM != day || !day.isValid()) {
            if (item->PRKOMM == best) {
                bestFound = item;
                traceRemembered("bestFound", day, slot, *item);
                break;
            }
            if (!otherDay) {
                otherDay = item;
                traceRemembered("FremdKom", day, slot, *item);
            }
        } else if (item->SLOT == slot) {
            if (!sameTime) {
                sameTime = item;
                traceRemembered("Not", day, slot, *item);
            }
        } else if (!sameDay) {
            sameDay = item;
            traceRemembered("SameDate", day, slot, *item);
        }
    }
    if (bestFound)
        return bestFound;
    if (otherDay)
        return otherDay;
    // RUN passes 0 until its last attempt, and then a day that is shared with the other exam is
    // refused. With the other exam in slot 3 and room in slots 3 and 5 of that day, the last
    // attempt gets 5; it gets 3 only when nothing else has room.
    if (slot > 0)
        return sameDay ? sameDay : sameTime;
    return nullptr;
}

PRUEFPLANSCHUELERHELPERITEM *PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSCHUELERITEM(
    const QList<PRUEFPLANSCHUELERHELPERITEM *> &candidates, const QDate &day)
{
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        PRUEFPLANSCHUELERHELPERITEM *item = candidates[i];
        if (!item->SLOT && (!item->FREMDPRUEFDATUM.isValid() || item->FREMDPRUEFDATUM != day))
            return item;
    }
    return nullptr;
}

AutoResult PRUEFPLANAUTOMATISCHEZUORDNUNG::RUN(const AutoInput &input, int count)
{
    const std::vector<std::unique_ptr<PRUEFPLANSLOTHELPERITEM>> ownedSlots = _GETSLOTS(input);
    const std::vector<std::unique_ptr<PRUEFPLANSCHUELERHELPERITEM>> ownedCandidates = _GETSCHUELERITEMS(input);
    // Plain pointers for searching; the two vectors above own the items and have to live until the
    // rows are built at the end.
    QList<PRUEFPLANSLOTHELPERITEM *> slotList;
    for (const auto &s : ownedSlots)
        slotList.append(s.get());

    AutoResult result;
    for (const auto &owned : ownedCandidates) {
        PRUEFPLANSCHUELERHELPERITEM *x = owned.get();
        if (x->BARCODE.trimmed().isEmpty())
            continue;  // cannot be planned: no key to write
        const QDate d = x->FREMDPRUEFDATUM;
        if (PRUEFPLANSLOTHELPERITEM *s = GETNEXTSLOTITEM(slotList, d, 0, count)) {
            s->ADDSCHUELER(x);
            planTrace(kTrace + QStringLiteral("direkt gefunden für ") + names(*x) + QStringLiteral("  ") + where(*s));
            continue;
        }
        bool swapped = false;
        // No slot on a suitable day has room now, so someone has to move. Suppose x has the other
        // exam on Monday and only Monday has room, while y sits on Tuesday and has the other exam
        // on Wednesday: y moves to Monday and x takes the place on Tuesday.
        for (PRUEFPLANSLOTHELPERITEM *s : slotList) {
            if (d.isValid() && s->DATUM == d)
                continue;
            for (qsizetype i = 0; i < s->SCHUELER.size(); ++i) {
                PRUEFPLANSCHUELERHELPERITEM *y = s->SCHUELER[i];
                // The slot s is full, or the first attempt would have given it to x; so t is
                // always a different slot.
                PRUEFPLANSLOTHELPERITEM *t = GETNEXTSLOTITEM(slotList, y->FREMDPRUEFDATUM, 0, count);
                if (!t) {
                    planTrace(kTrace + QStringLiteral("ErsatzSlot für ") + names(*x) + QStringLiteral("  nicht gefunden"));
                    continue;
                }
                planTrace(kTrace + QStringLiteral("ErsatzSlot für ") + names(*x) + QStringLiteral("  gefunden ")
                          + where(*t));
                // y leaves s before joining t, so y is listed once and s stays within its capacity
                // when x comes in. The list changes while it is being walked, which is why the
                // loop is left straight after the swap.
                s->SCHUELER.removeAt(i);
                t->ADDSCHUELER(y);
                s->ADDSCHUELER(x);
                planTrace(kTrace + QStringLiteral("getauscht ") + names(*x) + QStringLiteral("  ") + where(*s));
                swapped = true;
                break;
            }
            if (swapped)
                break;
        }
        if (swapped)
            continue;
        // Passing the real slot number of the other exam opens its day as well, with the very same
        // slot as the last choice.
        if (PRUEFPLANSLOTHELPERITEM *s = GETNEXTSLOTITEM(slotList, d, x->FREMDPRUEFSLOT, count)) {
            s->ADDSCHUELER(x);
            planTrace(kTrace + QStringLiteral("Notnagel ") + names(*x) + QStringLiteral("  ") + where(*s));
        }
    }

    QStringList unplacedLines;
    for (const auto &owned : ownedCandidates) {
        const PRUEFPLANSCHUELERHELPERITEM &x = *owned;
        // Also catches the candidates skipped above for lack of a barcode: they never got a slot
        // and are reported by name.
        if (!x.SLOT) {
            result.unplaced << names(x);
            unplacedLines << QStringLiteral("Prüfling '") + names(x) + QStringLiteral(" konnte nicht zugeordnet werden.");
            continue;
        }
        PlanRow row;
        row.key = x.SLOT->PRFPLID;
        row.barcode = x.BARCODE;
        row.firstName = x.VORNAME;
        row.surname = x.NACHNAME;
        row.date = x.SLOT->DATUM;
        row.commission = x.SLOT->PRKOMM;
        row.slot = x.SLOT->SLOT;
        row.subject = input.subject;
        result.rows.append(row);
        // Only the last attempt can lead here, since the first one and the swap keep off the day
        // of the other exam.
        if (x.FREMDPRUEFDATUM.isValid() && x.SLOT->DATUM == x.FREMDPRUEFDATUM && x.SLOT->SLOT == x.FREMDPRUEFSLOT)
            result.sameTime << names(x) + QStringLiteral(" (") + dateText(x.SLOT->DATUM) + u' '
                    + slotStartTimeOf(input, x.SLOT->DATUM, x.SLOT->SLOT) + u')';
    }
    result.unplacedText = unplacedLines.join(QStringLiteral("\r\n"));
    // Clashes are looked for across all subjects, so the rows of the other subjects are joined
    // with the new ones.
    QList<PlanRow> whole = input.otherRows;
    whole.append(result.rows);
    result.teacherClashes = teacherClashLines(whole, input.members, input.commissions, input.days);
    return result;
}

QString slotStartTimeOf(const AutoInput &input, const QDate &day, int slot)
{
    for (const ExamDay &d : input.days)
        if (d.date == day)
            return slotStartTime(d, slot);
    return QStringLiteral("??");
}

// Reports each teacher who sits on two or more commissions that examine on the same day at the
// same slot number. A teacher in commissions 1 and 4 gets one line for slot 3 if both have a row
// there. Slots are compared by number, not by clock time; break rows and members without a barcode
// are left out.
QStringList teacherClashLines(const QList<PlanRow> &rows, const QList<Member> &members,
                              const QList<Commission> &commissions, const QList<ExamDay> &days)
{
    // Commissions that examine at each (day, slot number).
    QMap<QPair<QString, int>, QList<int>> busy;
    for (const PlanRow &row : rows) {
        if (isBreakKey(row.key))
            continue;
        // The first row for a day and slot creates an empty list here. Several candidates may
        // share a slot, so a commission is entered only once, or it would look like a clash with
        // itself.
        QList<int> &at = busy[qMakePair(keyField(row.key, 1), keyNumber(row.key, 2))];
        const int commission = keyNumber(row.key, 4);
        if (!at.contains(commission))
            at.append(commission);
    }
    auto nameOf = [&commissions](int number) {
        for (const Commission &c : commissions)
            if (c.number == number)
                return c.name.isEmpty() ? QString::number(number) : c.name;
        return QString::number(number);
    };
    QStringList lines;
    QStringList barcodes;
    for (const Member &m : members)
        if (!m.barcode.trimmed().isEmpty() && !barcodes.contains(m.barcode.trimmed()))
            barcodes << m.barcode.trimmed();
    for (const QString &barcode : barcodes) {
        QList<int> seats;
        QString teacher;
        for (const Member &m : members) {
            if (m.barcode.trimmed() != barcode)
                continue;
            teacher = m.name;
            if (!seats.contains(m.commission))
                seats.append(m.commission);
        }
        // A teacher with a single commission cannot clash, however often that commission examines.
        if (seats.size() < 2)
            continue;
        for (auto it = busy.cbegin(); it != busy.cend(); ++it) {
            QStringList where;
            QList<int> busyHere = it.value();
            // Sorts a copy, so the names in a line follow the commission numbers and not the order
            // of the rows.
            std::sort(busyHere.begin(), busyHere.end());
            for (int commission : busyHere)
                if (seats.contains(commission))
                    where << nameOf(commission);
            if (where.size() < 2)
                continue;
            const QDate day = dateFromDigits(it.key().first);
            QString time = QStringLiteral("??");
            for (const ExamDay &d : days)
                if (d.date == day)
                    time = slotStartTime(d, it.key().second);
            lines << QStringLiteral("%1: %2 %3 Uhr in %4").arg(teacher, dateText(day), time,
                                                                where.join(QStringLiteral(" und ")));
        }
    }
    return lines;
}

AutoInput readAutoInput(int subject)
{
    AutoInput input;
    input.subject = subject;
    input.days = readDays();
    input.commissions = readCommissions();
    for (const Candidate &c : readCandidates(subject))
        input.candidates.append({c.barcode, c.firstName, c.surname});
    // The subject's own rows are left out because the run replaces them; those of the other
    // subjects supply the other exams and the teacher clashes.
    for (const PlanRow &row : readPlanRows())
        if (row.subject != subject)
            input.otherRows.append(row);
    input.members = readMembers();
    return input;
}

AutoRun runAutomaticAssignment(int subject, int count)
{
    // The plan is computed and written under the locks of every table it
    // is made of, so no other workstation changes days, commissions or
    // members in between; the messages come after the locks are let go.
    AutoRun run;
    QDate tooLong;
    bool tooFew = false;
    {
        PlanChange change;
        if (!change.lock({PlanTable::Days, PlanTable::Commissions, PlanTable::Members, PlanTable::Rows})) {
            run.failure = change.failure();
            return run;
        }
        const AutoInput input = readAutoInput(subject);
        tooLong = PRUEFPLANAUTOMATISCHEZUORDNUNG::dayWithTooManySlots(input);
        // Tested only when no day is too long, so the user gets at most one of the two messages.
        tooFew = !tooLong.isValid() && !PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, count);
        if (!tooLong.isValid() && !tooFew) {
            PRUEFPLANAUTOMATISCHEZUORDNUNG assignment;
            AutoResult result = assignment.RUN(input, count);
            data::SchemaServer &plan = change.table(PlanTable::Rows);
            // Record numbers are gathered first and removed afterwards, so that the removal does
            // not disturb the cursor of the walk. The filter is cleared beforehand so that no row
            // of the subject stays hidden.
            QList<quint32> old;
            plan.CLEARFILTER();
            for (plan.GOTOP(); !plan.ISEOF(); plan.SKIP())
                if (plan.value(QStringLiteral("FACH")).toInt() == subject)
                    old.append(plan.RECNO());
            bool ok = true;
            // Once a step fails, the && skips all further removals and, in the next loop, all
            // insertions.
            for (quint32 recno : old)
                ok = ok && change.remove(PlanTable::Rows, recno);
            for (const PlanRow &row : result.rows)
                ok = ok && change.appendRow(row);
            run.failure = change.failure();
            // The result is handed over only when every removal and insertion succeeded, so a
            // caller never reports a plan that was not written in full.
            if (ok && !run.failure)
                run.result = std::move(result);
        }
    }
    if (tooLong.isValid())
        UserInterface::current().warning(
            QStringLiteral("Hinweis"),
            QStringLiteral("Der Prüfungstag %1 hat mehr als 99 Slots. Bitte zuerst die Anzahl der Slots verringern.")
                .arg(dateText(tooLong)));
    else if (tooFew)
        UserInterface::current().warning(QStringLiteral("Attention"), QString::fromUtf8(kMsgTooFewSlots));
    return run;
}

} // namespace examplan
