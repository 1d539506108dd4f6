// Structure migration of one table: the table gets a new field list and
// keeps its records and memos.
//
// The migration never works on the live files. Under an exclusive open of
// the table (so that no other workstation reads or writes it meanwhile) it
// builds the new table under a temporary name in the same folder, copies
// every visible record field by field, checks the count, builds the new
// production index, and only then swaps the files: the old table, memo and
// index files are renamed to "~<name>.bak", the new ones take their names,
// and the old ones are deleted last. A failure at any step removes what was
// built and leaves (or puts back) the old files, and the result says so.
// The swap is journalled (swapjournal.h), so that a swap cut short by a
// crash is undone by the next check; while it runs, the new table is held
// exclusively as well, so no workstation opens a half-swapped set.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbfstructure.h"
#include "platform/dbf/dbserver.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace dbcheck {

// Steps of a migration, in their order; the seam below can make each fail.
enum class MigrationStep {
    CreateTable,  // the new table under the temporary name
    CopyRecords,  // after the first record has been copied
    VerifyCount,  // the new table's count against the old one's
    BuildIndex,   // the new production index
    MoveOldAside, // after the old table file has become the backup
    MoveNewIn,    // after the new table file has taken the table's name
    // As the two above, but the program "dies" there: nothing is undone and
    // the swap journal stays for the next check to find.
    DieAfterMoveOldAside,
    DieAfterMoveNewIn,
};

// Test seam: while a hook is installed, it is asked before each step
// (after the part named above) and a true answer makes that step fail as a
// failing file operation would. nullptr removes it.
using MigrationFaultHook = std::function<bool(MigrationStep)>;
void setMigrationFaultHook(MigrationFaultHook hook);

struct MigrationRequest {
    QString tablePath;           // the live table file
    dbf::Structure target;       // the new field list
    QList<dbf::TagSpec> tags;    // tags of the new production index; none: no index is built
    quint32 ownProgressAbove = 100; // own progress window for more records than this
    bool callerProgress = false;    // the caller shows a progress window already
    QString progressMessage;        // text of the progress window during the copy
};

struct MigrationResult {
    enum class Outcome {
        Migrated, // the table has the new structure and every record
        InUse,    // somebody else has the table open; nothing was changed
        Failed    // a step failed; the old table is unchanged
    };
    Outcome outcome = Outcome::Failed;
    QString message;                // German text for the user (empty when migrated)
    std::optional<dbf::Error> error; // the engine's error behind a failure, when there was one
    quint32 records = 0;            // records in the new table

    bool ok() const { return outcome == Outcome::Migrated; }
};

// Migrates the table at tablePath to the request's structure. Never leaves
// the table half migrated: see the file comment.
MigrationResult CHANGEDBSTRUCTURE(const MigrationRequest &request);

// Copies every visible record of source (in its current order) to the end
// of target, field by field: a source field is carried when target has a
// field of exactly that name and the same type letter; memo texts go with
// their records; text longer than its new field is cut. progress, when
// given, gets the share done in percent after each record. Returns the
// number of records copied; fails at the first value target refuses (a
// number too wide for its new field), naming field and record.
dbf::Result<quint32> COPYDB(dbf::DBSERVER &source, dbf::DBSERVER &target,
                            const std::function<void(int percent)> &progress = {});

} // namespace dbcheck
