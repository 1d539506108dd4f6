/*
 * Connects the print commands to the shell, the report layer and the candidate window at start-up.
 * The output and choice objects are installed by pointer and live in statics, so they outlast this
 * call. Most of the rest is callbacks that run later and hold the shell's address, which means the
 * shell must outlive them.
 */
#include "print/windows/printinstaller.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "candidate/windows/dtafenster.h"
#include "domain/windows/markentryowner.h"
#include "platform/report/windows/reportpreview.h"
#include "print/printouts.h"
#include "print/windows/certificatecommand.h"
#include "print/windows/formcommand.h"
#include "print/windows/printcommand.h"
#include "print/windows/widgetprintchoices.h"
#include "settings/userlog.h"

namespace print {

void installPrintCommands(ShellAccess &shell)
{
    static report::WidgetReportOutput output;
    report::ReportOutput::install(&output);
    // A repeated call replaces the earlier object, whose callback refers to the previous shell.
    // The shell window is looked up at each question, so it need not exist yet.
    static WidgetPrintChoices *choices = nullptr;
    delete choices;
    choices = new WidgetPrintChoices([host = &shell] { return host->shellWindow(); });
    PrintChoices::install(choices);
    setCorrectorListPrinter([](int subject) { PRINT_KORREKTUR(subject); });
    ShellAccess *host = &shell;
    installCertificateCommands();
    installFormCommands();
    DTAFENSTER::setPrintCommand([host](DTAFENSTER &window, int page) {
        // Page 5 has its own certificate command; the other pages share the print selection. Both
        // use the candidate window as owner while there is no shell window.
        if (page == 5) {
            certificatePrint(host->shellWindow() ? host->shellWindow() : &window, window.server());
            return;
        }
        // Capturing the window by reference works because PSHDRUCKEN calls the sender before it
        // returns.
        PSHDRUCKEN(host->shellWindow() ? host->shellWindow() : &window, window.server(), page,
                   [&window](const QString &method, int argument) { sendFormMethod(window, method, argument); });
    });
    // The master-data list; the master-data windows' print buttons send
    // DRUCKSTAMMDATEN.
    shell.registerMethod(QStringLiteral("STAMMDATEN"), [] { STAMMDATEN(); });
    shell.registerMethod(QStringLiteral("DRUCKSTAMMDATEN"), [] { STAMMDATEN(); });
    // The user log: the printout, then the clearing question, asked also when
    // the template could not be used.
    shell.registerMethod(QStringLiteral("PROTOKOLL"), [] {
        PROTOKOLL();
        UserLog(globalText(QStringLiteral("CDATPFAD"))).askToClear();
    });
}

} // namespace print
