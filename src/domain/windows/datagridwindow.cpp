#include "datagridwindow.h"

#include "app/commanddispatch.h"
#include "app/windows/shellmenubuilder.h"
#include "domain/windows/markentryowner.h"
#include "platform/system/userinterface.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

DataGridWindow::DataGridWindow(MarkEntryOwner *owner, QWidget *form)
    : QMainWindow(owner ? owner->ownerWindow() : nullptr, Qt::Window), mOwner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(form);
    setWindowTitle(form->windowTitle());

    QToolBar *tools = addToolBar(QStringLiteral("Datensatz"));
    tools->setMovable(false);
    auto *menu = new MENDATA2(menuBar(), tools, this);
    connect(menu, &TableMenu::commandChosen, this, &DataGridWindow::dispatch);
    statusBar();
}

DataGridWindow::~DataGridWindow() = default;

void DataGridWindow::dispatch(const QString &eventName)
{
    if (eventName == QLatin1String("GOTOP"))
        GOTOP();
    else if (eventName == QLatin1String("SKIPPREVIOUS"))
        SKIPPREVIOUS();
    else if (eventName == QLatin1String("SKIPNEXT"))
        SKIPNEXT();
    else if (eventName == QLatin1String("GOBOTTOM"))
        GOBOTTOM();
    else if (!mOwner || !mOwner->handleMenuCommand(eventName))
        UserInterface::current().information(QStringLiteral("Hinweis"), notYetAvailableText(eventName));
}

void DataGridWindow::SETNONRESIZE()
{
    // The form keeps the size of its layout; menu, toolbar and status bar come on top.
    centralWidget()->setMinimumSize(centralWidget()->size());
    adjustSize();
    setFixedSize(size());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void DataGridWindow::GOTOP()
{
    if (BBROWSER *g = grid(); g && g->serverModel())
        g->serverModel()->server().GOTOP();
}

void DataGridWindow::SKIPPREVIOUS()
{
    if (BBROWSER *g = grid(); g && g->serverModel())
        g->serverModel()->server().SKIP(-1);
}

void DataGridWindow::SKIPNEXT()
{
    if (BBROWSER *g = grid(); g && g->serverModel()) {
        dbf::DBSERVER &server = g->serverModel()->server();
        // The grid stays on the last record at the end of the list.
        if (server.SKIP(1) && server.ISEOF())
            server.GOBOTTOM();
    }
}

void DataGridWindow::GOBOTTOM()
{
    if (BBROWSER *g = grid(); g && g->serverModel())
        g->serverModel()->server().GOBOTTOM();
}

void DataGridWindow::closeEvent(QCloseEvent *event)
{
    if (QUERYCLOSE())
        event->accept();
    else
        event->ignore();
}
