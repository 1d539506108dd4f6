/*
 * Runs the table check behind two shell commands and rebuilds the mail-merge data file. Both
 * commands call runDataCheck and differ only in its flag, which decides whether a completed check
 * is announced. They hold the shell by reference, so the shell must still exist whenever one of
 * them runs.
 */
#include "datacheckcommands.h"

#include "app/windows/winshell.h"
#include "data/mergedatalayout.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/mailmergecheck.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "ui/dlgprogress.h"

#include <QApplication>
#include <QFile>

void installDataCheckCommands(WINSHELL &shell)
{
    // A check that ends in the user's choice to stop the program (a memo
    // file is missing) closes the shell through its own close steps.
    shell.registerMethod(QStringLiteral("FILECHECK"), [&shell] {
        if (!runDataCheck(false))
            shell.ENDE();
    });
    shell.registerMethod(QStringLiteral("FILECHECKMENU"), [&shell] {
        if (!runDataCheck(true))
            shell.ENDE();
    });
}

bool runDataCheck(bool fromMenu)
{
    UserInterface::current().busyStart(QStringLiteral("Datenbanken prüfen"),
                                       QStringLiteral("Die Datenbanken werden überprüft!"));
    const dbcheck::CheckReport report = dbcheck::checkAllTables(false);
    UserInterface::current().busyFinish();

    // Returning here skips the closing message, so a check that ends the program is not announced
    // as done, even from the menu.
    if (report.endProgram)
        return false;
    if (fromMenu)
        UserInterface::current().information(QStringLiteral("Info"), QStringLiteral("Die Datenbanken wurden überprüft."));
    return true;
}

bool recreateMergeDataFile(const QString &folder, const QString &name)
{
    // Each part is looked up on its own, so a missing one is simply skipped.
    for (const char *extension : {".dbf", ".cdx", ".fpt"}) {
        if (auto existing = pathresolver::findExisting(pathresolver::resolveIn(folder, name + QLatin1String(extension))))
            QFile::remove(*existing);
    }
    return !dbcheck::OWKCHECKDB(folder, name, data::GETSTRUCTURE(name)).failed;
}
