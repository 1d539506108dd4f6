// How widget-free code reaches the user. The database check, the repairs,
// imports and bulk calculations run in core libraries without widgets; where
// they must tell the user something, ask a question or show progress, they
// call the current UserInterface. The windows install their implementation
// at start-up; tests install a recording fake. Without an installed one, a
// silent default answers every question with its default and shows nothing.
#pragma once

#include <QString>

class UserInterface {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UserInterface() = default;

    // Message boxes with a German title ("Hinweis", "Warnung", "Fehler", ...).
    virtual void information(const QString &title, const QString &text) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
    virtual void error(const QString &title, const QString &text) = 0;
    // Yes/no question; defaultAnswer is what a silent interface returns.
    virtual Answer question(const QString &title, const QString &text, Answer defaultAnswer = Answer::No) = 0;
    // Yes/no/cancel question.
    virtual Answer questionWithCancel(const QString &title, const QString &text,
                                      Answer defaultAnswer = Answer::Cancel) = 0;
    // The error tone of input checks (ERRORBEEP: the short low tone of the
    // mark-entry grids).
    virtual void errorTone() = 0;
    // The system's error sound (SYSTEMERRORBEEP: the mark test, the candidate
    // window). A desktop that has one sound for both may keep the default.
    virtual void systemErrorTone() { errorTone(); }
    // A short text in the status bar of the active window.
    virtual void statusMessage(const QString &text) = 0;

    // Progress of a long loop. progressStart opens the window; progressUpdate
    // returns false once the user has cancelled; progressFinish closes it.
    virtual void progressStart(const QString &caption, const QString &message, bool cancellable) = 0;
    virtual bool progressUpdate(int percent, const QString &message = QString()) = 0;
    virtual void progressFinish() = 0;

    // The busy box: a modeless window with one line of text and the wait
    // cursor, for work that shows no percentage and cannot be cancelled.
    // busyText may be called before busyStart's box shows it; busyFinish
    // closes it. A silent interface shows nothing.
    virtual void busyStart(const QString &caption, const QString &text) { (void)caption, (void)text; }
    virtual void busyText(const QString &text) { (void)text; }
    virtual void busyFinish() {}

    // The interface in force; never null.
    static UserInterface &current();
    // Installs ui (not owned) as the current interface; nullptr restores the silent default.
    static void install(UserInterface *ui);
};
