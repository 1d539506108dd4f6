// The result calculation on the candidates file QVPW_HS.DBF: a candidate
// record over the current record of a data server, and the passes over the
// whole file.
#pragma once

#include "domain/candidaterecord.h"
#include "domain/inivalues.h"
#include "platform/dbf/dbserver.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace domain {

// The current record of an open data server as a candidate record. Writes go
// through FIELDPUT and reach the file when the server moves, commits or
// closes; a value equal to the stored one is not written again, so a
// recalculation touches only the fields that really change. The server must
// stay open while the record is used.
//
// The record notes what the calculations run on it read and wrote, so that
// their results are stored only with the values they were computed from
// (storeCalculated).
class DbServerCandidateRecord final : public CandidateRecord {
public:
    explicit DbServerCandidateRecord(dbf::DBSERVER &server);

    QVariant get(const QString &field) const override;
    // False (nothing written) for an unknown field, a value the field cannot
    // hold (a text longer than the field is refused, never cut) or a failed
    // FIELDPUT; the server's lastError() then tells why.
    bool put(const QString &field, const QVariant &value) override;

    dbf::DBSERVER &server() const { return mServer; }
    // Positions of the fields get() read before a put() wrote them since the
    // record was made or restartTracking() was called: the calculations'
    // inputs.
    const std::vector<int> &inputsRead() const { return mInputs; }
    // The pending changes of the server's record that no calculation on this
    // record made: fields put by others (a user's typing), and fields a
    // calculation wrote that were put to another value since.
    std::vector<int> changesOfOthers() const;
    // Forgets what was read and written (a new record, or the record read anew).
    void restartTracking();

private:
    struct Field {
        dbf::FieldSpec spec;
        int position = 0; // in the server
    };
    // The field of a name (any letter case); nullptr when the table lacks it.
    const Field *find(const QString &field) const;

    dbf::DBSERVER &mServer;
    // Upper-case name -> field row and position: the calculation names its
    // fields a few hundred times per candidate.
    QHash<QString, Field> mFields;
    // Per position - 1: 0 untouched, 1 read, 2 written.
    mutable std::vector<unsigned char> mTouched;
    mutable std::vector<int> mInputs;
    // The stored form of the last value put() gave a written field.
    QHash<int, QVariant> mWritten;
};

// How a calculation's write of one candidate ended.
enum class CalculatedWrite {
    Written,          // the record holds its results with the values they were computed from
    DeletedElsewhere, // another workstation deleted the candidate: nothing written (see the server's lastError)
    Failed            // the write was refused otherwise (see the server's lastError)
};

// Writes the current record of record's server (commitIfUnchanged) after a
// calculation has run on it through record: only when the fields the
// calculation read still hold in the file what was read. When another
// workstation changed one of them meanwhile, the record is read anew (the
// changes of others kept, those of the calculation dropped) and calculate
// runs once more on it, up to a few times; when the record keeps changing,
// the calculation's changes are dropped and the result is Failed (a
// ChangedElsewhere error). Without a calculation run on record the write is
// a plain commit. *why (when given) receives the refusal when the result is
// not Written.
CalculatedWrite storeCalculated(DbServerCandidateRecord &record,
                                const std::function<bool(CandidateRecord &)> &calculate,
                                dbf::Error *why = nullptr);

// Runs the result calculation (with the pass/fail decision when withResult)
// on every record the server walks, from the first to the last, stores each
// with storeCalculated and goes back to the first record. A candidate that
// another workstation deleted meanwhile is passed over. Returns false when a
// write or a move failed; it stops at a failed move. onRecord, when given, hears the running number
// (from 1) of each candidate before it is calculated (for a progress window).
bool recalculateAll(dbf::DBSERVER &server, const IniValues &settings, bool withResult,
                    const std::function<void(int)> &onRecord = {});

// The result calculation of one record for storeCalculated: runResultCalculation.
std::function<bool(CandidateRecord &)> resultCalculation(const IniValues &settings, bool withResult);

// Writes the improvement hints into every candidate of the candidates file
// of dataFolder and closes it. Returns false, with the error in *error when
// given, when the file cannot be opened or a write fails.
bool VERBESSERUNGEINTRAGEN(const QString &dataFolder, QString *error = nullptr);

} // namespace domain
