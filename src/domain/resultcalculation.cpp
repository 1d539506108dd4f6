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

PassFailDecision PRUEFUNGSERGEBNIS(CandidateRecord &record, const IniValues &settings)
{
    PassFailDecision decision = decidePassFail(passFailInputFrom(record, settings));
    record.put(QStringLiteral("BESTANDEN"), decision.passed);
    if (decision.status)
        STATUSEINTRAGEN(record, *decision.status);
    record.put(QStringLiteral("R"), decision.passed ? QStringLiteral("0") : QStringLiteral("1"));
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
    ok = ENDNOTE(record) && ok;
    ok = GESAMTSCHNITT(record, settings) && ok;
    if (withResult)
        PRUEFUNGSERGEBNIS(record, settings);
    return ok;
}

} // namespace domain
