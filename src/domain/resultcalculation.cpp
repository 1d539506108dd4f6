/*
 * Runs the calculation steps on one record, each building on fields the step before has stored. A
 * refused write does not stop the sequence: the later steps still run and only the returned flag
 * turns false.
 */
#include "resultcalculation.h"

#include <cmath>

namespace domain {

bool STATUSEINTRAGEN(CandidateRecord &record, int status)
{
    if (status < 0 || status > 2)
        return false;
    if (record.number(QStringLiteral("RANGSTATUS")) >= 3)
        return false;
    return record.put(QStringLiteral("RANGSTATUS"), double(status));
}

PassFailDecision PRUEFUNGSERGEBNIS(CandidateRecord &record, const IniValues &settings, bool *written)
{
    PassFailDecision decision = decidePassFail(passFailInputFrom(record, settings));
    bool ok = record.put(QStringLiteral("BESTANDEN"), decision.passed);
    // Tests for 3 here as well, because STATUSEINTRAGEN answers false for a status it keeps, and
    // that would count as a refused write.
    if (decision.status && record.number(QStringLiteral("RANGSTATUS")) < 3)
        ok = STATUSEINTRAGEN(record, *decision.status) && ok;
    ok = record.put(QStringLiteral("R"), decision.passed ? QStringLiteral("0") : QStringLiteral("1")) && ok;
    if (written)
        *written = ok;
    return decision;
}

bool flagMusicCheckDue(CandidateRecord &record, const PassFailDecision &decision)
{
    if (!decision.explanation.musicCheckDue)
        return false;
    return record.put(QStringLiteral("STAT_MUS"), 1.0);
}

bool runResultCalculation(CandidateRecord &record, const IniValues &settings, bool withResult)
{
    bool ok = PRUEFUNGSLEISTUNG(record);
    // The call stands left of && so that it runs even when ok is already false.
    ok = ENDNOTE(record) && ok;
    ok = GESAMTSCHNITT(record, settings) && ok;
    if (withResult) {
        bool written = false;
        PRUEFUNGSERGEBNIS(record, settings, &written);
        ok = written && ok;
    }
    return ok;
}

} // namespace domain
