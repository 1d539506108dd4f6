#include "windowclasses.h"

#include "app/commanddispatch.h"
#include "platform/system/userinterface.h"

#include <QHash>

namespace {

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

bool openWindowClass(const QString &name, QWidget *owner)
{
    const auto found = classes().constFind(name);
    if (found == classes().constEnd())
        return false;
    if (QWidget *window = (*found)(owner))
        window->show();
    return true;
}

void dispatchCommand(const QString &eventName, CommandTarget &self, CommandTarget *owner, QWidget *window,
                     UnknownCommand unknown)
{
    if (self.handleCommand(eventName))
        return;
    if (owner && owner->handleCommand(eventName))
        return;
    if (openWindowClass(eventName, window))
        return;
    if (unknown == UnknownCommand::Notice || isPendingCommand(eventName))
        UserInterface::current().information(QStringLiteral("Hinweis"), notYetAvailableText(eventName));
}
