/*
 * Builds a data window from an optional menu with toolbar and a surface for the controls, and
 * routes the menu's commands. A chosen command goes from the menu through dispatch to
 * dispatchCommand, which gets this window and its owner as targets; handleCommand answers for the
 * window from the methods added by registerMethod.
 */
#include "dtawindow.h"

#include "ui/tablemenu.h"
#include "ui/windowclasses.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

DTAWINDOW::DTAWINDOW(CommandTarget *owner, std::optional<DataMenu> menu, QWidget *parent)
    : QWidget(parent), mOwner(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (menu) {
        // Stays hidden because it merely holds the popups, which the shell shows in its own bar.
        mMenuSource = new QMenuBar(this);
        mMenuSource->hide();
        mToolBar = new QToolBar(this);
        mToolBar->setIconSize(QSize(16, 16));
        layout->addWidget(mToolBar);
        if (*menu == DataMenu::MENDATA)
            mMenu = new MENDATA(mMenuSource, mToolBar, this);
        else
            mMenu = new MENDATA2(mMenuSource, mToolBar, this);
        connect(mMenu, &TableMenu::commandChosen, this, &DTAWINDOW::dispatch);
    }
    mSurface = new QWidget(this);
    layout->addWidget(mSurface, 1);
}

DTAWINDOW::~DTAWINDOW() = default;

void DTAWINDOW::registerMethod(const QString &eventName, std::function<void()> method)
{
    mMethods.add(eventName, std::move(method));
}

bool DTAWINDOW::handleCommand(const QString &eventName)
{
    return mMethods.call(eventName);
}

void DTAWINDOW::dispatch(const QString &eventName)
{
    dispatchCommand(eventName, *this, mOwner, this);
}

void DTAWINDOW::SETNONRESIZE(bool resizable)
{
    // In an MDI area the frame belongs to the subwindow around this widget; elsewhere it is the
    // top-level window.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        frame = window();
    const bool visible = frame->isVisible();
    Qt::WindowFlags flags = frame->windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, resizable);
    frame->setWindowFlags(flags);
    if (resizable) {
        // Both limits have to be lifted, since setFixedSize sets the minimum and the maximum
        // alike.
        frame->setMinimumSize(0, 0);
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        frame->setFixedSize(frame->size());
    }
    // Changing the flags hides a window; one not shown yet stays hidden.
    if (visible)
        frame->show();
}
