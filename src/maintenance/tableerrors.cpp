/*
 * Turns table errors into messages for the user. handleTableError passes an error on unchanged,
 * while reportRefusedWrite also says what became of the change. deleteCurrentRecord shows the full
 * course: try, keep the error, take back, unlock, report.
 */
#include "tableerrors.h"

#include "platform/system/userinterface.h"

ErrorRecord errorRecordFromTableError(const dbf::Error &error)
{
    ErrorRecord record;
    record.GENCODE = error.genCode;
    record.OSCODE = error.osCode;
    record.SUBCODE = error.subCode;
    record.DESCRIPTION = error.message;
    record.SUBSYSTEM = QStringLiteral("DBFCDX");
    record.OPERATION = error.operation;
    record.FILENAME = error.fileName;
    record.ARG = error.field;
    record.CANDEFAULT = true;
    // Trying again is offered where the cause may pass: a file in use, a lock or a failed access.
    record.CANRETRY = error.kind == dbf::ErrorKind::InUse || error.kind == dbf::ErrorKind::Locked ||
                      error.kind == dbf::ErrorKind::Io;
    return record;
}

ErrorResolution handleTableError(const dbf::Error &error)
{
    ErrorRecord record = errorRecordFromTableError(error);
    return MYDEFERROR(record);
}

ErrorResolution reportRefusedWrite(const dbf::Error &error, const QString &outcome)
{
    // A record deleted elsewhere: its one sentence says what was not saved.
    if (error.kind == dbf::ErrorKind::DeletedElsewhere) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), error.message);
        return ErrorResolution::Default;
    }
    // Reason first, then the caller's sentence on the outcome. Sharing conflicts need only a
    // warning; other errors go to MYDEFERROR with this text.
    const QString text = dbf::refusalText(error) + QStringLiteral("\r\n") + outcome;
    if (error.isSharingConflict()) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), text);
        return ErrorResolution::Default;
    }
    ErrorRecord record = errorRecordFromTableError(error);
    record.DESCRIPTION = text;
    // The change has been taken back; the user repeats it from the window.
    record.CANRETRY = false;
    // Named, so that it lasts until the return and covers the call below.
    const LocalErrorGuard guard;
    return MYDEFERROR(record);
}

dbf::Error lastWriteError(const dbf::DBSERVER &server)
{
    // A failure that left no error on the server still gets a general write error, so callers
    // always have something to report.
    if (server.lastError())
        return *server.lastError();
    return dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COMMIT"), server.fileName(),
                          QStringLiteral("Die Tabelle %1 konnte nicht geschrieben werden.").arg(server.fileName()), 0,
                          0, dbf::GenCodeWrite);
}

bool deleteCurrentRecord(dbf::DBSERVER &server, const QString &refusedOutcome)
{
    // Each step runs only if the one before succeeded: without the lock nothing is deleted, and
    // without the deletion nothing is committed.
    const bool deleted = server.RLOCK() && server.DELETE() && server.COMMIT();
    if (deleted) {
        server.UNLOCK();
        return true;
    }
    // Copied before the clean-up, so the report describes the failed step. The lock is released
    // before the message, so it is not held while the user reads.
    const dbf::Error error = lastWriteError(server);
    server.discardChanges();
    server.UNLOCK();
    reportRefusedWrite(error, refusedOutcome);
    return false;
}
