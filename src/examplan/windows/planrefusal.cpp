#include "examplan/windows/planrefusal.h"

#include "maintenance/tableerrors.h"

namespace examplan {

bool reportPlanFailure(const std::optional<PlanFailure> &failure)
{
    if (!failure)
        return false;
    reportRefusedWrite(failure->error, planOutcomeText(*failure));
    return true;
}

} // namespace examplan
