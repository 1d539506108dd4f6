// How the plan's windows say that a change of the plan was refused.
#pragma once

#include "examplan/planoutcome.h"

namespace examplan {

// Shows failure (one box: the warning for a table held elsewhere, the
// central error handler's dialog for any other error). False when there
// is no failure, true when one was shown.
bool reportPlanFailure(const std::optional<PlanFailure> &failure);
inline bool reportPlanFailure(const PlanOutcome &outcome)
{
    return reportPlanFailure(outcome.failure);
}

} // namespace examplan
