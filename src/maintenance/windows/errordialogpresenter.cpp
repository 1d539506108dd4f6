/*
 * Runs the error dialog modally for the central error handler and passes the user's choice back.
 */
#include "errordialogpresenter.h"

#include "dlgerror.h"

#include <QApplication>

unsigned ErrorDialogPresenter::showErrorDialog(const QString &text, const QStringList &callStack,
                                               const QString &title, bool offerIgnore, bool offerRetry,
                                               bool offerAbort)
{
    // Without an owner the dialog needs no open window. CHOICE is read before the local dialog is
    // destroyed.
    DLGERROR dialog(nullptr, text, callStack, title, offerIgnore, offerRetry, offerAbort);
    dialog.exec();
    return dialog.CHOICE();
}

void ErrorDialogPresenter::warningSound()
{
    QApplication::beep();
}
