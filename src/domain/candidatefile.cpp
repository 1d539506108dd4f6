/*
 * Calculates candidate records and stores the results only while the values they were computed
 * from still stand in the table. DbServerCandidateRecord wraps the server's current record and
 * notes which fields a calculation reads and writes. storeCalculated hands the fields read to a
 * conditional commit and, after a change from elsewhere, rereads the record and calculates again.
 * restartTracking has to run before the calculation of each new record, or the notes of the
 * previous one would count for it; recalculateAll does so for a whole table.
 */
#include "candidatefile.h"

#include "domain/improvementhints.h"
#include "domain/resultcalculation.h"

#include <QDir>

#include <algorithm>

namespace domain {

namespace {

// How often a calculation is run again on a record that another workstation
// keeps changing under it before its results are given up. A try takes a
// fraction of a millisecond; even a grid typed into as fast as a program
// can leaves one of these free.
constexpr int kCalculationAttempts = 50;

// Supplies a general write error when the server recorded none, so a caller always has a message
// to show.
dbf::Error lastOrGeneralError(const dbf::DBSERVER &server)
{
    if (server.lastError())
        return *server.lastError();
    return dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COMMIT"), server.fileName(),
                          QStringLiteral("Die Tabelle %1 konnte nicht geschrieben werden.").arg(server.fileName()), 0,
                          0, dbf::GenCodeWrite);
}

} // namespace

// Keeps a reference, so the server must outlive this object. mTouched has one slot per field, at
// position - 1: 0 is untouched, 1 read before any write, 2 written.
DbServerCandidateRecord::DbServerCandidateRecord(dbf::DBSERVER &server)
    : mServer(server)
{
    for (const dbf::FieldSpec &spec : server.DBSTRUCT()) {
        const QString name = spec.name.toUpper();
        mFields.insert(name, Field{spec, server.FIELDPOS(name)});
    }
    mTouched.assign(size_t(std::max(0, server.FCOUNT())), 0);
}

void DbServerCandidateRecord::restartTracking()
{
    std::fill(mTouched.begin(), mTouched.end(), 0);
    mInputs.clear();
    mWritten.clear();
}

// Lists the changed fields whose present value is not the one the calculation put there. If it
// stored 3 in a field and the user then typed 4, the field is listed; if 3 still stands, it is
// not.
std::vector<int> DbServerCandidateRecord::changesOfOthers() const
{
    std::vector<int> others;
    for (int position : mServer.changedFields()) {
        const auto written = mWritten.constFind(position);
        if (written == mWritten.cend() || mServer.FIELDGET(position) != written.value())
            others.push_back(position);
    }
    return others;
}

// Expects that calculate has already run on the record, since the first pass goes straight to the
// commit.
CalculatedWrite storeCalculated(DbServerCandidateRecord &record,
                                const std::function<bool(CandidateRecord &)> &calculate, dbf::Error *why)
{
    dbf::DBSERVER &server = record.server();
    const auto refused = [&server, why](CalculatedWrite outcome, const std::optional<dbf::Error> &error) {
        if (why)
            *why = error ? *error : lastOrGeneralError(server);
        return outcome;
    };
    for (int attempt = 1;; ++attempt) {
        if (server.commitIfUnchanged(record.inputsRead()))
            return CalculatedWrite::Written;
        const std::optional<dbf::Error> error = server.lastError();
        if (error && error->kind == dbf::ErrorKind::DeletedElsewhere)
            return refused(CalculatedWrite::DeletedElsewhere, error);
        if (!error || error->kind != dbf::ErrorKind::ChangedElsewhere)
            return refused(CalculatedWrite::Failed, error);
        // The results of what was read no longer hold: what a user typed
        // stays, the calculation starts again from the record as it is now.
        // When it keeps changing, the results are given up: a later move
        // then writes only what others put.
        if (!server.rereadRecord(record.changesOfOthers()))
            return refused(CalculatedWrite::Failed, server.lastError());
        record.restartTracking();
        // Tested after the reread, so giving up does not leave the outdated results in the record.
        // With 50 attempts, calculate is run again at most 49 times.
        if (attempt == kCalculationAttempts)
            return refused(CalculatedWrite::Failed, error);
        calculate(record);
    }
}

const DbServerCandidateRecord::Field *DbServerCandidateRecord::find(const QString &field) const
{
    auto it = mFields.constFind(field);
    if (it == mFields.constEnd())
        it = mFields.constFind(field.toUpper());
    return it == mFields.constEnd() ? nullptr : &it.value();
}

QVariant DbServerCandidateRecord::get(const QString &field) const
{
    const Field *f = find(field);
    if (!f)
        return mServer.FIELDGET(field);
    // Only a field read before it is written becomes an input; a value the calculation put there
    // itself does not depend on the table. A position of 0 turns into a huge size_t and fails the
    // size test.
    if (size_t(f->position - 1) < mTouched.size() && mTouched[size_t(f->position - 1)] == 0) {
        mTouched[size_t(f->position - 1)] = 1;
        mInputs.push_back(f->position);
    }
    return mServer.FIELDGET(f->position);
}

bool DbServerCandidateRecord::put(const QString &field, const QVariant &value)
{
    const Field *f = find(field);
    if (!f)
        return false;
    bool ok = false;
    // Converted to the stored form first, so that the comparisons with FIELDGET here and in
    // changesOfOthers compare like with like.
    const QVariant stored = storedFieldValue(f->spec, value, &ok);
    if (!ok)
        return false;
    if (size_t(f->position - 1) < mTouched.size())
        mTouched[size_t(f->position - 1)] = 2;
    mWritten.insert(f->position, stored);
    // An equal value is not written again, which keeps an unchanged field from counting as a
    // change. Memo fields skip this shortcut.
    if (f->spec.type != 'M' && mServer.FIELDGET(f->position) == stored)
        return true;
    mServer.FIELDPUT(f->position, stored);
    return !mServer.lastError();
}

std::function<bool(CandidateRecord &)> resultCalculation(const IniValues &settings, bool withResult)
{
    // settings is captured by reference and must outlive the returned function.
    return [&settings, withResult](CandidateRecord &record) {
        return runResultCalculation(record, settings, withResult);
    };
}

bool recalculateAll(dbf::DBSERVER &server, const IniValues &settings, bool withResult,
                    const std::function<void(int)> &onRecord)
{
    const dbf::PassOverDeletedElsewhere bulk(server);
    if (!server.GOTOP())
        return false;
    bool ok = true;
    int number = 0;
    DbServerCandidateRecord record(server);
    const auto calculate = resultCalculation(settings, withResult);
    while (!server.ISEOF()) {
        if (onRecord)
            onRecord(++number);
        record.restartTracking();
        // The call stands before "&& ok", so later records are still calculated after one has
        // failed. A record deleted elsewhere does not count as a failure below.
        ok = calculate(record) && ok;
        ok = storeCalculated(record, calculate) != CalculatedWrite::Failed && ok;
        if (!server.SKIP(1))
            return false;
    }
    // GOTOP stands first so that the server returns to the top even when ok is false.
    return server.GOTOP() && ok;
}

bool VERBESSERUNGEINTRAGEN(const QString &dataFolder, QString *error)
{
    dbf::DBSERVER server(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.DBF")), true);
    auto failed = [&server, error]() {
        if (error && server.lastError())
            *error = server.lastError()->message;
        return false;
    };
    if (!server.USED())
        return failed();
    bool ok = server.GOTOP();
    DbServerCandidateRecord record(server);
    // Unlike recalculateAll, this walk stops at the first record that fails.
    while (ok && !server.ISEOF())
        ok = VERBESSERUNGEINTRAGEN(record) && server.SKIP(1);
    if (!ok) {
        // The message is copied before CLOSE, which could replace the server's last error.
        failed();
        server.CLOSE();
        return false;
    }
    if (!server.CLOSE())
        return failed();
    return true;
}

} // namespace domain
