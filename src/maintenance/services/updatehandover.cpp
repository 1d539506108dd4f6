#include "updatehandover.h"

#include "updateinfo.h"
#include "updatesignature.h"

#include "app/startupchecks.h"
#include "domain/drives.h"
#include "platform/system/userinterface.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

void refuse(const QString &version)
{
    UserInterface::current().warning(QStringLiteral("Hinweis"),
                                      QStringLiteral("Das Update-Paket der Version ") + version
                                          + QStringLiteral(" hat die Prüfung seiner Signatur nicht bestanden und "
                                                           "wird nicht installiert."));
}

} // namespace

HandOver handOverUpdate(const HandOverContext &context)
{
    if (context.publicKey.isEmpty() || context.updateFolder.isEmpty())
        return HandOver::Nothing;
    const QDir folder(context.updateFolder);
    const QString versionFile = folder.filePath(QStringLiteral("version.inf"));
    const QString package = folder.filePath(QStringLiteral("qvphsup.deb"));
    if (!QFileInfo(versionFile).isFile() || !QFileInfo(package).isFile())
        return HandOver::Nothing;
    // The data folder is shared: its version.inf counts only with its signature.
    if (!updatesignature::verifyFile(versionFile, updatesignature::signatureNameFor(versionFile), context.publicKey))
        return HandOver::Nothing;
    UPDATEINFO info;
    if (!info.READUPDATEINFO(versionFile))
        return HandOver::Nothing;
    const QString version = info.AKTVERSION.trimmed();
    // An update the wizard refuses is never handed over either.
    if (!CHECKVERSION(version, context.installedVersion) || !info.CHECKVERSION(context.installedVersion))
        return HandOver::Nothing;

    INIFILE record(QDir(context.perMachineFolder).filePath(QStringLiteral("QVUpdateUebergabe.ini")));
    if (record.GETSTRING(QStringLiteral("Uebergabe"), QStringLiteral("Version")).trimmed() == version) {
        UserInterface::current().information(
            QStringLiteral("Hinweis"), QStringLiteral("Das Update auf die Version ") + version
                                           + QStringLiteral(" wartet auf seine Installation durch die Paketverwaltung."));
        return HandOver::Waiting;
    }
    if (!updatesignature::verifyFile(package, updatesignature::signatureNameFor(package), context.publicKey)) {
        refuse(version);
        return HandOver::Refused;
    }
    const QString local = QDir(context.perMachineFolder).filePath(QStringLiteral("qvphsup.deb"));
    if (!domain::copyFileWhole(package, local)
        || !domain::copyFileWhole(updatesignature::signatureNameFor(package), updatesignature::signatureNameFor(local))
        || !updatesignature::verifyFile(local, updatesignature::signatureNameFor(local), context.publicKey)) {
        QFile::remove(local);
        refuse(version);
        return HandOver::Refused;
    }
    UserInterface::current().information(
        QStringLiteral("Hinweis"),
        QStringLiteral("Ihr QV-Prüf-HS hat die Version ") + context.installedVersion.trimmed() + QStringLiteral(".\r\n")
            + QStringLiteral("Es wurde die Updateversion ") + version + QStringLiteral(" gefunden.\r\n\r\n")
            + QStringLiteral("Um diese Aktualisierung zu installieren, muss das\r\n")
            + QStringLiteral("Programm jetzt beendet werden.\r\n\r\n")
            + QStringLiteral("Das Update wird dann automatisch gestartet."));
    if (!context.openPackage || !context.openPackage(local)) {
        UserInterface::current().warning(QStringLiteral("Hinweis"),
                                         QStringLiteral("Das Update-Paket konnte nicht an die Paketverwaltung "
                                                        "übergeben werden."));
        return HandOver::Refused;
    }
    record.WRITESTRING(QStringLiteral("Uebergabe"), QStringLiteral("Version"), version);
    return HandOver::HandedOver;
}

} // namespace maintenance
