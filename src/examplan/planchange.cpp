#include "examplan/planchange.h"

#include "data/serverclasses.h"


namespace examplan {

namespace {

PlanWriteFaultHook &faultHook()
{
    static PlanWriteFaultHook hook;
    return hook;
}

int indexOf(PlanTable table)
{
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

QString tableName(PlanTable table)
{
    switch (table) {
    case PlanTable::Days:
        return QStringLiteral("Prüfungstag");
    case PlanTable::Commissions:
        return QStringLiteral("Prüfungskommission");
    case PlanTable::Members:
        return QStringLiteral("Mitglied einer Prüfungskommission");
    case PlanTable::Rows:
        return QStringLiteral("geplante Prüfung");
    }
    return QString();
}

dbf::Error errorOf(const data::SchemaServer &server, const QString &operation)
{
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
    release();
}

void PlanChange::release()
{
    for (std::size_t i = 0; i < mServers.size(); ++i) {
        if (mServers[i] && mLocked[i])
            mServers[i]->UNLOCK();
        mLocked[i] = false;
    }
    for (std::unique_ptr<data::SchemaServer> &owned : mOwned) {
        if (owned && owned->USED())
            (void)owned->CLOSE();  // only released here; every write was committed and checked before
        owned.reset();
    }
    mServers = {};
}

bool PlanChange::lock(std::initializer_list<PlanTable> tables)
{
    if (mFailure)
        return false;
    std::array<bool, 4> wanted{};
    for (PlanTable t : tables)
        wanted[indexOf(t)] = true;
    for (int i = 0; i < 4; ++i) {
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
    Q_ASSERT(mServers[indexOf(which)]);
    return *mServers[indexOf(which)];
}

bool PlanChange::faultBeforeWrite()
{
    if (!faultHook())
        return false;
    const int number = int(mDone.size()) + 1;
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
    data::SchemaServer &server = table(which);
    if (!server.GOTO(recno) || server.ISEOF())
        return fail(errorOf(server, QStringLiteral("GOTO")));
    if (server.DELETED())
        return true;  // gone already: nothing to write, nothing to undo
    if (!server.DELETE() || !server.COMMIT()) {
        const dbf::Error error = errorOf(server, QStringLiteral("DELETE"));
        // A delete mark that did not reach the file is dropped, so that the
        // cursor can move on.
        server.discardChanges();
        return fail(error);
    }
    mDone.append({which, recno, false});
    return true;
}

bool PlanChange::append(PlanTable which, const std::function<bool(data::SchemaServer &)> &fill)
{
    if (mFailure)
        return false;
    if (faultBeforeWrite())
        return false;
    data::SchemaServer &server = table(which);
    if (!server.APPEND())
        return fail(errorOf(server, QStringLiteral("APPEND")));
    // From here on the record exists and is taken out again on failure.
    mDone.append({which, server.RECNO(), true});
    if (!fill(server) || !server.COMMIT()) {
        const dbf::Error error = errorOf(server, QStringLiteral("APPEND"));
        server.discardChanges();
        return fail(error);
    }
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
    data::SchemaServer &server = table(which);
    if (!server.GOTO(recno) || server.ISEOF())
        return fail(errorOf(server, QStringLiteral("GOTO")));
    if (!fill(server) || !server.COMMIT()) {
        const dbf::Error error = errorOf(server, QStringLiteral("COMMIT"));
        server.discardChanges();
        return fail(error);
    }
    return true;
}

bool PlanChange::fail(const dbf::Error &error)
{
    mFailure = PlanFailure{error, {}};
    undo();
    return false;
}

void PlanChange::undo()
{
    QStringList remains;
    for (auto it = mDone.crbegin(); it != mDone.crend(); ++it) {
        data::SchemaServer &server = table(it->table);
        server.clearError();
        bool ok = server.GOTO(it->recno) && !server.ISEOF();
        if (ok)
            ok = (it->appended ? server.DELETE() : server.RECALL()) && server.COMMIT();
        if (!ok) {
            server.discardChanges();
            remains << (it->appended ? QStringLiteral("%1 (Satz %2) wurde angefügt")
                                     : QStringLiteral("%1 (Satz %2) wurde gelöscht"))
                           .arg(tableName(it->table))
                           .arg(it->recno);
        }
    }
    mDone.clear();
    if (mFailure)
        mFailure->remains = remains;
}

} // namespace examplan
