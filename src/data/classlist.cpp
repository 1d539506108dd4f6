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
    // Candidates without a class give no entry, and a name is listed once
    // however its records lie in the order (one class with several runs, or
    // the same name with other blanks around it).
    QStringList names;
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return std::nullopt;
        const QString name = server.FIELDGET(position).toString();
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    if (server.lastError())
        return std::nullopt;
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return germancollation::lessText(a.trimmed(), b.trimmed());
    });
    names.erase(std::unique(names.begin(), names.end(), sameClassName), names.end());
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
