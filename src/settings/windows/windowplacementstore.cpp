/*
 * Carries a window's rectangle and state to and from one text entry per section of the
 * window-position file. Saving turns the Qt state bits into a show command, flags and the normal
 * rectangle; loading reverses this, fitting the rectangle to the current screens first. The file
 * name is worked out anew at each call from two global texts, so both must be set before the first
 * use.
 */
#include "windowplacementstore.h"

#include "base/globalstore.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"
#include "settings/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QString windowPositionFile()
{
    return pathresolver::resolveIn(globalText(QStringLiteral("CINIPFAD")), globalText(QStringLiteral("QVINIDATEI")));
}

bool SAVEWINDOWPLACEMENT(QWidget *window, const QString &section)
{
    if (!window)
        return false;
    WindowPlacement placement;
    const Qt::WindowStates state = window->windowState();
    // Minimised is tested first, so a window that is both minimised and maximised is stored as
    // minimised; the flag below keeps the other half of its state.
    if (state & Qt::WindowMinimized)
        placement.showCmd = WindowPlacement::kShowMinimized;
    else if (state & Qt::WindowMaximized)
        placement.showCmd = WindowPlacement::kShowMaximized;
    if ((state & Qt::WindowMinimized) && (state & Qt::WindowMaximized))
        placement.flags = WindowPlacement::kRestoreToMaximized;
    // The normal rectangle is the one a maximised window returns to. Where Qt has none, the
    // current geometry stands in.
    const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    placement.setNormalRect(normal);
    INIFILE ini(windowPositionFile());
    return ini.WRITESTRING(section, QString::fromLatin1(kWindowPlacementKey), formatWindowPlacement(placement));
}

bool LOADWINDOWPLACEMENT(QWidget *window, const QString &section)
{
    if (!window)
        return false;
    INIFILE ini(windowPositionFile());
    const QString stored = ini.GETSTRING(section, QString::fromLatin1(kWindowPlacementKey)).trimmed();
    const std::optional<WindowPlacement> placement = parseWindowPlacement(stored);
    if (!placement) {
        ini.DELETEENTRY(section, QString::fromLatin1(kWindowPlacementKey));
        return false;
    }
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect rect = keepOnScreens(placement->normalRect(), screens);
    // Applied before the state, so that a window maximised below still has this as its normal
    // rectangle to return to.
    if (rect.isValid())
        window->setGeometry(rect);
    switch (placement->showCmd) {
    case 2:   // minimised
    case 6:   // minimise
    case 7:   // minimised, not active
        // Counterpart of the flag set in SAVEWINDOWPLACEMENT: show command 2 with
        // kRestoreToMaximized gives both state bits again, so restoring the window brings it back
        // maximised.
        window->setWindowState((placement->flags & WindowPlacement::kRestoreToMaximized)
                                   ? Qt::WindowMinimized | Qt::WindowMaximized
                                   : Qt::WindowMinimized);
        break;
    case 3:   // maximised
        window->setWindowState(Qt::WindowMaximized);
        break;
    default:
        window->setWindowState(Qt::WindowNoState);
        break;
    }
    return true;
}

void RESTOREFENSTER(const QString &section, QWidget *window)
{
    // The result is dropped: with no usable entry the window just keeps its place.
    LOADWINDOWPLACEMENT(window, section);
}

void SAVEFENSTER(const QString &section, QWidget *window)
{
    SAVEWINDOWPLACEMENT(window, section);
}
