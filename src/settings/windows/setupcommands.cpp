/*
 * Puts the settings dialogs behind shell commands. The three handlers capture the shell by
 * reference, so the shell must outlive its registrations. Each handler builds its dialog on the
 * stack when the command runs, so folders and global texts are read anew at every opening, and
 * exec() blocks until the dialog closes. The setup and network dialogs receive a services struct
 * of values and callbacks into the shell; the user list takes just the data folder.
 */
#include "setupcommands.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "base/settingsdefaults.h"
#include "ui/shellaccess.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "settings/model/networkfolder.h"
#include "settings/windows/benutzerzahl.h"
#include "settings/windows/netz.h"
#include "settings/windows/setup.h"

namespace {

// The fixed proxy that PSHPROXY offers: an installation setting.
QString installationProxy()
{
    // Without an installation file the result is a null string, so the setup dialog gets an empty
    // fixedProxy.
    if (!installation::hasInstallationFile())
        return QString();
    return INIFILE(installation::installationFile())
        .GETSTRING(QStringLiteral("Installation"), QStringLiteral("SchulnetzProxy"));
}

void openSetup(ShellAccess &shell)
{
    // The environment member is not set here and keeps its default, setup::processEnvironment.
    SetupServices services;
    services.sharedIni = sharedSettingsFile();
    services.dareViIni = pathresolver::resolveIn(globalText(QStringLiteral("CINIPFAD")), QStringLiteral("DARE_VI.INI"));
    services.preview = [&shell](int scheme) { shell.SHELLWITHTEXTUREDBITMAP2_SETUP(scheme); };
    services.checkJahr = [&shell] { shell.dispatch(QStringLiteral("CHECKJAHR")); };
    services.openHelp = [&shell](const QString &keyword) { shell.openHelp(keyword); };
    services.store = [](const QString &key, const QVariant &value) { SETGLOBAL(key, value); };
    services.fixedProxy = installationProxy();
    SETUP dialog(shell.shellWindow(), services);
    dialog.exec();
}

void openNetz(ShellAccess &shell)
{
    NetzServices services;
    services.context.oldDataFolder = globalText(QStringLiteral("CDATPFAD"));
    services.context.perMachineIni =
        pathresolver::resolveIn(globalText(QStringLiteral("CINIPFAD")), QStringLiteral("ZODidar_OD.ini"));
    services.context.identity = globalText(QStringLiteral("CUSERNAME"));
    // Evaluated at each call, not when the dialog opens, so it reports the windows open at that
    // moment. No shell window or no QMdiArea below it counts as no data window open.
    services.context.dataWindowOpen = [&shell] {
        const QMdiArea *work = shell.shellWindow() ? shell.shellWindow()->findChild<QMdiArea *>() : nullptr;
        return work && !work->subWindowList().isEmpty();
    };
    services.context.switchTo = netz::switchRunningProgram;
    // Gives a null string when the user cancels the folder choice.
    services.chooseFolder = [](QWidget *owner) { return QFileDialog::getExistingDirectory(owner); };
    services.openHelp = [&shell](const QString &keyword) { shell.openHelp(keyword); };
    NETZ dialog(shell.shellWindow(), services);
    dialog.exec();
}

} // namespace

void installSetupCommands(ShellAccess &shell)
{
    shell.registerMethod(QStringLiteral("EINSTELLUNG"), [&shell] { openSetup(shell); });
    shell.registerMethod(QStringLiteral("BENUTZERZAHL"), [&shell] {
        BENUTZERZAHL window(shell.shellWindow(), globalText(QStringLiteral("CDATPFAD")));
        window.exec();
    });
    shell.registerMethod(QStringLiteral("NETZWERK"), [&shell] { openNetz(shell); });
}
