// The program's application object. An exception that escapes a command
// (a library's, a failed invariant) is caught where the event loop delivers
// the event, handed to the central error handler with the stack of its
// throw, and the program goes on after Ignore. runGuarded does the same
// around the start-up and the message loop.
#pragma once

#include "maintenance/windows/errordialogpresenter.h"

#include <QApplication>

#include <functional>

class QvApplication : public QApplication {
    Q_OBJECT
public:
    // Installs the central error handler with the error dialog.
    QvApplication(int &argc, char **argv);
    ~QvApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs body; an exception that escapes it goes to the error handler and
    // the result is failureResult.
    static int runGuarded(const std::function<int()> &body, int failureResult = 1);

    // Delivers through deliver(); an escaping exception goes to the error
    // handler and the result is false. What notify() uses.
    static bool deliverGuarded(const std::function<bool()> &deliver, const QString &operation);

private:
    ErrorDialogPresenter mPresenter;
};
