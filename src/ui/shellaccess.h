// ShellAccess: what a working window (candidate window, master data, mark
// grids, plan, settings …) may ask of the shell. The shell implements it;
// working windows and the commands that open them see only this interface,
// never the shell's window class, and tests hand them a fake.
//
// Commands of a subsystem are added at start-up by an installer
// (addShellInstaller in programstartup.h) that receives this interface.
#pragma once

#include <QString>

#include <functional>

class CommandTarget;
class QWidget;

class ShellAccess {
public:
    virtual ~ShellAccess() = default;

    // The shell's main window: the owner (parent) of working windows and of
    // their message boxes.
    virtual QWidget *shellWindow() = 0;
    // Where a working window passes on the menu commands it has no method
    // for (help, about, hotline …).
    virtual CommandTarget *commandTarget() = 0;

    // Adds a shell command by its event name (replacing an earlier one).
    virtual void registerMethod(const QString &eventName, std::function<void()> method) = 0;
    // Runs a shell command by its event name, as the menu does.
    virtual void dispatch(const QString &eventName) = 0;

    // Shows a data window inside the shell (as a child of its work area).
    virtual void addDataWindow(QWidget *window) = 0;

    // The shell's toolbar: hidden while a working window is open.
    virtual void hideToolbar() = 0;
    virtual void showToolbar() = 0;
    // Disables every item of the shell's menu for holder, until the same
    // holder releases it (holds of several holders are counted).
    virtual void holdMenu(const QString &holder) = 0;
    // Gives holder's hold back and enables every item no other holder keeps
    // disabled; an empty holder only enables.
    virtual void releaseMenu(const QString &holder) = 0;

    // A short text in the shell's status bar.
    virtual void showStatus(const QString &text) = 0;
    // Opens the help at a keyword (the contents page for an unknown or empty
    // keyword); false when no help could be shown.
    virtual bool openHelp(const QString &keyword) = 0;
    // Repaints the shell's background with colour scheme n at once (the
    // settings dialog's preview; numbers outside the schemes paint scheme 0).
    virtual void SHELLWITHTEXTUREDBITMAP2_SETUP(int scheme) { (void)scheme; }
};
