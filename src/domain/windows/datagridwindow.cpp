#include "datagridwindow.h"

#include "ui/core/commanddispatch.h"
#include "ui/windowclasses.h"
#include "base/globalstore.h"
#include "ui/tablemenu.h"
#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "domain/markentrylist.h"
#include "domain/windows/gridlook.h"
#include "domain/windows/markcellcheck.h"
#include "domain/windows/markentryowner.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"
#include "ui/windowplacing.h"

#include <QAction>
#include <functional>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

DataGridWindow::DataGridWindow(MarkEntryOwner *owner, QWidget *form)
    : QMainWindow(owner ? owner->ownerWindow() : nullptr, ownedWindowFlags()), mOwner(owner)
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

namespace {

// A command target made of a function (the grid's own moves, the owner's methods).
class FunctionTarget final : public CommandTarget {
public:
    explicit FunctionTarget(std::function<bool(const QString &)> handle) : mHandle(std::move(handle)) {}
    bool handleCommand(const QString &eventName) override { return mHandle(eventName); }

private:
    std::function<bool(const QString &)> mHandle;
};

} // namespace

bool DataGridWindow::handleOwnCommand(const QString &eventName)
{
    if (eventName == QLatin1String("GOTOP"))
        GOTOP();
    else if (eventName == QLatin1String("SKIPPREVIOUS"))
        SKIPPREVIOUS();
    else if (eventName == QLatin1String("SKIPNEXT"))
        SKIPNEXT();
    else if (eventName == QLatin1String("GOBOTTOM"))
        GOBOTTOM();
    else
        return false;
    return true;
}

void DataGridWindow::dispatch(const QString &eventName)
{
    // The same way as every data window: own method, the owner's (the
    // shell's help items), then a window class ("Hotline") owned by the grid.
    FunctionTarget self([this](const QString &name) { return handleOwnCommand(name); });
    FunctionTarget owner([this](const QString &name) { return mOwner && mOwner->handleMenuCommand(name); });
    dispatchCommand(eventName, self, &owner, this);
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
    if (!QUERYCLOSE()) {
        event->ignore();
        return;
    }
    // A complaint about a typed mark does not outlive the window, in its own
    // status bar or in the shell's.
    if (auto *own = findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
        own->clearMessage();
    if (auto *shell = qobject_cast<QMainWindow *>(parentWidget()))
        shell->statusBar()->clearMessage();
    event->accept();
}

void DataGridWindow::closeLikeCloseButton()
{
    if (auto *button = centralWidget()->findChild<QPushButton *>(QStringLiteral("PSHCLOSE")); button && button->isEnabled())
        button->click();
    else
        close();
}

void DataGridWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeLikeCloseButton();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void DataGridWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (mShownOnce)
        return;
    mShownOnce = true;
    placeOverShell(this);
    // A window is no dialog, so its buttons take Enter only when told to.
    for (QPushButton *button : centralWidget()->findChildren<QPushButton *>())
        button->setAutoDefault(true);
    BBROWSER *g = grid();
    if (!g)
        return;
    // Escape in the grid (in a cell editor too) leaves like "Schließen".
    connect(g, &BBROWSER::escapePressed, this, &DataGridWindow::closeLikeCloseButton, Qt::QueuedConnection);
    if (!mMarkGrid || !mServer)
        return;
    g->COLUMNWIDTHAUTO(mRestField);
    // The cursor stands in the first candidate's mark, ready for typing.
    g->setFocus();
    g->EDIT();
}

bool DataGridWindow::openListedCandidates(const QString &subjectFilter)
{
    mServer = std::make_unique<data::DBQVPW_HS>(true);
    if (!mServer->USED()) {
        mServer.reset();
        return false;
    }
    domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
    if (!domain::setListedFilter(*mServer, subjectFilter)) {
        mServer.reset();
        return false;
    }
    mServer->GOTOP();
    return true;
}

void DataGridWindow::useMarkGrid(const QList<MarkColumn> &marks, const QString &restField)
{
    BBROWSER *g = grid();
    if (!g || !mServer)
        return;
    QStringList fields = {QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"), QStringLiteral("VORNAME_S")};
    for (const MarkColumn &mark : marks)
        fields.append(mark.field);
    g->USE(*mServer, fields);
    applyMarkGridSettings(*g);
    const MarkColumn names[] = {{QStringLiteral("KLASSE"), QStringLiteral("Klasse"), -1},
                                {QStringLiteral("ZUNAME_S"), QStringLiteral("Zuname"), 130},
                                {QStringLiteral("VORNAME_S"), QStringLiteral("Vorname"), 130}};
    for (const MarkColumn &name : names) {
        if (GridColumn *column = g->GETCOLUMN(name.field)) {
            column->caption = name.caption;
            column->width = name.width;
            column->editable = false;
        }
    }
    for (const MarkColumn &mark : marks) {
        if (GridColumn *column = g->GETCOLUMN(mark.field)) {
            column->caption = mark.caption;
            column->width = mark.width;
            column->editable = true;
            column->alignment = kAlignment3;
            column->zeroText = QStringLiteral("-");
        }
    }
    g->RECALCULATE();
    mRestField = restField;
    mMarkGrid = true;
    g->COLUMNWIDTHAUTO(restField);
    g->setCellEditHandler(&markCellEdit);
    g->setCURRENTCOLUMN(g->GETNEWEDITABLECOLUMN());
}

void DataGridWindow::closeServer()
{
    if (!mServer)
        return;
    if (BBROWSER *g = grid())
        g->UNUSE();
    // A failed last write has gone to the central error handler; the window
    // lets go of the file all the same, as the user asked to leave.
    mServer->CLOSE();
    mServer.reset();
}
