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
