// The result page shows the decision's explanation and nothing else.
#include "candidate/resultpageview.h"

#include <gtest/gtest.h>

using namespace candidate;
using domain::Lamp;

namespace {

// Checks that a pass/fail decision is turned into control states that follow its explanation. The
// views return a map from control name to state, lampRows() names the three lamps and the text of
// each row, and this helper counts a row's visible lamps so the tests can hold it to one at most.
// Lamps are read with at(), so a view has to list the hidden ones too.
int visibleLamps(const ControlStates &s, const LampRow &row)
{
    int n = 0;
    for (const QString &lamp : {row.green, row.yellow, row.red})
        n += s.at(lamp).visible ? 1 : 0;
    return n;
}

} // namespace

TEST(CandidateResultPage, RowsLampsAndHintsFollowTheExplanation)
{
    // Only three parts of the explanation get a lamp here. The untouched rows must come out
    // hidden, and so must the completeness hint, as only the music hint is set.
    domain::PassFailDecision d;
    d.explanation.average = {Lamp::Green, domain::resulttexts::averageOk};
    d.explanation.examSubjects = {Lamp::Red, domain::resulttexts::examTooMany};
    d.explanation.english = {Lamp::Yellow, domain::resulttexts::englishNone};
    d.explanation.finalText = domain::resulttexts::failed;
    d.explanation.musicHint = domain::resulttexts::musicCheck;
    const ControlStates s = resultPageView(d);
    EXPECT_TRUE(s.at("GREEN1").visible);
    EXPECT_EQ(s.at("TXT1").text, domain::resulttexts::averageOk);
    EXPECT_TRUE(s.at("RED2").visible);
    EXPECT_EQ(s.at("TXT2").text, domain::resulttexts::examTooMany);
    EXPECT_FALSE(s.at("TXT3").visible);
    EXPECT_TRUE(s.at("YELLOW5").visible);
    EXPECT_FALSE(s.at("TXT6").visible);
    for (const LampRow &row : lampRows())
        EXPECT_LE(visibleLamps(s, row), 1) << qPrintable(row.text);
    EXPECT_EQ(visibleLamps(s, lampRows().at(2)), 0);
    EXPECT_EQ(s.at("TXTENDERGEBNIS").text, domain::resulttexts::failed);
    EXPECT_TRUE(s.at("TXTMUSISCH").visible);
    EXPECT_FALSE(s.at("TXTCOMPLETE").visible);
    // Five rows of three lamps and a text, plus the final line and two hints, make 23 entries.
    // Hidden controls count as well, so a view that left them out would fail here.
    EXPECT_EQ(s.size(), size_t(5 * 4 + 3));
}

TEST(CandidateResultPage, NotTakenPartHidesRowsAndLeavesTheHints)
{
    const ControlStates s = notTakenPartView();
    EXPECT_EQ(s.at("TXTENDERGEBNIS").text, QStringLiteral("An Prüfung NICHT teilgenommen !"));
    EXPECT_TRUE(s.at("TXTENDERGEBNIS").visible);
    for (const LampRow &row : lampRows()) {
        EXPECT_EQ(visibleLamps(s, row), 0);
        EXPECT_FALSE(s.at(row.text).visible);
    }
    // The hints are absent from the map, not listed as hidden like TXTCOMPLETE in the test above,
    // so this view says nothing about them.
    EXPECT_EQ(s.count("TXTMUSISCH"), 0u);
    EXPECT_EQ(s.count("TXTCOMPLETE"), 0u);
    // Ticking the make-up date says so, not "did not take part".
    EXPECT_EQ(notTakenPartView(true).at("TXTENDERGEBNIS").text, QStringLiteral("Nachtermin ausstehend !"));
}

// Every decision the function makes over a range of inputs gives a page with
// at most one lamp per row, a shown text exactly where a lamp is shown, and
// the final line.
TEST(CandidateResultPage, EveryDecisionGivesADefinedPage)
{
    // The loops give 4 * 3 * 2 * 3 = 72 decisions. Averages are in tenths, so 44 and 45 mean 4.4
    // and 4.5.
    for (int average : {0, 20, 44, 45}) {
        for (int english : {0, 2, 5}) {
            for (bool withdrawn : {false, true}) {
                for (long long profile : {0LL, 9211LL, 9793LL}) {
                    domain::PassFailInput in;
                    in.averageTenths = average;
                    in.withdrawn = withdrawn;
                    in.profileId = profile;
                    in.englishMark = english;
                    in.electiveMark = english;
                    in.examMarks = {{"HDEUTSCH", 5}, {"HENGLISCH", english}, {"HMATHE", 5}};
                    const ControlStates s = resultPageView(domain::decidePassFail(in));
                    for (const LampRow &row : lampRows()) {
                        EXPECT_LE(visibleLamps(s, row), 1);
                        // The equality works both ways: a lamp without its text fails, and so does
                        // a text without a lamp.
                        EXPECT_EQ(visibleLamps(s, row) == 1, s.at(row.text).visible);
                    }
                    EXPECT_TRUE(s.at("TXTENDERGEBNIS").visible);
                }
            }
        }
    }
}
