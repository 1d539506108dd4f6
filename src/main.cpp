// Program entry point: the application object that hands escaped exceptions
// to the central error handler, the commands of the windows above the shell,
// and the program from start-up to exit.
#include "app/windows/programstartup.h"
#include "domain/windows/markentrycommands.h"
#include "examplan/windows/examplancommands.h"
#include "maintenance/windows/qvapplication.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));
    addShellInstaller(installMarkEntryCommands);
    addShellInstaller(installExamPlanCommands);
    return runProgram(app);
}
