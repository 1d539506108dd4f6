// A record that another workstation deleted while a window edited it.
#pragma once

namespace dbf {
class DBSERVER;
}

// After a write of server's current record was refused because another
// workstation had deleted the record (a DeletedElsewhere error): says so
// through the current UserInterface in the engine's one sentence ("Der
// Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die
// Änderung wurde nicht gespeichert.", title "Hinweis"), drops the cursor's
// changes, so that it can move again, and returns true. False, changing
// nothing, after any other outcome.
bool dropEditsOfDeletedRecord(dbf::DBSERVER &server);
