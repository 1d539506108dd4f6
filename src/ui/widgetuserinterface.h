// The windows' side of the core's user interface: German message boxes
// centred on the active window, the error tone, the status bar of the active
// main window and the progress window. Start-up calls
// installWidgetUserInterface() once the QApplication exists.
#pragma once

#include "platform/system/userinterface.h"

#include <QPointer>

class DLGANZEIGE;
class DLGPROGRESS;
class QMessageBox;
class QWidget;

class WidgetUserInterface : public UserInterface {
public:
    WidgetUserInterface() = default;
    ~WidgetUserInterface() override;

    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void error(const QString &title, const QString &text) override;
    Answer question(const QString &title, const QString &text, Answer defaultAnswer = Answer::No) override;
    Answer questionWithCancel(const QString &title, const QString &text,
                              Answer defaultAnswer = Answer::Cancel) override;
    void errorTone() override;
    // The desktop offers one error sound; both tones use it.
    void systemErrorTone() override;
    void statusMessage(const QString &text) override;
    void progressStart(const QString &caption, const QString &message, bool cancellable) override;
    bool progressUpdate(int percent, const QString &message = QString()) override;
    void progressFinish() override;
    void busyStart(const QString &caption, const QString &text) override;
    void busyText(const QString &text) override;
    void busyFinish() override;

    // The open progress window, or nullptr.
    DLGPROGRESS *progressWindow() const;
    // The open busy box, or nullptr.
    DLGANZEIGE *busyWindow() const;
    // The window boxes are centred on: the active modal or active window.
    static QWidget *ownerWindow();

private:
    int exec(QMessageBox &box);

    QPointer<DLGPROGRESS> mProgress;
    QPointer<DLGANZEIGE> mBusy;
};

// Installs a process-wide WidgetUserInterface as the current user interface.
void installWidgetUserInterface();
