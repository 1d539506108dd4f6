// Program entry point: the application object that hands escaped exceptions
// to the central error handler, the commands of the windows above the shell,
// and the program from start-up to exit.
#include "app/windows/programstartup.h"
#include "candidate/windows/candidatecommands.h"
#include "markentry/windows/markentrycommands.h"
#include "examplan/windows/examplancommands.h"
#include "maintenance/services/windows/maintenancecommands.h"
#include "mail/windows/dtaemail.h"
#include "maintenance/windows/qvapplication.h"
#include "masterdata/windows/masterdatacommands.h"
#include "print/windows/printinstaller.h"
#include "settings/windows/setupcommands.h"
#include "transfer/windows/exportcommands.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));
    addShellInstaller(installMarkEntryCommands);
    addShellInstaller(installCandidateCommands);
    addShellInstaller(installMasterDataCommands);
    addShellInstaller(installSetupCommands);
    addShellInstaller(print::installPrintCommands);
    addShellInstaller(installExamPlanCommands);
    addShellInstaller(installMaintenanceCommands);
    addShellInstaller(installMailCommands);
    addShellInstaller(installExportCommands);
    return runProgram(app);
}
