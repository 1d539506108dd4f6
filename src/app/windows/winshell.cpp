#include "winshell.h"

#include "base/globalstore.h"
#include "app/shellexit.h"
#include "app/shellthemes.h"
#include "app/windows/menshell.h"
#include "ui/dtawindow.h"
#include "app/windows/helpcommands.h"
#include "app/windows/themepictures.h"
#include "ui/windowclasses.h"
#include "platform/report/windows/screenfit.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"
#include "settings/windows/windowplacementstore.h"
#include "ui/windowplacing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace {

QString storeText(const char *key, const char *fallback)
{
    const QString value = globalText(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

WINSHELL::WINSHELL(const QString &commandLine, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("WINSHELL"));
    mMdi = new QMdiArea(this);
    // A data window larger than the shell is reached by scrolling.
    mMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mMdi);
    setWindowTitle(storeText("QVTITEL", kProgramName));

    // Start background: the water tiles with the title without year.
    SETPAINT(mWinPaint, mMdi->viewport(), PaintMode::Tiled, themePicture(QStringLiteral("Water")),
             QStringLiteral("HS-Abschlussprüfung"))
        ->REFRESH();
    addNoticeLine();

    mClock = new QLabel(this);
    statusBar()->addPermanentWidget(mClock);
    mClockTimer = new QTimer(this);
    connect(mClockTimer, &QTimer::timeout, this, &WINSHELL::updateClock);
    mClockTimer->start(1000);
    updateClock();

    mToolBar = addToolBar(QStringLiteral("Werkzeugleiste"));
    mToolBar->setObjectName(QStringLiteral("SHELLTOOLBAR"));
    mToolBar->setMovable(false);
    mMenu = new MENSHELL(menuBar(), mToolBar, commandLine, this);
    connect(mMenu, &MENSHELL::commandChosen, this, &WINSHELL::dispatch);
    mShellMenus = menuBar()->actions();
    connect(mMdi, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *sub) { showMenuOf(sub ? sub->widget() : nullptr); });
    setWindowIcon(programIcon());
    // On a screen of 1024 x 768 the frame of the window manager needs room too.
    report::resizeWithinScreen(this, QSize(1024, 700));

    registerMethod(QStringLiteral("ENDE"), [this] { ENDE(); });
}

WINSHELL::~WINSHELL()
{
    // The MDI area reports activation changes while its children go away.
    disconnect(mMdi, nullptr, this, nullptr);
}

void WINSHELL::registerMethod(const QString &eventName, std::function<void()> method)
{
    mMethods.add(eventName, std::move(method));
}

bool WINSHELL::handleCommand(const QString &eventName)
{
    return mMethods.call(eventName);
}

void WINSHELL::dispatch(const QString &eventName)
{
    dispatchCommand(eventName, *this, mOwner, this);
}

void WINSHELL::showMenuOf(QWidget *activeChild)
{
    auto *dataWindow = qobject_cast<DTAWINDOW *>(activeChild);
    const QList<QAction *> wanted =
        dataWindow && dataWindow->menuSource() ? dataWindow->menuSource()->actions() : mShellMenus;
    if (menuBar()->actions() == wanted)
        return;
    menuBar()->clear();
    menuBar()->addActions(wanted);
}

void WINSHELL::ENDE()
{
    close();
}

void WINSHELL::addNoticeLine()
{
    mWinPaint->ADDTEXT(WINTEXT(shellNoticeLine(storeText("QVVERSION", kProgramVersion)),
                               QFont(QStringLiteral("Arial Cyr"), 8),
                               background::WINRECT{std::nullopt, std::nullopt, -10, -10},
                               TextFormat::Right | TextFormat::Bottom | TextFormat::SingleLine));
}

void WINSHELL::SHELL_ANZEIGE(int number)
{
    const ShellTheme &theme = shellThemeForSetting(number);
    SETPAINT(mWinPaint, mMdi->viewport(), theme.mode, themePicture(QString::fromLatin1(theme.bitmap)),
             shellTitle(storeText("CPRUEFUNGSJAHR", kExamYear)))
        ->REFRESH();
    addNoticeLine();
}

void WINSHELL::SHELLWITHTEXTUREDBITMAP2X()
{
    const QString dataFolder = globalText(QStringLiteral("CDATPFAD"));
    const int setting = dataFolder.isEmpty()
        ? 0
        : int(INIFILE(dataFolder + QStringLiteral("qvpw_HS.ini")).GETINT(QStringLiteral("Setup"),
                                                                          QStringLiteral("Startbildschirm")));
    SHELL_ANZEIGE(setting);
}

void WINSHELL::RESTORESHELL()
{
    // The theme painting adds the notice line itself; the line stands once.
    SHELLWITHTEXTUREDBITMAP2X();
}

void WINSHELL::addDataWindow(QWidget *window)
{
    QMdiSubWindow *sub = mMdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    placeInMdiArea(sub);
}

void WINSHELL::hideToolbar()
{
    mToolBar->hide();
}

void WINSHELL::showToolbar()
{
    mToolBar->show();
}

void WINSHELL::holdMenu(const QString &holder)
{
    mMenu->enabler().disableFor(holder);
}

void WINSHELL::releaseMenu(const QString &holder)
{
    if (!holder.isEmpty())
        mMenu->enabler().releaseFor(holder);
    mMenu->enabler().MENUENABLEALL(true);
}

void WINSHELL::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
}

bool WINSHELL::openHelp(const QString &keyword)
{
    return ::openHelp(keyword);
}

QList<QWidget *> WINSHELL::ownedWindows() const
{
    QList<QWidget *> result;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible())
            continue;
        for (QWidget *parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent == this) {
                result.append(window);
                break;
            }
        }
    }
    return result;
}

QList<QWidget *> WINSHELL::openWindows() const
{
    QList<QWidget *> result;
    for (QMdiSubWindow *sub : mMdi->subWindowList())
        result.append(sub);
    result.append(ownedWindows());
    return result;
}

bool WINSHELL::otherWindowsOpen() const
{
    return !openWindows().isEmpty();
}

void WINSHELL::raiseOwnedWindows()
{
    const QList<QWidget *> owned = ownedWindows();
    for (QWidget *window : owned) {
        if (!window->isMinimized())
            window->raise();
    }
    // A window that holds the menu is the one to work in; the shell offers
    // nothing meanwhile, so the keyboard goes back to it.
    if (!owned.isEmpty() && mMenu->enabler().held() && !QApplication::activeModalWidget())
        owned.last()->activateWindow();
}

void WINSHELL::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mClosing)
        raiseOwnedWindows();
}

bool WINSHELL::QUERYCLOSE()
{
    UserInterface &ui = UserInterface::current();
    if (const QList<QWidget *> open = openWindows(); !open.isEmpty()) {
        mToolBar->hide();
        QStringList names;
        for (QWidget *window : open) {
            const QString title = window->windowTitle().trimmed();
            if (!title.isEmpty() && !names.contains(title))
                names.append(title);
        }
        QString text = QStringLiteral("Bitte zuerst das Fenster schließen.");
        if (!names.isEmpty())
            text += QStringLiteral("\n\nGeöffnet: ") + names.join(QStringLiteral(", "));
        ui.information(QStringLiteral("Info"), text);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open.first()))
            mMdi->setActiveSubWindow(sub);
        else
            open.first()->raise();
        return false;
    }
    if (ui.question(QStringLiteral("QV-Prüf-HS"), QStringLiteral("Programm wirklich beenden?"),
                    UserInterface::Answer::No) != UserInterface::Answer::Yes)
        return false;
    mToolBar->hide();
    if (mExitSteps) {
        mExitSteps->LOGAUS();
        mExitSteps->ABMELDUNG();
        mExitSteps->KILLIMPORTDATEIEN();
        mExitSteps->SCHREIBEVERSION();
        mExitSteps->closePrintJob();
    }
    return true;
}

void WINSHELL::closeEvent(QCloseEvent *event)
{
    if (mClosing || !QUERYCLOSE()) {
        event->setAccepted(mClosing);
        return;
    }
    mClosing = true;
    // The next start opens maximised when the shell was left so.
    if (!globalText(QStringLiteral("CINIPFAD")).isEmpty())
        SAVEFENSTER(QStringLiteral("Shell"), this);
    event->accept();
    emit shellClosed();
}

void WINSHELL::updateClock()
{
    mClock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}
