/*
 * Works out who is running the program and prepares folders and settings for that user before
 * normal work begins. The path steps fill the global store and create the per-user folder, and the
 * tree step then adds its failures to the same FolderSteps. A failed step doesn't stop the
 * following ones: problems are collected as texts, and only the settings steps show theirs.
 */
#include "startupsteps.h"

#include "foldermodel.h"
#include "globalstore.h"
#include "installation.h"
#include "settingsdefaults.h"
#include "platform/system/stringfunctions.h"
#include "platform/system/userinterface.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

// Each source is tried only when the one before it is empty after trimming. The password database
// is asked by real user id; without an entry there the result is an empty string, which callers
// have to expect.
QString loginName()
{
    QString user = qEnvironmentVariable("USER").trimmed();
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME").trimmed();
    if (user.isEmpty()) {
        if (const passwd *entry = ::getpwuid(::getuid()))
            user = QString::fromLocal8Bit(entry->pw_name).trimmed();
    }
    return user;
}

// Host "pc1" and login "anna" give "pc1_anna". The underscore is added even when the login name is
// empty.
QString workstationUserName()
{
    return QSysInfo::machineHostName().trimmed() + QLatin1Char('_') + loginName();
}

FolderSteps runPathSteps(const QString &school, const QString &workstationUser)
{
    FolderSteps result;
    ADDGLOBAL(QStringLiteral("CUSERNAME"), workstationUser);
    ADDGLOBAL(QStringLiteral("CPRGPFAD"), installation::programFolder());
    ADDGLOBAL(QStringLiteral("CSCHULE"), school);

    result.perUserRoot = perUserRoot(school);
    // With root "/x/" and user "pc1_anna" this gives "/x/User_pc1_anna/"; the root has to end in a
    // slash because none is inserted.
    result.perUserFolder = result.perUserRoot + QStringLiteral("User_") + workstationUser + QLatin1Char('/');
    if (!MAKEPATH(result.perUserFolder))
        result.problems.append(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(result.perUserFolder));

    ADDGLOBAL(QStringLiteral("ISBACKUP"), false);

    const PathSetup paths = PFADE(school);
    if (!paths.settingsError.isEmpty())
        result.problems.append(paths.settingsError);
    return result;
}

// Appends to steps.problems and leaves earlier entries alone, so steps must be the object returned
// by runPathSteps if all failures are to end up in one list.
void runFolderTree(const QString &school, FolderSteps &steps)
{
    const FolderTreeSetup tree = VERZEICHNIS_VISTA(school);
    for (const QString &folder : tree.failed)
        steps.problems.append(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder));
    QString problem;
    if (!provideChangeHistory(&problem))
        steps.problems.append(problem);
}

FolderSteps runFolderSteps(const QString &school, const QString &workstationUser)
{
    FolderSteps steps = runPathSteps(school, workstationUser);
    runFolderTree(school, steps);
    return steps;
}

void runSettingsSteps()
{
    QStringList problems = INIDATEI();
    problems += applyListOrder();
    problems += GETSCHULNAME();
    // The three steps can return the same text, for instance when one file can't be written, and
    // the user should read it once.
    problems.removeDuplicates();
    if (!problems.isEmpty())
        UserInterface::current().warning(QStringLiteral("Hinweis"),
                                         QStringLiteral("Einstellungen konnten nicht gespeichert werden:\n\n")
                                             + problems.join(QLatin1Char('\n')));
}
