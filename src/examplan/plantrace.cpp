#include "examplan/plantrace.h"

#include "domain/diagnostics.h"

namespace examplan {

Q_LOGGING_CATEGORY(lcQvPlan, "qv.plan", QtInfoMsg)

void planTrace(const QString &text)
{
    if (lcQvPlan().isDebugEnabled())
        domain::DEBUGOUT(lcQvPlan(), text);
}

} // namespace examplan
