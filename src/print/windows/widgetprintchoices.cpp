/*
 * Answers the questions of the printouts with modal dialogs. Each method builds its dialog on the
 * stack over the window ownerOf picks, and returns the values read from it, or nothing unless it
 * ended with kOk.
 */
#include "print/windows/widgetprintchoices.h"

#include "candidate/windows/dlgfach.h"
#include "candidate/windows/dlgfrage.h"
#include "candidate/windows/dlgkernfach.h"
#include "data/windows/dlgklasse.h"

#include <QApplication>
#include <QWidget>

namespace print {

WidgetPrintChoices::WidgetPrintChoices(std::function<QWidget *()> shellWindow) : mShellWindow(std::move(shellWindow)) {}

// Window prefers the active window and falls back to the shell, while WindowOwner does the
// reverse. ShellOwner takes the shell's parent. The result can be null, which leaves the dialog
// without a parent.
QWidget *WidgetPrintChoices::ownerOf(ChoiceOwner owner) const
{
    QWidget *shell = mShellWindow ? mShellWindow() : nullptr;
    switch (owner) {
    case ChoiceOwner::Window:
        return QApplication::activeWindow() ? QApplication::activeWindow() : shell;
    case ChoiceOwner::ShellOwner:
        return shell ? shell->parentWidget() : nullptr;
    case ChoiceOwner::WindowOwner:
        break;
    }
    return shell ? shell : QApplication::activeWindow();
}

std::optional<QString> WidgetPrintChoices::chooseClass(const QStringList &classList, ChoiceOwner owner)
{
    DLGKLASSE dialog(ownerOf(owner), classList);
    if (dialog.Show() != DLGKLASSE::kOk)
        return std::nullopt;
    return dialog.ERGEBNIS();
}

// The kind is narrowed to 16 bits for the dialog, so it must lie between 0 and 65535. Number and
// name are read together from the same dialog.
std::optional<std::pair<int, QString>> WidgetPrintChoices::chooseSubject(int kind, ChoiceOwner owner)
{
    DLGFACH dialog(ownerOf(owner), static_cast<quint16>(kind));
    if (dialog.exec() != DLGFACH::kOk)
        return std::nullopt;
    return std::make_pair(dialog.FACHAUSWAHLNR(), dialog.FACHAUSWAHL());
}

std::optional<QString> WidgetPrintChoices::askReturnDate()
{
    DLGFRAGE dialog(ownerOf(ChoiceOwner::WindowOwner));
    if (dialog.exec() != DLGFRAGE::kOk)
        return std::nullopt;
    return dialog.TERMIN();
}

std::optional<QString> WidgetPrintChoices::chooseCoreSubject()
{
    DLGKERNFACH dialog(ownerOf(ChoiceOwner::WindowOwner));
    if (dialog.exec() != DLGKERNFACH::kOk)
        return std::nullopt;
    return dialog.KERNFACH();
}

} // namespace print
