// Window classes that a command opens by its name when no window of the
// dispatch chain has a method of that name ("Benutzer&info" opens the
// workstation list, "Hotline" the hotline dialog). Each subsystem registers
// its classes at start-up.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Registers (or replaces) the class of that name.
void registerWindowClass(const QString &name, std::function<QWidget *(QWidget *owner)> create);

// Creates and shows the class of that name with owner; false when no class
// has the name.
bool openWindowClass(const QString &name, QWidget *owner);

class CommandTarget;

// What a command that nothing takes leads to.
enum class UnknownCommand {
    Notice,          // the "not available in this version" notice for any name
    NoticeIfPending, // the notice for the listed pending commands only
};

// The one dispatch of the shell and of the data windows: the window's own
// method (self), else its owner's method, else a window class of that name
// opened with window as owner; else the notice as unknown says.
void dispatchCommand(const QString &eventName, CommandTarget &self, CommandTarget *owner, QWidget *window,
                     UnknownCommand unknown);
