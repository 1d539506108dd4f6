/*
 * Gives the check-in table a walking order and a count. orderByUser works on a table the caller
 * already opened and leaves it positioned in the new order, while othersCheckedIn opens the table
 * itself, passes over it once and closes it. Both trim USER before comparing it.
 */
#include "userlist.h"

#include "platform/dbf/order.h"
#include "platform/dbf/snapshotorder.h"
#include "platform/system/germancollation.h"
#include "platform/system/pathresolver.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace userlist {

bool orderByUser(dbf::DBSERVER &server)
{
    if (!server.USED())
        return false;
    server.setOrder(nullptr);
    struct Entry {
        QString user;
        quint32 recno;
    };
    std::vector<Entry> entries;
    const quint32 count = server.RECCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (!server.GOTO(recno))
            return false;
        entries.push_back({server.FIELDGET(QStringLiteral("USER")).toString().trimmed(), recno});
    }
    // Entries were collected by ascending record number, so the stable sort keeps equal names in
    // that order: records 1 "Weber", 2 "Adam", 3 "Weber" give 2, 1, 3.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return germancollation::lessText(a.user, b.user); });
    std::vector<quint32> records;
    records.reserve(entries.size());
    for (const Entry &entry : entries)
        records.push_back(entry.recno);
    server.setOrder(std::make_unique<dbf::SnapshotOrder>(std::move(records)));
    // End of file counts as success too, so a table with no record to show is not reported as
    // unreadable.
    return server.GOTOP() || server.ISEOF();
}

std::optional<int> othersCheckedIn(const QString &dataFolder, const QString &identity)
{
    const std::optional<QString> file =
        pathresolver::findExisting(pathresolver::resolveIn(dataFolder, QStringLiteral("QVHSUser.dbf")));
    if (!file)
        return 0;
    dbf::DBSERVER table(*file, true, true);
    if (!table.USED())
        return std::nullopt;
    int others = 0;
    bool ok = table.GOTOP();
    // ok holds the result of the last move; a failed one ends the loop, and the partial count is
    // then dropped for nullopt.
    for (; ok && !table.ISEOF(); ok = table.SKIP()) {
        if (table.FIELDGET(QStringLiteral("CHECKED_IN")).toBool()
            && table.FIELDGET(QStringLiteral("USER")).toString().trimmed() != identity.trimmed())
            ++others;
    }
    table.CLOSE();
    if (!ok)
        return std::nullopt;
    return others;
}

} // namespace userlist
