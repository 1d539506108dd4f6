#include "programstartup.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "app/windows/myreport.h"
#include "app/programpassword.h"
#include "maintenance/services/migration.h"
#include "maintenance/services/restoreswap.h"
#include "maintenance/services/updatehandover.h"
#include "maintenance/services/updatesignature.h"
#include "domain/documentopener.h"
#include "base/settingsdefaults.h"
#include "app/shellexit.h"
#include "base/startupchecks.h"
#include "app/startupsequence.h"
#include "base/startupsteps.h"
#include "base/foldermodel.h"
#include "app/windows/datacheckcommands.h"
#include "app/windows/helpcommands.h"
#include "app/windows/shellcommands.h"
#include "app/windows/splashscreen.h"
#include "app/windows/winshell.h"
#include "data/classlist.h"
#include "data/documentlist.h"
#include "data/schemaregistry.h"
#include "domain/startuprepairs.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/errorhandler.h"
#include "maintenance/tableerrors.h"
#include "maintenance/windows/dlgerror.h"
#include "maintenance/windows/qvapplication.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"
#include "data/checkin.h"
#include "settings/checkin.h"
#include "settings/dataencryption.h"
#include "base/inifile.h"
#include "settings/userlog.h"
#include "settings/windows/guiglobals.h"
#include "settings/windows/windowplacementstore.h"
#include "ui/qttranslations.h"
#include "settings/windows/dlgpasswort.h"
#include "settings/windows/dlgpwneu.h"
#include "ui/dlgprogress.h"
#include "transfer/recordsimport.h"
#include "ui/widgetuserinterface.h"

#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::vector<ShellInstaller> &shellInstallers()
{
    static std::vector<ShellInstaller> installers;
    return installers;
}

// Where the check-in and the user log failed on the table engine, the
// central error handler reports it.
void reportTableError(const std::optional<dbf::Error> &error)
{
    if (error)
        handleTableError(*error);
}

// The start-up's user interface: the splash stands on top of every window,
// so it closes before any message of the start-up is shown (the second
// instance's warning would otherwise wait under it).
class StartupUserInterface : public WidgetUserInterface {
public:
    std::function<void()> beforeMessage;

    void information(const QString &title, const QString &text) override
    {
        prepare();
        WidgetUserInterface::information(title, text);
    }
    void warning(const QString &title, const QString &text) override
    {
        prepare();
        WidgetUserInterface::warning(title, text);
    }
    void error(const QString &title, const QString &text) override
    {
        prepare();
        WidgetUserInterface::error(title, text);
    }
    Answer question(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        prepare();
        return WidgetUserInterface::question(title, text, defaultAnswer);
    }
    Answer questionWithCancel(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        prepare();
        return WidgetUserInterface::questionWithCancel(title, text, defaultAnswer);
    }

private:
    void prepare()
    {
        if (beforeMessage)
            beforeMessage();
    }
};

// The school's data passphrase of the installation file, read at the moment
// of use; never logged or shown.
QByteArray dataPassphrase()
{
    if (!installation::hasInstallationFile())
        return QByteArray();
    return INIFILE(installation::installationFile())
        .GETSTRING(QStringLiteral("Installation"), QStringLiteral("Datenschluessel"))
        .toUtf8();
}

dataencryption::DataEncryption dataEncryption()
{
    return dataencryption::DataEncryption(globalText(QStringLiteral("CDATPFAD")), dataPassphrase);
}

int sharedSetting(const char *key)
{
    return int(INIFILE(sharedSettingsFile()).GETINT(QStringLiteral("Setup"), QString::fromLatin1(key)));
}

// The program's services of the start-up sequence and the exit steps.
class ProgramServices : public startup::Runtime, public startup::Folders, public startup::Migration,
                        public startup::ReleaseValues, public startup::UpdateHandOver,
                        public startup::EnvironmentChecks, public startup::Settings, public startup::Login,
                        public startup::Users, public startup::Shell, public startup::Repairs,
                        public startup::Store, public ShellExitSteps, public ExitSteps {
public:
    explicit ProgramServices(QvApplication &app) : mApp(app) {}
    ~ProgramServices() override { closeSplash(); }

    void closeSplash() { delete mSplash.data(); }

    startup::Services services()
    {
        return {this, this, this, this, this, this, this, this, this, this, this, this};
    }

    // --- run time
    void showSplash() override
    {
        // The splash closes itself after three seconds; a run that ends
        // sooner takes it down in the destructor.
        auto *splash = new SPLASHSCREEN;
        mSplash = splash;
        splash->SHOW();
        QEventLoop wait;
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    void setFormats() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void installErrorHandler() override { INSTALLERRORHANDLER(); }
    void setDefaultDriver() override {}

    // --- folders
    QString workstationUser() override { return workstationUserName(); }
    Result setUp(const QString &school, const QString &user) override
    {
        mSchool = school;
        mFolderSteps = runPathSteps(school, user);
        const QString data = globalText(QStringLiteral("CDATPFAD"));
        dbf::DBSERVER::setDefaultDirectory(data);
        ErrorHandler::setLogFolder(data);
        return {mFolderSteps.perUserRoot, mFolderSteps.perUserFolder};
    }
    bool recoverData() override
    {
        const QString data = globalText(QStringLiteral("CDATPFAD"));
        if (!restoreswap::recoverBeforeStart(data))
            return false;
        // The tables of a change cut short are used again only once it is taken back.
        dbcheck::settleCutShortChanges(data);
        return true;
    }
    void buildTree() override
    {
        runFolderTree(mSchool, mFolderSteps);
        mFolderProblems = mFolderSteps.problems;
    }
    bool usable() override
    {
        if (!checkFoldersUsable())
            return false;
        if (!mFolderProblems.isEmpty())
            UserInterface::current().warning(QStringLiteral("Hinweis"), mFolderProblems.join(QLatin1Char('\n')));
        return true;
    }

    // --- version change: the migration comes with the maintenance services
    bool pending(const QString &root) override { return maintenance::ISUPDATE(root); }
    bool run(const QString &root) override
    {
        return maintenance::VOLLUPDATE(root, maintenance::defaultMigrationServices());
    }

    void generate() override
    {
        GENERATEGLOBALS();
        setUpdateAndCertificateFolders();
    }
    bool handOver() override
    {
        // Only a signed package goes to the system's package installer;
        // nothing from the update folder is ever run.
        maintenance::HandOverContext context;
        context.updateFolder = globalText(QStringLiteral("CUPDATEPFAD"));
        context.perMachineFolder = globalText(QStringLiteral("CINIPFAD"));
        context.installedVersion = globalText(QStringLiteral("QVVERSION"));
        context.publicKey = updatesignature::installedKey().value_or(QByteArray());
        context.openPackage = [](const QString &package) { return DocumentOpener::current().open(package); };
        return maintenance::handOverUpdate(context) == maintenance::HandOver::HandedOver;
    }
    bool singleInstance() override { return checkSingleInstance(); }
    bool diskSpace() override { return checkDiskSpace(); }

    // --- settings
    void writeDefaults() override { runSettingsSteps(); }
    int checkUpdateSwitch() override { return sharedSetting("CheckUpdate"); }
    int checkNewsSwitch() override { return sharedSetting("CheckRSS"); }

    // --- login
    std::optional<QString> login() override
    {
        if (createProgramPasswordStore() != PasswordStore::NoError || !programPasswordStore().exists()) {
            UserInterface::current().error(
                QStringLiteral("Passwort-Eingabe"),
                QStringLiteral("Das Programmpasswort kann nicht eingerichtet werden.\n"
                               "Bitte tragen Sie in der Datei QVStart.ini beim Programm unter [Installation] "
                               "ein Startpasswort ein und prüfen Sie, ob der Ordner %1 beschreibbar ist.")
                    .arg(globalText(QStringLiteral("CINIPFAD"))));
            return std::nullopt;
        }
        // The login, like every message, must not wait under the splash.
        closeSplash();
        DLGPASSWORT dialog;
        dialog.setWindowTitle(globalText(QStringLiteral("QVPRGNAME")) + QStringLiteral(" starten"));
        dialog.setBENUTZER(loginName());
        dialog.setInitialPassword(installationInitialPassword());
        dialog.setCHECK([](const QString &, const QString &typed) { return CHECKPASSWORT(typed); });
        if (dialog.exec() != DLGPASSWORT::kAccepted)
            return std::nullopt;
        return dialog.BENUTZER();
    }

    // --- user log and check-in
    void logStart(const QString &user) override
    {
        // This workstation's own last run is remembered in its per-machine folder.
        mUserLog = std::make_unique<UserLog>(
            globalText(QStringLiteral("CDATPFAD")),
            pathresolver::resolveIn(globalText(QStringLiteral("CINIPFAD")), QStringLiteral("QVLetzterStart.ini")));
        if (!mUserLog->ZUTRITT(user))
            reportTableError(mUserLog->lastError());
    }
    void ensureCheckInTable() override
    {
        const QString data = globalText(QStringLiteral("CDATPFAD"));
        if (!pathresolver::findExisting(pathresolver::resolveIn(data, QStringLiteral("QVHSUser.dbf"))))
            dbf::TableFile::create(QDir(data).filePath(QStringLiteral("QVHSUser.dbf")),
                                   data::qvhsSchema().structure());
    }
    void checkIn() override
    {
        mCheckIn = std::make_unique<CheckIn>(globalText(QStringLiteral("CDATPFAD")),
                                             globalText(QStringLiteral("CUSERNAME")));
        dataencryption::DataEncryption encryption = dataEncryption();
        if (!::ANMELDUNG(*mCheckIn, encryption))
            reportTableError(mCheckIn->lastError());
    }

    // --- shell
    void create() override
    {
        mShell = std::make_unique<WINSHELL>(QCoreApplication::arguments().join(QLatin1Char(' ')));
        mShell->setExitSteps(this);
        QObject::connect(mShell.get(), &WINSHELL::shellClosed, &mApp, [this] {
            mShellClosed = true;
            mApp.quit();
        }, Qt::QueuedConnection);
        installSettingsCommands(
            *mShell, [] { return programPasswordStore(); }, [this] { return mUserLog.get(); });
        installClassCommands(*mShell);
        installHelpCommands(*mShell);
        installDataCheckCommands(*mShell);
        installReportDesignerCommand(*mShell);
        for (const ShellInstaller &install : shellInstallers())
            install(*mShell);
    }
    void addToolbarImages() override {}
    void show() override
    {
        // Where and how the shell was left; maximised stays maximised.
        if (!globalText(QStringLiteral("CINIPFAD")).isEmpty())
            RESTOREFENSTER(QStringLiteral("Shell"), mShell.get());
        if (mShell->windowState() & Qt::WindowMaximized)
            mShell->showMaximized();
        else
            mShell->showNormal();
    }
    void restore() override { mShell->RESTORESHELL(); }
    // A start-up command runs the shell's own method of that name.
    void send(const QString &command) override { mShell->handleCommand(command); }
    void checkWordDbf(const QString &folder, const QString &name) override { recreateMergeDataFile(folder, name); }
    void openPrintJob() override {}
    int exec() override
    {
        // The shell may already have closed while a start-up message was up.
        QCoreApplication::processEvents();
        return mShellClosed ? 0 : mApp.exec();
    }

    // --- repairs
    // Each repair reports a failure of the table engine to the central error
    // handler itself and leaves the file as it was; the start goes on.
    void loadClassList() override { data::GETEXISTKLASSEN(); }
    void checkClassTable() override { CHECKKLASSENDBF(); }
    void checkManualEntry() override { domain::CHECKMANUELLEEINGABE(); }
    void checkSubstituteSubject() override { domain::CHECKERSATZFACH(); }
    void switchChecksOn() override { UEBERPRUEFUNGEINSCHALTEN(); }
    void checkPrintList() override { data::CHECKPRUEFAUSDRUCK(); }
    void checkClassIds() override { domain::CHECKKLASSENID(); }

    // --- store
    void setUserFolder(const QString &folder) override { SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), folder); }
    void releaseAll() override { AXITGLOBAL(); }

    // --- exit steps of the close query
    void LOGAUS() override
    {
        if (mUserLog && !mUserLog->LOGAUS())
            reportTableError(mUserLog->lastError());
    }
    void ABMELDUNG() override
    {
        if (!mCheckIn)
            return;
        // After a switch in the network dialog the program checks out in
        // the data folder it works on now.
        const QString data = globalText(QStringLiteral("CDATPFAD"));
        if (mCheckIn->dataFolder() != data)
            mCheckIn = std::make_unique<CheckIn>(data, globalText(QStringLiteral("CUSERNAME")));
        ::ABMELDUNG(*mCheckIn, *this);
        reportTableError(mCheckIn->lastError());
    }
    void KILLIMPORTDATEIEN() override { transfer::KILLIMPORTDATEIEN(); }
    void SCHREIBEVERSION() override { ::SCHREIBEVERSION(); }
    void closePrintJob() override {}

    // --- what the check-out needs
    // A backup needs the archive password of the installation file; without
    // it a "Ja" would only end in the message that it is missing.
    bool backupAvailable() override { return !installation::backupArchivePassword().isEmpty(); }
    int backupSetting() override { return sharedSetting("Backup"); }
    void runBackup() override { mShell->dispatch(QStringLiteral("BACKUP")); }
    bool encryptionSwitchedOn() override
    {
        GETCRYPTENSTATUSAKTUELL();
        return globalFlag(QStringLiteral("CRYPTEN"));
    }
    // Under the conversion lock, nobody may have checked in since the
    // check-out counted, and the switch is read afresh.
    void encryptDataFiles() override
    {
        const QString data = globalText(QStringLiteral("CDATPFAD"));
        dataEncryption().encryptAtCheckOut(
            [data] { return data::countCheckedIn(data).value_or(1) == 0; },
            [this] { return encryptionSwitchedOn(); });
    }

private:
    QvApplication &mApp;
    QString mSchool;
    FolderSteps mFolderSteps;
    QStringList mFolderProblems;
    QPointer<SPLASHSCREEN> mSplash;
    std::unique_ptr<WINSHELL> mShell;
    std::unique_ptr<UserLog> mUserLog;
    std::unique_ptr<CheckIn> mCheckIn;
    bool mShellClosed = false;
};

} // namespace

void addShellInstaller(ShellInstaller installer)
{
    shellInstallers().push_back(std::move(installer));
}

int runProgram(QvApplication &app)
{
    // Only the shell's close query ends the program, not the closing of the
    // splash or of a dialog while no other window is visible.
    app.setQuitOnLastWindowClosed(false);
    StartupUserInterface ui;
    UserInterface::install(&ui);
    installGuiGlobals();
    if (!installGermanQtTranslations(app))
        qWarning("Qt's German texts (qtbase_de.qm) are missing in %s; standard dialogs speak English",
                 qPrintable(qtTranslationsFolder()));
    DLGERROR::setProtocolInfoSource([] {
        ErrorProtocolInfo info;
        info.programName = globalText(QStringLiteral("QVPRGNAME"));
        info.version = globalText(QStringLiteral("QVVERSION"));
        info.buildDate = globalText(QStringLiteral("ERSTELLUNGSDATUM"));
        info.programFile = globalText(QStringLiteral("QVEXE"));
        info.programFolder = globalText(QStringLiteral("CPRGPFAD"));
        info.dataFolder = globalText(QStringLiteral("CDATPFAD"));
        if (installation::hasInstallationFile())
            info.supportFax = INIFILE(installation::installationFile())
                                  .GETSTRING(QStringLiteral("Installation"), QStringLiteral("SupportFax"));
        return info;
    });
    DLGPWNEU::setHelpOpener([](const QString &keyword) { openHelp(keyword); });
    ProgramServices services(app);
    ui.beforeMessage = [&services] { services.closeSplash(); };
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const int code = QvApplication::runGuarded(
        [&] { return startup::run(services.services(), arguments).exitCode; });
    ui.beforeMessage = nullptr;
    UserInterface::install(nullptr);
    releaseInstanceLock();
    return code;
}
