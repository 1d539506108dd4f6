/*
 * Ties the password store in the CINIPFAD folder to the initial password of the installation file;
 * the store object is built anew for each use, so CINIPFAD has to be set first.
 */
#include "programpassword.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "base/inifile.h"

QString installationInitialPassword()
{
    if (!installation::hasInstallationFile())
        return QString();
    return INIFILE(installation::installationFile()).GETSTRING(QStringLiteral("Installation"),
                                                               QStringLiteral("Startpasswort"));
}

PasswordStore programPasswordStore()
{
    return PasswordStore(globalText(QStringLiteral("CINIPFAD")));
}

PasswordStore::Error createProgramPasswordStore()
{
    const PasswordStore store = programPasswordStore();
    // An existing store is left untouched, so a later change to Startpasswort has no effect on it.
    if (store.exists())
        return PasswordStore::NoError;
    return store.ensureCreated(installationInitialPassword());
}

bool CHECKPASSWORT(const QString &typed)
{
    return programPasswordStore().CHECKPASSWORT(typed);
}
