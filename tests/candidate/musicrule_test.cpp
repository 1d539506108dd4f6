// The music-subjects rule: the subjects left out, the exact texts, and every
// outcome, recomputed by the program's pass/fail decision.
#include "candidate/musicrule.h"

#include "domain/passfaildecision.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

using namespace candidate;
using Answer = UserInterface::Answer;

namespace {

// A candidate who has failed, with the three marks as the texts they are stored as. Nothing is set
// for STAT_MUS, the OHNE_ flags or the remarks, so the check counts as not yet done.
domain::MemoryCandidateRecord failed(const char *mus, const char *spo, const char *bk, double profile = 9793)
{
    domain::MemoryCandidateRecord r;
    // The name is needed by the error text in the test of the failed write.
    r.put(QStringLiteral("ZUNAME_S"), QStringLiteral("Mürz"));
    r.put(QStringLiteral("VORNAME_S"), QStringLiteral("Otto"));
    r.put(QStringLiteral("HMUS"), QString::fromLatin1(mus));
    r.put(QStringLiteral("HSPO"), QString::fromLatin1(spo));
    r.put(QStringLiteral("HBK"), QString::fromLatin1(bk));
    // With 9793 all three subjects take part. With 210002 sport does not, and at most one subject
    // is left out instead of two.
    r.put(QStringLiteral("PROFIL_ID"), profile);
    r.put(QStringLiteral("BESTANDEN"), false);
    return r;
}

// The codes are compared in order, since the question and the remark name the subjects in that
// order.
struct LeftOut {
    const char *mus, *spo, *bk;
    double profile;
    QStringList codes;
};

TEST(MusicRule, SubjectsLeftOutFromTheSortKeys)
{
    // The expected codes follow from sorting by mark and then by code, and taking the last two.
    // Marks 5, 2 and 3 sort as Sp 2, BK 3, Mu 5, which leaves BK and Mu. Three equal marks sort as
    // BK, Mu, Sp, which leaves Mu and Sp. A blank or "x" sorts lowest and is not taken while two
    // others are there. With 210002 only BK and Mu are sorted and the last one is taken.
    const std::vector<LeftOut> cases{
        {"5", "2", "3", 9793, {"BK", "Mu"}},
        {"5", "5", "5", 9793, {"Mu", "Sp"}},
        {"", "5", "6", 9793, {"Sp", "BK"}},
        {"5", "", "3", 210002, {"Mu"}},
        {"5", "6", "3", 210002, {"Mu"}},
        {"x", "5", "2", 9793, {"BK", "Sp"}},
        {" 5", "2", "3", 9793, {"BK", "Mu"}},
        {"9", "2", "3", 9793, {"BK", "Mu"}},
        {"3", "5", "3", 9793, {"Mu", "Sp"}},
    };
    for (const LeftOut &c : cases) {
        // Starting from a std::string is what makes the plus signs join texts; two plain pointers
        // could not be added.
        SCOPED_TRACE(std::string(c.mus) + "/" + c.spo + "/" + c.bk);
        EXPECT_EQ(musicSubjectsLeftOut(failed(c.mus, c.spo, c.bk, c.profile)), c.codes);
    }
}

TEST(MusicRule, QuestionAndRemarkTexts)
{
    // Two subjects need the plural in three places, so the wording for one subject is a text of
    // its own and is compared in full below.
    EXPECT_EQ(musicQuestion({"BK", "Mu"}),
              QStringLiteral("Es besteht nun die Möglichkeit das Prüfungsergebnis\r\nOHNE die Noten der Fächer BK und "
                             "MUSIK zu berechnen,\r\num festzustellen, ob dann die Prüfung bestanden ist.\r\n\r\nSoll "
                             "die Noten in den Fächern BK und MUSIK zur Berechnung des Prüfungsergebnisses gestrichen "
                             "werden?"));
    EXPECT_EQ(musicQuestion({"Mu"}),
              QStringLiteral("Es besteht nun die Möglichkeit das Prüfungsergebnis\r\nOHNE die Note des Faches MUSIK zu "
                             "berechnen,\r\num festzustellen, ob dann die Prüfung bestanden ist.\r\n\r\nSoll die Note "
                             "des Faches MUSIK zur Berechnung des Prüfungsergebnisses gestrichen werden?"));
    // The remark writes Musik where the question writes MUSIK, and it is stored with the
    // candidate, so its exact form matters for finding it again on a reset.
    EXPECT_EQ(musicRemarkLine({"BK", "Mu"}),
              QStringLiteral("Feststellung des Prüfungsergebnisses ohne die Fächer BK und Musik (HSAPO §13, Abs.5)"));
    EXPECT_EQ(musicRemarkLine({"Sp", "BK"}),
              QStringLiteral("Feststellung des Prüfungsergebnisses ohne die Fächer Sport und BK (HSAPO §13, Abs.5)"));
    EXPECT_EQ(musicRemarkLine({"Mu"}),
              QStringLiteral("Feststellung des Prüfungsergebnisses ohne das Fach Musik (HSAPO §13, Abs.5)"));
}

// The window's side in a test: the recomputation passes the candidate when
// the subjects in passWithout are all left out.
struct Window {
    // The flags that must all be set for a pass. Left empty, the recomputation never passes.
    QStringList passWithout;
    // Counters of the three callbacks, with which the tests prove that a step ran, ran twice or
    // did not run.
    int recomputed = 0, hints = 0, commits = 0;
    QString commitError{};
    // The callbacks are given in the order recompute, show the hint, commit. They keep a pointer
    // to this window and a reference to the record, so both must outlive the run of the rule.
    MusicRuleWindow hooks(domain::CandidateRecord &r)
    {
        return {[this, &r] {
                    ++recomputed;
                    // Starting from "not empty" keeps an empty list from passing, which a plain
                    // "all of them" would do.
                    bool all = !passWithout.isEmpty();
                    for (const QString &flag : passWithout)
                        all = all && r.logical(flag);
                    // The result goes into the record, which is where the rule finds it; the
                    // callback returns nothing.
                    r.put(QStringLiteral("BESTANDEN"), all);
                },
                [this] { ++hints; },
                [this] {
                    ++commits;
                    // A text returned here is the reason why the write failed; the rule puts it at
                    // the end of its error message.
                    return commitError;
                }};
    }
};

// Joins kind, title and text of each message into one line, so that a whole dialogue is compared
// at once, its order included.
QStringList texts(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list.append(m.kind + QLatin1Char('|') + m.title + QLatin1Char('|') + m.text);
    return list;
}

TEST(MusicRule, MessagesWithoutAQuestion)
{
    struct Case {
        const char *mus, *spo, *bk;
        double profile, status;
        bool passed;
        QString message;
        MusicRuleOutcome outcome;
    };
    // The order of the tests shows in the first case: a passed exam ends the rule before STAT_MUS
    // 3 could offer a reset. In the second and third, no mark is above 4; the sport mark 6 does
    // not count with 210002, and the text then names only two subjects. An "x" or a blank is not
    // worse than 4. With STAT_MUS 7 nothing is said at all, although three marks are 5.
    const std::vector<Case> cases{
        {"5", "5", "5", 9793, 3, true, "information|Hinweis|Überprüfung nicht notwendig.\r\nPrüfung ist bestanden!",
         MusicRuleOutcome::NotNeeded},
        {"4", "3", "2", 9793, 0, false, "information|Hinweis|Alle musischen Fächer Note 4 oder besser.",
         MusicRuleOutcome::NothingWorse},
        {"4", "6", "2", 210002, 0, false, "information|Hinweis|Noten in den Fächern MUSIK und BK Note 4 oder besser.",
         MusicRuleOutcome::NothingWorse},
        {"x", "", "4", 9793, 0, false, "information|Hinweis|Alle musischen Fächer Note 4 oder besser.",
         MusicRuleOutcome::NothingWorse},
        {"5", "5", "5", 9793, 7, false, QString(), MusicRuleOutcome::Silent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        domain::MemoryCandidateRecord r = failed(c.mus, c.spo, c.bk, c.profile);
        ASSERT_TRUE(r.put(QStringLiteral("STAT_MUS"), c.status));  // one digit: -1 cannot be stored
        r.put(QStringLiteral("BESTANDEN"), c.passed);
        // A copy taken before the run, to compare against afterwards.
        const domain::MemoryCandidateRecord before = r;
        RecordingUserInterface ui;
        Window w;
        EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), c.outcome);
        EXPECT_EQ(texts(ui), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // None of these outcomes may write, so there is no commit and the fields below keep their
        // values.
        EXPECT_EQ(w.commits, 0);
        for (const char *f : {"STAT_MUS", "OHNE_MUS", "OHNE_SPO", "OHNE_BK", "BEMERKZEIL", "BESTANDEN"})
            EXPECT_EQ(r.get(QLatin1String(f)), before.get(QLatin1String(f))) << f;
    }
}

TEST(MusicRule, MarksReadAsTheResultPageHintReadsThem)
{
    // Whatever text the hint reads as worse than 4 makes the check due here.
    for (const char *mark : {"x", "", "9", " 5", "5 ", "4", "4,5"}) {
        SCOPED_TRACE(mark);
        domain::MemoryCandidateRecord r = failed(mark, "2", "2");
        // The expectation is computed with the function the hint uses instead of being written
        // down here. The two must agree, or the hint would advise a check that then says it has
        // nothing to do.
        const bool hintDue = domain::musicMarkValue(QString::fromLatin1(mark)) > 4;
        RecordingUserInterface ui;
        // Declining is enough to show that the question was asked, and it keeps the record out of
        // the test.
        ui.answers = {Answer::No};
        Window w;
        const MusicRuleOutcome outcome = runMusicRule(r, ui, w.hooks(r));
        EXPECT_EQ(outcome, hintDue ? MusicRuleOutcome::Declined : MusicRuleOutcome::NothingWorse);
    }
}

TEST(MusicRule, YesAndPassedWritesFlagsStatusAndRemark)
{
    domain::MemoryCandidateRecord r = failed("5", "2", "3");
    // The blanks around the word are there to show that they are removed before the line is added.
    r.put(QStringLiteral("BEMERKZEIL"), QStringLiteral(" Wort "));
    RecordingUserInterface ui;
    ui.answers = {Answer::Yes};
    // Marks 5, 2 and 3 leave out BK and Mu, exactly the flags this window asks for, so the
    // recomputation passes.
    Window w{{"OHNE_BK", "OHNE_MUS"}};
    EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::Passed);
    EXPECT_TRUE(r.logical(QStringLiteral("OHNE_BK")));
    EXPECT_TRUE(r.logical(QStringLiteral("OHNE_MUS")));
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_SPO")));
    // STAT_MUS records the result: 3 for a check that passed, 2 for one that did not.
    EXPECT_EQ(r.number(QStringLiteral("STAT_MUS")), 3);
    EXPECT_EQ(r.text(QStringLiteral("BEMERKZEIL")),
              QStringLiteral("Wort\r\nFeststellung des Prüfungsergebnisses ohne die Fächer BK und Musik (HSAPO §13, Abs.5)"));
    EXPECT_EQ(w.commits, 1);
    EXPECT_EQ(w.hints, 1);
    // First the question, then the result. The error text would be a third message.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Abfrage"));
    EXPECT_EQ(ui.messages[0].text, musicQuestion({"BK", "Mu"}));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("Info"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Damit ist die Prüfung BESTANDEN!"));
}

TEST(MusicRule, RemarksOfEveryShape)
{
    const QString line = musicRemarkLine({"Mu"});
    const QString big(10000, QLatin1Char('a'));
    // Empty or blank remarks become the line alone. Remarks that already end with a line break get
    // no second one. Ten thousand characters must come through uncut, and a line that is already
    // there, even twice, is added once more.
    const std::vector<std::pair<QString, QString>> cases{
        {QString(), line},
        {QStringLiteral("    "), line},
        {QStringLiteral("Eins\r\nZwei\r\n"), QStringLiteral("Eins\r\nZwei\r\n") + line},
        {big, big + QStringLiteral("\r\n") + line},
        {line + QStringLiteral("\r\n") + line, line + QStringLiteral("\r\n") + line + QStringLiteral("\r\n") + line},
    };
    for (const auto &[remarks, expected] : cases) {
        // With 210002 and marks 5 and 3 only Mu is left out, so the line is the one for a single
        // subject.
        domain::MemoryCandidateRecord r = failed("5", "", "3", 210002);
        r.put(QStringLiteral("BEMERKZEIL"), remarks);
        RecordingUserInterface ui;
        Window w{{"OHNE_MUS"}};
        EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::Passed);
        EXPECT_EQ(r.text(QStringLiteral("BEMERKZEIL")), expected);
    }
}

TEST(MusicRule, YesAndStillFailedPutsFlagsBackAndRecordsTheCheck)
{
    // Three equal marks leave out Mu and Sp, so it is these two flags that are set for the trial
    // and have to be taken back.
    domain::MemoryCandidateRecord r = failed("5", "5", "5");
    r.put(QStringLiteral("BEMERKZEIL"), QStringLiteral("Wort"));
    RecordingUserInterface ui;
    Window w;  // never passes
    EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::StillFailed);
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_MUS")));
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_SPO")));
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_BK")));
    EXPECT_EQ(r.number(QStringLiteral("STAT_MUS")), 2);
    // The remark is added only after a pass.
    EXPECT_EQ(r.text(QStringLiteral("BEMERKZEIL")), QStringLiteral("Wort"));
    // Once with the subjects left out and once after the flags are put back; without the second
    // run the stored results would still be those of the trial.
    EXPECT_EQ(w.recomputed, 2);
    // A failed trial is written as well, because STAT_MUS 2 has to be kept.
    EXPECT_EQ(w.commits, 1);
    EXPECT_EQ(texts(ui).last(), QStringLiteral("information|Info|Auch damit ist die Prüfung NICHT BESTANDEN!"));
}

TEST(MusicRule, NoLeavesTheRecordUnchanged)
{
    domain::MemoryCandidateRecord r = failed("5", "2", "3");
    r.put(QStringLiteral("BEMERKZEIL"), QStringLiteral(" Wort "));
    const domain::MemoryCandidateRecord before = r;
    RecordingUserInterface ui;
    ui.answers = {Answer::No};
    // The window would pass if it were asked, so an unchanged record shows that the answer No
    // stopped the rule before the recomputation.
    Window w{{"OHNE_BK", "OHNE_MUS"}};
    EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::Declined);
    // All result fields are compared, not just those the rule is known to write. The remark keeps
    // its blanks too.
    for (const dbf::FieldSpec &spec : domain::candidateResultFields())
        EXPECT_EQ(r.get(spec.name), before.get(spec.name)) << spec.name.toStdString();
    // The counters only go up, so a sum of 0 means that both are 0.
    EXPECT_EQ(w.recomputed + w.commits, 0);
}

// The flags and remarks before a reset, the remarks expected after it, and whether the closing
// message has to mention a remark left behind.
struct ResetCase {
    const char *name;
    QStringList flags;
    QString remarks;
    QString remarksAfter;
    bool notice;
};

TEST(MusicRule, ResetClearsFlagsAndTheAppendedRemark)
{
    const QString bkMu = musicRemarkLine({"BK", "Mu"});
    // The same subjects the other way round. The reset has to find the line in either order, since
    // the flags do not say in which order it was written.
    const QString muBk = musicRemarkLine({"Mu", "BK"});
    // Added to the closing message when the remarks hold text that the reset could not match and
    // therefore left alone.
    const QString notice = QStringLiteral(
        "\r\nDie Bemerkung zur Feststellung ohne die musischen Fächer steht noch unter Bemerkungen.");
    // The line is removed together with the line break before it, so "Wort" remains without an
    // empty line. Of two equal lines only the last goes. A line that was edited, or names other
    // subjects than the flags, stays untouched and brings the notice. With OHNE_MUS alone, the
    // line for one subject is the one looked for.
    const std::vector<ResetCase> cases{
        {"line after text", {"OHNE_BK", "OHNE_MUS"}, "Wort\r\n" + bkMu, "Wort", false},
        {"line alone", {"OHNE_BK", "OHNE_MUS"}, bkMu, "", false},
        {"other order", {"OHNE_BK", "OHNE_MUS"}, "Wort\r\n" + muBk, "Wort", false},
        {"line twice", {"OHNE_BK", "OHNE_MUS"}, bkMu + "\r\n" + bkMu, bkMu, false},
        {"line edited", {"OHNE_BK", "OHNE_MUS"}, "Wort\r\n" + bkMu + "!x", "Wort\r\n" + bkMu + "!x", true},
        {"line of other subjects", {"OHNE_SPO", "OHNE_MUS"}, "Wort\r\n" + bkMu, "Wort\r\n" + bkMu, true},
        {"two-subject line", {"OHNE_MUS"}, "Wort\r\n" + musicRemarkLine({"Mu"}), "Wort", false},
        {"no remarks", {"OHNE_BK", "OHNE_MUS"}, "", "", false},
    };
    for (const ResetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A check that failed (2) and one that passed (3) are reset in the same way.
        for (const double status : {2.0, 3.0}) {
            domain::MemoryCandidateRecord r = failed("5", "2", "3");
            r.put(QStringLiteral("STAT_MUS"), status);
            r.put(QStringLiteral("BEMERKZEIL"), c.remarks);
            for (const QString &flag : c.flags)
                r.put(flag, true);
            RecordingUserInterface ui;
            // Yes here agrees to the reset, not to a new check.
            ui.answers = {Answer::Yes};
            Window w;
            EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::Reset);
            EXPECT_EQ(r.number(QStringLiteral("STAT_MUS")), 0);
            for (const char *flag : {"OHNE_MUS", "OHNE_SPO", "OHNE_BK"})
                EXPECT_FALSE(r.logical(QLatin1String(flag))) << flag;
            EXPECT_EQ(r.text(QStringLiteral("BEMERKZEIL")), c.remarksAfter);
            // One recomputation, after the flags are cleared, brings the results back to all
            // subjects counted. The check itself is not run again; STAT_MUS 0 lets the user start
            // it anew.
            EXPECT_EQ(w.recomputed, 1);
            EXPECT_EQ(w.commits, 1);
            const QString info = QStringLiteral("Sie können nun die Überprüfung noch einmal durchführen.")
                                 + (c.notice ? notice : QString());
            // Exactly three messages in this order: the check was already done, the question, and
            // the closing text with or without the notice.
            EXPECT_EQ(texts(ui),
                      (QStringList{"information|Hinweis|Überprüfung wurde bereits durchgeführt.",
                                   "question|Abfrage|Soll die Überprüfung zurückgesetzt werden, damit diese noch "
                                   "einmal durchgeführt werden kann?",
                                   "information|Info|" + info}));
        }
    }
}

TEST(MusicRule, ResetDeclinedWritesNothing)
{
    domain::MemoryCandidateRecord r = failed("5", "2", "3");
    r.put(QStringLiteral("STAT_MUS"), 3.0);
    r.put(QStringLiteral("OHNE_MUS"), true);
    RecordingUserInterface ui;
    ui.answers = {Answer::No};
    Window w;
    // Declining the reset has an outcome of its own, apart from Declined, which answers the
    // question about the check itself.
    EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::AlreadyDone);
    EXPECT_EQ(r.number(QStringLiteral("STAT_MUS")), 3);
    // The flags stay set, as the stored result was computed with them.
    EXPECT_TRUE(r.logical(QStringLiteral("OHNE_MUS")));
    EXPECT_EQ(w.commits, 0);
}

TEST(MusicRule, AFailedWriteLeavesTheRecordAsBefore)
{
    domain::MemoryCandidateRecord r = failed("5", "2", "3");
    r.put(QStringLiteral("BEMERKZEIL"), QStringLiteral("Wort"));
    RecordingUserInterface ui;
    // The trial itself passes, so the flags, the status and the remark have all been set by the
    // time the commit fails.
    Window w{{"OHNE_BK", "OHNE_MUS"}};
    // The text of the failed commit has to appear again as the last line of the error message.
    w.commitError = QStringLiteral("Der Datensatz ist gesperrt.");
    EXPECT_EQ(runMusicRule(r, ui, w.hooks(r)), MusicRuleOutcome::NotWritten);
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_BK")));
    EXPECT_FALSE(r.logical(QStringLiteral("OHNE_MUS")));
    EXPECT_EQ(r.number(QStringLiteral("STAT_MUS")), 0);
    EXPECT_EQ(r.text(QStringLiteral("BEMERKZEIL")), QStringLiteral("Wort"));
    // The recomputation had set this to true. The record in memory must not show a pass that was
    // never stored, so this field is put back along with the others.
    EXPECT_FALSE(r.logical(QStringLiteral("BESTANDEN")));
    // The message names the candidate as ZUNAME_S, a comma and VORNAME_S, and it takes the place
    // of the text announcing the pass.
    EXPECT_EQ(texts(ui).last(),
              QStringLiteral("error|Fehler|Das Ergebnis der Überprüfung beim Prüfling Mürz, Otto konnte nicht "
                             "gespeichert werden.\r\nDer Datensatz ist gesperrt."));
}

} // namespace
