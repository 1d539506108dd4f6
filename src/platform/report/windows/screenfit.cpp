/*
 * Resizes a window to a wanted size, cut to the free area of its screen less the window frame.
 */
#include "platform/report/windows/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace report {

QSize sizeWithinArea(const QSize &wanted, const QSize &minimum, const QRect &area, const QMargins &frame)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // The minimum is applied last and so wins over the room. An area of 1366 x 768 with the frame
    // assumed below leaves 1358 x 734, which cuts 900 x 1000 to 900 x 734.
    return wanted.boundedTo(room).expandedTo(minimum);
}

void resizeWithinScreen(QWidget *window, const QSize &wanted)
{
    if (!window)
        return;
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden owner says nothing about where the user is looking, so the window's own screen
    // counts then.
    QScreen *screen = owner && owner->isVisible() ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    // The window manager's title bar and borders, which the window learns
    // only once it shows; a shown window knows its own.
    QMargins frame(4, 30, 4, 4);
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    window->resize(sizeWithinArea(wanted, window->minimumSizeHint(), screen->availableGeometry(), frame));
}

} // namespace report
