#include "markentryowner.h"

#include "platform/system/userinterface.h"

namespace {

std::function<void(int)> &correctorListPrinter()
{
    static std::function<void(int)> printer;
    return printer;
}

} // namespace

void setCorrectorListPrinter(std::function<void(int subject)> printer)
{
    correctorListPrinter() = std::move(printer);
}

void MarkEntryOwner::PRINT_KORREKTUR(int subject)
{
    if (correctorListPrinter())
        correctorListPrinter()(subject);
    else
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
