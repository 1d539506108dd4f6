/*
 * Holds one process-wide pointer to the object that answers the print questions; install sets it,
 * and current falls back to a cancelling object while it is null.
 */
#include "print/printchoices.h"

namespace print {

namespace {

class CancellingChoices final : public PrintChoices {
public:
    std::optional<QString> chooseClass(const QStringList &, ChoiceOwner) override { return std::nullopt; }
    std::optional<std::pair<int, QString>> chooseSubject(int, ChoiceOwner) override { return std::nullopt; }
    std::optional<QString> askReturnDate() override { return std::nullopt; }
    std::optional<QString> chooseCoreSubject() override { return std::nullopt; }
};

// Returns the pointer by reference so that install can assign through it. As a function-local
// static it is ready even when first used during start-up.
PrintChoices *&installed()
{
    static PrintChoices *choices = nullptr;
    return choices;
}

} // namespace

PrintChoices &PrintChoices::current()
{
    static CancellingChoices cancelling;
    return installed() ? *installed() : cancelling;
}

void PrintChoices::install(PrintChoices *choices)
{
    installed() = choices;
}

} // namespace print
