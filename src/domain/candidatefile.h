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

namespace domain {

// The current record of an open data server as a candidate record. Writes go
// through FIELDPUT and reach the file when the server moves, commits or
// closes; a value equal to the stored one is not written again, so a
// recalculation touches only the fields that really change. The server must
// stay open while the record is used.
class DbServerCandidateRecord final : public CandidateRecord {
public:
    explicit DbServerCandidateRecord(dbf::DBSERVER &server);

    QVariant get(const QString &field) const override;
    // False (nothing written) for an unknown field, a value the field cannot
    // hold (a text longer than the field is refused, never cut) or a failed
    // FIELDPUT; the server's lastError() then tells why.
    bool put(const QString &field, const QVariant &value) override;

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
};

// Runs the result calculation (with the pass/fail decision when withResult)
// on every record the server walks, from the first to the last, and goes
// back to the first record. Returns false when a write or a move failed;
// it stops at a failed move. onRecord, when given, hears the running number
// (from 1) of each candidate before it is calculated (for a progress window).
bool recalculateAll(dbf::DBSERVER &server, const IniValues &settings, bool withResult,
                    const std::function<void(int)> &onRecord = {});

// Writes the improvement hints into every candidate of the candidates file
// of dataFolder and closes it. Returns false, with the error in *error when
// given, when the file cannot be opened or a write fails.
bool VERBESSERUNGEINTRAGEN(const QString &dataFolder, QString *error = nullptr);

} // namespace domain
