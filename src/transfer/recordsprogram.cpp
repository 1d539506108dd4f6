/*
 * Looks for another program's folders and version numbers and starts its converter. One folder is
 * worked out from the global CINIPFAD, the other values come from the registry. The functions
 * share no state and can be called in any order.
 */
#include "transfer/recordsprogram.h"

#include "base/globalstore.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace transfer {

namespace {

QString registryPath(const QString &subkey)
{
    CLASS_HKLM registry;
    registry.CREATEKEY(subkey);
    return registry.GETSTRING(subkey, QStringLiteral("Pfad"));
}

} // namespace

QString CHECKQV6PFAD()
{
    // Cleaning removes a closing slash, without which the parent would be the folder itself:
    // "/srv/app/01/" gives the parent "/srv/app" and the result "/srv/app/QV/001/01/". An empty or
    // "." setting has no usable parent.
    QString perMachine = QDir::cleanPath(globalText(QStringLiteral("CINIPFAD")).trimmed());
    if (perMachine.isEmpty() || perMachine == QLatin1String("."))
        return QString();
    const QString parent = QFileInfo(perMachine).path();
    return pathresolver::resolve(QDir(parent).filePath(QStringLiteral("QV/001/01"))) + QLatin1Char('/');
}

QString CHECKQV5PFAD()
{
    return registryPath(QStringLiteral("Software\\Ostwerk\\Vendrano 4\\5.0"));
}

QString CHECKQV4PFAD()
{
    return registryPath(QStringLiteral("Software\\Ostwerk\\Vendrano 4\\4.0"));
}

std::int32_t GETQVVERSION()
{
    CLASS_HKLM registry;
    return registry.GETINT(QStringLiteral("Software\\Ostwerk\\Vendrano"), QStringLiteral("Version"));
}

std::uint16_t GETINSTALLEDVERSION()
{
    CLASS_HKLM registry;
    // Read from the subkey Version, not from the key GETQVVERSION uses. The cast keeps the low 16
    // bits, so 65539 would give 3.
    return std::uint16_t(registry.GETINT(QStringLiteral("Software\\Ostwerk\\Vendrano\\Version"), QStringLiteral("Version")));
}

bool ASV_IMPORT()
{
    const QString folder = globalText(QStringLiteral("CPRGPFAD")).trimmed();
    const std::optional<QString> program =
        folder.isEmpty() ? std::nullopt : pathresolver::findExisting(QDir(folder).filePath(QStringLiteral("VED2IVAllgem.exe")));
    // The converter is a Windows program: where it cannot be started it is
    // as good as missing.
    const QStringList arguments{QStringLiteral("/S:") + globalText(QStringLiteral("CSCHULE")).trimmed(),
                                QStringLiteral("/B:01"), QStringLiteral("/P:HS")};
    // The start is tried only for an existing file. It does not wait for the converter, so true
    // says nothing about its result.
    if (!program || !QFileInfo(*program).isFile() || !QProcess::startDetached(*program, arguments, folder)) {
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Die Datei VED2IVAllgem.exe wurde nicht gefunden!"));
        return false;
    }
    return true;
}

} // namespace transfer
