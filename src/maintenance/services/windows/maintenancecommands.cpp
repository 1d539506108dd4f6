/*
 * Ties the maintenance services to the shell and its windows. installMaintenanceCommands registers
 * a callback per command; where a service needs a dialog, a folder chooser or the browser, the
 * callback hands it in as a function. Paths, versions and addresses are read when a command runs,
 * not when it is registered, so a changed value counts from the next call on. Commands start one
 * another by name through dispatch, as INETUPDATE does with BACKUP. Many callbacks hold the shell
 * by reference, so it must outlive them.
 */
#include "maintenancecommands.h"

#include "aboutdialogs.h"
#include "dlginetupdate.h"
#include "dlgkopierziel.h"
#include "dlgshownachrichten.h"
#include "dlgshowpatches.h"
#include "dlgsysinfo.h"
#include "dlgrestore.h"

#include "maintenance/services/backup.h"
#include "maintenance/services/myhttp.h"
#include "maintenance/services/news.h"
#include "maintenance/services/reorganisation.h"
#include "maintenance/services/restore.h"
#include "maintenance/services/updatecheck.h"
#include "maintenance/services/weblinks.h"

#include "base/globalstore.h"
#include "base/settingsdefaults.h"
#include "ui/shellaccess.h"
#include "ui/windowclasses.h"
#include "platform/system/drives.h"
#include "platform/system/userinterface.h"
#include "settings/checkin.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QFileDialog>

#include <memory>

namespace {

// Adds the shell's part to the default media services. Both callbacks keep their own copy of
// holder, so the menu is released under the same name it was held with, even after the caller's
// string is gone; the shell is only referenced.
maintenance::MediaServices mediaServices(ShellAccess &shell, const QString &holder)
{
    maintenance::MediaServices services = maintenance::defaultMediaServices();
    services.holdMenu = [&shell, holder] {
        shell.hideToolbar();
        shell.holdMenu(holder);
    };
    services.releaseMenu = [&shell, holder] {
        shell.showToolbar();
        shell.releaseMenu(holder);
    };
    return services;
}

void runBackup(ShellAccess &shell)
{
    maintenance::Backup backup(globalText(QStringLiteral("CDATPFAD")), globalText(QStringLiteral("CINIPFAD")),
                               globalText(QStringLiteral("QVVERSION")), mediaServices(shell, QStringLiteral("BACKUP")));
    backup.BACKUP();
}

void runRestore(ShellAccess &shell)
{
    maintenance::RestoreServices services;
    // The drives are listed anew for each opening. LAUFWERK and TAG are read after exec() has
    // returned but before the dialog leaves its scope, since they belong to it.
    services.showDialog = [&shell](const QString &) {
        DLGRESTORE dialog(domain::GETALLDISKS(), globalText(QStringLiteral("CINIPFAD")), shell.shellWindow());
        const int result = dialog.exec();
        return maintenance::RestoreChoice{result, dialog.LAUFWERK(), dialog.TAG()};
    };
    // A cancelled folder dialog returns an empty string, which goes to the service as it is.
    services.chooseFolder = [&shell] {
        return QFileDialog::getExistingDirectory(shell.shellWindow(), QStringLiteral("Sicherheitskopie einlesen"));
    };
    // CheckIn is built only when the service calls this, with the data path and user name valid at
    // that moment.
    services.checkInAgain = [] {
        CheckIn checkIn(globalText(QStringLiteral("CDATPFAD")), globalText(QStringLiteral("CUSERNAME")));
        checkIn.ANMELDUNG();
    };
    services.fileCheck = [&shell] { shell.dispatch(QStringLiteral("FILECHECK")); };
    maintenance::Restore restore(globalText(QStringLiteral("CDATPFAD")), globalText(QStringLiteral("QVVERSION")),
                                 mediaServices(shell, QStringLiteral("RESTORE")), services);
    restore.RESTORE();
}

void runInetUpdate(ShellAccess &shell)
{
    // Taken once for the whole run, so the address checked below is the one the wizard works with.
    const maintenance::UpdateContext context = maintenance::currentUpdateContext();
    UserInterface &ui = UserInterface::current();
    // Comes before the backup question, so nobody is asked to make a copy for an update that has
    // no address to load from.
    if (context.address.isEmpty()) {
        ui.information(QStringLiteral("Hinweis"), maintenance::noUpdateHostText());
        return;
    }
    // Only Yes dispatches BACKUP; with another answer the wizard follows directly.
    if (ui.question(QStringLiteral("Abfrage"),
                    QStringLiteral("Wollen Sie eine Sicherheitskopie vor\r\ndem Updaten anlegen?\r\nTipp: empfehlenswert!"),
                    UserInterface::Answer::Yes)
        == UserInterface::Answer::Yes)
        shell.dispatch(QStringLiteral("BACKUP"));
    // Creates missing parent folders too and leaves an existing folder as it is.
    QDir().mkpath(context.updateFolder);
    DLGINETUPDATE wizard(shell.shellWindow());
    // The wizard gets its paths, address, version and key through public members, which must all
    // be set before exec() starts it.
    wizard.CUPDATEPATH = context.updateFolder;
    wizard.CPRGPFAD = context.perMachineFolder;
    wizard.programFolder = context.programFolder;
    wizard.CURL = context.address;
    wizard.CVERSION = context.installedVersion;
    wizard.publicKey = context.publicKey;
    wizard.exec();
}

} // namespace

void installMaintenanceCommands(ShellAccess &shell)
{
    installMediumChooser();
    shell.registerMethod(QStringLiteral("BACKUP"), [&shell] { runBackup(shell); });
    shell.registerMethod(QStringLiteral("RESTORE"), [&shell] { runRestore(shell); });
    for (const QString &command : maintenance::linkCommands()) {
        // command is captured by value: the loop's reference ends with each turn, while the
        // callback runs much later. The link services are put together anew on each call.
        shell.registerMethod(command, [command] {
            maintenance::LinkServices services = maintenance::installationLinkServices();
            services.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
            services.startDetached = [](const QString &program, const QStringList &arguments) {
                return QProcess::startDetached(program, arguments);
            };
            maintenance::runLinkCommand(services, command);
        });
    }
    shell.registerMethod(QStringLiteral("HELPABOUTDIALOG"), [&shell] {
        const ProductSetting product = installationProductSetting();
        DLGHELPABOUT dialog(shell.shellWindow(), product);
        dialog.setAPPLICATION(globalText(QStringLiteral("QVPRGNAME")));
        dialog.setVERSION(globalText(QStringLiteral("QVVERSION")));
        dialog.setCOPYRIGHT(product(QStringLiteral("Copyright")));
        dialog.setERSTELLUNG(globalText(QStringLiteral("ERSTELLUNGSDATUM")));
        dialog.exec();
    });
    // The data windows' "Hotline": no window handles it, so the dialog class opens.
    registerWindowClass(QStringLiteral("HOTLINE"), [](QWidget *owner) -> QWidget * {
        // The factory returns the dialog unshown, so it must live on the heap; WA_DeleteOnClose
        // frees it when it is closed. setModal blocks the other windows, which exec() does for the
        // dialogs kept on the stack.
        auto *dialog = new HOTLINE(owner, installationProductSetting());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        return dialog;
    });
    shell.registerMethod(QStringLiteral("CHECKQVNACHRICHTEN"), [&shell] {
        const maintenance::UpdateContext context = maintenance::currentUpdateContext();
        const QString address = maintenance::newsAddress();
        // Ends without a message if there is no address to ask or no key to check the signed file
        // with.
        if (address.isEmpty() || context.publicKey.isEmpty())
            return;
        maintenance::NewsServices services;
        services.updateFolder = context.updateFolder;
        services.sharedIni = sharedSettingsFile();
        services.newsPage = maintenance::newsPageAddress();
        // One client for the connection and the download that follows it.
        auto http = std::make_shared<maintenance::MYHTTP2>(QStringLiteral("Internetupdate"), context.perMachineFolder,
                                                           context.programFolder);
        // This callback and fetch each hold a share of the client, so it lives as long as either
        // of them and the download uses the client that connected.
        services.connect = [http, address] { return maintenance::connectToUpdateServer(*http, address); };
        // The folder is made just before the download, so a run that never gets to fetch does not
        // create it.
        services.fetch = [http, context](const QString &local) {
            QDir().mkpath(context.updateFolder);
            return http->GETSIGNEDFILE(QStringLiteral("QVNachrichten.inf"), local, -1, context.publicKey);
        };
        services.showDialog = [&shell](const maintenance::NewsFile &news) {
            DLGSHOWNACHRICHTEN dialog(shell.shellWindow());
            // This show() only fills in the messages; exec() opens the window, and its result
            // tells the service which button was pressed.
            dialog.show(news);
            return dialog.exec();
        };
        services.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        maintenance::CHECKQVNACHRICHTEN(services);
    });
    shell.registerMethod(QStringLiteral("GETQVFEEDS"), [] {
        // An empty address is answered with a message, as the user would otherwise see nothing
        // happen.
        const QString page = maintenance::newsCategoryAddress();
        if (page.isEmpty())
            UserInterface::current().information(QStringLiteral("Info"), maintenance::noAddressText());
        else
            QDesktopServices::openUrl(QUrl(page));
    });
    shell.registerMethod(QStringLiteral("SHOWPATCHES"), [&shell] {
        DLGSHOWPATCHES dialog(shell.shellWindow(), maintenance::currentUpdateContext().updateFolder);
        dialog.exec();
    });
    shell.registerMethod(QStringLiteral("SYSTEMINFO"), [&shell] {
        DLGSYSINFO dialog(shell.shellWindow());
        dialog.exec();
    });
    shell.registerMethod(QStringLiteral("INETUPDATE"), [&shell] { runInetUpdate(shell); });
    shell.registerMethod(QStringLiteral("CHECKUPDATESTART"), [&shell] {
        // The check gets the update as a callback; if called, it goes through the INETUPDATE
        // command, which reads the context again and asks about the backup.
        maintenance::CHECKUPDATESTART(maintenance::currentUpdateContext(),
                                      [&shell] { shell.dispatch(QStringLiteral("INETUPDATE")); });
    });
    shell.registerMethod(QStringLiteral("REORGANISATION"), [&shell] {
        // The file check is likewise passed as a callback, so the service decides if and when
        // FILECHECK is dispatched.
        maintenance::REORGANISATION(globalText(QStringLiteral("CDATPFAD")),
                                    [&shell] { shell.dispatch(QStringLiteral("FILECHECK")); });
    });
}
