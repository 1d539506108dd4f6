#include "updatehandover.h"

#include "updateinfo.h"
#include "updatesignature.h"

#include "base/startupchecks.h"
#include "platform/system/drives.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace maintenance {

namespace {

const QString kPackageName = QStringLiteral("qvphsup.deb");

void refuse(const QString &version, const QString &reason)
{
    UserInterface::current().warning(QStringLiteral("Hinweis"), QStringLiteral("Das Update-Paket der Version ")
                                                                    + version + QLatin1Char(' ') + reason
                                                                    + QStringLiteral(" und wird nicht installiert."));
}

void refuse(const QString &version)
{
    refuse(version, QStringLiteral("hat die Prüfung seiner Signatur nicht bestanden"));
}

const QString kNotListed = QStringLiteral("ist in keiner signierten Dateiliste mit Version und Prüfsumme verzeichnet");

// The package's line of the signed file list, read once so that the bytes
// checked are the bytes used.
struct Listed {
    std::optional<UPDATEINFO::FileEntry> entry;
    QString reason; // why there is none, as refuse() says it
};

// The line is missing when the list is missing, unsigned, refused as a
// whole (a bad line: the reason says which) or does not bind the package
// to a version and a SHA-256.
Listed packageInSignedList(const QDir &folder, const QByteArray &publicKey)
{
    const QString listFile = folder.filePath(QStringLiteral("filelist.inf"));
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 20))
        return {std::nullopt, kNotListed};
    const QByteArray content = file.readAll();
    if (!updatesignature::verifyData(content, updatesignature::signatureNameFor(listFile), publicKey))
        return {std::nullopt, kNotListed};
    QString fault;
    UPDATEINFO list([&fault](const QString &line) { fault = line; });
    if (!list.READFILELISTDATA(content)) {
        // A name the list may not hold is told as it stands, its control
        // characters made visible.
        for (QChar &c : fault)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char('?');
        return {std::nullopt, QStringLiteral("hat eine fehlerhafte signierte Dateiliste %1 (%2)")
                                  .arg(QFileInfo(listFile).fileName(), fault)};
    }
    for (const UPDATEINFO::FileEntry &entry : std::as_const(list.FILES)) {
        if (entry.name == kPackageName && entry.sha256.size() == 32 && entry.bytes() > 0)
            return {entry, QString()};
    }
    return {std::nullopt, kNotListed};
}

bool sameSizeAndHash(const QString &path, const UPDATEINFO::FileEntry &entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != entry.bytes())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return file.pos() == entry.bytes() && hash.result() == entry.sha256;
}

} // namespace

HandOver handOverUpdate(const HandOverContext &context)
{
    if (context.publicKey.isEmpty() || context.updateFolder.isEmpty())
        return HandOver::Nothing;
    const QDir folder(context.updateFolder);
    const QString versionFile = folder.filePath(QStringLiteral("version.inf"));
    const QString package = folder.filePath(kPackageName);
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
    // A package's own signature covers its bytes only: a correctly signed
    // older package beside a newer version.inf would pass it. The signed
    // file list binds the package's bytes to its version, and that version is
    // the one compared with the installed one.
    const Listed inList = packageInSignedList(folder, context.publicKey);
    const std::optional<UPDATEINFO::FileEntry> &listed = inList.entry;
    if (!listed) {
        refuse(version, inList.reason);
        return HandOver::Refused;
    }
    const QString listedVersion = listed->version.trimmed();
    if (!CHECKVERSION(listedVersion, context.installedVersion)) {
        refuse(listedVersion, QStringLiteral("ist nicht neuer als die installierte Version ")
                                  + context.installedVersion.trimmed());
        return HandOver::Refused;
    }
    if (listedVersion != version) {
        refuse(listedVersion, QStringLiteral("passt nicht zur Updateversion ") + version);
        return HandOver::Refused;
    }
    if (!updatesignature::verifyFile(package, updatesignature::signatureNameFor(package), context.publicKey)) {
        refuse(version);
        return HandOver::Refused;
    }
    const QString local = QDir(context.perMachineFolder).filePath(kPackageName);
    if (!domain::copyFileWhole(package, local)
        || !domain::copyFileWhole(updatesignature::signatureNameFor(package), updatesignature::signatureNameFor(local))
        || !updatesignature::verifyFile(local, updatesignature::signatureNameFor(local), context.publicKey)) {
        QFile::remove(local);
        refuse(version);
        return HandOver::Refused;
    }
    // Checked on the copy in the per-machine folder: the shared one may
    // change after this.
    if (!sameSizeAndHash(local, *listed)) {
        QFile::remove(local);
        refuse(version, QStringLiteral("stimmt nicht mit seiner signierten Dateiliste überein"));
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
