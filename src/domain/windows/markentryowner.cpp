/*
 * Keeps one replaceable function for printing the corrector list and supplies the owner's default
 * methods, of which PRINT_KORREKTUR ends in that function.
 */
#include "markentryowner.h"

namespace {

// A static inside a function is built at its first use, so the printer can be installed even
// during static initialisation.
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

void printCorrectorList(int subject)
{
    // Installed by the list printing at start-up, always in the program.
    if (correctorListPrinter())
        correctorListPrinter()(subject);
}

void MarkEntryOwner::PRINT_KORREKTUR(int subject)
{
    printCorrectorList(subject);
}

bool MarkEntryOwner::handleMenuCommand(const QString &eventName)
{
    Q_UNUSED(eventName);
    return false;
}
