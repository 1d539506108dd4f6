// Puts windows where the user sees them whole and near the program
// (ui/core/windowopening.h has the rule).
#pragma once

class QMdiSubWindow;
class QWidget;

// A window of its own, before it first shows: centred over the program's
// shell window on the shell's screen, or at the top-left corner of the
// screen's available area when it is larger. Without a visible shell, over
// the window's screen.
void placeOverShell(QWidget *window);

// A window in the shell's MDI area: centred in the area's visible part, or
// at its top-left corner when larger (the area then scrolls).
void placeInMdiArea(QMdiSubWindow *window);
