#include "print/windows/formcommand.h"

#include "candidate/windows/dtafenster.h"
#include "data/windows/dlgklasse.h"
#include "platform/report/rpreport.h"
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/system/userinterface.h"

namespace print {

namespace {

std::function<std::optional<QString>(DLGKLASSE &)> &classChoiceHook()
{
    static std::function<std::optional<QString>(DLGKLASSE &)> hook;
    return hook;
}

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

FormPreviewSink::~FormPreviewSink()
{
    if (mProgressOpen)
        UserInterface::current().progressFinish();
}

bool FormPreviewSink::progress(const QString &text, int percent)
{
    UserInterface &ui = UserInterface::current();
    if (!mProgressOpen) {
        ui.progressStart(QStringLiteral("Vorschau"), text, true);
        mProgressOpen = true;
    }
    const bool goOn = ui.progressUpdate(percent, text);
    if (!goOn || percent >= 100) {
        ui.progressFinish();
        mProgressOpen = false;
    }
    return goOn;
}

int FormPreviewSink::deliver(const report::DisplayList &pages, report::FormOutput, const QString &title)
{
    if (mProgressOpen) {
        UserInterface::current().progressFinish();
        mProgressOpen = false;
    }
    report::PreviewRequest request;
    request.windowTitle = title;
    request.printFile = QStringLiteral("Formular.PRN");
    request.caption = QStringLiteral("Formulare");
    request.message = QStringLiteral("Es wird gedruckt...");
    report::ReportOutput::current().preview(pages, request);
    return report::kFormOk;
}

std::optional<FormCommandResult> formCommand(QWidget *owner, const QString &method, int argument)
{
    const FormCommand *command = formCommandNamed(method, argument);
    if (!command)
        return std::nullopt;
    QString chosen;
    if (asksForClass(*command)) {
        const std::optional<QString> klasse = chooseClass(owner);
        if (!klasse)
            return std::nullopt;
        chosen = *klasse;
    }
    FormPreviewSink sink;
    return runFormCommand(*command, chosen, formPrintSetup(), sink);
}

bool sendFormMethod(DTAFENSTER &window, const QString &method, int argument)
{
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
        QList<report::DesignerVariable> offered;
        for (const CertificateVariable &v : variables)
            offered.append({v.name, static_cast<report::FormValueType>(v.type), v.value});
        // Every action of the designer is open on the exam forms.
        report::openFormDesigner(formFolder, form, shippedFolder, offered, false);
    });
}

} // namespace print
