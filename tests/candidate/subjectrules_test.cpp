// Subject states of pages 1, 3 and 4 and the status boxes.
#include "candidate/subjectrules.h"

#include <gtest/gtest.h>

using namespace candidate;

namespace {

// Checks which controls each page enables or shows for a candidate record, and how the status
// boxes read and write its fields. A Rec holds the inputs of the subject rules, make() turns it
// into an in-memory record, and the page functions map that record to control states, which on()
// and shown() then query by name. The status box tests build their own records and apply the
// returned field writes to them, so that reading and writing are checked against each other.
struct Rec {
    double relunt = 0;
    double profil = 0;
    // Cases that stop after the two IDs, as on page 3, leave this as empty text and all flags
    // false.
    const char *schulart = "";
    bool keinSpo = false;
    bool pdeu = false;
    bool pmat = false;
    bool mitInf = false;
};

// Puts all seven fields even when they hold defaults, so a zero ID reaches the rules as a stored 0
// and not as an absent field.
domain::MemoryCandidateRecord make(const Rec &r)
{
    domain::MemoryCandidateRecord record;
    record.put(QStringLiteral("RELUNT_ID"), r.relunt);
    record.put(QStringLiteral("PROFIL_ID"), r.profil);
    record.put(QStringLiteral("SCHULART"), QString::fromLatin1(r.schulart));
    record.put(QStringLiteral("KEIN_SPO"), r.keinSpo);
    record.put(QStringLiteral("PDEU"), r.pdeu);
    record.put(QStringLiteral("PMAT"), r.pmat);
    record.put(QStringLiteral("MIT_INF"), r.mitInf);
    return record;
}

// True only if the control is both enabled and visible. A name that the rules don't list fails the
// test as well as giving false; otherwise a misspelt name would satisfy every case that expects
// false.
bool on(const ControlStates &s, const char *name)
{
    const auto it = s.find(QString::fromLatin1(name));
    EXPECT_NE(it, s.end()) << name;
    return it != s.end() && it->second.enabled && it->second.visible;
}

// Looks at visibility alone, for controls whose enabled state the case doesn't fix. A missing name
// fails here too.
bool shown(const ControlStates &s, const char *name)
{
    const auto it = s.find(QString::fromLatin1(name));
    EXPECT_NE(it, s.end()) << name;
    return it != s.end() && it->second.visible;
}

// The records every "A then B" pair is built from.
const Rec kRecords[] = {
    {0, 0, "1"},          {9806, 9793, "1"}, {9685, 26585, "1", true}, {1, 210001, "7"}, {0, 9211, "1", false, true},
    {0, 9211, "2"},       {0, 210002, "1", true, false, true}, {0, 12345, "7", false, true, true, true},
    {9685, 0, "x"},       {0, 9793, "7", true},
};

} // namespace

TEST(CandidateSubjectRules, Page1ReligionSportSchoolTypeAndElective)
{
    const struct {
        Rec rec;
        // RELUNT_ID 9806 turns off both religion and ethics, 9685 leaves ethics, and other values,
        // 0 and 1234 included, leave religion. The elective in PROFIL_ID picks the extra subject:
        // 26585 and 210001 both lead to TXTAES, while 210002 replaces SPO and KEIN_SPO with
        // WPF_SPORT. School type "7" swaps the informatics controls for PROFJ and PROFFACH.
        bool relj, ethj, spo, attest, te, aes, frz, wpfSport, profj, inf;
    } cases[] = {
        {{9806, 0, "1"}, false, false, true, true, false, false, false, false, false, true},
        {{9685, 0, "1"}, false, true, true, true, false, false, false, false, false, true},
        {{1234, 0, "1"}, true, false, true, true, false, false, false, false, false, true},
        {{0, 12345, "1"}, true, false, true, true, false, false, false, false, false, true},
        {{0, 9793, "1"}, true, false, true, true, true, false, false, false, false, true},
        {{0, 26585, "1"}, true, false, true, true, false, true, false, false, false, true},
        {{0, 210001, "1"}, true, false, true, true, false, true, false, false, false, true},
        {{0, 9211, "1"}, true, false, true, true, false, false, true, false, false, true},
        // French as elective takes its mark at every school type, "2" too.
        {{0, 9211, "2"}, true, false, true, true, false, false, true, false, false, true},
        {{0, 9211, "7"}, true, false, true, true, false, false, true, false, true, false},
        {{0, 210002, "1"}, true, false, false, false, false, false, false, true, false, true},
        // "Attest" keeps sport off after the elective rule.
        {{0, 9793, "1", true}, true, false, false, true, true, false, false, false, false, true},
        {{0, 0, "7"}, true, false, true, true, false, false, false, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rec.relunt << "/" << c.rec.profil << "/" << c.rec.schulart << "/"
                                        << c.rec.keinSpo);
        const ControlStates s = page1States(make(c.rec));
        EXPECT_EQ(on(s, "RELJ"), c.relj);
        // A mark field and its label have to switch together, so both are compared with the same
        // flag.
        EXPECT_EQ(on(s, "TXT3"), c.relj);
        EXPECT_EQ(on(s, "ETHJ"), c.ethj);
        EXPECT_EQ(on(s, "TXT4"), c.ethj);
        EXPECT_EQ(on(s, "SPO"), c.spo);
        EXPECT_EQ(on(s, "TXTSPO"), c.spo);
        // With KEIN_SPO set, SPO goes off but KEIN_SPO itself stays usable, so the tick can be
        // taken back.
        EXPECT_EQ(on(s, "KEIN_SPO"), c.attest);
        EXPECT_EQ(on(s, "TE"), c.te);
        EXPECT_EQ(on(s, "TXTAES"), c.aes);
        EXPECT_EQ(on(s, "FRZ"), c.frz);
        EXPECT_EQ(on(s, "WPF_SPORT"), c.wpfSport);
        EXPECT_EQ(shown(s, "PROFJ"), c.profj);
        EXPECT_EQ(shown(s, "PROFFACH"), c.profj);
        EXPECT_EQ(shown(s, "INF"), c.inf);
        EXPECT_EQ(shown(s, "MIT_INF"), c.inf);
        EXPECT_EQ(shown(s, "TXTWFINF"), c.inf);
    }
}

TEST(CandidateSubjectRules, Page3OralAndPracticalExams)
{
    const struct {
        Rec rec;
        // The oral exams follow the flags PDEU and PMAT, the practical ones the elective. The
        // second case sets PDEU with elective 9793 and so expects both DEUM and TE_PRAKT.
        bool deum, matm, te, aes, spo;
    } cases[] = {
        {{0, 0}, false, false, false, false, false},
        {{0, 9793, "1", false, true}, true, false, true, false, false},
        {{0, 26585, "1", false, false, true}, false, true, false, true, false},
        {{0, 210001}, false, false, false, true, false},
        {{0, 210002}, false, false, false, false, true},
        {{0, 9211}, false, false, false, false, false},
        {{0, 12345}, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rec.profil);
        const ControlStates s = page3States(make(c.rec));
        // The written English mark and DEZ_ENGL stay on whatever elective or oral exam the case
        // sets.
        EXPECT_TRUE(on(s, "ENGS"));
        EXPECT_TRUE(on(s, "DEZ_ENGL"));
        EXPECT_EQ(on(s, "DEUM"), c.deum);
        EXPECT_EQ(on(s, "MATM"), c.matm);
        EXPECT_EQ(on(s, "TE_PRAKT"), c.te);
        EXPECT_EQ(on(s, "TXTTE"), c.te);
        EXPECT_EQ(on(s, "AES_PRAKT"), c.aes);
        EXPECT_EQ(on(s, "SPO_PRAKT"), c.spo);
        EXPECT_EQ(on(s, "TXTSPOP"), c.spo);
    }
}

TEST(CandidateSubjectRules, Page4RowsGroupsAndInformaticsNote)
{
    const struct {
        Rec rec;
        // noIt needs both a school type other than "7" and MIT_INF unset. The first case has HINF
        // and TXTNOIT together, the last sets MIT_INF and loses only the note, and the one with
        // school type "7" shows neither.
        bool religion, ethics, deum, profile, inf, noIt, sport, te, aes, wpfSport;
    } cases[] = {
        {{9806, 0, "1"}, false, false, false, false, true, true, true, false, false, false},
        {{9685, 9793, "1", false, true, false, true}, false, true, true, false, true, false, true, true, false, false},
        {{1, 210002, "1"}, true, false, false, false, true, true, false, false, false, true},
        {{1, 26585, "7", false, false, false, false}, true, false, false, true, false, false, true, false, true, false},
        {{1, 12345, "1", false, false, false, true}, true, false, false, false, true, false, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rec.profil);
        const ControlStates s = page4States(make(c.rec));
        EXPECT_EQ(on(s, "RFACH1"), c.religion);
        // RFACH1 goes with HRELIGION, not with ethics: for 9685 it is off while HETHIK is on.
        EXPECT_EQ(on(s, "HRELIGION"), c.religion);
        EXPECT_EQ(on(s, "HETHIK"), c.ethics);
        EXPECT_EQ(shown(s, "DEUM"), c.deum);
        EXPECT_EQ(shown(s, "DEUPL"), c.deum);
        EXPECT_EQ(shown(s, "GROUPBOX4"), c.profile);
        EXPECT_EQ(shown(s, "HPROF"), c.profile);
        EXPECT_EQ(shown(s, "HINF"), c.inf);
        EXPECT_EQ(shown(s, "TXTNOIT"), c.noIt);
        EXPECT_EQ(on(s, "HSPO"), c.sport);
        EXPECT_EQ(on(s, "HTE"), c.te);
        EXPECT_EQ(on(s, "HAES"), c.aes);
        EXPECT_EQ(on(s, "HSPO_WPF"), c.wpfSport);
        EXPECT_TRUE(on(s, "HENGLISCH"));
    }
}

// Applying the rules of A and then of B leaves the state of B alone: every
// rule names every control it governs.
TEST(CandidateSubjectRules, RulesForAThenBGiveTheStateOfB)
{
    // The three page functions share one signature, so one loop can run them all. Ten records
    // paired with each other, themselves included, give 100 pairs per page.
    for (auto rules : {&page1States, &page3States, &page4States}) {
        for (const Rec &a : kRecords) {
            for (const Rec &b : kRecords) {
                // States of B overwrite those of A, and a control that only A names would survive
                // and break the comparison. If WPF_SPORT were listed only for elective 210002, for
                // example, changing to 9211 would leave it showing.
                ControlStates shown = rules(make(a));
                for (const auto &[name, state] : rules(make(b)))
                    shown[name] = state;
                EXPECT_EQ(shown, rules(make(b)));
            }
        }
    }
}

TEST(CandidateSubjectRules, InformaticsBoxWritesBothFlags)
{
    // The two flags are opposites, so one click has to write both; writing one alone could leave
    // them equal.
    EXPECT_EQ(informaticsBoxWrites(true), (FieldWrites{{"OHNE_INF", false}, {"MIT_INF", true}}));
    EXPECT_EQ(informaticsBoxWrites(false), (FieldWrites{{"OHNE_INF", true}, {"MIT_INF", false}}));
}

TEST(CandidateStatusBoxes, BoxesShowTheFieldsForEveryStatus)
{
    const struct {
        double status;
        bool withdrawn;
        // The first box follows RUECKTRITT and the second RANGSTATUS 3, independently of each
        // other. A record with status 3 that is also withdrawn therefore shows both ticked, and
        // status 1 with the flag shows the first.
        StatusBoxes boxes;
    } cases[] = {
        {0, false, {false, false}}, {1, false, {false, false}}, {2, false, {false, false}},
        {3, false, {false, true}},  {4, true, {true, false}},   {5, false, {false, false}},
        {9, false, {false, false}}, {1, true, {true, false}},   {3, true, {true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.withdrawn);
        domain::MemoryCandidateRecord record;
        record.put(QStringLiteral("RANGSTATUS"), c.status);
        record.put(QStringLiteral("RUECKTRITT"), c.withdrawn);
        EXPECT_EQ(statusBoxesOf(record), c.boxes);
    }
}

TEST(CandidateStatusBoxes, EveryClickFromEveryStateWritesAllThreeFields)
{
    // Ticking one box resets the field behind the other, so after a click at most one is ticked.
    // Both ticks also withdraw a stored pass.
    const FieldWrites late = {{"RUECKTRITT", false}, {"RANGSTATUS", 3.0}, {"BESTANDEN", false}};
    const FieldWrites withdrawn = {{"RUECKTRITT", true}, {"RANGSTATUS", 4.0}, {"BESTANDEN", false}};
    // Unticking writes no BESTANDEN, so the value in the record stays as it was.
    const FieldWrites cleared = {{"RUECKTRITT", false}, {"RANGSTATUS", 0.0}};
    // Six statuses, two flags and four clicks give 48 combinations, including starts that no click
    // produces, such as status 3 with RUECKTRITT set.
    for (double status : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        for (bool wasWithdrawn : {false, true}) {
            domain::MemoryCandidateRecord record;
            record.put(QStringLiteral("RANGSTATUS"), status);
            record.put(QStringLiteral("RUECKTRITT"), wasWithdrawn);
            record.put(QStringLiteral("BESTANDEN"), true);
            const struct {
                StatusBox box;
                bool checked;
                FieldWrites writes;
                StatusBoxes after;
                bool hide;
            } clicks[] = {
                {StatusBox::LateDate, true, late, {false, true}, true},
                {StatusBox::Withdrawn, true, withdrawn, {true, false}, true},
                {StatusBox::LateDate, false, cleared, {false, false}, false},
                {StatusBox::Withdrawn, false, cleared, {false, false}, false},
            };
            for (const auto &c : clicks) {
                SCOPED_TRACE(testing::Message() << status << "/" << wasWithdrawn << "/" << int(c.box) << c.checked);
                // The click gets only the box and its new state, not the record, so its writes
                // must be complete enough to give the same result from any start.
                const StatusBoxClick click = statusBoxClick(c.box, c.checked);
                EXPECT_EQ(click.writes, c.writes);
                EXPECT_EQ(click.hideResult, c.hide);
                // Each click works on its own copy, so the writes of one can't become the start of
                // the next.
                domain::MemoryCandidateRecord after = record;
                for (const FieldWrite &w : click.writes)
                    after.put(w.field, w.value);
                // Reading the boxes back from the written fields must agree with the boxes the
                // click returned; otherwise the display would change when the record is read
                // again. From status 3 with RUECKTRITT set, unticking LateDate clears both boxes,
                // because the writes reset both fields.
                EXPECT_EQ(statusBoxesOf(after), c.after);
                EXPECT_EQ(click.boxes, c.after);
            }
        }
    }
}
