#include "worktable.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace dbf {

namespace {

// Removes the file of base + extension in any letter case; an error when it
// is there and cannot be removed.
Status removeCompanion(const QString &table, const QString &extension)
{
    const QFileInfo info(table);
    const std::optional<QString> found =
        pathresolver::findExisting(info.path() + QLatin1Char('/') + info.completeBaseName() + extension);
    if (!found)
        return {};
    if (::unlink(QFile::encodeName(*found).constData()) == 0 || errno == ENOENT)
        return {};
    return makeOsError(QStringLiteral("DBCREATE"), *found, errno, QStringLiteral("Löschen"));
}

// The server's error, or one naming the table when it kept none.
Error failureOf(const DBSERVER &server, const QString &table)
{
    if (server.lastError())
        return *server.lastError();
    return makeError(ErrorKind::Io, QStringLiteral("DBCREATE"), table,
                     QStringLiteral("Die Tabelle %1 kann nicht angelegt werden.").arg(table), 0, 0, GenCodeCreate);
}

bool needsMemo(const Structure &structure)
{
    for (const FieldSpec &f : structure)
        if (QChar::toUpper(static_cast<unsigned char>(f.type)) == 'M')
            return true;
    return false;
}

} // namespace

Status recreateWorkTable(const QString &path, const Structure &structure, const QList<TagSpec> &tags)
{
    const QString table = DBSERVER::resolveTablePath(path);
    // Refused while somebody has the table open; then nothing is touched.
    if (Status s = TableFile::recreate(table, structure); s.failed())
        return reportError(s.error());
    if (Status s = removeCompanion(table, DBSERVER::INDEXEXT()); s.failed())
        return reportError(s.error());
    if (!needsMemo(structure)) {
        if (Status s = removeCompanion(table, QStringLiteral(".fpt")); s.failed())
            return reportError(s.error());
    }
    if (tags.isEmpty())
        return {};
    DBSERVER server(table, false);
    if (!server.USED())
        return failureOf(server, table);
    if (!server.createOrders(tags, QString())) {
        const Error error = failureOf(server, table);
        server.CLOSE();
        return error;
    }
    if (!server.CLOSE())
        return failureOf(server, table);
    return {};
}

} // namespace dbf
