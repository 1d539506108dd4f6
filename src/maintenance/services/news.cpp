/*
 * Builds the news addresses from the installation settings and runs the news check. The check
 * works in strict order: connect, remove the old file, fetch, read, compare IDs, and only then
 * show the dialog. Network, dialog and browser are passed in as functions, and the acknowledged ID
 * in the shared INI file is the only state kept between calls.
 */
#include "news.h"

#include "base/installation.h"
#include "base/inifile.h"

#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

QString installationSetting(const QString &key)
{
    if (!installation::hasInstallationFile())
        return QString();
    return INIFILE(installation::installationFile()).GETSTRING(QStringLiteral("Installation"), key).trimmed();
}

QString https(QString value)
{
    if (value.isEmpty())
        return value;
    if (value.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        value = value.mid(7);
    if (!value.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        value.prepend(QStringLiteral("https://"));
    return value;
}

} // namespace

QString newsAddress()
{
    const QString host = installationSetting(QStringLiteral("UpdateHost"));
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QStringLiteral("/updates/qvnachrichten/");
}

QString newsPageAddress()
{
    return https(installationSetting(QStringLiteral("NachrichtenSeite")));
}

QString newsCategoryAddress()
{
    return https(installationSetting(QStringLiteral("NachrichtenKategorie")));
}

QString noAddressText()
{
    return QStringLiteral("Für diesen Menüpunkt ist keine Internetadresse eingestellt (QVStart.ini, Abschnitt [Installation]).");
}

bool CHECKQVNACHRICHTEN(const NewsServices &services)
{
    if (!services.connect || !services.connect())
        return false;
    const QString local = services.updateFolder + QStringLiteral("QVNachrichten.inf");
    QFile::remove(local);
    // The file is looked for as well, so a fetch that reports success without leaving one is not
    // read as news with empty fields.
    if (!services.fetch || !services.fetch(local) || !QFileInfo(local).isFile())
        return false;
    INIFILE file(local);
    const QString section = QStringLiteral("QVNachrichten");
    NewsFile news;
    news.id = file.GETINT(section, QStringLiteral("ID"));
    news.datum[0] = file.GETSTRING(section, QStringLiteral("Datum"));
    news.thema[0] = file.GETSTRING(section, QStringLiteral("Thema"));
    // Index 0 came from the keys without a number; 1 to 3 come from "Datum1" to "Datum3" and
    // "Thema1" to "Thema3".
    for (int i = 1; i <= 3; ++i) {
        news.datum[i] = file.GETSTRING(section, QStringLiteral("Datum%1").arg(i));
        news.thema[i] = file.GETSTRING(section, QStringLiteral("Thema%1").arg(i));
    }
    INIFILE shared(services.sharedIni);
    // Inequality, not order: a lower ID on the server is news as well.
    if (qint64(shared.GETINT(section, QStringLiteral("ID"))) == news.id)
        return true;
    // With any other answer the stored ID stays as it is, so the same news is shown again at the
    // next check.
    if (services.showDialog && services.showDialog(news) == 1) {
        shared.WRITEINT(section, QStringLiteral("ID"), news.id);
        if (services.openUrl && !services.newsPage.isEmpty())
            services.openUrl(QUrl(services.newsPage));
    }
    return true;
}

} // namespace maintenance
