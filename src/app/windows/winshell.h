// WINSHELL: the program's main window and the owner of every other window.
// An MDI frame with the main menu and toolbar built from the command table,
// a status bar with the time of day and a painted background theme.
//
// A menu command is dispatched by its event name: to a method registered on
// the shell (registerMethod; later subsystems add theirs), else to the
// owner, else to a window class of that name (registerWindowClass), opened
// with the shell as owner; a name nothing takes is traced and ignored.
//
// Closing (close box, "Programm beenden", Alt+F4) runs the close query:
// with another window open it refuses with "Bitte zuerst das Fenster
// schließen.", naming that window and bringing it to the front; otherwise
// it asks "Programm wirklich beenden?" and, on Yes, runs the exit steps.
//
// Windows the shell owns outside its work area (the grid windows) stay in
// front of it: a click on the shell brings them to the front again, and
// while one of them holds the menu it also gets the keyboard back.
#pragma once

#include "ui/core/commanddispatch.h"
#include "ui/shellaccess.h"
#include "ui/winpaint.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class MENSHELL;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;
class ShellExitSteps;

class WINSHELL : public QMainWindow, public CommandTarget, public ShellAccess {
    Q_OBJECT
public:
    // Builds the window (not shown): caption QVTITEL, start background,
    // status bar with clock, menu and toolbar (the report designer item only
    // with "/LOCALDEV" on commandLine), icon.
    explicit WINSHELL(const QString &commandLine, QWidget *parent = nullptr);
    ~WINSHELL() override;

    // Where commands go that the shell has no method for.
    void setOwner(CommandTarget *owner) { mOwner = owner; }
    // The exit steps of the close query (not owned); without them the close
    // query only asks.
    void setExitSteps(ShellExitSteps *steps) { mExitSteps = steps; }

    // Adds a shell method for an event name (replacing an earlier one).
    // Window classes are registered with windowclasses.h.
    void registerMethod(const QString &eventName, std::function<void()> method) override;

    // Runs a command by its event name (see the file comment).
    void dispatch(const QString &eventName) override;
    bool handleCommand(const QString &eventName) override;
    // True when the shell has a method of that name.
    bool hasCommand(const QString &eventName) const { return mMethods.has(eventName); }

    // The command "Programm beenden": the close query, then the end.
    void ENDE();
    // Paints theme n (out-of-range values: theme 0) with title and notice line.
    void SHELL_ANZEIGE(int theme);
    // The theme chosen in the settings list, shown at once.
    void SHELLWITHTEXTUREDBITMAP2_SETUP(int theme) { SHELL_ANZEIGE(theme); }
    // Paints the theme stored in the settings (Startbildschirm of QVPW_HS.INI).
    void SHELLWITHTEXTUREDBITMAP2X();
    // Start-up: the stored theme, with its notice line.
    void RESTORESHELL();

    MENSHELL *menu() const { return mMenu; }
    QMdiArea *mdiArea() const { return mMdi; }
    QToolBar *toolBar() const { return mToolBar; }
    WINPAINT *painter() const { return mWinPaint.get(); }

    // ShellAccess for the working windows.
    QWidget *shellWindow() override { return this; }
    CommandTarget *commandTarget() override { return this; }
    void addDataWindow(QWidget *window) override;
    void hideToolbar() override;
    void showToolbar() override;
    void holdMenu(const QString &holder) override;
    void releaseMenu(const QString &holder) override;
    void showStatus(const QString &text) override;
    bool openHelp(const QString &keyword) override;

    // True when a window besides the shell is open (MDI children and
    // windows owned by the shell).
    bool otherWindowsOpen() const;
    // Those windows: MDI children first, then owned windows in creation order.
    QList<QWidget *> openWindows() const;

signals:
    // The close query agreed and the window closes: the program ends.
    void shellClosed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // QUERYCLOSE: true lets the window close.
    bool QUERYCLOSE();
    // Shows the menu of the active data window in the menu bar, or the shell's.
    void showMenuOf(QWidget *activeChild);
    void addNoticeLine();
    // The shell's own top-level windows that are shown (grid windows, modeless dialogs).
    QList<QWidget *> ownedWindows() const;
    void raiseOwnedWindows();
    void updateClock();

    QMdiArea *mMdi = nullptr;
    QToolBar *mToolBar = nullptr;
    MENSHELL *mMenu = nullptr;
    QLabel *mClock = nullptr;
    QTimer *mClockTimer = nullptr;
    std::unique_ptr<WINPAINT> mWinPaint;
    QList<QAction *> mShellMenus;
    CommandMethods mMethods;
    CommandTarget *mOwner = nullptr;
    ShellExitSteps *mExitSteps = nullptr;
    bool mClosing = false;
};
