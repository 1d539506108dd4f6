// Errors of the table engine on their way to the central error handler.
#pragma once

#include "maintenance/errorhandler.h"
#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbserver.h"

// The handler's record of a table-engine error: its generic, operating-
// system and engine codes, file, field and message. The failing operation
// can always fail with its failure value (Ignore); lock conflicts and files
// in use can be tried again.
ErrorRecord errorRecordFromTableError(const dbf::Error &error);

// Hands the error to MYDEFERROR and returns the resolution.
ErrorResolution handleTableError(const dbf::Error &error);

// A refused write said once, for a window that keeps its data and stays
// open. The user reads dbf::refusalText of error (which file, why), a line
// break and outcome (what was not changed: "Der Prüfling wurde NICHT
// gelöscht."). A table held by another workstation is expected on a shared
// folder: the text goes to a warning box of the current UserInterface (title
// "Hinweis") and the handler is not troubled; so does a record another
// workstation deleted, in its one sentence without outcome. Every other failure (a
// read-only share, a full disk, a damaged file) goes to the central error
// handler, with the text in place of the engine's message, inside a local
// guard, so that its "Abbrechen" ends this change, not the program; it
// offers no retry, since the caller has taken its change back and the user
// repeats it from the window. Returns the handler's resolution (Default
// for a conflict).
ErrorResolution reportRefusedWrite(const dbf::Error &error, const QString &outcome);

// The error of server's last refused operation; a general one naming the
// table when the server kept none.
dbf::Error lastWriteError(const dbf::DBSERVER &server);

// Deletes the current record of server, honouring another workstation's
// lock on it (RLOCK first). True when the deletion is in the file. When it
// is refused, the cursor drops the deletion mark, the refusal is said with
// refusedOutcome ("Prüfling wurde NICHT gelöscht!") and the result is false.
bool deleteCurrentRecord(dbf::DBSERVER &server, const QString &refusedOutcome);
