/*
 * Builds sets of marks, runs them through the pass/fail decision and compares the verdict, the
 * result page's rows and texts, and the way exam marks were compensated. The tests of
 * decidePassFail fill a PassFailInput by hand, so no record is needed; the later ones start from a
 * record in memory and also cover reading its fields and writing results back. On a record the
 * order matters: runResultCalculation comes first, then PRUEFUNGSERGEBNIS decides and stores, then
 * flagMusicCheckDue may write. A record that refuses writes covers the failure path.
 */
#include "domain/resultcalculation.h"

#include <gtest/gtest.h>

using namespace domain;

namespace {

// Whole marks set directly, as the decision reads them.
PassFailInput input(int averageTenths, QList<int> exam, QList<int> others, long long profile = 9211)
{
    // The average is given in tenths, so 4,5 is passed as 45, and 0 stands for no average yet.
    PassFailInput in;
    in.averageTenths = averageTenths;
    in.profileId = profile;
    // Both lists carry the same field name throughout, so a case built here tells marks apart only
    // by list and position.
    for (int m : exam)
        in.examMarks.append({QStringLiteral("H"), m});
    for (int m : others)
        in.otherMarks.append({QStringLiteral("H"), m});
    // The second exam mark doubles as the English mark: {3, 5, 3} gives 5. QList::value() returns
    // 0 for a list shorter than two, which means no English mark.
    in.englishMark = exam.value(1);
    return in;
}

// The compensation texts alone don't tell which marks were used, so each case also names the
// expected ExamCompensation. Adding a second 2 to the exam marks 6, 5, 2 moves the expected way
// from OneTwoForFive to TwoTwosForSix, which pins the order in which the ways are tried.
TEST(PassFailDecision, RowsAndTextsOfEachWay)
{
    const struct {
        const char *name;
        // Only exam marks can compensate exam marks: 6, 5, 3 fails although the other subjects
        // hold two 1s. Over all subjects, three 6s pass with one 1 and four 2s, the 1 paying for
        // one 6 and two 2s for each of the others.
        PassFailInput in;
        Verdict verdict;
        // An empty {} is a row that was never reached. Once the average or the exam subjects
        // decide the verdict, the rows after it must stay in their default state, with the lamp
        // hidden.
        ResultRow average, exam, compensation;
        ExamCompensation examCompensation;
    } cases[] = {
        {"no compensation needed", input(30, {3, 3, 3}, {3, 6}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examNone},
         {Lamp::Green, resulttexts::noCompensationNeeded}, ExamCompensation::NotNeeded},
        {"one bad exam mark", input(30, {5, 3, 3}, {3}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examOne},
         {Lamp::Green, resulttexts::noCompensationNeeded}, ExamCompensation::NotNeeded},
        {"6 and 5 by one 2", input(30, {6, 5, 2}, {2}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examTwoWith},
         {Lamp::Green, resulttexts::compensated}, ExamCompensation::OneTwoForFive},
        {"6 and 5 by two 2s first", input(30, {6, 5, 2, 2}, {1}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examTwoWith},
         {Lamp::Green, resulttexts::compensated}, ExamCompensation::TwoTwosForSix},
        {"6 and 5 by one 1", input(30, {6, 5, 1}, {1}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examTwoWith},
         {Lamp::Green, resulttexts::compensated}, ExamCompensation::OneOneForSix},
        {"two 5s by two 3s", input(30, {5, 5, 3, 3}, {3}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examTwoWith},
         {Lamp::Green, resulttexts::noCompensationNeeded}, ExamCompensation::TwoThreesForFive},
        {"two 5s by one 1 (AES, four exam subjects)", input(30, {5, 5, 1, 1}, {3}, 26585), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examTwoWith},
         {Lamp::Green, resulttexts::noCompensationNeeded}, ExamCompensation::OneOneForFive},
        {"two bad exam marks without compensation", input(30, {6, 5, 3}, {1, 1}), Verdict::Failed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Red, resulttexts::examTwoWithout}, {},
         ExamCompensation::NotPossible},
        {"three bad exam marks", input(20, {5, 5, 5}, {1, 1, 1}), Verdict::Failed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Red, resulttexts::examTooMany}, {},
         ExamCompensation::TooManyFailing},
        {"three 6s, one 1 and four 2s", input(30, {1, 3, 3}, {6, 6, 6, 2, 2, 2, 2}), Verdict::Passed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examNone},
         {Lamp::Green, resulttexts::compensated}, ExamCompensation::NotNeeded},
        {"6 and 5 over all subjects without 1 or 2", input(30, {3, 3, 3}, {6, 5}), Verdict::Failed,
         {Lamp::Green, resulttexts::averageOk}, {Lamp::Green, resulttexts::examNone},
         {Lamp::Red, resulttexts::notCompensated}, ExamCompensation::NotNeeded},
        {"average 4,5", input(45, {3, 3, 3}, {}), Verdict::Failed, {Lamp::Red, resulttexts::averageTooLow}, {}, {},
         ExamCompensation::NotNeeded},
        {"no average", input(0, {3, 3, 3}, {}), Verdict::Open, {Lamp::Yellow, resulttexts::incomplete}, {}, {},
         ExamCompensation::NotNeeded},
    };
    // EXPECT rather than ASSERT lets one wrong case report all its differing parts and the
    // remaining cases still run.
    for (const auto &c : cases) {
        const PassFailDecision d = decidePassFail(c.in);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.verdict, c.verdict);
        EXPECT_EQ(d.explanation.average, c.average);
        EXPECT_EQ(d.explanation.examSubjects, c.exam);
        EXPECT_EQ(d.explanation.compensation, c.compensation);
        EXPECT_EQ(d.exam.compensation, c.examCompensation);
    }
}

// Marks spent in the exam stage must not be counted a second time over all subjects. If they were,
// this candidate would wrongly pass.
TEST(PassFailDecision, UsedUpMarksAreNotAvailableAgain)
{
    // The 6 and the 5 take both exam 2s; the all-subjects 5 then finds none.
    const PassFailDecision d = decidePassFail(input(30, {6, 5, 2, 2}, {3}, 9793));
    EXPECT_EQ(d.exam.twosLeft, 0);
    // The exam stage is satisfied, but one 5 is carried on to all subjects. The only other mark is
    // a 3, so ones and twos add up to 0 and the verdict is Failed.
    EXPECT_EQ(d.all.fivesToCompensate, 1);
    EXPECT_EQ(d.all.ones + d.all.twos, 0);
    EXPECT_EQ(d.verdict, Verdict::Failed);
}

TEST(PassFailDecision, EnglishAndFrenchRowsFollowTheFinalVerdict)
{
    // The exam marks give an English 5. The 6 and 5 among the other subjects meet no 1 or 2, so
    // the candidate fails in the last stage and both language rows may turn red.
    PassFailInput failing = input(30, {3, 5, 3}, {6, 5}, 9211);
    failing.electiveMark = 6;
    PassFailDecision d = decidePassFail(failing);
    ASSERT_EQ(d.verdict, Verdict::Failed);
    EXPECT_EQ(d.explanation.english, (ResultRow{Lamp::Red, resulttexts::englishBad}));
    EXPECT_EQ(d.explanation.french, (ResultRow{Lamp::Red, resulttexts::frenchBad}));

    // The same English 5 is harmless once the candidate passes, so its row is green. An elective
    // mark of 0 means there is none and selects the frenchNone text.
    PassFailInput passing = input(30, {3, 5, 3}, {3}, 9211);
    passing.electiveMark = 0;
    d = decidePassFail(passing);
    ASSERT_EQ(d.verdict, Verdict::Passed);
    EXPECT_EQ(d.explanation.english, (ResultRow{Lamp::Green, resulttexts::englishOk}));
    EXPECT_EQ(d.explanation.french, (ResultRow{Lamp::Green, resulttexts::frenchNone}));

    // An English mark of 0 selects englishNone, and a profile other than 9211 hides the French row
    // altogether.
    PassFailInput technik = input(30, {3, 0, 3, 3}, {3}, 9793);
    d = decidePassFail(technik);
    EXPECT_EQ(d.explanation.english, (ResultRow{Lamp::Green, resulttexts::englishNone}));
    EXPECT_EQ(d.explanation.french.lamp, Lamp::Hidden);

    // Without an average the verdict stays open, so neither language row is shown, although the
    // English mark is a 5.
    PassFailInput open = input(0, {3, 5, 3}, {}, 9211);
    d = decidePassFail(open);
    EXPECT_EQ(d.explanation.english.lamp, Lamp::Hidden);
    EXPECT_EQ(d.explanation.french.lamp, Lamp::Hidden);
}

TEST(PassFailDecision, MusicHintAndCompletenessHint)
{
    // The check is due only for a candidate who fails, has state 0 and a sport value of 5; a 4 is
    // not enough. State 1 keeps the hint for a failing candidate but is no longer due, so it isn't
    // flagged again.
    const struct { bool passes; int state; double sport; QString hint; bool due; } cases[] = {
        {false, 0, 5, resulttexts::musicCheck, true},
        {false, 0, 4, QString(), false},
        {false, 1, 0, resulttexts::musicCheck, false},
        {false, 2, 0, resulttexts::musicFailed, false},
        {false, 3, 0, QString(), false},
        {true, 0, 5, QString(), false},
        {true, 3, 0, resulttexts::musicPassed, false},
        {true, 1, 0, QString(), false},
    };
    for (const auto &c : cases) {
        // Only the average differs between the two inputs, 30 against 45, so it alone makes the
        // candidate pass or fail.
        PassFailInput in = c.passes ? input(30, {3, 3, 3}, {}) : input(45, {3, 3, 3}, {});
        in.musicCheckState = c.state;
        in.sportValue = c.sport;
        const PassFailDecision d = decidePassFail(in);
        EXPECT_EQ(d.explanation.musicHint, c.hint) << c.passes << " " << c.state;
        EXPECT_EQ(d.explanation.musicCheckDue, c.due) << c.passes << " " << c.state;
    }
    // The completeness hint depends on the switch alone here: the marks stay the same and only
    // completenessCheckOff changes.
    PassFailInput in = input(30, {3, 3, 3}, {});
    EXPECT_TRUE(decidePassFail(in).explanation.completenessHint.isEmpty());
    in.completenessCheckOff = true;
    EXPECT_EQ(decidePassFail(in).explanation.completenessHint, resulttexts::completenessOff);
}

TEST(PassFailDecision, WithdrawnCandidateShowsOnlyTheFinalLine)
{
    // Three 6s would fail anyway; withdrawal has to win over that and leave the status without a
    // value, so there is no number to store.
    PassFailInput in = input(30, {6, 6, 6}, {});
    in.withdrawn = true;
    const PassFailDecision d = decidePassFail(in);
    EXPECT_EQ(d.verdict, Verdict::Withdrawn);
    EXPECT_FALSE(d.passed);
    EXPECT_FALSE(d.status.has_value());
    EXPECT_EQ(d.explanation.finalText, resulttexts::withdrawn);
    EXPECT_EQ(d.explanation.average.lamp, Lamp::Hidden);
}

// A status of 3 or more is set by hand and stays; the result so far still
// follows the marks, and the final line names the status beside it. Only the
// withdrawal box (RUECKTRITT) means not passed whatever the marks say.
TEST(PassFailDecision, StatusThreeOrMoreKeepsTheStatusAndDecidesFromTheMarks)
{
    // Status 2 is the last one below the limit and gives the plain final line. 3 and 4 have
    // wording of their own, while 5 and 9 show the number itself.
    const struct {
        int status;
        int average;
        QList<int> exam;
        bool withdrawn;
        Verdict verdict;
        QString finalText;
    } cases[] = {
        {3, 20, {2, 2, 2}, false, Verdict::Passed, QStringLiteral("Nachtermin ausstehend – bisher BESTANDEN !")},
        {3, 40, {6, 6, 4}, false, Verdict::Failed, QStringLiteral("Nachtermin ausstehend – bisher NICHT bestanden !")},
        {3, 0, {3, 3}, false, Verdict::Open, QStringLiteral("Nachtermin ausstehend – Ergebnis noch offen !")},
        {4, 20, {2, 2, 2}, false, Verdict::Passed, QStringLiteral("Nicht teilgenommen – bisher BESTANDEN !")},
        {5, 20, {2, 2, 2}, false, Verdict::Passed, QStringLiteral("Status 5 – bisher BESTANDEN !")},
        {9, 46, {3, 3, 3}, false, Verdict::Failed, QStringLiteral("Status 9 – bisher NICHT bestanden !")},
        {3, 20, {2, 2, 2}, true, Verdict::Withdrawn, resulttexts::withdrawn},
        {2, 20, {2, 2, 2}, false, Verdict::Passed, resulttexts::passed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.finalText.toStdString());
        // The two 2s among the other subjects don't rescue the exam marks 6, 6, 4, which hold no 1
        // or 2 of their own.
        PassFailInput in = input(c.average, c.exam, {2, 2});
        in.storedStatus = c.status;
        in.withdrawn = c.withdrawn;
        const PassFailDecision d = decidePassFail(in);
        EXPECT_EQ(d.verdict, c.verdict);
        EXPECT_EQ(d.passed, c.verdict == Verdict::Passed);
        EXPECT_EQ(d.explanation.finalText, c.finalText);
        // The rows show the result so far, as for any other candidate.
        EXPECT_EQ(d.explanation.average.lamp == Lamp::Hidden, c.withdrawn);
    }
}

// The decision reads a subject's mark only where the candidate takes the
// subject: HWP in the all-subjects stage for the foreign language alone,
// English not while it is left out of the rating.
TEST(PassFailInputFrom, ReadsOnlyTheSubjectsTheCandidateTakes)
{
    // Reduces the marks to their field names, because these checks ask which subjects were read
    // and not what mark they have.
    const auto fields = [](const QList<SubjectMark> &marks) {
        QStringList names;
        for (const SubjectMark &m : marks)
            names.append(m.field);
        return names;
    };
    // HWP counts for profile 9211 alone. 0 and 4711 are in the list so that a missing or unlisted
    // profile is covered as well.
    const struct { double profile; bool hwpCounts; } profiles[] = {
        {9211, true}, {0, false}, {4711, false}, {9793, false}, {210001, false}, {26585, false}, {210002, false}};
    for (const auto &p : profiles) {
        MemoryCandidateRecord record;
        record.put("PROFIL_ID", p.profile);
        record.put("HWP", QStringLiteral("6"));
        const PassFailInput in = passFailInputFrom(record, MemoryIniValues());
        EXPECT_EQ(fields(in.otherMarks).contains(QStringLiteral("HWP")), p.hwpCounts) << p.profile;
        EXPECT_FALSE(fields(in.examMarks).contains(QStringLiteral("HWP"))) << p.profile;
    }

    MemoryCandidateRecord record;
    record.put("PROFIL_ID", 9211.0);
    record.put("HENGLISCH", QStringLiteral("6"));
    PassFailInput in = passFailInputFrom(record, MemoryIniValues());
    EXPECT_TRUE(fields(in.examMarks).contains(QStringLiteral("HENGLISCH")));
    EXPECT_EQ(in.englishMark, 6);
    // The mark stays in the record and only the flag is added, so the input has to be read again.
    // HENGLISCH must then leave both lists and not move from the exam marks to the others.
    record.put("NO_ENGLISH", true);
    in = passFailInputFrom(record, MemoryIniValues());
    EXPECT_FALSE(fields(in.examMarks).contains(QStringLiteral("HENGLISCH")));
    EXPECT_FALSE(fields(in.otherMarks).contains(QStringLiteral("HENGLISCH")));
    // The English row of the page follows: no bad English mark to check.
    EXPECT_EQ(in.englishMark, 0);
    // The average and two exam 6s are set by hand to force a failure in the exam stage, the one
    // situation in which a bad English mark would light the row red.
    in.averageTenths = 30;
    in.examMarks = {{QStringLiteral("HDEUTSCH"), 6}, {QStringLiteral("HMATHE"), 6}};
    const PassFailDecision d = decidePassFail(in);
    ASSERT_EQ(d.verdict, Verdict::Failed);
    EXPECT_NE(d.explanation.english.lamp, Lamp::Red);
}

TEST(StatusEintragen, WritesOnlyBelowThreeAndOnlyZeroToTwo)
{
    // A blank stored status counts as below three and takes the new value. A new status of 3 or -1
    // is refused even over 0, and a refusal returns false and leaves the field as it was.
    const struct { QVariant stored; int status; bool written; QVariant after; } cases[] = {
        {QVariant(), 1, true, 1.0}, {0.0, 2, true, 2.0}, {2.0, 0, true, 0.0}, {3.0, 1, false, 3.0},
        {4.0, 2, false, 4.0}, {0.0, 3, false, 0.0}, {0.0, -1, false, 0.0}};
    for (const auto &c : cases) {
        MemoryCandidateRecord record;
        record.put("RANGSTATUS", c.stored);
        EXPECT_EQ(STATUSEINTRAGEN(record, c.status), c.written);
        EXPECT_EQ(record.get("RANGSTATUS"), c.after);
    }
}

TEST(ResultCalculation, FlagsTheMusicCheckWhenDue)
{
    MemoryCandidateRecord record;
    record.put("SPO", 5.0);
    MemoryIniValues settings;
    // With false the calculation leaves out the result, which PRUEFUNGSERGEBNIS then decides from
    // the same record.
    runResultCalculation(record, settings, false);
    const PassFailDecision d = PRUEFUNGSERGEBNIS(record, settings);
    ASSERT_TRUE(d.explanation.musicCheckDue);
    EXPECT_TRUE(flagMusicCheckDue(record, d));
    EXPECT_EQ(record.number("STAT_MUS"), 1.0);
}

TEST(ResultCalculation, RunningTwiceChangesNothing)
{
    MemoryCandidateRecord record;
    const char *marks[] = {"RELJ", "DEUJ", "DEUS", "ENGJ", "ENGS", "DEZ_ENGL", "MATJ", "MATS", "GES", "GEO",
                           "GK", "WBS", "PHY", "CH", "BIO", "MUS", "BK", "SPO", "TE", "TE_PRAKT"};
    // The marks start at 1.3 and rise by 0.7, dropping to 1.1 after a value of 5.5 or more, so
    // good and bad marks with odd decimals are spread over the subjects.
    double m = 1.3;
    for (const char *field : marks) {
        record.put(field, m);
        m = m >= 5.5 ? 1.1 : m + 0.7;
    }
    record.put("PROFIL_ID", 9793.0);
    MemoryIniValues settings;
    runResultCalculation(record, settings, true);
    // The copy starts with all that the first run wrote. A result field that fed back into its own
    // calculation would therefore differ after the second run.
    MemoryCandidateRecord again = record;
    runResultCalculation(again, settings, true);
    for (const dbf::FieldSpec &spec : candidateResultFields())
        EXPECT_EQ(again.get(spec.name), record.get(spec.name)) << spec.name.toStdString();
}

// A record that refuses every write: the calculation reports it and does not crash.
class ReadOnlyRecord final : public CandidateRecord {
public:
    // Reads pass through to the inner record, so the calculation sees real marks and fails only
    // when it writes.
    QVariant get(const QString &field) const override { return mInner.get(field); }
    bool put(const QString &, const QVariant &) override { return false; }
    // Public so that a test can fill in marks directly, past the put() that refuses them.
    MemoryCandidateRecord mInner;
};

TEST(ResultCalculation, ReportsRefusedWrites)
{
    ReadOnlyRecord record;
    record.mInner.put("DEUJ", 2.0);
    MemoryIniValues settings;
    // The refused write has to reach the caller as false, and DUGL must stay without a value.
    EXPECT_FALSE(runResultCalculation(record, settings, true));
    EXPECT_FALSE(record.get("DUGL").isValid());
}

} // namespace

namespace {

// Leaving out the result must not disturb an earlier one: BESTANDEN keeps its value, RANGSTATUS
// stays blank, and R is set to the opposite of BESTANDEN, "0" for passed and "1" for not passed.
TEST(ResultCalculation, WithoutTheResultTheRankFlagFollowsTheStoredResult)
{
    for (bool stored : {true, false}) {
        MemoryCandidateRecord record;
        record.put("BESTANDEN", stored);
        MemoryIniValues settings;
        runResultCalculation(record, settings, false);
        EXPECT_EQ(record.text("R"), stored ? "0" : "1");
        EXPECT_EQ(record.logical("BESTANDEN"), stored);
        EXPECT_FALSE(record.get("RANGSTATUS").isValid());
    }
}

} // namespace
