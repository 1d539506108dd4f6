// The choice dialogs of the printouts: DLGKLASSE, DLGFACH, DLGFRAGE and
// DLGKERNFACH, each created per question and shown modally over its owner.
#pragma once

#include "print/printchoices.h"

#include <functional>

class QWidget;

namespace print {

class WidgetPrintChoices final : public PrintChoices {
public:
    // shellWindow gives the shell's window (the candidate window's owner).
    explicit WidgetPrintChoices(std::function<QWidget *()> shellWindow);

    std::optional<QString> chooseClass(const QStringList &classList, ChoiceOwner owner) override;
    std::optional<std::pair<int, QString>> chooseSubject(int kind, ChoiceOwner owner) override;
    std::optional<QString> askReturnDate() override;
    std::optional<QString> chooseCoreSubject() override;

private:
    QWidget *ownerOf(ChoiceOwner owner) const;
    std::function<QWidget *()> mShellWindow;
};

} // namespace print
