/*
 * Keeps a process-wide table from names to factory functions and uses it as the last station of
 * command dispatch, after the window and its owner.
 */
#include "windowclasses.h"

#include "ui/core/commanddispatch.h"
#include "platform/system/diagnostics.h"

#include <QHash>

namespace {

// The local static is built on first use, so registration works even during static initialisation.
QHash<QString, std::function<QWidget *(QWidget *)>> &classes()
{
    static QHash<QString, std::function<QWidget *(QWidget *)>> registry;
    return registry;
}

} // namespace

void registerWindowClass(const QString &name, std::function<QWidget *(QWidget *owner)> create)
{
    classes().insert(name, std::move(create));
}

bool hasWindowClass(const QString &name)
{
    return classes().contains(name);
}

bool openWindowClass(const QString &name, QWidget *owner)
{
    const auto found = classes().constFind(name);
    if (found == classes().constEnd())
        return false;
    if (QWidget *window = (*found)(owner))
        window->show();
    // A known name counts as handled even when its factory returns no window, so dispatchCommand
    // does not trace it.
    return true;
}

void dispatchCommand(const QString &eventName, CommandTarget &self, CommandTarget *owner, QWidget *window)
{
    if (self.handleCommand(eventName))
        return;
    if (owner && owner->handleCommand(eventName))
        return;
    if (openWindowClass(eventName, window))
        return;
    diagnostics::DEBUGOUT(QStringLiteral("Befehl ohne Empfänger: ") + eventName);
}
