/*
 * Tests the automatic assignment of candidates to exam slots, from its single steps up to a run on
 * the stored tables. Helpers build an AutoInput of days, commissions, candidates and the other
 * subject's rows; RUN turns it into an AutoResult whose rows carry keys of the form
 * date_slot_subject_commission, which placement flattens for comparison. A run shuffles its
 * candidates, so scenarios that depend on who comes first pass them through inDrawingOrder. A
 * seeded property test checks the rules on random plans, and the table tests check what a run
 * replaces and what a refusal leaves alone.
 */
#include "examplan/autoassign.h"

#include "planfixtures.h"

#include <QRandomGenerator>
#include <QSet>

using namespace examplan;

namespace {

const QDate kMon(2026, 6, 15);
const QDate kTue(2026, 6, 16);
const QDate kWed(2026, 6, 17);

// Slot 1 begins at the 08:00 given here, which is the time the same-time and teacher clash reports
// are expected to print.
ExamDay examDay(const QDate &date, int slotCount)
{
    return plantest::day("08:00", 20, slotCount, {}, {}, {}, date);
}

// The day list may be empty or name dates the plan lacks; such entries give no places.
Commission commission(int number, int subject, const QList<QDate> &days)
{
    Commission c;
    c.number = number;
    c.subject = subject;
    c.name = QStringLiteral("K%1").arg(number);
    for (const QDate &d : days)
        c.days += dayEntry(d);
    return c;
}

// Pads n to seven digits, so 12 becomes 0000012. placement and randomOrder read the number back
// with toInt(), which works in base 10 and ignores the leading zeros.
AutoCandidate candidate(int n)
{
    return {QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("Vor%1").arg(n),
            QStringLiteral("Nach%1").arg(n)};
}

// The other subject's row of candidate n.
PlanRow otherExam(int n, const QDate &day, int slot, int commissionNumber = 9)
{
    PlanRow row;
    // The key is built from the same day, slot and commission as the fields below, so the two
    // agree unless a test replaces one of them.
    row.key = planKey(day, slot, kMaths, commissionNumber);
    row.barcode = candidate(n).barcode;
    row.date = day;
    row.slot = slot;
    row.subject = kMaths;
    row.commission = commissionNumber;
    return row;
}

// "barcode-number -> key" of every row, in candidate number order.
QStringList placement(const AutoResult &result)
{
    QStringList lines;
    for (const PlanRow &row : result.rows)
        lines << QString::number(row.barcode.toInt()) + QStringLiteral("->") + row.key;
    // Sorts as text, which puts 10 between 1 and 2. The written-out expectations use at most five
    // candidates, and the property test compares two lists sorted the same way.
    lines.sort();
    return lines;
}

// The candidates' positions in the run's random order: order[i] is the
// input index of the i-th candidate drawn.
QList<int> randomOrder(int count)
{
    AutoInput input;
    for (int i = 0; i < count; ++i)
        input.candidates << candidate(i + 1);
    // The scenarios rest on a fresh object shuffling equally many candidates the same way each
    // time, whoever they are. A shuffle that depended on names or barcodes would break
    // inDrawingOrder.
    PRUEFPLANAUTOMATISCHEZUORDNUNG run;
    QList<int> order;
    // Barcodes count from 1 and input positions from 0, hence the - 1.
    for (const auto &item : run._GETSCHUELERITEMS(input))
        order << item->BARCODE.toInt() - 1;
    return order;
}

// Input whose candidates are given in the order they will be drawn: the
// run's shuffle is undone so that the scenario reads in drawing order.
QList<AutoCandidate> inDrawingOrder(const QList<AutoCandidate> &wanted)
{
    const QList<int> order = randomOrder(int(wanted.size()));
    QList<AutoCandidate> input(wanted.size());
    // If the draw takes input positions 2, 0, 1, then wanted[0] is stored at 2, wanted[1] at 0 and
    // wanted[2] at 1, and the draw hands them out as wanted[0], wanted[1], wanted[2].
    for (qsizetype i = 0; i < order.size(); ++i)
        input[order[i]] = wanted[i];
    // The barcodes stay with their candidates; positions in the file change.
    return input;
}

} // namespace

// places counts slots, not seats: one commission on a day of three slots gives 3. With two
// candidates per slot the limit is 3 * 2 = 6, so six pass CHECK and the seventh tips it over.
TEST(AutoAssign, SixCandidatesFillThreeSlotsOfTwoSevenAreRefused)
{
    // The subject is not set here or in the other fixed scenarios; the expected keys, with 1 in
    // third place, show that it defaults to German.
    AutoInput input;
    input.days = {examDay(kMon, 3)};
    input.commissions = {commission(1, kGerman, {kMon})};
    for (int i = 1; i <= 6; ++i)
        input.candidates << candidate(i);
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::places(input), 3);
    EXPECT_TRUE(PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, 2));
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 2);
    ASSERT_EQ(result.rows.size(), 6);
    QMap<QString, int> perCell;
    for (const PlanRow &row : result.rows)
        ++perCell[row.key];
    EXPECT_EQ(perCell.value("20260615_1_1_1"), 2);
    EXPECT_EQ(perCell.value("20260615_2_1_1"), 2);
    EXPECT_EQ(perCell.value("20260615_3_1_1"), 2);
    EXPECT_TRUE(result.report().isEmpty());

    input.candidates << candidate(7);
    EXPECT_FALSE(PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, 2));
    // With 0 per slot the capacity is 3 * 0 = 0, so the seven candidates are refused, while an
    // empty list still fits.
    EXPECT_FALSE(PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, 0));
    input.candidates.clear();
    EXPECT_TRUE(PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, 0)) << "no candidates: nothing to place";
}

TEST(AutoAssign, CommissionsWithoutUsableDaysGiveNoPlaces)
{
    AutoInput input;
    input.days = {examDay(kMon, 4)};
    // Each commission fails for its own reason: the first has no days, the second sits on a day
    // that is not in the plan, and the third examines the other subject.
    input.commissions = {commission(1, kGerman, {}), commission(2, kGerman, {kTue}), commission(3, kMaths, {kMon})};
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::places(input), 0);
    EXPECT_TRUE(PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1).rows.isEmpty());
}

TEST(AutoAssign, SlotsRotateOverTheCommissions)
{
    AutoInput input;
    input.days = {examDay(kMon, 2), examDay(kTue, 1)};
    input.commissions = {commission(1, kGerman, {kMon, kTue}), commission(2, kGerman, {kMon}),
                         commission(3, kMaths, {kMon})};
    QStringList keys;
    for (const auto &slot : PRUEFPLANAUTOMATISCHEZUORDNUNG()._GETSLOTS(input))
        keys << slot->PRFPLID;
    // The order is day, then slot, then commission, so slot 1 of both commissions comes before
    // slot 2 of either. Tuesday has one entry because commission 2 sits on Monday only, and the
    // maths commission adds none.
    EXPECT_EQ(keys, QStringList({"20260615_1_1_1", "20260615_1_1_2", "20260615_2_1_1", "20260615_2_1_2",
                                 "20260616_1_1_1"}));
}

TEST(AutoAssign, ThreeCandidatesGoToK1S1K2S1K1S2)
{
    AutoInput input;
    input.days = {examDay(kMon, 2)};
    input.commissions = {commission(1, kGerman, {kMon}), commission(2, kGerman, {kMon})};
    input.candidates = inDrawingOrder({candidate(1), candidate(2), candidate(3)});
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    // Candidate 1 makes commission 1 the busier, so candidate 2 goes to commission 2. Both then
    // hold one, the tie falls to commission 1, and as its slot 1 is full at one per slot,
    // candidate 3 gets slot 2.
    EXPECT_EQ(placement(result), QStringList({"1->20260615_1_1_1", "2->20260615_1_1_2", "3->20260615_2_1_1"}));
}

TEST(AutoAssign, ACommissionsFirstSlotFillsBeforeItsSecond)
{
    AutoInput input;
    input.days = {examDay(kMon, 2)};
    input.commissions = {commission(1, kGerman, {kMon}), commission(2, kGerman, {kMon})};
    input.candidates = inDrawingOrder({candidate(1), candidate(2), candidate(3), candidate(4), candidate(5)});
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 2);
    // At two per slot the first four alternate between the commissions and fill slot 1 of both.
    // Only the fifth finds slot 1 of commission 1 full and opens slot 2.
    EXPECT_EQ(placement(result), QStringList({"1->20260615_1_1_1", "2->20260615_1_1_2", "3->20260615_1_1_1",
                                              "4->20260615_1_1_2", "5->20260615_2_1_1"}));
}

TEST(AutoAssign, TheOtherDayIsPreferredEvenOverTheLeastLoadedCommission)
{
    // K1 sits on Monday, K2 on Tuesday. After candidate 1 went to K1, K2 is
    // the least loaded; candidate 2, whose maths exam is on Tuesday, still
    // goes to Monday.
    AutoInput input;
    input.days = {examDay(kMon, 2), examDay(kTue, 2)};
    input.commissions = {commission(1, kGerman, {kMon}), commission(2, kGerman, {kTue})};
    input.candidates = inDrawingOrder({candidate(1), candidate(2)});
    input.otherRows = {otherExam(2, kTue, 1)};
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    // Candidate 2 lands in slot 2 because candidate 1 already fills Monday's slot 1 at one per
    // slot.
    EXPECT_EQ(placement(result), QStringList({"1->20260615_1_1_1", "2->20260615_2_1_1"}));

    // Directly: the least-loaded commission has room only on the day D.
    PRUEFPLANSLOTHELPERITEM onD{"20260615_1_1_1", kMon, 1, 1, {}};
    PRUEFPLANSLOTHELPERITEM elsewhere{"20260616_1_1_2", kTue, 1, 2, {}};
    PRUEFPLANSCHUELERHELPERITEM someone;
    // One candidate here makes commission 2 the busier, so GETNEXTPRKOM answers 1, whose single
    // slot lies on Monday.
    elsewhere.ADDSCHUELER(&someone);
    const QList<PRUEFPLANSLOTHELPERITEM *> list{&onD, &elsewhere};
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTPRKOM(list), 1);
    // After the list come the day D to avoid, the slot number N of the other exam on that day, and
    // the candidates allowed per slot. At two per slot elsewhere still has a seat, so it beats the
    // empty onD.
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM(list, kMon, 0, 2), &elsewhere);
    // An empty date rules out no day, so the load alone decides and commission 1 wins.
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM(list, QDate(), 0, 2), &onD);
    // At one per slot elsewhere is full and only D is left. N = 0 refuses it; N = 1 in the next
    // check accepts it, although onD is slot 1 itself.
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM(list, kMon, 0, 1), nullptr) << "N = 0 never takes D";
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM(list, kMon, 1, 1), &onD) << "the same time, last";
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSLOTITEM({}, kMon, 1, 1), nullptr);
    // 0 means that there is no commission to choose.
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTPRKOM({}), 0);
}

// Monday and Tuesday have one slot each. Candidate 1 is drawn first and
// takes Monday. Candidate 2's maths exam is on Tuesday, where the only free
// slot is: 1, whose own maths exam is on Wednesday, moves to Tuesday and 2
// takes Monday.
TEST(AutoAssign, APlacedCandidateMakesRoomInTheSwap)
{
    AutoInput input;
    input.days = {examDay(kMon, 1), examDay(kTue, 1)};
    input.commissions = {commission(1, kGerman, {kTue, kMon})};
    input.candidates = inDrawingOrder({candidate(1), candidate(2)});
    input.otherRows = {otherExam(1, kWed, 1), otherExam(2, kTue, 1)};
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    EXPECT_EQ(placement(result), QStringList({"1->20260616_1_1_1", "2->20260615_1_1_1"}));
    EXPECT_TRUE(result.sameTime.isEmpty());

    // When 1's maths exam is on Tuesday too, nobody can move: the last
    // resort puts 2 on Tuesday at the time of its maths exam, and says so.
    input.otherRows = {otherExam(1, kTue, 2), otherExam(2, kTue, 1)};
    const AutoResult lastResort = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    EXPECT_EQ(placement(lastResort), QStringList({"1->20260615_1_1_1", "2->20260616_1_1_1"}));
    // The maths exam of candidate 2 is in slot 1 too, hence 08:00 in the text. The candidate is
    // still planned; sameTime only adds the notice.
    EXPECT_EQ(lastResort.sameTime, QStringList({"Vor2 Nach2 (16.06.2026 08:00)"}));
}

// The choice for a candidate without another oral exam: it is searched for
// with its own empty date, so it can make room.
TEST(AutoAssign, ACandidateWithoutOtherExamIsMovedWithItsOwnEmptyDate)
{
    AutoInput input;
    input.days = {examDay(kMon, 1), examDay(kTue, 1)};
    input.commissions = {commission(1, kGerman, {kMon, kTue})};
    input.candidates = inDrawingOrder({candidate(1), candidate(2)});
    // Only candidate 2 has a row here, so candidate 1 has no day to avoid and may sit on either
    // date.
    input.otherRows = {otherExam(2, kTue, 3)};
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    // Candidate 1 was drawn first but ends on Tuesday: it has given Monday up to candidate 2,
    // whose maths exam makes Tuesday the day to avoid.
    EXPECT_EQ(placement(result), QStringList({"1->20260616_1_1_1", "2->20260615_1_1_1"}));
}

TEST(AutoAssign, TheLastResortTakesAnotherSlotOfTheDayThenTheSameTime)
{
    AutoInput input;
    input.days = {examDay(kMon, 2)};
    input.commissions = {commission(1, kGerman, {kMon})};
    // A single candidate has only one possible drawing order, so inDrawingOrder is not needed.
    input.candidates = {candidate(1)};
    input.otherRows = {otherExam(1, kMon, 1)};
    AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    // The maths exam takes slot 1 of the only day, so the run moves to slot 2 and has no same time
    // to report.
    EXPECT_EQ(placement(result), QStringList({"1->20260615_2_1_1"}));
    EXPECT_TRUE(result.sameTime.isEmpty());

    // With slot 2 gone, only the time of the maths exam is left: the candidate is planned there
    // and named in sameTime and in the report.
    input.days = {examDay(kMon, 1)};
    result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    EXPECT_EQ(placement(result), QStringList({"1->20260615_1_1_1"}));
    EXPECT_EQ(result.sameTime, QStringList({"Vor1 Nach1 (15.06.2026 08:00)"}));
    EXPECT_TRUE(result.report().contains("Vor1 Nach1 (15.06.2026 08:00)"));
}

TEST(AutoAssign, UnplacedCandidatesAreReported)
{
    AutoInput input;
    input.days = {examDay(kMon, 2)};
    input.commissions = {commission(1, kGerman, {kMon})};
    // The second candidate's barcode is only blanks, which keeps it out of the plan although seats
    // are free.
    input.candidates = {candidate(1), {QStringLiteral("       "), QStringLiteral("Lea"), QStringLiteral("Leer")}};
    // A maths exam in a break cell gives no slot number to fall back on.
    PlanRow inBreak = otherExam(1, kMon, 0);
    // Candidate 1 is thus known to have an exam on Monday, but without a slot number. That is the
    // N = 0 case of GETNEXTSLOTITEM: the day is refused even though both of its slots are empty.
    inBreak.key = breakKey(kMon, 1, kMaths, 9);
    input.otherRows = {inBreak};
    input.days = {examDay(kMon, 2)};
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    EXPECT_TRUE(result.rows.isEmpty());
    EXPECT_EQ(result.unplaced.size(), 2);
    EXPECT_TRUE(result.unplacedText.contains("Prüfling 'Lea Leer konnte nicht zugeordnet werden."));
    EXPECT_TRUE(result.unplacedText.contains("Prüfling 'Vor1 Nach1 konnte nicht zugeordnet werden."));
    // Two messages but one line break: CRLF separates them and does not end the last one.
    EXPECT_EQ(result.unplacedText.count("\r\n"), 1);
}

TEST(AutoAssign, TeachersInTwoBusyCommissionsAreReported)
{
    AutoInput input;
    input.days = {examDay(kMon, 1)};
    input.commissions = {commission(1, kGerman, {kMon}), commission(9, kMaths, {kMon})};
    input.candidates = {candidate(1)};
    // Makes commission 9 busy in slot 1 through the other subject's plan; the run itself puts
    // candidate 1 into commission 1 at the same time. A clash needs both.
    input.otherRows = {otherExam(2, kMon, 1, 9)};
    Member a;
    a.commission = 1;
    a.barcode = "T1";
    a.name = "Müller, Anna";
    Member b = a;
    b.commission = 9;
    // Two members with empty barcode and name sit in the same two commissions. Matching them as
    // one teacher would add a second clash to the list.
    Member empty;
    empty.commission = 1;
    Member empty9 = empty;
    empty9.commission = 9;
    input.members = {a, b, empty, empty9};
    const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, 1);
    EXPECT_EQ(result.teacherClashes, QStringList({"Müller, Anna: 15.06.2026 08:00 Uhr in K1 und K9"}))
        << qPrintable(result.teacherClashes.join(u'/'));
}

TEST(AutoAssign, ADayWithMoreThan99SlotsIsNamed)
{
    AutoInput input;
    input.days = {examDay(kMon, 2), examDay(kTue, 120)};
    // The 120 slots on Tuesday do not count while only a maths commission sits there. The German
    // commission added below brings the day into the run, and then its date is returned.
    input.commissions = {commission(1, kGerman, {kMon}), commission(2, kMaths, {kTue})};
    EXPECT_FALSE(PRUEFPLANAUTOMATISCHEZUORDNUNG::dayWithTooManySlots(input).isValid());
    input.commissions << commission(3, kGerman, {kTue});
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::dayWithTooManySlots(input), kTue);
}

TEST(AutoAssign, GetNextCandidateTakesTheLastFreeOffTheDay)
{
    PRUEFPLANSCHUELERHELPERITEM a, b, c;
    b.FREMDPRUEFDATUM = kMon;
    PRUEFPLANSLOTHELPERITEM slot;
    // Adding a to a slot also marks it as placed. It has no other exam, so this alone keeps it
    // from being returned in the checks below.
    slot.ADDSCHUELER(&a);
    const QList<PRUEFPLANSCHUELERHELPERITEM *> list{&a, &b, &c};
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSCHUELERITEM(list, kMon), &c);
    c.FREMDPRUEFDATUM = kMon;
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSCHUELERITEM(list, kMon), nullptr);
    // On Tuesday both b and c would do; c is returned because the last match in the list wins.
    EXPECT_EQ(PRUEFPLANAUTOMATISCHEZUORDNUNG::GETNEXTSCHUELERITEM(list, kTue), &c);
    HELPERPRUEFKOMMISSION queue(4);
    EXPECT_EQ(queue.POP(), nullptr);
    // slot lives on the stack, so the queue must hold the pointer without owning it.
    queue.PUSH(&slot);
    EXPECT_EQ(queue.ITEMCOUNT(), 1);
    EXPECT_EQ(queue.PRKOMM(), 4);
    EXPECT_EQ(queue.POP(), &slot);
}

// ---- random plans ---------------------------------------------------------------

TEST(AutoAssignProperty, RandomPlansKeepTheRules)
{
    // The seed fixes the whole scenario, so a failure can be replayed from its number. An added or
    // moved random call shifts the values after it and gives other plans for the same seeds.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        AutoInput input;
        // The upper bound is exclusive, so this gives 1 or 2, the numbers of German and maths.
        input.subject = random.bounded(1, 3);
        const int other = input.subject == kGerman ? kMaths : kGerman;
        const int dayCount = random.bounded(1, 5);
        // A day gets 0 to 7 slots, so days without room occur as well.
        for (int d = 0; d < dayCount; ++d)
            input.days << examDay(kMon.addDays(d), random.bounded(0, 8));
        const int commissionCount = random.bounded(1, 6);
        for (int k = 1; k <= commissionCount; ++k) {
            QList<QDate> days;
            // Runs one day past the plan, so a commission can list a date that has no exam day.
            // Each date is kept in two of three draws, and the list can stay empty.
            for (int d = 0; d < dayCount + 1; ++d)
                if (random.bounded(3) > 0)
                    days << kMon.addDays(d);
            input.commissions << commission(k, random.bounded(2) ? input.subject : other, days);
        }
        const int count = random.bounded(1, 4);
        // The + 1 makes a completely full plan possible: 5 places at 2 per slot give bounded(0,
        // 11), so 0 to 10 candidates. With 0 places it leaves the range 0 to 0. Staying within the
        // capacity is what lets CHECK be asserted below.
        const int candidates = random.bounded(0, PRUEFPLANAUTOMATISCHEZUORDNUNG::places(input) * count + 1);
        for (int n = 1; n <= candidates; ++n) {
            input.candidates << candidate(n);
            // About half of the candidates get another exam, in a commission 99 that lies outside
            // the numbers 1 to 5 drawn above.
            if (random.bounded(2))
                input.otherRows << otherExam(n, kMon.addDays(random.bounded(dayCount)), random.bounded(1, 8), 99);
        }
        ASSERT_TRUE(PRUEFPLANAUTOMATISCHEZUORDNUNG::CHECK(input, count));
        const AutoResult result = PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, count);

        QMap<QString, int> perCell;
        QSet<QString> planned;
        for (const PlanRow &row : result.rows) {
            SCOPED_TRACE(seed);
            EXPECT_LE(++perCell[row.key], count);
            EXPECT_FALSE(planned.contains(row.barcode)) << "one row per candidate";
            planned << row.barcode;
            // The key has to say the same as the row's own fields, since the slot and day checks
            // below read only the fields.
            EXPECT_EQ(row.key, planKey(row.date, row.slot, input.subject, row.commission));
            EXPECT_EQ(row.subject, input.subject);
            // Some commission must match in number, subject and day at once; a row on a day its
            // commission does not sit fails here.
            bool dayOk = false;
            for (const Commission &c : input.commissions)
                if (c.number == row.commission && c.subject == input.subject && daysContain(c.days, row.date))
                    dayOk = true;
            EXPECT_TRUE(dayOk);
            for (const ExamDay &d : input.days)
                if (d.date == row.date) {
                    EXPECT_TRUE(row.slot >= 1 && row.slot <= d.slotCount);
                }
        }
        // Works out from the input who has no row and compares it with the run's own list, so a
        // candidate cannot drop out unreported. Names are enough, as each number gives a different
        // one. Both lists are sorted because their order is not under test.
        QStringList unplaced;
        for (const AutoCandidate &c : input.candidates)
            if (!planned.contains(c.barcode))
                unplaced << c.firstName + u' ' + c.surname;
        unplaced.sort();
        QStringList reported = result.unplaced;
        reported.sort();
        EXPECT_EQ(reported, unplaced) << "seed " << seed;
        // Repeats the run with a new object; inDrawingOrder depends on this repeatability too.
        EXPECT_EQ(placement(PRUEFPLANAUTOMATISCHEZUORDNUNG().RUN(input, count)), placement(result))
            << "same data, same plan";
    }
}

// ---- on the tables -----------------------------------------------------------------

class AutoAssignTables : public plantest::PlanFolder {};

TEST_F(AutoAssignTables, TheRunReplacesTheSubjectsRowsAndLeavesTheOther)
{
    addDay(examDay(kMon, 3));
    addCommission(1, kGerman, "D1", "20260615;");
    addCommission(2, kMaths, "M1", "20260615;");
    addCandidate("0000001", "9a", "Anna", "Adler", true, true);
    addCandidate("0000002", "9a", "Ben", "Bauer", true, false);
    // This maths exam takes slot 1 on the only day, so the German exam of the same candidate has
    // to go to slot 2 or 3.
    addPlanRow("20260615_1_2_2", "0000001", "Anna", "Adler");
    addPlanRow("20260615_3_1_1", "0000009", "Hand", "Gemacht");
    const AutoRun run = runAutomaticAssignment(kGerman, 1);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_FALSE(run.failure.has_value());
    const QStringList rows = planRows();
    EXPECT_TRUE(rows.contains("20260615_1_2_2 0000001")) << "the maths row stays";
    EXPECT_FALSE(rows.contains("20260615_3_1_1 0000009")) << "the hand-made German row goes";
    // One maths row kept plus a new German row for each of the two candidates makes three.
    EXPECT_EQ(rows.size(), 3);
    for (const PlanRow &row : readPlanRows())
        if (row.barcode.trimmed() == "0000001" && row.subject == kGerman) {
            EXPECT_NE(row.slot, 1) << "not at the time of the maths exam";
        }
}

TEST_F(AutoAssignTables, RefusalsChangeNothing)
{
    addDay(examDay(kMon, 1));
    addDay(examDay(kTue, 100));
    addCommission(1, kGerman, "D1", "20260615;");
    addCandidate("0000001", "9a", "Anna", "Adler", true, false);
    addCandidate("0000002", "9a", "Ben", "Bauer", true, false);
    addPlanRow("20260615_1_1_1", "0000002", "Ben", "Bauer");
    // German has one commission on a day with one slot, so 1 * 1 = 1 seat for two candidates.
    // Tuesday's 100 slots neither help nor hinder while no German commission sits there.
    EXPECT_FALSE(runAutomaticAssignment(kGerman, 1).result.has_value());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, kMsgTooFewSlots);
    EXPECT_FALSE(runAutomaticAssignment(kGerman, 0).result.has_value());
    // Brings the 100-slot Tuesday into play. At five per slot there are seats enough, so the
    // refusal that follows comes from the slot limit, not from the capacity.
    addCommission(2, kGerman, "D2", "20260616;");
    mUi.messages.clear();
    EXPECT_FALSE(runAutomaticAssignment(kGerman, 5).result.has_value());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text,
              "Der Prüfungstag 16.06.2026 hat mehr als 99 Slots. Bitte zuerst die Anzahl der Slots verringern.");
    // A successful run would have replaced this German row; after three refusals it is still the
    // only one.
    EXPECT_EQ(planRows(), QStringList({"20260615_1_1_1 0000002"}));
}
