/*
 * Counts the matching records of one table in a single walk from the first record to the end. A
 * missing table gives 0, while a failure to open it or to move through it gives no value, so a
 * partial count never leaves the function.
 */
#include "checkin.h"

#include "data/serverclasses.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"

namespace data {

std::optional<int> countCheckedIn(const QString &dataFolder, const QString &exceptIdentity)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("DBSERVER"), QStringLiteral("QVHSUser.dbf")))
        return std::nullopt;
    const std::optional<QString> path =
        pathresolver::findExisting(pathresolver::resolveIn(dataFolder, QStringLiteral("QVHSUser.dbf")));
    if (!path)
        return 0;
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return std::nullopt;
    const int flag = server.FIELDPOS(QStringLiteral("CHECKED_IN"));
    const int user = server.FIELDPOS(QStringLiteral("USER"));
    const QString own = exceptIdentity.trimmed();
    int count = 0;
    // Walks pass over records marked as deleted.
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return std::nullopt;
        const QVariant checkedIn = server.FIELDGET(flag);
        if (!checkedIn.isValid() || !checkedIn.toBool())
            continue;
        if (!own.isEmpty() && server.FIELDGET(user).toString().trimmed() == own)
            continue;
        ++count;
    }
    // The loop looks at ok only inside its body, so a failed move that also leaves ISEOF true
    // would end it unnoticed; this test covers that case.
    if (server.lastError())
        return std::nullopt;
    return count;
}

} // namespace data
