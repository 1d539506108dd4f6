// The music-subjects rule of the candidate window ("&Musische Fächer"): a
// candidate who failed with a mark worse than 4 in Musik, Sport or BK may
// have the result determined without the two worst of these subjects (with
// Sport as the elective, profile 210002: without the worse of Musik and BK),
// with a remark on the certificate.
//
// The rule decides nothing about passing itself: it sets the OHNE_ flags and
// lets the window recompute through the program's one pass/fail decision,
// then reads BESTANDEN. Flags, status and remarks of one outcome reach the
// file in one record write.
#pragma once

#include "domain/candidaterecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class UserInterface;

namespace candidate {

// The subjects of the rule left out for the record, by code ("Mu", "Sp",
// "BK"): the second and third of the sort keys (mark two characters wide,
// right-aligned, then the code), in the two-subject form the second.
QStringList musicSubjectsLeftOut(const domain::CandidateRecord &record);
bool musicTwoSubjectForm(const domain::CandidateRecord &record);

// The texts of the rule, built from codes.
QString musicQuestion(const QStringList &codes);
QString musicRemarkLine(const QStringList &codes);

// What the window does for the rule.
struct MusicRuleWindow {
    std::function<void()> recompute;       // BUTTONS: the calculation and the decision on the record
    std::function<void()> refreshHint;     // the result page's music hint
    std::function<QString()> commit;       // writes the record; an error text when that failed
};

enum class MusicRuleOutcome {
    NotNeeded,      // passed already
    NothingWorse,   // no mark worse than 4
    AlreadyDone,    // status 2 or 3, reset declined
    Reset,          // status 2 or 3, reset
    Declined,       // No to the question
    Passed,         // passed without the subjects
    StillFailed,    // not passed even without them
    Silent,         // a status the rule does not know
    NotWritten,     // the outcome could not be written; the record is as before
};

// Runs the rule on the current record (pending edits already stored).
MusicRuleOutcome runMusicRule(domain::CandidateRecord &record, UserInterface &ui, const MusicRuleWindow &window);

} // namespace candidate
