// Trace lines of the oral exam plan (break checks, filters, assignment
// steps). They carry candidate names, so their category "qv.plan" is off
// unless the logging rules switch it on (QT_LOGGING_RULES="qv.plan.debug=true").
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace examplan {

Q_DECLARE_LOGGING_CATEGORY(lcQvPlan)

void planTrace(const QString &text);

} // namespace examplan
