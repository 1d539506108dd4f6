#include "print/windows/printinstaller.h"

#include "app/windows/shellaccess.h"
#include "domain/windows/markentryowner.h"
#include "platform/report/windows/reportpreview.h"
#include "print/printouts.h"
#include "print/windows/widgetprintchoices.h"

namespace print {

void installPrintCommands(ShellAccess &shell)
{
    static report::WidgetReportOutput output;
    report::ReportOutput::install(&output);
    static WidgetPrintChoices *choices = nullptr;
    delete choices;
    choices = new WidgetPrintChoices([&shell] { return shell.shellWindow(); });
    PrintChoices::install(choices);
    setCorrectorListPrinter([](int subject) { PRINT_KORREKTUR(subject); });
}

} // namespace print
