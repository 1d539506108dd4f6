#include "examplan/windows/examplancommands.h"

#include "ui/shellaccess.h"
#include "examplan/planstore.h"
#include "examplan/windows/dtapruef_plan.h"
#include "platform/system/userinterface.h"

DTAPRUEF_PLAN *PRUEFPLAN(ShellAccess &shell)
{
    const QString missing = examplan::missingDataMessage();
    if (!missing.isEmpty()) {
        UserInterface::current().error(QStringLiteral("Hinweis"), missing);
        return nullptr;
    }
    shell.hideToolbar();
    auto *window = new DTAPRUEF_PLAN(shell.shellWindow(), &shell);
    window->show();
    return window;
}

void installExamPlanCommands(ShellAccess &shell)
{
    shell.registerMethod(QStringLiteral("PRUEFPLAN"), [&shell] { PRUEFPLAN(shell); });
}
