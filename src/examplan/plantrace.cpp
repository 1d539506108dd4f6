/*
 * Passes trace text to the debug output only while the category has debug logging enabled.
 */
#include "examplan/plantrace.h"

#include "platform/system/diagnostics.h"

namespace examplan {

Q_LOGGING_CATEGORY(lcQvPlan, "qv.plan", QtInfoMsg)

void planTrace(const QString &text)
{
    if (lcQvPlan().isDebugEnabled())
        diagnostics::DEBUGOUT(lcQvPlan(), text);
}

} // namespace examplan
