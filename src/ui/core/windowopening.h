// Where a window opens, so that the user sees it whole and near the program:
// a window that fits the available area opens centred over the shell and
// wholly inside the area; a window larger than the area opens at the area's
// top-left corner, so that its own top-left part (the list's names, the
// record toolbar) is what shows, and the rest is reached by the MDI area's
// scroll bars. Plain geometry, the same for a window inside the shell's MDI
// area (area and shell are then both the area's viewport) and for a window
// of its own on the desktop (area: the screen's available geometry; shell:
// the shell's frame).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner for a window of the given size (frame included).
QPoint openingPosition(const QSize &window, const QRect &area, const QRect &shell);
