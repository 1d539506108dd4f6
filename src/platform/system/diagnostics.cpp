#include "diagnostics.h"

#include "platform/system/userinterface.h"

namespace diagnostics {

// Both are off unless the logging rules switch them on: a user's terminal
// shows no trace lines.
Q_LOGGING_CATEGORY(lcQv, "qv", QtInfoMsg)
Q_LOGGING_CATEGORY(lcQvKeys, "qv.keys", QtInfoMsg)

void DEBUGOUT(const QString &text)
{
    DEBUGOUT(lcQv(), text);
}

void DEBUGOUT(const QLoggingCategory &category, const QString &text)
{
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote()
            << QString::fromLatin1(kTracePrefix) + text;
}

void INFOBOX(const QString &text)
{
    UserInterface::current().information(QStringLiteral("Information"), text);
}

} // namespace diagnostics
