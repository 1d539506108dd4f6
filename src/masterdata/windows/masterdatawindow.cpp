/*
 * Implements what the master-data windows have in common, above all an orderly way out.
 * Construction sets the global FENSTEROFFEN; an agreed close runs leaveShell, which clears it and
 * brings the toolbar back. Esc and the menu's record moves are routed to the derived window's
 * button and move function. The two save helpers let a write failure block a move or a close,
 * except when the record was deleted elsewhere.
 */
#include "masterdata/windows/masterdatawindow.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "ui/core/deletedrecord.h"
#include "ui/grid/bbrowser.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>

MasterDataWindow::MasterDataWindow(ShellAccess &shell, DataMenu menu)
    : DTAWINDOW(shell.commandTarget(), menu), mShell(shell)
{
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), true);
}

void MasterDataWindow::removeCloseBox()
{
    // Changing the flags of a window on its own hides it, and the letters of
    // its buttons with it: one already shown is shown again.
    const bool shownAlone = isWindow() && isVisible();
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (shownAlone)
        show();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The frame has its own flags and system menu, each of which could offer a close; the
        // hints leave out the close button and the menu goes too.
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowMinimizeButtonHint);
        frame->setSystemMenu(nullptr);
    }
}

bool MasterDataWindow::closeWindow()
{
    // The frame asks this window first (closeEvent) and goes with it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame->close();
    return close();
}

void MasterDataWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc is consumed even while the button is missing or disabled, so the base class never sees
    // it. Esc with a modifier is passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (auto *close = findChild<QPushButton *>(QStringLiteral("PSHCLOSE")); close && close->isEnabled())
            close->click();
        return;
    }
    DTAWINDOW::keyPressEvent(event);
}

QStringList MasterDataWindow::openColumnFields(const BBROWSER &grid)
{
    QStringList fields;
    for (const GridColumn &column : grid.COLUMNOPENLIST())
        fields.append(column.field);
    return fields;
}

void MasterDataWindow::applyListLook(BBROWSER &grid, bool editable)
{
    grid.ENABLECAPTIONCLICK(false);
    grid.ENABLECOLUMNMOVE(false);
    grid.setCURRENTMODE(BBROWSER::Mode::Row);
    grid.setEDITABLE(editable);
    grid.setMULTIPLESELECTION(true);
    // Light blue is added before white; the order of the calls is the order in the list.
    grid.BACKGROUNDLIST_ADD(QBrush(QColor(197, 240, 255)));
    grid.BACKGROUNDLIST_ADD(QBrush(Qt::white));
}

void MasterDataWindow::registerMoves(const std::function<bool(int)> &move)
{
    // 0 first, 1 next, -1 previous, 2 last.
    registerMethod(QStringLiteral("GOTOP"), [move] { move(0); });
    registerMethod(QStringLiteral("SKIPNEXT"), [move] { move(1); });
    registerMethod(QStringLiteral("SKIPPREVIOUS"), [move] { move(-1); });
    registerMethod(QStringLiteral("GOBOTTOM"), [move] { move(2); });
}

// The step runs at most twice: the second time only after the edits of a deleted record were
// dropped, and that result is returned as it is.
bool MasterDataWindow::moveSaying(dbf::DBSERVER &server, const std::function<bool()> &step)
{
    if (step())
        return true;
    if (dropEditsOfDeletedRecord(server))
        return step();
    if (server.lastError())
        reportRefusedWrite(*server.lastError(), QStringLiteral("Die Änderung wurde NICHT gespeichert."));
    return false;
}

bool MasterDataWindow::saveBeforeClose(dbf::DBSERVER &server)
{
    // The order matters: COMMIT is reached only for an open table standing on a record; otherwise
    // there is nothing to write.
    if (!server.USED() || server.ISEOF() || server.COMMIT())
        return true;
    if (dropEditsOfDeletedRecord(server))
        return true;
    reportRefusedWrite(lastWriteError(server), QStringLiteral("Die Änderung wurde NICHT gespeichert."));
    return false;
}

void MasterDataWindow::closeEvent(QCloseEvent *event)
{
    if (!QUERYCLOSE()) {
        event->ignore();
        return;
    }
    leaveShell();
    event->accept();
}

void MasterDataWindow::leaveShell()
{
    // A second close event must do nothing, or it would clear FENSTEROFFEN while another window
    // may have set it again.
    if (mLeft)
        return;
    mLeft = true;
    mShell.showToolbar();
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), false);
}
