/*
 * Reads, verifies and rebuilds the production index that belongs to a table. The table path is
 * first turned into the index name and then resolved to a real file. Reading and comparing leave
 * the index alone; only build() writes, and it does so in a new file that takes the old one's
 * place after every tag has been created. The service keeps no state between calls, and failures
 * come back as values for the caller to judge.
 */
#include "maintenance/dbcheck/cdxindexservice.h"

#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/cdxcheck.h"
#include "platform/dbf/cdxfile.h"
#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace dbcheck {

namespace {

// Only the last extension is replaced: "daten.alt.dbf" keeps "daten.alt". No dot is added here, so
// INDEXEXT() has to bring its own.
QString productionIndexName(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    return info.dir().filePath(info.completeBaseName() + dbf::DBSERVER::INDEXEXT());
}

// The kind Io matters to the caller: checkOrders() treats InUse and Locked as a table busy
// elsewhere, but this as a failed build whose message is shown to the user.
dbf::Error buildError(const QString &file, const QString &message)
{
    return dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("CREATEORDER"), file, message);
}

} // namespace

QString CdxIndexService::indexFileFor(const QString &tablePath) const
{
    return pathresolver::resolve(productionIndexName(tablePath));
}

StoredIndex CdxIndexService::readTags(const QString &tablePath)
{
    StoredIndex stored;
    const std::optional<QString> path = pathresolver::findExisting(productionIndexName(tablePath));
    if (!path)
        return stored;
    // Set before the first attempt, so that each early return below reports an unreadable file;
    // the state becomes Read only when the tag list is complete.
    stored.state = StoredIndex::State::Unreadable;
    if (const dbf::CdxStatus check = dbf::cdxCheckFile(*path); !check.ok()) {
        stored.detail = check.error().message;
        return stored;
    }
    dbf::CdxResult<std::unique_ptr<dbf::CdxFile>> file = dbf::CdxFile::open(*path, true);
    if (!file) {
        stored.detail = file.error().message;
        return stored;
    }
    dbf::CdxResult<QList<dbf::CdxTagInfo>> tags = (*file)->tags();
    if (!tags) {
        stored.detail = tags.error().message;
        return stored;
    }
    for (const dbf::CdxTagInfo &info : *tags)
        stored.tags.append(dbf::TagSpec{info.name, info.keyExpression, info.forExpression, info.unique, info.descending});
    stored.state = StoredIndex::State::Read;
    return stored;
}

dbf::Status CdxIndexService::compareWithTable(const QString &tablePath)
{
    dbf::DBSERVER table(tablePath, true, true);
    // A table that cannot be opened or has no index leaves nothing to compare and counts as
    // agreement, so checkOrders() does not start a rebuild because of it.
    if (!table.USED() || !table.indexes() || table.indexes()->isEmpty())
        return {};
    return table.indexes()->compareWithTable();
}

dbf::Status CdxIndexService::build(const QString &tablePath, const QList<dbf::TagSpec> &tags,
                                   const std::function<void()> &tick)
{
    // This open is exclusive, so the caller must have closed its own server on the table first, as
    // checkOrders() does.
    dbf::DBSERVER table(tablePath, false, false);
    if (!table.USED())
        return table.lastError() ? dbf::Status(*table.lastError()) : dbf::Status{};
    table.clearError(); // a damaged old index is what this build replaces

    const QString target = pathresolver::resolve(productionIndexName(tablePath));
    // Built under a name the next database check recognises, should this
    // process be killed before the new index is in place.
    const std::unique_ptr<dbf::TemporarySet> temporaries = dbf::TemporarySet::claim(tablePath);
    if (!temporaries) {
        table.CLOSE();
        return buildError(target, QStringLiteral("Die Indexdatei %1 kann nicht angelegt werden.").arg(target));
    }
    const QString fresh = temporaries->path(dbf::DBSERVER::INDEXEXT());
    // The table is closed before the unfinished file is removed, since Windows can refuse to
    // delete a file that is still open. The error handed in is already a copy, so closing cannot
    // change it.
    auto failWith = [&](const dbf::Error &error) -> dbf::Status {
        table.CLOSE();
        QFile::remove(fresh);
        return error;
    };

    // Stays empty when there is no tick. The wrapper holds tick by reference, which is enough
    // because it is used only during this call.
    std::function<bool()> block;
    if (tick)
        block = [&tick] {
            tick();
            return true;
        };
    // All tags with one pass over the table.
    if (!table.createOrders(tags, fresh, block, 100))
        return failWith(table.lastError().value_or(
            buildError(fresh, QStringLiteral("Die Indexdatei %1 kann nicht angelegt werden.").arg(fresh))));
    // Still holding the table: nobody opens it between the old index and the new.
    // Opens of the old file (there should be none) follow the new one by name.
    if (QFileInfo::exists(target))
        (void)dbf::CdxFile::retire(target);
    if (!replaceFile(fresh, target))
        return failWith(buildError(target, QStringLiteral("Die Indexdatei %1 kann nicht ersetzt werden.").arg(target)));
    table.CLOSE();
    return {};
}

} // namespace dbcheck
