// Windows that would be larger than many school screens (the preview of a
// whole page, the designers beside their page, the shell at its first
// start) take at most the free area of the screen they open on, so that
// their buttons and their close box are always on the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace report {

// The size of a window's inner part: wanted, cut to what the free area of
// the screen leaves once the frame is added; never below minimum, the
// least the window's layout can take.
QSize sizeWithinArea(const QSize &wanted, const QSize &minimum, const QRect &area, const QMargins &frame);

// Resizes window to wanted within the free area of the screen it opens on:
// its owner's screen, else its own.
void resizeWithinScreen(QWidget *window, const QSize &wanted);

} // namespace report
