/*
 * Centres a window over the shell, then pushes it back inside the area.
 */
#include "ui/core/windowopening.h"

#include <algorithm>

QPoint openingPosition(const QSize &window, const QRect &area, const QRect &shell)
{
    // Returning here also keeps the upper bounds below from falling under the lower ones, which
    // std::clamp requires.
    if (window.width() > area.width() || window.height() > area.height())
        return area.topLeft();
    const QPoint centred(shell.left() + (shell.width() - window.width()) / 2,
                         shell.top() + (shell.height() - window.height()) / 2);
    // Whole inside the area: the shell may stand partly off the screen.
    return QPoint(std::clamp(centred.x(), area.left(), area.left() + area.width() - window.width()),
                  std::clamp(centred.y(), area.top(), area.top() + area.height() - window.height()));
}
