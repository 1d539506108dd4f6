/*
 * Runs the exam forms of the candidate window. formCommand looks the method and its number up in
 * the command table, asks for a class where the command needs one, and prints through a preview
 * sink. sendFormMethod goes the other way, turning a method name from the print selection into a
 * call on the window itself. installFormCommands hands formCommand to DTAFENSTER as its form
 * printer, so it has to run before the window can print forms.
 */
#include "print/windows/formcommand.h"

#include "candidate/windows/dtafenster.h"
#include "data/windows/dlgklasse.h"
#include "platform/report/rpreport.h"
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/formoutput.h"
#include "platform/system/userinterface.h"

namespace print {

namespace {

std::function<std::optional<QString>(DLGKLASSE &)> &classChoiceHook()
{
    static std::function<std::optional<QString>(DLGKLASSE &)> hook;
    return hook;
}

// A hook answers in place of the modal dialog, which has been built by then. Any result of Show
// other than kCancel counts as a choice.
std::optional<QString> chooseClass(QWidget *owner)
{
    DLGKLASSE dialog(owner);
    if (classChoiceHook())
        return classChoiceHook()(dialog);
    if (dialog.Show() == DLGKLASSE::kCancel)
        return std::nullopt;
    return dialog.ERGEBNIS();
}

} // namespace

std::optional<FormCommandResult> formCommand(QWidget *owner, const QString &method, int argument)
{
    const FormCommand *command = formCommandNamed(method, argument);
    if (!command)
        return std::nullopt;
    QString chosen;
    // The class is settled before the sink and the print setup are created, so a cancel leaves
    // neither behind. Commands that ask for no class pass an empty string on.
    if (asksForClass(*command)) {
        const std::optional<QString> klasse = chooseClass(owner);
        if (!klasse)
            return std::nullopt;
        chosen = *klasse;
    }
    // The progress box "Vorschau" (the user may cancel there), the pages to
    // the installed preview.
    report::WidgetFormSink sink(
        {QStringLiteral("Vorschau"), QStringLiteral("Formular.PRN"), QStringLiteral("Formulare")});
    return runFormCommand(*command, chosen, formPrintSetup(), sink);
}

bool sendFormMethod(DTAFENSTER &window, const QString &method, int argument)
{
    // Names match regardless of case. The number reaches only KRITERIENKATALOGE and
    // NIEDERSCHRIFT_AES_TE; the other three methods take none.
    const QString name = method.toUpper();
    if (name == QLatin1String("UNTERSCHRIFTENLISTE"))
        window.UNTERSCHRIFTENLISTE();
    else if (name == QLatin1String("KRITERIENKATALOGE"))
        window.KRITERIENKATALOGE(argument);
    else if (name == QLatin1String("NIEDERSCHRIFT_AES_TE"))
        window.NIEDERSCHRIFT_AES_TE(argument);
    else if (name == QLatin1String("ARBEITSJOURNAL_AES"))
        window.ARBEITSJOURNAL_AES();
    else if (name == QLatin1String("VORABINFO_NOTEN"))
        window.VORABINFO_NOTEN();
    else
        return false;
    return true;
}

void setClassChoiceHook(std::function<std::optional<QString>(DLGKLASSE &)> hook)
{
    classChoiceHook() = std::move(hook);
}

void installFormCommands()
{
    DTAFENSTER::setFormPrinter(
        [](DTAFENSTER &window, const QString &method, int argument) { formCommand(&window, method, argument); });
    setFormDesignerOpener([](const QString &formFolder, const QString &form, const QString &shippedFolder,
                             const QList<CertificateVariable> &variables) {
        // The cast keeps the numeric value, which ties the numbering of the two type enumerations
        // together.
        QList<report::DesignerVariable> offered;
        for (const CertificateVariable &v : variables)
            offered.append({v.name, static_cast<report::FormValueType>(v.type), v.value});
        // Every action of the designer is open on the exam forms.
        report::openFormDesigner(formFolder, form, shippedFolder, offered, false);
    });
}

} // namespace print
