// The append pieces the imports share: MYDBSERVER, a data server opened
// shared or for sole use, and its MYAPPENDDB, which appends the records of
// another table copying the fields of equal name; REMOVEZERO, which empties
// the mark fields that hold a bare "0".
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

#include <QList>

#include <functional>
#include <optional>

namespace transfer {

// Completes one appended record (the target stands on it) from its source
// record before the append goes on; false stops the append with the reason
// in *error.
using AppendCompletion = std::function<bool(dbf::DBSERVER &target, const dbf::DBSERVER &source, QString *error)>;

// A data server of the imports: shared, or for sole use when shared is false.
class MYDBSERVER : public dbf::DBSERVER {
public:
    MYDBSERVER(const QString &file, bool shared, bool readOnly = false) : dbf::DBSERVER(file, shared, readOnly) {}

    // Appends every record of source that passes filter (nullptr: all), in
    // the source's order, copying each source field whose name this table
    // has too (any letter case). A text longer than its field is cut; a
    // number that does not fit its field stops the append with a German
    // message naming the field. Shows a progress window with caption
    // (default "Lese Daten ein...") and no cancel button. Returns the number
    // of records appended, or nothing with the reason in *error. Each new
    // record number goes to *appended (also of a record whose filling then
    // failed), so that a caller can take the records back; complete, when
    // given, fills in what the source does not hold.
    std::optional<quint32> MYAPPENDDB(dbf::DBSERVER &source, const dbf::RecordPredicate &filter = {},
                                      const QString &caption = QString(), QString *error = nullptr,
                                      QList<quint32> *appended = nullptr, const AppendCompletion &complete = {});
};

// The fields of source that target has too (any letter case), as pairs of
// (source position, target position).
QList<std::pair<int, int>> matchingFields(const dbf::DBSERVER &target, const dbf::DBSERVER &source);
// Copies the current record of source into the current record of target
// field by field through pairs, as MYAPPENDDB does: a text longer than its
// field is cut, an empty text or a value source does not hold is left out.
// Nothing, or the German reason when a number does not fit its field.
std::optional<QString> copyFields(dbf::DBSERVER &target, const dbf::DBSERVER &source,
                                  const QList<std::pair<int, int>> &pairs);

// Sets every field NOTE01 to NOTE50 of every visible record of server whose
// value without leading and trailing blanks is exactly "0" to an empty text.
// False when a field is missing or a write fails (the error is in lastError()).
bool REMOVEZERO(dbf::DBSERVER &server);

} // namespace transfer
