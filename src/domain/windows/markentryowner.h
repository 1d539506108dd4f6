// What the mark-entry windows need of the window that opens them (the
// shell): its toolbar, its menu lock and the commands that the windows call
// back. The shell's adapter is in markentry/windows/markentrycommands.h;
// tests use a fake.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class MarkEntryOwner {
public:
    virtual ~MarkEntryOwner() = default;

    // The window the mark-entry windows belong to; may be nullptr.
    virtual QWidget *ownerWindow() = 0;
    virtual void hideToolbar() = 0;
    virtual void showToolbar() = 0;
    // Disables every menu item for holder (a window that must keep every
    // other command from starting).
    virtual void disableMenu(const QString &holder) = 0;
    // MENUENABLEALL with TRUE: gives holder's lock back (an empty holder
    // has none) and enables the items no other holder keeps locked.
    virtual void enableMenu(const QString &holder) = 0;
    // The year-mark and the exam-mark subject choice with the next grid.
    virtual void FACHJAHR() = 0;
    virtual void FACHPRUEF() = 0;
    // The list of corrector marks of a subject.
    virtual void PRINT_KORREKTUR(int subject);
    // A menu command of a window that the window has no method for (the
    // help items); false when the owner has none either.
    virtual bool handleMenuCommand(const QString &eventName);
};

// Prints the list of corrector marks of subject (1 to 3) through the
// installed printer.
void printCorrectorList(int subject);

// The printout of the list of corrector marks, installed at start-up by the
// list printing; PRINT_KORREKTUR runs it with the subject (1 to 3).
void setCorrectorListPrinter(std::function<void(int subject)> printer);
