// A ShellAccess for the window tests: a plain main window as the owner,
// commands registered by name, and the toolbar, status and help calls
// recorded.
#pragma once

#include "ui/core/commanddispatch.h"
#include "ui/shellaccess.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>

// Stands in for the program's shell by being both the shell access and its own command target.
// Registered commands land in a hash by name, and dispatch runs them at once through
// handleCommand. The other calls mostly leave a trace in public fields, which a test can read
// directly.
class FakeShell : public ShellAccess, public CommandTarget {
public:
    QWidget *shellWindow() override { return &window; }
    CommandTarget *commandTarget() override { return this; }
    bool handleCommand(const QString &eventName) override
    {
        // Recorded before the lookup, so names without a registered method appear in the list too.
        received.append(eventName);
        auto it = methods.find(eventName);
        if (it == methods.end())
            return false;
        it.value()();
        return true;
    }
    void registerMethod(const QString &eventName, std::function<void()> method) override
    {
        methods.insert(eventName, std::move(method));
    }
    void dispatch(const QString &eventName) override { handleCommand(eventName); }
    // Shows the window at once but leaves it a top-level window; the list holds plain pointers and
    // owns nothing.
    void addDataWindow(QWidget *w) override
    {
        added.append(w);
        w->show();
    }
    void hideToolbar() override { toolbarVisible = false; }
    void showToolbar() override { toolbarVisible = true; }
    void holdMenu(const QString &) override {}
    void releaseMenu(const QString &) override {}
    void showStatus(const QString &text) override { status.append(text); }
    bool openHelp(const QString &keyword) override
    {
        help.append(keyword);
        return true;
    }

    QMainWindow window;
    QHash<QString, std::function<void()>> methods;
    QStringList received;
    QList<QWidget *> added;
    bool toolbarVisible = true;
    QStringList status;
    QStringList help;
};
