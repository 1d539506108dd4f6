#include "tableerrors.h"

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
    record.CANRETRY = error.kind == dbf::ErrorKind::InUse || error.kind == dbf::ErrorKind::Locked ||
                      error.kind == dbf::ErrorKind::Io;
    return record;
}

ErrorResolution handleTableError(const dbf::Error &error)
{
    ErrorRecord record = errorRecordFromTableError(error);
    return MYDEFERROR(record);
}
