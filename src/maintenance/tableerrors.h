// Errors of the table engine on their way to the central error handler.
#pragma once

#include "maintenance/errorhandler.h"
#include "platform/dbf/dbferror.h"

// The handler's record of a table-engine error: its generic, operating-
// system and engine codes, file, field and message. The failing operation
// can always fail with its failure value (Ignore); lock conflicts and files
// in use can be tried again.
ErrorRecord errorRecordFromTableError(const dbf::Error &error);

// Hands the error to MYDEFERROR and returns the resolution.
ErrorResolution handleTableError(const dbf::Error &error);
