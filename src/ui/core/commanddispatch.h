// Dispatch of a command by its event name: a method of the window whose
// menu holds the item, else its owner's, else a window class of that name
// (windowclasses.h).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Something that can run commands by event name.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when the target has a method of that name and ran it.
    virtual bool handleCommand(const QString &eventName) = 0;
};

// The methods a window runs by event name (menu items, buttons, calls from
// child windows); the shell and the data windows each keep one table.
class CommandMethods {
public:
    void add(const QString &eventName, std::function<void()> method)
    {
        mMethods.insert(eventName, std::move(method));
    }
    bool has(const QString &eventName) const { return mMethods.contains(eventName); }
    // True when a method of that name exists and was run.
    bool call(const QString &eventName) const
    {
        const auto method = mMethods.constFind(eventName);
        if (method == mMethods.constEnd())
            return false;
        (*method)();
        return true;
    }

private:
    QHash<QString, std::function<void()>> mMethods;
};
