// DTAWINDOW: the base of the data windows that live inside the shell. It
// holds the window's shared menu (MENDATA or MENDATA2, or none) with its
// toolbar, and dispatches the menu's commands: to a method registered on
// the window, else to its owner (the shell), else to a window class of that
// name opened with the window as owner. While the window is the active child
// of the shell, its menu takes the place of the shell's menu bar.
#pragma once

#include "ui/core/commanddispatch.h"
#include "ui/core/datamenus.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QMenuBar;
class QToolBar;
class TableMenu;

class DTAWINDOW : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    // owner: where commands go that the window has no method for (the shell).
    DTAWINDOW(CommandTarget *owner, std::optional<DataMenu> menu, QWidget *parent = nullptr);
    ~DTAWINDOW() override;

    // The window's menu, or nullptr for a window without one.
    TableMenu *menu() const { return mMenu; }
    // The (hidden) menu bar that holds the menu's popups; the shell shows
    // them in its own bar while this window is active.
    QMenuBar *menuSource() const { return mMenuSource; }
    QToolBar *toolBar() const { return mToolBar; }
    // The area that holds the window's controls.
    QWidget *surface() const { return mSurface; }

    void registerMethod(const QString &eventName, std::function<void()> method);
    bool handleCommand(const QString &eventName) override;
    // Runs a command by event name (see the file comment); a name nothing
    // takes is traced and ignored.
    void dispatch(const QString &eventName);

    // SETNONRESIZE: false (the default) gives the window a fixed frame
    // without maximise button; true a sizing frame with one. Position and
    // size stay.
    void SETNONRESIZE(bool resizable = false);

private:
    CommandTarget *mOwner;
    QMenuBar *mMenuSource = nullptr;
    QToolBar *mToolBar = nullptr;
    TableMenu *mMenu = nullptr;
    QWidget *mSurface = nullptr;
    CommandMethods mMethods;
};

