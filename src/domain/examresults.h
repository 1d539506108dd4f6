// Exam performances and final marks of one candidate record.
//
// PRUEFUNGSLEISTUNG and ENDNOTE are the first two steps of the result
// calculation (then GESAMTSCHNITT, then, where asked for, PRUEFUNGSERGEBNIS).
// They read and write fields of the given record only; every computed mark
// goes through KORREKT. An input mark outside 0 and 1..6 counts as no mark.
#pragma once

#include "data/codetables.h"
#include "domain/candidaterecord.h"

namespace domain {

// Profile numbers of the elective subject (PROFIL_ID).
enum ProfileId : long long {
    ProfileTechnik = data::kElectiveTechnik,
    ProfileAes = data::kElectiveAesImported,
    ProfileAesOld = data::kElectiveAes,
    ProfileSport = data::kElectiveSport,
    ProfileFremdsprache = data::kElectiveForeignLanguage,
};

// The profile number of the record, 0 when blank.
long long profileIdOf(const CandidateRecord &record);

// The whole-mark text of a mark: one digit ("0" for no mark).
QString wholeMarkText(double mark);

// Exam performances DEUPL, ENGPL (unless NO_ENGLISH) and MATPL from the
// written, oral and communication exam marks. Returns false when the record
// refused a write.
bool PRUEFUNGSLEISTUNG(CandidateRecord &record);

// Final marks and whole marks of every subject from the year marks and the
// exam performances (or, for a withdrawn candidate, from the year marks
// alone). Returns false when the record refused a write.
bool ENDNOTE(CandidateRecord &record);

} // namespace domain
