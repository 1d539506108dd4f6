// The start-up sequence: from the start function to the shell's message
// loop, in a fixed order of steps, with its ends (migration failed, update
// hand-over, unusable folders, second instance, full disk, login refused,
// normal end after the loop). Each step's work is done by a small service
// interface, so that the order, the conditions and the ends are tested with
// fakes; the program wires the real services (startupservices.h of the
// windows) and calls run() from main().
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace startup {

// Splash, run-time formats, central error handler, default table driver.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual void showSplash() = 0;
    virtual void setFormats() = 0;
    virtual void installErrorHandler() = 0;
    virtual void setDefaultDriver() = 0;
};

// The folder model: workstation user, folder tree, paths.
class Folders {
public:
    struct Result {
        QString perUserRoot;    // ends in "/"
        QString perUserFolder;  // perUserRoot + "User_" + user + "/"
    };
    virtual ~Folders() = default;
    // Computer name and login name, trimmed, joined by "_".
    virtual QString workstationUser() = 0;
    // Stores CSCHULE, CUSERNAME, CPRGPFAD, ISBACKUP; makes the per-user
    // folder; PFADE. Creates nothing in the data folder.
    virtual Result setUp(const QString &school, const QString &user) = 0;
    // The first thing done with the data folder: a restore that was cut
    // short is undone, so that the folder holds the old data or the
    // restored data whole before any step creates or writes a file there.
    // False, after its message, when that cannot be done now (a restore of
    // another workstation still runs, or the undo failed): the program ends
    // without writing into the folder.
    virtual bool recoverData() = 0;
    // VERZEICHNIS_VISTA: the folder tree and its template folders.
    virtual void buildTree() = 0;
    // False (after its message) when the per-machine folder or the data
    // directory cannot be used.
    virtual bool usable() = 0;
};

// A pending version change (the marker in the per-user root).
class Migration {
public:
    virtual ~Migration() = default;
    virtual bool pending(const QString &root) = 0;
    // False when the migration failed.
    virtual bool run(const QString &root) = 0;
};

// GENERATEGLOBALS, then the update and certificate folders.
class ReleaseValues {
public:
    virtual ~ReleaseValues() = default;
    virtual void generate() = 0;
};

// A newer update waiting in the update folder.
class UpdateHandOver {
public:
    virtual ~UpdateHandOver() = default;
    // Shows the notice when an update waits; true when a verified updater
    // has been handed over and the program must end now.
    virtual bool handOver() = 0;
};

// Each returns false, after its message, when the program must end.
class EnvironmentChecks {
public:
    virtual ~EnvironmentChecks() = default;
    virtual bool singleInstance() = 0;
    virtual bool diskSpace() = 0;
};

// INIDATEI, the list order, GETSCHULNAME, and the switches of the checks.
class Settings {
public:
    virtual ~Settings() = default;
    virtual void writeDefaults() = 0;
    // [Setup] CheckUpdate and CheckRSS of the shared settings, as numbers.
    virtual int checkUpdateSwitch() = 0;
    virtual int checkNewsSwitch() = 0;
};

// The login dialog with the program password.
class Login {
public:
    virtual ~Login() = default;
    // The user name of the dialog when the password was accepted; nothing
    // when the login was cancelled or refused three times.
    virtual std::optional<QString> login() = 0;
};

// The user log and the workstation check-in.
class Users {
public:
    virtual ~Users() = default;
    virtual void logStart(const QString &user) = 0;       // ZUTRITT
    virtual void ensureCheckInTable() = 0;                // QVHSUser.dbf created when missing
    virtual void checkIn() = 0;                           // ANMELDUNG
};

// The shell window and the commands sent to it.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void create() = 0;
    virtual void addToolbarImages() = 0;
    virtual void show() = 0;
    virtual void restore() = 0;                             // RESTORESHELL
    virtual void send(const QString &command) = 0;          // FILECHECK, CHECKJAHR, ...
    virtual void checkWordDbf(const QString &folder, const QString &table) = 0;
    virtual void openPrintJob() = 0;
    // Runs the message loop until the shell has closed; returns the exit code.
    virtual int exec() = 0;
};

// The start-up repairs and checks of the data.
class Repairs {
public:
    virtual ~Repairs() = default;
    virtual void loadClassList() = 0;            // GETEXISTKLASSEN
    virtual void checkClassTable() = 0;          // CHECKKLASSENDBF
    virtual void checkManualEntry() = 0;         // CHECKMANUELLEEINGABE
    virtual void checkSubstituteSubject() = 0;   // CHECKERSATZFACH
    virtual void switchChecksOn() = 0;           // UEBERPRUEFUNGEINSCHALTEN
    virtual void checkPrintList() = 0;           // CHECKPRUEFAUSDRUCK
    virtual void checkClassIds() = 0;            // CHECKKLASSENID
};

// The global value store at the end of the run and the per-user folder key.
class Store {
public:
    virtual ~Store() = default;
    virtual void setUserFolder(const QString &folder) = 0;  // CBENUTZERPFAD
    virtual void releaseAll() = 0;                          // AXITGLOBAL
};

struct Services {
    Runtime *runtime = nullptr;
    Folders *folders = nullptr;
    Migration *migration = nullptr;
    ReleaseValues *release = nullptr;
    UpdateHandOver *update = nullptr;
    EnvironmentChecks *checks = nullptr;
    Settings *settings = nullptr;
    Login *login = nullptr;
    Users *users = nullptr;
    Shell *shell = nullptr;
    Repairs *repairs = nullptr;
    Store *store = nullptr;
};

enum class End {
    RestoreUnfinished,
    MigrationFailed,
    UpdateHandOver,
    FoldersUnusable,
    SecondInstance,
    DiskFull,
    LoginRefused,
    Normal,
};

struct Result {
    End end = End::Normal;
    int exitCode = 0;
    QString school;
    QString user;  // the user name of the login
};

// The school number of the command-line arguments (after the program name):
// the digits among the three characters after "/S:", "001" when there are no
// arguments besides "/LOCALDEV" (case-sensitive, anywhere: the report
// designer's switch, which is no school parameter). invalidSwitch holds the
// six characters read when the arguments hold no "/S:", when anything but a
// blank follows its digits, or when they give no number above 0; the school
// is then "001".
struct SchoolSwitch {
    QString school;
    std::optional<QString> invalidSwitch;
};
SchoolSwitch parseSchoolSwitch(const QStringList &arguments);

// The warning text of an invalid switch.
QString invalidSwitchText(const QString &sixCharacters);

// Runs the sequence with the arguments after the program name. Every service
// must be set. Messages of the sequence's own ends go through
// UserInterface::current().
Result run(const Services &services, const QStringList &arguments);

} // namespace startup
