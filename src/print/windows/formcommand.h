// The exam-form commands of the candidate window: the class choice
// "Klasse auswählen" (all but the signature list), then the form printed
// into the preview or, with its design switch set, the designer opened on
// it. Cancelling the class choice ends the command with nothing touched.
#pragma once

#include "platform/report/formjob.h"
#include "platform/report/windows/reportrenderer.h"
#include "print/formprint.h"

#include <QString>

#include <functional>
#include <optional>

class DLGKLASSE;
class DTAFENSTER;
class QWidget;

namespace print {

// Runs the form command method (with its number) for the candidate window
// owner. Nothing when the command is unknown or the class choice was
// cancelled.
std::optional<FormCommandResult> formCommand(QWidget *owner, const QString &method, int argument);

// Sends the print selection's entry method to the window's method of that
// name; false when the method is no exam form.
bool sendFormMethod(DTAFENSTER &window, const QString &method, int argument);

// For tests: answers the class choice instead of showing it (nothing for
// "Abbruch"). The dialog is built as the command would show it.
void setClassChoiceHook(std::function<std::optional<QString>(DLGKLASSE &)> hook);

// Installs the form commands into the candidate window and the designer
// opener of the forms.
void installFormCommands();

} // namespace print
