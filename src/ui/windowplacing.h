// Puts windows where the user sees them whole and near the program
// (ui/core/windowopening.h has the rule).
#pragma once

#include <Qt>

class QMdiSubWindow;
class QWidget;

// The flags of a window that the shell owns outside its work area (the
// grid windows, the oral exam plan): a window of the dialog kind, so that
// the window system knows the shell owns it and keeps it in front of the
// shell however the shell comes to the front (X11 window managers keep only
// such windows above their owner), with a title, a close box unless
// closeBox is false, and minimise and maximise boxes.
Qt::WindowFlags ownedWindowFlags(bool closeBox = true);

// A window of its own, before it first shows: centred over the program's
// shell window on the shell's screen, or at the top-left corner of the
// screen's available area when it is larger. Without a visible shell, over
// the window's screen.
void placeOverShell(QWidget *window);

// A window in the shell's MDI area: centred in the area's visible part, or
// at its top-left corner when larger (the area then scrolls).
void placeInMdiArea(QMdiSubWindow *window);
