// Taking English out of a candidate's evaluation (NO_ENGLISH) and bringing it
// back: six English fields move into six backup fields and back, in a fixed
// order. The window asks first and undoes the click on "No".
#pragma once

#include "candidate/controlstates.h"
#include "domain/candidaterecord.h"

#include <QString>

namespace candidate {

struct EnglishField {
    QString field;   // "DEZ_ENGL"
    QString backup;  // "DEZ_ENGLBK"
};

// The six pairs in the order they are moved.
const QList<EnglishField> &englishFields();

// Ticking with "Yes": the six copies into the backups, then NO_ENGLISH TRUE,
// then the five marks 0 and HENGLISCH empty.
FieldWrites englishExclusionWrites(const domain::CandidateRecord &record);

// Unticking with "Yes": the six copies back, then NO_ENGLISH FALSE. The
// backups keep their values; never-filled backups restore 0 and blank.
FieldWrites englishRestoreWrites(const domain::CandidateRecord &record);

// True when an English field holds a mark (not 0, not blank) that differs
// from its backup: restoring would overwrite marks typed since the exclusion.
bool restoreOverwritesMarks(const domain::CandidateRecord &record);

// The two questions (title "Bitte beachten") and the information after a restore.
QString exclusionQuestion();
QString restoreQuestion(bool overwritesMarks);
QString restoreInformation();

} // namespace candidate
