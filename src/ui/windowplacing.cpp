#include "ui/windowplacing.h"

#include "ui/core/windowopening.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {

// The program's shell window, when it shows.
QWidget *visibleShell(const QWidget *except)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != except && widget->isVisible() && widget->objectName() == QLatin1String("WINSHELL"))
            return widget;
    }
    return nullptr;
}

} // namespace

Qt::WindowFlags ownedWindowFlags(bool closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

void placeOverShell(QWidget *window)
{
    if (!window)
        return;
    const QWidget *shell = visibleShell(window);
    QScreen *screen = shell ? shell->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect over = shell ? shell->frameGeometry() : area;
    // The frame is added by the window manager once the window shows: the
    // size it will have is the window's plus the frame's margins, as far as
    // they are known; a window never shown yet has none.
    const QSize margins = window->frameGeometry().size() - window->geometry().size();
    const QSize outer = window->size() + margins;
    window->move(openingPosition(outer, area, over));
}

void placeInMdiArea(QMdiSubWindow *window)
{
    if (!window || !window->mdiArea())
        return;
    const QRect visible = window->mdiArea()->viewport()->rect();
    window->move(openingPosition(window->size(), visible, visible));
}
