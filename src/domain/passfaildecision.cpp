/*
 * Decides from the stored marks whether a candidate has passed and builds the texts that explain
 * the result. passFailInputFrom copies what the rules need out of the record, so that
 * decidePassFail works on plain values and writes nothing back. The decision runs in stages
 * (withdrawal, average, exam subjects, all subjects), and the first one that settles the matter
 * ends it. The exam stage hands its unused 1s and 2s to the last stage, so no good mark offsets
 * twice. Each way out calls settle before explainHints, because the hints depend on the verdict.
 */
#include "passfaildecision.h"

#include "domain/examresults.h"
#include "domain/markvalues.h"

#include <algorithm>
#include <cmath>

namespace domain {

namespace {

SubjectMark subjectMark(const CandidateRecord &record, const char *field)
{
    const QString name = QLatin1String(field);
    return {name, wholeMarkValue(record.text(name))};
}

// The number at the start of a text after leading blanks ("5  " gives 5),
// 0 when there is none.
double leadingNumber(const QString &text)
{
    const QString s = text.trimmed();
    int end = 0;
    bool point = false;
    // Takes digits and at most one point or comma, so "2,5 x" gives 2.5. A sign or letter in front
    // leaves nothing to convert, and a lone comma is no number, so both give 0.
    while (end < s.size()) {
        const QChar c = s.at(end);
        if (c.isDigit() && c.unicode() < 128) {
            ++end;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
            ++end;
        } else {
            break;
        }
    }
    QString number = s.left(end);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

ResultRow row(Lamp lamp, const QString &text)
{
    return {lamp, text};
}

// The compensation of two failing exam-subject marks; uses up the marks it names.
ExamCompensation compensateExamSubjects(ExamStage &exam)
{
    // Expects exactly two failing marks. The references write through to exam, so marks used here
    // are gone for decideAllSubjects.
    int &ones = exam.onesLeft;
    int &twos = exam.twosLeft;
    // For a 6 and a 5 the order of the tests decides which marks remain: with 6, 5, 1 and 2 the
    // single 2 is not enough for the first test, the 1 is used up and the 2 stays for the next
    // stage. A lone 2 covers the 5 and leaves the 6 uncovered.
    if (exam.sixes == 1 && exam.fives == 1) {
        if (twos >= 2) {
            twos -= 2;
            return ExamCompensation::TwoTwosForSix;
        }
        if (ones >= 1) {
            ones -= 1;
            return ExamCompensation::OneOneForSix;
        }
        if (twos >= 1) {
            twos -= 1;
            return ExamCompensation::OneTwoForFive;
        }
        return ExamCompensation::NotPossible;
    }
    // For two 6s a 1 is tried first, then a pair of 2s; a single 2 is not enough.
    if (exam.sixes == 2) {
        if (ones >= 1) {
            ones -= 1;
            return ExamCompensation::OneOneForSix;
        }
        if (twos >= 2) {
            twos -= 2;
            return ExamCompensation::TwoTwosForSix;
        }
        return ExamCompensation::NotPossible;
    }
    // two 5s
    if (exam.threes >= 2)
        return ExamCompensation::TwoThreesForFive;  // 3s count nowhere else
    // A 2 goes before a 1: with 5, 5, 2 and 1 the 2 is used and the 1 is left.
    if (twos >= 1) {
        twos -= 1;
        return ExamCompensation::OneTwoForFive;
    }
    if (ones >= 1) {
        ones -= 1;
        return ExamCompensation::OneOneForFive;
    }
    return ExamCompensation::NotPossible;
}

// Over all subjects; returns true when passed.
bool decideAllSubjects(const PassFailInput &input, const ExamStage &exam, AllSubjectsStage &all)
{
    all.reached = true;
    int otherOnes = 0, otherTwos = 0, otherFives = 0, otherSixes = 0;
    // Each comparison adds 0 or 1. Marks 3 and 4 and missing marks (0) have no effect on this
    // stage.
    for (const SubjectMark &m : input.otherMarks) {
        otherOnes += m.mark == 1;
        otherTwos += m.mark == 2;
        otherFives += m.mark == 5;
        otherSixes += m.mark == 6;
    }
    // Good marks come in as what the exam stage left, failing marks in full: a 5 already offset
    // there is counted again here.
    all.ones = exam.onesLeft + otherOnes;
    all.twos = exam.twosLeft + otherTwos;
    all.sixes = exam.sixes + otherSixes;
    all.fives = exam.fives + otherFives;
    all.sixesToCompensate = all.sixes > 0 ? all.sixes - 1 : 0;
    // One 6 is tolerated, or up to two 5s when there is no 6. One 6 and one 5 leave one 5 to
    // offset; three 5s without a 6 leave one as well.
    all.fivesToCompensate = all.sixes > 0 ? all.fives : std::max(all.fives - 2, 0);

    int ones = all.ones;
    int twos = all.twos;
    bool passed = true;
    if (all.sixesToCompensate > 0) {
        // All by 1s or all by pairs of 2s, never mixed.
        if (all.sixesToCompensate <= ones) {
            ones -= all.sixesToCompensate;
            all.sixCompensation = SixCompensation::ByOnes;
        } else if (2 * all.sixesToCompensate <= twos) {
            twos -= 2 * all.sixesToCompensate;
            all.sixCompensation = SixCompensation::ByTwos;
        } else {
            all.sixCompensation = SixCompensation::NotPossible;
            passed = false;
        }
    }
    if (passed && all.fivesToCompensate > 0) {
        // One 1 or one 2 offsets one 5, drawn from what the 6s left, 1s first. Example: exam marks
        // 5, 5, 2 and 3 use up the 2; another 5 and a 1 among the other subjects make three 5s, so
        // one is to be offset and the 1 does it.
        all.fivesCompensated = all.fivesToCompensate <= ones + twos;
        if (all.fivesCompensated) {
            const int fromOnes = std::min(ones, all.fivesToCompensate);
            ones -= fromOnes;
            twos -= all.fivesToCompensate - fromOnes;
        }
        passed = all.fivesCompensated;
    } else if (!passed) {
        // When the 6s could not be offset the 5s are not tried; the flag is then true just when
        // there were none to offset.
        all.fivesCompensated = all.fivesToCompensate == 0;
    }
    all.onesLeft = ones;
    all.twosLeft = twos;
    return passed;
}

ResultRow markRow(bool passed, int mark, const QString &bad, const QString &none, const QString &ok)
{
    // A 5 or 6 turns the row red just when the candidate has not passed; after a pass it gets the
    // ok text.
    if (!passed && (mark == 5 || mark == 6))
        return row(Lamp::Red, bad);
    return row(Lamp::Green, mark == 0 ? none : ok);
}

void explainHints(const PassFailInput &input, PassFailDecision &d)
{
    PassFailExplanation &e = d.explanation;
    if (d.verdict == Verdict::Passed || d.verdict == Verdict::Failed) {
        e.english = markRow(d.passed, input.englishMark, resulttexts::englishBad, resulttexts::englishNone,
                            resulttexts::englishOk);
        if (input.profileId == ProfileFremdsprache)
            e.french = markRow(d.passed, input.electiveMark, resulttexts::frenchBad, resulttexts::frenchNone,
                               resulttexts::frenchOk);
    }

    if (!d.passed) {
        switch (input.musicCheckState) {
        // In state 0 a value above 4 in sport, music or art, such as 5, marks the check as due;
        // state 1 shows the same hint without setting musicCheckDue.
        case 0:
            if (input.sportValue > 4 || input.musicValue > 4 || input.artValue > 4) {
                e.musicCheckDue = true;
                e.musicHint = resulttexts::musicCheck;
            }
            break;
        case 1: e.musicHint = resulttexts::musicCheck; break;
        case 2: e.musicHint = resulttexts::musicFailed; break;
        default: break;
        }
    } else if (input.musicCheckState == 3) {
        e.musicHint = resulttexts::musicPassed;
    }

    if (input.completenessCheckOff)
        e.completenessHint = resulttexts::completenessOff;

    switch (d.verdict) {
    case Verdict::Passed: e.verdictText = resulttexts::passed; break;
    case Verdict::Failed: e.verdictText = resulttexts::failed; break;
    case Verdict::Open: e.verdictText = resulttexts::open; break;
    case Verdict::Withdrawn: e.verdictText = resulttexts::withdrawn; break;
    }
    // A status set by hand stays; the line names it, so the page never says
    // "passed" for a candidate whose make-up exam is still to come.
    e.finalText = d.verdict != Verdict::Withdrawn && input.storedStatus >= 3
                      ? resulttexts::statusLine(input.storedStatus, d.verdict)
                      : e.verdictText;
}

void settle(PassFailDecision &d, Verdict verdict, DecidingStep step)
{
    d.verdict = verdict;
    d.decidedAt = step;
    d.passed = verdict == Verdict::Passed;
    switch (verdict) {
    case Verdict::Passed: d.status = 1; break;
    case Verdict::Failed: d.status = 2; break;
    case Verdict::Open: d.status = 0; break;
    // No status number goes with a withdrawal, so status is left without a value and has to be
    // tested before it is used.
    case Verdict::Withdrawn: d.status.reset(); break;
    }
}

} // namespace

namespace resulttexts {

QString statusLine(int status, Verdict verdict)
{
    QString line;
    if (status == 3)
        line = makeUpPending;
    else if (status == 4)
        line = notTakenPart;
    else
        line = QStringLiteral("Status %1").arg(status);
    switch (verdict) {
    case Verdict::Passed: return line + QStringLiteral(" – bisher BESTANDEN !");
    case Verdict::Failed: return line + QStringLiteral(" – bisher NICHT bestanden !");
    case Verdict::Open: return line + QStringLiteral(" – Ergebnis noch offen !");
    // The withdrawal text stands alone, without the status in front; explainHints does not call
    // this function for a withdrawal.
    case Verdict::Withdrawn: break;
    }
    return withdrawn;
}

} // namespace resulttexts

double musicMarkValue(const QString &text)
{
    return leadingNumber(text);
}

PassFailInput passFailInputFrom(const CandidateRecord &record, const IniValues &settings)
{
    PassFailInput in;
    in.withdrawn = record.logical(QStringLiteral("RUECKTRITT"));
    // 4.4 becomes 44, so the limit can be compared exactly; a negative average is treated like
    // none.
    in.averageTenths = std::max(markTenths(record.number(QStringLiteral("DUGL"))), 0);
    in.profileId = profileIdOf(record);
    // Clamping first brings a wild stored number into the range of int before the cast.
    in.storedStatus = static_cast<int>(std::lround(std::clamp(record.number(QStringLiteral("RANGSTATUS")), -1e6, 1e6)));

    // A subject's mark counts only where the candidate takes the subject:
    // English not while it is left out of the rating, whatever mark an
    // earlier run left in HENGLISCH.
    const bool englishRated = !record.logical(QStringLiteral("NO_ENGLISH"));
    in.examMarks = {subjectMark(record, "HDEUTSCH")};
    if (englishRated)
        in.examMarks.append(subjectMark(record, "HENGLISCH"));
    in.examMarks.append(subjectMark(record, "HMATHE"));
    if (in.profileId == ProfileTechnik)
        in.examMarks.append(subjectMark(record, "HTE"));
    else if (in.profileId == ProfileAes || in.profileId == ProfileAesOld)
        in.examMarks.append(subjectMark(record, "HAES"));
    else if (in.profileId == ProfileSport)
        in.examMarks.append(subjectMark(record, "HSPO_WPF"));

    for (const char *field : {"HRELIGION", "HETHIK", "HGES", "HGEO", "HGK", "HWBS", "HPHY", "HCH", "HBIO"})
        in.otherMarks.append(subjectMark(record, field));
    if (!record.logical(QStringLiteral("OHNE_MUS")))
        in.otherMarks.append(subjectMark(record, "HMUS"));
    if (!record.logical(QStringLiteral("OHNE_BK")))
        in.otherMarks.append(subjectMark(record, "HBK"));
    // Sport counts unless left out or excused, also beside Sport as elective.
    if (!record.logical(QStringLiteral("OHNE_SPO")) && !record.logical(QStringLiteral("KEIN_SPO")))
        in.otherMarks.append(subjectMark(record, "HSPO"));
    // The elective counts once: through its own field where it is an exam
    // subject, through HWP only for the foreign language, which has no exam.
    // Without a known elective HWP holds nothing the candidate takes.
    if (in.profileId == ProfileFremdsprache)
        in.otherMarks.append(subjectMark(record, "HWP"));
    if (record.logical(QStringLiteral("MIT_INF")))
        in.otherMarks.append(subjectMark(record, "HINF"));

    in.englishMark = englishRated ? wholeMarkValue(record.text(QStringLiteral("HENGLISCH"))) : 0;
    // Read for the French row of explainHints, which uses it just with the foreign-language
    // elective.
    in.electiveMark = wholeMarkValue(record.text(QStringLiteral("HWP")));
    in.musicCheckState = static_cast<int>(std::lround(std::clamp(record.number(QStringLiteral("STAT_MUS")), -1e6, 1e6)));
    in.sportValue = musicMarkValue(record.text(QStringLiteral("HSPO")));
    in.musicValue = musicMarkValue(record.text(QStringLiteral("HMUS")));
    in.artValue = musicMarkValue(record.text(QStringLiteral("HBK")));
    in.completenessCheckOff = !completenessEnforced(settings);
    return in;
}

PassFailDecision decidePassFail(const PassFailInput &input)
{
    PassFailDecision d;
    PassFailExplanation &e = d.explanation;

    // A status of 3 or more (make-up date, withdrawn, set by hand) is kept,
    // but the result so far still follows the marks; only a withdrawal
    // (RUECKTRITT) means not passed whatever the marks say.
    if (input.withdrawn) {
        settle(d, Verdict::Withdrawn, DecidingStep::Withdrawn);
        explainHints(input, d);
        return d;
    }
    // An average of 4.4 (44) goes on, 4.5 (45) fails without a look at the single marks.
    if (input.averageTenths > 44) {
        settle(d, Verdict::Failed, DecidingStep::AverageLimit);
        e.average = row(Lamp::Red, resulttexts::averageTooLow);
        explainHints(input, d);
        return d;
    }
    // GESAMTSCHNITT stores 0 when no mark counts or when one is missing under the enforced check,
    // so 0 leaves the result open instead of passing as a very good average.
    if (input.averageTenths <= 0) {
        settle(d, Verdict::Open, DecidingStep::Incomplete);
        e.average = row(Lamp::Yellow, resulttexts::incomplete);
        explainHints(input, d);
        return d;
    }
    e.average = row(Lamp::Green, resulttexts::averageOk);

    ExamStage &exam = d.exam;
    exam.reached = true;
    for (const SubjectMark &m : input.examMarks) {
        exam.ones += m.mark == 1;
        exam.twos += m.mark == 2;
        exam.threes += m.mark == 3;
        exam.fives += m.mark == 5;
        exam.sixes += m.mark == 6;
    }
    exam.failing = exam.fives + exam.sixes;
    // Working copies: compensation lowers these, while ones and twos keep the full count.
    exam.onesLeft = exam.ones;
    exam.twosLeft = exam.twos;

    if (exam.failing >= 3) {
        exam.compensation = ExamCompensation::TooManyFailing;
        settle(d, Verdict::Failed, DecidingStep::ExamSubjects);
        e.examSubjects = row(Lamp::Red, resulttexts::examTooMany);
        explainHints(input, d);
        return d;
    }
    // One failing mark needs no offset at this stage and goes on to the next with all 1s and 2s
    // unused.
    if (exam.failing == 2) {
        exam.compensation = compensateExamSubjects(exam);
        if (exam.compensation == ExamCompensation::NotPossible) {
            settle(d, Verdict::Failed, DecidingStep::ExamSubjects);
            e.examSubjects = row(Lamp::Red, resulttexts::examTwoWithout);
            explainHints(input, d);
            return d;
        }
        e.examSubjects = row(Lamp::Green, resulttexts::examTwoWith);
    } else {
        e.examSubjects = row(Lamp::Green, exam.failing == 1 ? resulttexts::examOne : resulttexts::examNone);
    }

    const bool passed = decideAllSubjects(input, exam, d.all);
    settle(d, passed ? Verdict::Passed : Verdict::Failed, DecidingStep::AllSubjects);
    if (!passed)
        e.compensation = row(Lamp::Red, resulttexts::notCompensated);
    else if (d.all.sixesToCompensate == 0 && d.all.fivesToCompensate == 0)
        e.compensation = row(Lamp::Green, resulttexts::noCompensationNeeded);
    else
        e.compensation = row(Lamp::Green, resulttexts::compensated);
    explainHints(input, d);
    return d;
}

} // namespace domain
