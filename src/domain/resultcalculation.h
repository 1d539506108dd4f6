// The result calculation of one candidate record, as one fixed sequence:
// PRUEFUNGSLEISTUNG, ENDNOTE, GESAMTSCHNITT and, where the caller asks for
// the result, PRUEFUNGSERGEBNIS. Each step reads what the step before stored
// and writes fields of the record only; nothing moves, commits or locks, and
// nothing is shown. After a run with the result, R is "0" exactly when
// BESTANDEN is true.
#pragma once

#include "domain/candidaterecord.h"
#include "domain/examresults.h"
#include "domain/inivalues.h"
#include "domain/overallaverage.h"
#include "domain/passfaildecision.h"

namespace domain {

// Writes status (0 open, 1 passed, 2 failed) into RANGSTATUS when the stored
// status is below 3. Returns true when it wrote; false for a stored status of
// 3 or more, a status other than 0 to 2, or a refused write.
bool STATUSEINTRAGEN(CandidateRecord &record, int status);

// Decides pass or fail on the record (decidePassFail) and stores the verdict:
// BESTANDEN, the status through STATUSEINTRAGEN (not for a withdrawn
// candidate) and the rank-key flag R. Returns the decision with its
// explanation; *written (when given) tells whether the record took every write.
PassFailDecision PRUEFUNGSERGEBNIS(CandidateRecord &record, const IniValues &settings, bool *written = nullptr);

// Marks the music-subjects check as due (STAT_MUS 1) when the decision's
// explanation says so. Returns true when it wrote.
bool flagMusicCheckDue(CandidateRecord &record, const PassFailDecision &decision);

// Runs PRUEFUNGSLEISTUNG, ENDNOTE and GESAMTSCHNITT, then PRUEFUNGSERGEBNIS when
// withResult is true. Returns false when the record refused a write.
bool runResultCalculation(CandidateRecord &record, const IniValues &settings, bool withResult);

} // namespace domain
