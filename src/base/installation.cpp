/*
 * Finds the program folder and reads single settings from QVStart.ini in it. The settings
 * functions go through setting, which looks up the folder and the file anew on every call, so a
 * changed override or an edited file takes effect at once. Only the override is kept between
 * calls.
 */
#include "installation.h"

#include "globalstore.h"
#include "base/inifile.h"
#include "platform/system/pathresolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace installation {

namespace {

QString gProgramFolderOverride;

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString setting(const QString &section, const QString &key)
{
    if (!hasInstallationFile())
        return QString();
    return INIFILE(installationFile()).GETSTRING(section, key);
}

} // namespace

QString programFolder()
{
    if (!gProgramFolderOverride.isEmpty())
        return withSlash(gProgramFolderOverride);
    const QString exeFolder = QCoreApplication::applicationDirPath();
    // For an executable in /opt/qv/bin this gives /opt/qv/share/qvpw_hs.
    const QString share = QDir::cleanPath(exeFolder + QStringLiteral("/../share/qvpw_hs"));
    if (QFileInfo(share).isDir())
        return withSlash(share);
    return withSlash(exeFolder);
}

void setProgramFolder(const QString &folder)
{
    gProgramFolderOverride = folder;
}

QString installationFile()
{
    return pathresolver::resolveIn(programFolder(), QStringLiteral("QVStart.ini"));
}

bool hasInstallationFile()
{
    return QFileInfo(installationFile()).isFile();
}

QString perUserRootSetting()
{
    return setting(QStringLiteral("Setup"), QStringLiteral("IniPfad")).trimmed();
}

QString backupArchivePassword()
{
    // Not trimmed here, unlike the path, key and host settings, since a blank can be part of a
    // password.
    return setting(QStringLiteral("Installation"), QStringLiteral("ZipPasswortSicherung"));
}

QString exportArchivePassword()
{
    return setting(QStringLiteral("Installation"), QStringLiteral("ZipPasswortExport"));
}

QString updatePublicKey()
{
    return setting(QStringLiteral("Installation"), QStringLiteral("UpdateSchluessel")).trimmed();
}

QString updateAddress()
{
    const QString host = setting(QStringLiteral("Installation"), QStringLiteral("UpdateHost")).trimmed();
    // Without this the result would be an address with no host instead of the empty text.
    if (host.isEmpty())
        return QString();
    return QStringLiteral("https://") + host + QString::fromLatin1(kUpdateServerPath);
}

} // namespace installation
