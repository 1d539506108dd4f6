// Improvement hints: the oral mark in Deutsch or Mathematik that would just
// reach the next better whole final mark, stored in VERBESS_D and VERBESS_M
// for the oral-exam registration form and the advice list.
#pragma once

#include "domain/candidaterecord.h"

#include <QString>

namespace domain {

// The hint for year mark J, written mark S and their mean m: "---" when J or
// S is 0 (or no valid mark), when the whole final mark without oral exam is
// already 1, or when the needed oral mark would be below 1.0; otherwise the
// largest oral mark with one decimal that still gives the next better whole
// final mark, " --> " and that mark ("2,9 --> 2").
QString VERBESSERUNG(double yearMark, double writtenMark, double mean);

// Writes VERBESS_D from DEUJ and DEUS and VERBESS_M from MATJ and MATS into
// the record. Returns false when the record refused a write.
bool VERBESSERUNGEINTRAGEN(CandidateRecord &record);

} // namespace domain
