/*
 * Shows a busy text during work on the GUI thread by running pending events itself, and holds one
 * wait cursor from construction until ENDDIALOG or destruction.
 */
#include "dlganzeige.h"

#include "ui_dlganzeige_vo.h"

#include <QApplication>

DLGANZEIGE::DLGANZEIGE(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGANZEIGE_VO>())
{
    mUi->setupUi(this);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mCursorSet = true;
}

DLGANZEIGE::~DLGANZEIGE()
{
    restoreCursor();
}

void DLGANZEIGE::SHOW()
{
    show();
    raise();
    // Paints the box at once but leaves clicks and keys queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool DLGANZEIGE::ANZEIGE(const QString &text)
{
    mUi->TXTANZEIGE->setText(text);
    if (isVisible())
        mUi->TXTANZEIGE->repaint();
    QApplication::processEvents();
    return true;
}

void DLGANZEIGE::ENDDIALOG()
{
    restoreCursor();
    done(1);
    hide();
}

QString DLGANZEIGE::text() const
{
    return mUi->TXTANZEIGE->text();
}

void DLGANZEIGE::restoreCursor()
{
    // Override cursors form a stack, so the flag limits ENDDIALOG and the destructor to one
    // restore between them.
    if (!mCursorSet)
        return;
    mCursorSet = false;
    QApplication::restoreOverrideCursor();
}
