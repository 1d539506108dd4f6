/*
 * Brings one table file into a given layout in two stages: first the table is created, or its
 * stored structure is read and migrated if it does not fit, then the production index is built
 * anew. A failure in the first stage returns before the index is touched. The result's flags add
 * up, so a table can be reported as created or rebuilt and still as failed when its index could
 * not be built.
 */
#include "maintenance/dbcheck/mailmergecheck.h"

#include "data/mergedatalayout.h"
#include "maintenance/dbcheck/indexservice.h"
#include "maintenance/dbcheck/structurecompare.h"
#include "maintenance/dbcheck/tablemigration.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace dbcheck {

MailMergeCheckResult OWKCHECKDB(const QString &folder, const QString &name, const dbf::Structure &structure)
{
    MailMergeCheckResult result;
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString tablePath = pathresolver::resolveIn(dir, name + QStringLiteral(".dbf"));

    if (!pathresolver::exists(tablePath)) {
        if (dbf::DBCREATE(tablePath, structure).failed()) {
            result.failed = true;
            return result;
        }
        result.created = true;
    } else {
        dbf::Structure stored;
        {
            // The inner block destroys this server before the migration and the index build begin;
            // the build needs the table exclusively.
            dbf::DBSERVER server(tablePath);
            if (!server.USED()) {
                result.failed = true;
                return result;
            }
            stored = server.DBSTRUCT();
        }
        if (!beginsWithLayout(stored, structure)) {
            MigrationRequest request;
            request.tablePath = tablePath;
            request.target = structure;
            // No quint32 record count exceeds this limit, so the migration never opens a progress
            // window of its own.
            request.ownProgressAbove = std::numeric_limits<quint32>::max();
            const MigrationResult migration = CHANGEDBSTRUCTURE(request);
            if (!migration.ok()) {
                // The old file stays as it was; the reason goes to the error handler.
                if (migration.error)
                    dbf::reportError(*migration.error);
                result.failed = true;
                return result;
            }
            result.rebuilt = true;
        }
    }

    // A name without tags is no failure: the table work stands and indexed stays false.
    const QList<dbf::TagSpec> tags = data::GETINDEX(name);
    if (tags.isEmpty() || !indexService())
        return result;
    if (dbf::Status status = indexService()->build(tablePath, tags, {}); status.failed()) {
        dbf::reportError(status.error());
        result.failed = true;
        return result;
    }
    result.indexed = true;
    return result;
}

} // namespace dbcheck
