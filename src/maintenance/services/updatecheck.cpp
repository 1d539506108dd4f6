/*
 * Asks the update server at start-up whether a newer version exists and offers to start the
 * update. currentUpdateContext collects the settings, and CHECKUPDATESTART works from that context
 * alone, so a caller can also pass one it built itself. Control runs from connecting, through
 * fetching the signed description and comparing versions, to the question and the caller's
 * callback.
 */
#include "updatecheck.h"

#include "myhttp.h"
#include "updatesignature.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "base/startupchecks.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>

namespace maintenance {

UpdateContext currentUpdateContext()
{
    UpdateContext context;
    context.address = installation::updateAddress();
    // "/srv/data" becomes "/srv/data/Update/". An empty data folder gets no slash, since that
    // would turn the update folder into "/Update/" at the root of the file system.
    QString data = globalText(QStringLiteral("CDATPFAD"));
    if (!data.isEmpty() && !data.endsWith(QLatin1Char('/')))
        data += QLatin1Char('/');
    context.updateFolder = data + QStringLiteral("Update/");
    context.installedVersion = globalText(QStringLiteral("QVVERSION"));
    context.perMachineFolder = globalText(QStringLiteral("CINIPFAD"));
    context.programFolder = installation::programFolder();
    // A key that is missing or cannot be parsed becomes an empty array, which CHECKUPDATESTART
    // takes as a reason to stop before connecting.
    context.publicKey = updatesignature::installedKey().value_or(QByteArray());
    return context;
}

QString noUpdateHostText()
{
    return QStringLiteral("Auf dieser Installation ist kein Update-Server eingestellt "
                          "(QVStart.ini, Abschnitt [Installation], Schlüssel UpdateHost).");
}

bool CHECKUPDATESTART(const UpdateContext &context, const std::function<void()> &inetUpdate)
{
    if (context.address.isEmpty() || context.publicKey.isEmpty())
        return false;
    MYHTTP2 http(QStringLiteral("Internetupdate"), context.perMachineFolder, context.programFolder);
    if (!connectToUpdateServer(http, context.address))
        return false;
    const QString check = context.updateFolder + QStringLiteral("CheckUpdate.inf");
    // The copy of an earlier check goes first, so that its version cannot be taken for the
    // server's present answer. After a failed fetch, the existence of the file then decides the
    // return value.
    QFile::remove(check);
    QDir().mkpath(context.updateFolder);
    if (!http.GETSIGNEDFILE(QStringLiteral("version.inf"), check, -1, context.publicKey))
        return QFile::exists(check);
    const QString version =
        INIFILE(check).GETSTRING(QStringLiteral("VersionInfo"), QStringLiteral("ThisVersion"));
    // A declined offer and a version that is not newer both end in true, because the result tells
    // whether the check took place. An empty inetUpdate is allowed: the question still appears,
    // but Yes starts nothing.
    if (CHECKVERSION(version, context.installedVersion)) {
        if (UserInterface::current().question(QStringLiteral("Abfrage"),
                                              QStringLiteral("Es wurde eine neuere Version ") + version
                                                  + QStringLiteral(" im Internet gefunden!\r\n\r\n")
                                                  + QStringLiteral("Wollen Sie jetzt gleich das Update starten?"),
                                              UserInterface::Answer::Yes)
                == UserInterface::Answer::Yes
            && inetUpdate)
            inetUpdate();
    }
    return true;
}

} // namespace maintenance
