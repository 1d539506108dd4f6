/*
 * Finds settings files through folder paths held as global values and reads single keys from them.
 * IniFileValues keeps only the path and builds a new INIFILE for each lookup. Without a folder the
 * path or result stays empty, so no bare file name is ever resolved.
 */
#include "inifilevalues.h"

#include "base/globalstore.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <algorithm>

namespace domain {

std::optional<QString> IniFileValues::value(const QString &section, const QString &key) const
{
    if (mPath.isEmpty())
        return std::nullopt;
    const INIFILE ini(mPath);
    // The key is looked for in the section's list first, because GETSTRING returns a plain string,
    // which cannot tell a missing key from an empty value.
    const QStringList keys = ini.GETSECTION(section);
    const bool present = std::any_of(keys.begin(), keys.end(),
                                     [&](const QString &k) { return k.compare(key, Qt::CaseInsensitive) == 0; });
    if (!present)
        return std::nullopt;
    return ini.GETSTRING(section, key);
}

namespace {

IniFileValues inFolder(const char *globalKey, const char *file)
{
    const QString folder = globalText(QString::fromLatin1(globalKey));
    if (folder.isEmpty())
        return IniFileValues(QString());
    return IniFileValues(pathresolver::resolveIn(folder, QString::fromLatin1(file)));
}

} // namespace

IniFileValues dataFolderSettings()
{
    return inFolder("CDATPFAD", "QVPW_HS.INI");
}

IniFileValues subjectCodeSettings()
{
    return inFolder("CINIPFAD", "qvnvw.ini");
}

QString GETFILLEREXE()
{
    const QString folder = globalText(QStringLiteral("CPRGPFAD"));
    if (folder.isEmpty())
        return QString();
    const INIFILE ini(pathresolver::resolveIn(folder, QStringLiteral("QVPW_HS.INI")));
    return ini.GETSTRING(QStringLiteral("DFFILL"), QStringLiteral("PROGRAM")).trimmed();
}

} // namespace domain
