// Shows the central error handler's errors in the error dialog DLGERROR.
#pragma once

#include "maintenance/errorhandler.h"

class ErrorDialogPresenter : public ErrorPresenter {
public:
    unsigned showErrorDialog(const QString &text, const QStringList &callStack, const QString &title,
                             bool offerIgnore, bool offerRetry, bool offerAbort) override;
    void warningSound() override;
};
