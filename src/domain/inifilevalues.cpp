#include "inifilevalues.h"

#include "settings/inifile.h"

#include <QDir>

namespace domain {

IniFileValues::IniFileValues(const QString &fileName) : mFileName(fileName) {}

std::optional<QString> IniFileValues::value(const QString &section, const QString &key) const
{
    const INIFILE file(mFileName);
    const QStringList entries = file.GETSECTION(section);
    if (!entries.contains(key, Qt::CaseInsensitive))
        return std::nullopt;
    return file.GETSTRING(section, key);
}

IniFileValues dataFolderSettings(const QString &dataFolder)
{
    return IniFileValues(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.INI")));
}

} // namespace domain
