// Diagnostic output: trace lines for developers and the plain information
// box of the print and import code.
//
// Trace lines go to Qt's logging under the category "qv" with the prefix
// "QV: "; users never see them. The key trace of the oral-exam quick entry
// uses the category "qv.keys". Both are off unless the logging rules
// (QT_LOGGING_RULES="qv.debug=true;qv.keys.debug=true") switch them on.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace diagnostics {

Q_DECLARE_LOGGING_CATEGORY(lcQv)
Q_DECLARE_LOGGING_CATEGORY(lcQvKeys)

// The prefix of every trace line.
inline constexpr char kTracePrefix[] = "QV: ";

// Writes "QV: " followed by text, unchanged, as one debug message of the
// category "qv" (of category when given). An empty text writes the prefix
// alone.
void DEBUGOUT(const QString &text);
void DEBUGOUT(const QLoggingCategory &category, const QString &text);

// Shows text in an information box titled "Information" and returns when
// the user has closed it.
void INFOBOX(const QString &text);

} // namespace diagnostics
