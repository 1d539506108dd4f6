// A change of the plan tables that is written whole or not at all, also when
// the program dies in the middle.
//
// Moving a candidate, deleting a commission or a day with its planned exams
// and members, and the automatic run touch several rows of several tables.
// Such a change
//  1. takes the explicit lock of every table it will touch (lock()), always
//     in the order days, commissions, members, plan rows, so that two
//     workstations never wait on each other in a circle; a refused lock
//     ends the change before anything was written;
//  2. writes through remove(), append() and update(), under the table
//     engine's change journal (platform/dbf/changejournal.h), which each
//     table joins before its first write;
//  3. on the first refused write takes back what it wrote and keeps the
//     failure: the refusal and, where the rollback itself was refused, what
//     is left for the next use of the tables to take back;
//  4. is committed when its outcome or failure is asked for, or at its end.
// A kill at any point leaves the journal, which the next start (or the next
// workstation to use the tables) rolls back. The locks are released and the
// servers this change opened are closed when it ends (destructor); a plan
// server handed in stays open.
//
// The core reports nothing to the user: the windows show the failure
// (planFailureText) and hand the engine's error to the central handler.
#pragma once

#include "examplan/planoutcome.h"
#include "examplan/planstore.h"
#include "platform/dbf/changejournal.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace data {
class SchemaServer;
}

namespace examplan {

enum class PlanTable { Days, Commissions, Members, Rows };

class PlanChange {
public:
    // rows: the plan window's PruefSchueler server, used for the plan rows
    // instead of a server of the change's own; not owned, must outlive the
    // change.
    explicit PlanChange(data::SchemaServer *rows = nullptr);
    ~PlanChange();
    PlanChange(const PlanChange &) = delete;
    PlanChange &operator=(const PlanChange &) = delete;

    // Opens and locks the tables (in the fixed order, whatever order they
    // are given in). False, with the failure kept, when one cannot be opened
    // or locked; then nothing of this change is locked any more.
    bool lock(std::initializer_list<PlanTable> tables);
    // The server of a locked table.
    data::SchemaServer &table(PlanTable which);

    // Deletes record recno of the table. False (and the change taken back)
    // when the write was refused.
    bool remove(PlanTable which, quint32 recno);
    // Appends a record and lets fill put its fields (false from fill counts
    // as a refused write). False (and the change taken back) when refused.
    bool append(PlanTable which, const std::function<bool(data::SchemaServer &)> &fill);
    bool appendRow(const PlanRow &row);
    // Lets fill change the fields of record recno and writes them. False
    // (and the change taken back) when refused.
    bool update(PlanTable which, quint32 recno, const std::function<bool(data::SchemaServer &)> &fill);

    // End the change: commit it when all went well (a refused commit takes
    // it back and becomes the failure), then say how it ended. The failure
    // that ended the change; nullopt when it is written whole.
    const std::optional<PlanFailure> &failure();
    PlanOutcome outcome();

private:
    bool fail(const dbf::Error &error);
    bool faultBeforeWrite();
    // The table's server, part of the change's journal from its first write on.
    data::SchemaServer *writable(PlanTable which);
    void finish();
    void release();

    data::SchemaServer *mRows = nullptr;
    std::array<std::unique_ptr<data::SchemaServer>, 4> mOwned;
    std::array<data::SchemaServer *, 4> mServers{};
    std::array<bool, 4> mLocked{};
    dbf::ChangeJournal mJournal;
    int mWrites = 0;
    std::optional<PlanFailure> mFailure;
};

// For tests: called before every write of a plan change with the running
// number of the write within its change (1 the first); an error it returns
// makes that write fail as if the engine had refused it. nullptr switches
// it off.
using PlanWriteFaultHook = std::function<std::optional<dbf::Error>(int write)>;
void setPlanWriteFaultHook(PlanWriteFaultHook hook);

} // namespace examplan
