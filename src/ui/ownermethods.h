// Controls tell their owner window about user actions by calling a method of a
// fixed name on it (SLEBUTTONUP, sleSearch, ONDAYMOVE, ...), and only when the
// owner has that method. Here a method is an invokable of that name
// (Q_INVOKABLE or a slot); the owner is the nearest ancestor widget that has it.
#pragma once

#include <QObject>
#include <QWidget>

namespace ownermethods {

// True when obj has an invokable method of that name (any arguments).
bool hasMethod(const QObject *obj, const char *name);
// The nearest ancestor of w (not w itself) that has the method; nullptr if none.
QObject *ownerWith(const QWidget *w, const char *name);

}  // namespace ownermethods
