/*
 * Carries out a group of writes to the plan tables as one unit. lock() opens and locks the tables,
 * then each write enlists its table in the journal, positions or appends, and commits the record.
 * The first refusal goes through fail(), which stores the failure and rolls the journal back; from
 * then on lock() and the writes return false at once. The journal itself is committed by finish(),
 * reached through failure(), outcome() or the destructor.
 */
#include "examplan/planchange.h"

#include "data/serverclasses.h"

#include <QFileInfo>


namespace examplan {

namespace {

// One hook shared by all changes in the program, created on first use.
PlanWriteFaultHook &faultHook()
{
    static PlanWriteFaultHook hook;
    return hook;
}

int indexOf(PlanTable table)
{
    // The enum value is both the index into the change's arrays and the place in the lock order. A
    // new table must be added at its lock position, and the array sizes, the loop in lock() and
    // openTable() must follow.
    return static_cast<int>(table);
}

std::unique_ptr<data::SchemaServer> openTable(PlanTable table)
{
    switch (table) {
    case PlanTable::Days:
        return std::make_unique<data::DBPRUEFTAGE>();
    case PlanTable::Commissions:
        return std::make_unique<data::DBPRUEFKOMMISSION>();
    case PlanTable::Members:
        return std::make_unique<data::DBPRUEFKOMMLEHRER>();
    case PlanTable::Rows:
        return std::make_unique<data::DBPRUEFSCHUELER>();
    }
    return nullptr;
}

dbf::Error errorOf(const data::SchemaServer &server, const QString &operation)
{
    // The engine may have recorded no error, for instance when a fill function simply returned
    // false; the general text then stands in.
    if (server.lastError())
        return *server.lastError();
    return dbf::makeError(dbf::ErrorKind::Io, operation, server.fileName(),
                          QStringLiteral("Die Tabelle %1 konnte nicht geschrieben werden.").arg(server.fileName()));
}

} // namespace

void setPlanWriteFaultHook(PlanWriteFaultHook hook)
{
    faultHook() = std::move(hook);
}

QString planOutcomeText(const PlanFailure &failure)
{
    if (failure.remains.isEmpty())
        return QStringLiteral("Es wurde nichts geändert.");
    QString text = QStringLiteral("Die Änderung konnte nicht ganz zurückgenommen werden. Es bleiben:");
    for (const QString &line : failure.remains)
        text += QStringLiteral("\r\n- ") + line;
    return text;
}

QString planFailureText(const PlanFailure &failure)
{
    return dbf::refusalText(failure.error) + QStringLiteral("\r\n") + planOutcomeText(failure);
}

PlanChange::PlanChange(data::SchemaServer *rows) : mRows(rows) {}

PlanChange::~PlanChange()
{
    // The commit must come before release(), which unlocks and closes the tables. A commit refused
    // here can no longer be reported, so callers who need the result ask for outcome() or
    // failure() first.
    finish();
    release();
}

void PlanChange::release()
{
    for (std::size_t i = 0; i < mServers.size(); ++i) {
        if (mServers[i] && mLocked[i])
            mServers[i]->UNLOCK();
        mLocked[i] = false;
    }
    // Only servers opened by this change are in mOwned; the rows server handed in is unlocked
    // above but not closed.
    for (std::unique_ptr<data::SchemaServer> &owned : mOwned) {
        if (owned && owned->USED())
            (void)owned->CLOSE();  // only released here; every write was committed and checked before
        owned.reset();
    }
    mServers = {};
}

void PlanChange::finish()
{
    // May run several times in one change. After a failure the writes have already been rolled
    // back, and without an open journal there is nothing to commit.
    if (!mFailure && mJournal.isOpen() && !mJournal.commit())
        fail(mJournal.error().value_or(dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COMMIT"), QString(),
                                                      QStringLiteral("Die Änderung konnte nicht abgeschlossen werden."))));
}

const std::optional<PlanFailure> &PlanChange::failure()
{
    // Asking is not a plain read: it commits what was written so far, so it belongs after the last
    // write.
    finish();
    return mFailure;
}

PlanOutcome PlanChange::outcome()
{
    finish();
    return {!mFailure.has_value(), mFailure};
}

bool PlanChange::lock(std::initializer_list<PlanTable> tables)
{
    if (mFailure)
        return false;
    // Turns the caller's order into the fixed one: Rows, Days is still locked as Days, then Rows.
    // This holds within a single call, so name all tables at once.
    std::array<bool, 4> wanted{};
    for (PlanTable t : tables)
        wanted[indexOf(t)] = true;
    for (int i = 0; i < 4; ++i) {
        // A table locked by an earlier call is kept and not opened again.
        if (!wanted[i] || mLocked[i])
            continue;
        const PlanTable t = static_cast<PlanTable>(i);
        data::SchemaServer *server = nullptr;
        if (t == PlanTable::Rows && mRows) {
            server = mRows;
        } else {
            mOwned[i] = openTable(t);
            server = mOwned[i].get();
        }
        mServers[i] = server;
        if (!server->USED()) {
            // The error must be copied before release(), which destroys the owned server that
            // holds it.
            const dbf::Error error = errorOf(*server, QStringLiteral("DBSERVER"));
            release();
            mFailure = PlanFailure{error, {}};
            return false;
        }
        if (!server->FLOCK()) {
            const dbf::Error error = errorOf(*server, QStringLiteral("FLOCK"));
            release();
            mFailure = PlanFailure{error, {}};
            return false;
        }
        mLocked[i] = true;
    }
    return true;
}

data::SchemaServer &PlanChange::table(PlanTable which)
{
    // The table must have been locked before; until then its entry is null.
    Q_ASSERT(mServers[indexOf(which)]);
    return *mServers[indexOf(which)];
}

data::SchemaServer *PlanChange::writable(PlanTable which)
{
    data::SchemaServer &server = table(which);
    // Enlisting comes before the record is touched, so that the journal can take the write back.
    if (!mJournal.enlist(server)) {
        fail(errorOf(server, QStringLiteral("CHANGE")));
        return nullptr;
    }
    return &server;
}

bool PlanChange::faultBeforeWrite()
{
    // Counts attempts, with or without a hook, so numbers stay the same for the same sequence of
    // calls.
    const int number = ++mWrites;
    if (!faultHook())
        return false;
    if (std::optional<dbf::Error> error = faultHook()(number))
        return !fail(*error);
    return false;
}

bool PlanChange::remove(PlanTable which, quint32 recno)
{
    if (mFailure)
        return false;
    if (faultBeforeWrite())
        return false;
    data::SchemaServer *server = writable(which);
    if (!server)
        return false;
    // A record number outside the table leaves the server at the end of file, which counts as a
    // refusal.
    if (!server->GOTO(recno) || server->ISEOF())
        return fail(errorOf(*server, QStringLiteral("GOTO")));
    if (server->DELETED())
        return true;  // gone already: nothing to write
    if (!server->DELETE() || !server->COMMIT())
        return fail(errorOf(*server, QStringLiteral("DELETE")));
    return true;
}

bool PlanChange::append(PlanTable which, const std::function<bool(data::SchemaServer &)> &fill)
{
    if (mFailure)
        return false;
    if (faultBeforeWrite())
        return false;
    data::SchemaServer *server = writable(which);
    if (!server)
        return false;
    if (!server->APPEND())
        return fail(errorOf(*server, QStringLiteral("APPEND")));
    // When fill refuses, the record appended just above is taken back by the rollback in fail().
    if (!fill(*server) || !server->COMMIT())
        return fail(errorOf(*server, QStringLiteral("APPEND")));
    return true;
}

bool PlanChange::appendRow(const PlanRow &row)
{
    return append(PlanTable::Rows, [&row](data::SchemaServer &server) { return fillPlanRow(server, row); });
}

bool PlanChange::update(PlanTable which, quint32 recno, const std::function<bool(data::SchemaServer &)> &fill)
{
    if (mFailure)
        return false;
    if (faultBeforeWrite())
        return false;
    data::SchemaServer *server = writable(which);
    if (!server)
        return false;
    if (!server->GOTO(recno) || server->ISEOF())
        return fail(errorOf(*server, QStringLiteral("GOTO")));
    if (!fill(*server) || !server->COMMIT())
        return fail(errorOf(*server, QStringLiteral("COMMIT")));
    return true;
}

bool PlanChange::fail(const dbf::Error &error)
{
    // Set before the rollback, so that a rollback that is refused can add what remains to it. The
    // constant false lets callers return the call directly.
    mFailure = PlanFailure{error, {}};
    // The journal takes back every write, and drops what the servers hold pending.
    if (!mJournal.rollBack() && mJournal.error())
        mFailure->remains << QStringLiteral("die Änderung der Datei %1; sie wird zurückgenommen, sobald die Datei "
                                            "wieder benutzt werden kann (%2)")
                                 .arg(QFileInfo(mJournal.error()->fileName).fileName(), mJournal.error()->message);
    return false;
}

} // namespace examplan
