#include "weblinks.h"

#include "base/installation.h"
#include "platform/system/plainfilename.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

namespace {

QString httpsAddress(QString value)
{
    value = value.trimmed();
    if (value.isEmpty())
        return QString();
    if (value.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        value = value.mid(7);
    if (!value.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        value.prepend(QStringLiteral("https://"));
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

QString question(const QString &command, const QString &target)
{
    if (command == QStringLiteral("INTERNETHOTLINE"))
        return QStringLiteral("Hiermit können Sie Infos über die Hotline aufrufen.\r\n\r\nSoll dies geschehen?");
    if (command == QStringLiteral("QVINTERNET"))
        return QStringLiteral("Hiermit können Sie die WEB-Site der Firma Ostwerk aufrufen.\r\n\r\nSoll dies geschehen?");
    const QString host = QUrl(target).host();
    if (command == QStringLiteral("PRUEFORDNUNG"))
        return QStringLiteral("Hiermit können Sie die Prüfungsordnung auf der Internetseite des Landes Baden-Württemberg (")
               + host + QStringLiteral(") aufrufen.\r\n\r\nSoll dies geschehen?");
    if (command == QStringLiteral("NVORDNUNG"))
        return QStringLiteral("Hiermit können Sie die Notenbildungsverordnung auf der Internetseite des Landes "
                              "Baden-Württemberg (")
               + host + QStringLiteral(") aufrufen.\r\n\r\nSoll dies geschehen?");
    return QStringLiteral("Hiermit können Sie unseren Service Fernwartung aufrufen.\r\n\r\nSoll dies geschehen?");
}

} // namespace

QStringList linkCommands()
{
    return {QStringLiteral("HOTLINEDIREKT"), QStringLiteral("INTERNETHOTLINE"), QStringLiteral("QVINTERNET"),
            QStringLiteral("PRUEFORDNUNG"), QStringLiteral("NVORDNUNG")};
}

LinkServices installationLinkServices()
{
    LinkServices services;
    services.setting = [](const QString &key) {
        if (!installation::hasInstallationFile())
            return QString();
        return INIFILE(installation::installationFile()).GETSTRING(QStringLiteral("Installation"), key);
    };
    services.programFolder = installation::programFolder();
    return services;
}

QString linkTarget(const LinkServices &services, const QString &command)
{
    if (command == QStringLiteral("INTERNETHOTLINE")) {
        const QString site = httpsAddress(services.setting(QStringLiteral("HotlineAdresse")));
        return site.isEmpty() ? site : site + QStringLiteral("/hotline/");
    }
    if (command == QStringLiteral("QVINTERNET"))
        return httpsAddress(services.setting(QStringLiteral("WebseiteAdresse")));
    const QString portal = httpsAddress(services.setting(QStringLiteral("Landesrecht")));
    if (portal.isEmpty())
        return portal;
    if (command == QStringLiteral("PRUEFORDNUNG"))
        return portal + QStringLiteral("/bsbw/document/jlr-HptSchulPrVBW2019rahmen/part/X");
    if (command == QStringLiteral("NVORDNUNG"))
        return portal + QStringLiteral("/bsbw/document/jlr-NotBildVBWrahmen/part/X");
    return QString();
}

void runLinkCommand(const LinkServices &services, const QString &command)
{
    UserInterface &ui = UserInterface::current();
    if (command == QStringLiteral("HOTLINEDIREKT")) {
        const QString name = services.setting(QStringLiteral("Fernwartung")).trimmed();
        // Only a program lying in the program folder itself.
        const bool plain = plainfilename::isPlainFileName(name);
        const QString program = QDir(services.programFolder).filePath(name);
        if (!plain || !QFileInfo(program).isFile()) {
            ui.information(QStringLiteral("Info"), QStringLiteral("Das Programm zum Aufrufen der Fernwartung fehlt!"));
            return;
        }
        if (ui.question(QStringLiteral("Abfrage"), question(command, QString()), UserInterface::Answer::No)
            == UserInterface::Answer::Yes && services.startDetached)
            services.startDetached(program, {});
        return;
    }
    const QString target = linkTarget(services, command);
    if (target.isEmpty()) {
        ui.information(QStringLiteral("Info"),
                       QStringLiteral("Für diesen Menüpunkt ist keine Internetadresse eingestellt "
                                      "(QVStart.ini, Abschnitt [Installation])."));
        return;
    }
    if (ui.question(QStringLiteral("Abfrage"), question(command, target), UserInterface::Answer::No)
            == UserInterface::Answer::Yes && services.openUrl)
        services.openUrl(QUrl(target));
}

} // namespace maintenance
