#include "datagridwindow.h"

#include "domain/windows/markentryowner.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

DataGridWindow::DataGridWindow(MarkEntryOwner *owner, QWidget *form)
    : QMainWindow(owner ? owner->ownerWindow() : nullptr, Qt::Window), mOwner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(form);
    setWindowTitle(form->windowTitle());

    QMenu *records = menuBar()->addMenu(QStringLiteral("&Datensatz"));
    QToolBar *tools = addToolBar(QStringLiteral("Datensatz"));
    tools->setMovable(false);
    struct Move {
        const char *text;
        Qt::Key key;
        QStyle::StandardPixmap icon;
        void (DataGridWindow::*slot)();
    };
    const Move moves[] = {
        {"Zum Anfang", Qt::Key_F5, QStyle::SP_MediaSkipBackward, &DataGridWindow::GOTOP},
        {"Vorheriger Datensatz", Qt::Key_F6, QStyle::SP_MediaSeekBackward, &DataGridWindow::SKIPPREVIOUS},
        {"Nächster Datensatz", Qt::Key_F7, QStyle::SP_MediaSeekForward, &DataGridWindow::SKIPNEXT},
        {"Zum Ende", Qt::Key_F8, QStyle::SP_MediaSkipForward, &DataGridWindow::GOBOTTOM},
    };
    for (const Move &move : moves) {
        QAction *action = records->addAction(style()->standardIcon(move.icon), QString::fromUtf8(move.text));
        action->setShortcut(QKeySequence(move.key));
        connect(action, &QAction::triggered, this, move.slot);
        tools->addAction(action);
    }
    statusBar();
}

DataGridWindow::~DataGridWindow() = default;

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
