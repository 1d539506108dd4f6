#include "classlist.h"

#include "data/serverclasses.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/germancollation.h"
#include "platform/system/pathresolver.h"

#include <algorithm>

namespace data {

namespace {

QStringList &classList()
{
    static QStringList list = {QString::fromLatin1(kAllClasses)};
    return list;
}

} // namespace

bool sameClassName(const QString &a, const QString &b)
{
    return a.trimmed() == b.trimmed();
}

std::optional<QStringList> readClassList(const QString &dataFolder)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("GETEXISTKLASSEN"), QStringLiteral("QVPW_HS.dbf")))
        return std::nullopt;
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.dbf")), true, true);
    if (!server.USED())
        return std::nullopt;
    const int position = server.FIELDPOS(QStringLiteral("KLASSE"));
    if (position == 0)
        return std::nullopt;
    // The tag KLASSE leads with the class name, so its runs of equal names
    // are the distinct names in the German order of the key.
    QStringList names;
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return std::nullopt;
        names.append(server.FIELDGET(position).toString());
    }
    if (server.lastError())
        return std::nullopt;
    if (names.isEmpty())
        names.append(server.FIELDGET(position).toString());  // the blank value at end of file
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return germancollation::lessText(a, b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.append(QString::fromLatin1(kAllClasses));
    return names;
}

const QStringList &KLASSENLISTE()
{
    return classList();
}

void GETEXISTKLASSEN()
{
    if (std::optional<QStringList> list = readClassList(currentDataFolder()))
        classList() = *list;
}

} // namespace data
