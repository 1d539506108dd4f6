// Dispatch of a command by its event name: a method of the window whose
// menu holds the item, else its owner's, else a window class of that name.
// Commands whose windows are not part of this version are listed, so that
// the user is told plainly instead of nothing happening.
#pragma once

#include <QString>
#include <QStringList>

// Something that can run commands by event name.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when the target has a method of that name and ran it.
    virtual bool handleCommand(const QString &eventName) = 0;
};

// Event names of menu commands whose windows or operations this version
// does not have yet.
const QStringList &pendingCommands();
bool isPendingCommand(const QString &eventName);

// The message for a pending command, naming the menu item.
QString notYetAvailableText(const QString &eventName);
