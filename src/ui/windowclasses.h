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

// True when a class of that name is registered.
bool hasWindowClass(const QString &name);

// Creates and shows the class of that name with owner; false when no class
// has the name.
bool openWindowClass(const QString &name, QWidget *owner);

class CommandTarget;

// The one dispatch of the shell and of every data window: the window's own
// method (self), else its owner's method, else a window class of that name
// opened with window as owner. A command nothing takes is a fault of the
// program (the menu sweep test finds it); at run time it is traced and
// ignored.
void dispatchCommand(const QString &eventName, CommandTarget &self, CommandTarget *owner, QWidget *window);
