// Overall average and mark words of one candidate record: the third step of
// the result calculation, after PRUEFUNGSLEISTUNG and ENDNOTE.
#pragma once

#include "domain/candidaterecord.h"
#include "domain/inivalues.h"

namespace domain {

// Sum (NSUMME), number (FAKTOR) and average (DUGL, SCHNITT) of the counted
// whole marks, the mark words, and the rank-key flag R from the stored
// BESTANDEN. The average is 0 while a mark is missing and the completeness
// switch of settings ("Setup"/"CheckVollstaendigkeit") is 0 or missing, and
// 0 when no mark counts at all; the mark words are written in every case.
// Returns false when the record refused a write.
bool GESAMTSCHNITT(CandidateRecord &record, const IniValues &settings);

// The mark words of every subject, of the elective and of the average DUGL.
// Returns false when the record refused a write.
bool NOTENWORTE(CandidateRecord &record);

} // namespace domain
