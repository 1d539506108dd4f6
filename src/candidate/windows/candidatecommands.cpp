/*
 * Keeps at most one visible candidate window and checks its data before building it. A visible
 * window is activated and returned; otherwise a new server must open the file and show at least
 * one record. That server then passes to the window, which owns it from there on. The toolbar is
 * hidden after both checks, so the early returns leave it as it was.
 */
#include "candidate/windows/candidatecommands.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "candidate/windows/dtafenster.h"
#include "data/serverclasses.h"
#include "platform/system/userinterface.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// The open window: a second "&Prüfung" brings it to the front instead of
// opening another one over the same flags and toolbar.
QPointer<DTAFENSTER> &openWindow()
{
    static QPointer<DTAFENSTER> window;
    return window;
}

} // namespace

DTAFENSTER *HAUPTFENSTER(ShellAccess &shell)
{
    // The QPointer turns null when the window is destroyed. A window that was closed but still
    // exists is not visible, so it is passed over and a new one is built.
    if (DTAFENSTER *open = openWindow(); open && open->isVisible()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
        }
        open->raise();
        open->activateWindow();
        return open;
    }
    // Lives until the function returns, so mark checks stay off while the window is built and
    // loads its first record.
    const MarkChecksOff building;
    auto server = std::make_unique<data::DBQVPW_HS>(true);
    UserInterface &ui = UserInterface::current();
    if (!server->USED()) {
        const QString reason = server->lastError() ? server->lastError()->message : QString();
        ui.error(QStringLiteral("Hinweis"),
                 QStringLiteral("Die Schülerdatei QVPW_HS.DBF kann nicht geöffnet werden.\r\n%1").arg(reason));
        return nullptr;
    }
    if (server->visibleCount() == 0) {
        server->CLOSE();
        ui.error(QStringLiteral("Hinweis"), QStringLiteral("Es sind noch keine Schülerdaten vorhanden!\r\nBitte zuerst einlesen!"));
        return nullptr;
    }
    shell.hideToolbar();
    auto *window = new DTAFENSTER(&shell, std::move(server));
    window->setWindowTitle(QStringLiteral("Prüfung"));
    shell.addDataWindow(window);
    window->prepareFrame();
    openWindow() = window;
    return window;
}

void installCandidateCommands(ShellAccess &shell)
{
    // The lambda holds shell by reference, so shell must outlive the registered command.
    shell.registerMethod(QStringLiteral("HAUPTFENSTER"), [&shell] { HAUPTFENSTER(shell); });
}
