// killed_run_helper <operation> <data folder>: runs one file-changing
// operation of the engine or the database check on the candidates table of
// the data folder, as the program's windows call it. Preloaded with
// killbeforecall.cpp it dies with SIGKILL before a chosen call.
//
//   migrate   the database check of the candidates table (its structure
//             differs from the class: the table is migrated)
//   reindex   the production index of the candidates table built anew
//   pack      the candidates table packed, as the data reorganisation does
//
// Exit code 0 when the operation succeeded.
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/indexcheck.h"
#include "maintenance/dbcheck/indexservice.h"
#include "platform/dbf/dbserver.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString folder = args[2];
    const QString table = QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf"));
    SETGLOBAL(QStringLiteral("CDATPFAD"), folder + QLatin1Char('/'));
    if (args[1] == QLatin1String("migrate")) {
        const dbcheck::CheckReport report = dbcheck::DBCHECK(table, QStringLiteral("DBQVPW_HS"));
        return report.migrated && !report.failed ? 0 : 1;
    }
    if (args[1] == QLatin1String("reindex")) {
        const QList<dbf::TagSpec> tags = dbcheck::tagsToCreate(dbcheck::indexListOf(data::qvpwHsSchema()));
        return dbcheck::indexService()->build(table, tags, {}).failed() ? 1 : 0;
    }
    if (args[1] == QLatin1String("pack")) {
        dbf::DBSERVER server;
        if (!server.OPEN(table, false, false))
            return 1;
        const bool packed = server.PACK();
        return server.CLOSE() && packed ? 0 : 1;
    }
    return 2;
}
