#include "markentryowner.h"

#include "platform/system/userinterface.h"

void MarkEntryOwner::PRINT_KORREKTUR(int subject)
{
    Q_UNUSED(subject);
    showCorrectorListNotAvailable();
}

bool MarkEntryOwner::handleMenuCommand(const QString &eventName)
{
    Q_UNUSED(eventName);
    return false;
}

void showCorrectorListNotAvailable()
{
    UserInterface::current().information(
        QStringLiteral("Hinweis"),
        QStringLiteral("Der Ausdruck der Korrekturnoten ist in dieser Programmversion noch nicht verfügbar."));
}
