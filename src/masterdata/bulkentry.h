// Bulk entry by scope: the value chosen in a scope dialog (foreign language,
// religion class, compulsory elective, profile subject) turned into field
// writes, applied to the current candidate, its class, every candidate or
// the rows selected in the window's list; and the marking MERKER of the
// selected rows for the mail merge.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace masterdata {

enum class BulkKind { ForeignLanguage, Religion, Elective, ProfileSubject };

struct FieldWrite {
    QString field;
    QVariant value;
    friend bool operator==(const FieldWrite &, const FieldWrite &) = default;
};

// The fields one record gets for the dialog's value code, given that
// record's own SPRACHE1 (read for the elective "Fremdsprache"). PROFIL,
// PROFIL_ID and SPRACHE2 follow one rule in every scope. Empty for a code
// the dialog does not give.
QList<FieldWrite> bulkValues(BulkKind kind, const QString &code, const QString &sprache1);

struct BulkOutcome {
    int written = 0;        // candidates written
    bool refused = false;   // scope 4 without a selected row
};

// Applies the value to the scope ("1" to "4") over the file of server, the
// window's server. Scope 1 writes the current record; the others walk a
// cursor of their own (the window's pending edits are written first) and
// then bring the window back to its record once. Scope 4 writes exactly
// the selected records (deleted ones left out) and leaves MERKER alone.
// Shows "Eintrag erfolgte." with the count for scopes 2 to 4, and for
// scope 4 without a selection says so and writes nothing.
BulkOutcome applyBulkEntry(dbf::DBSERVER &server, BulkKind kind, const QString &code, const QString &scope,
                           const QList<quint32> &selectedRecords);

// The information text after scopes 2 to 4.
QString bulkEntryMessage(int written);
// Said when scope 4 finds no selected row.
QString noRowSelectedMessage();

// MARKIERUNG: replaces every mark of the file of server by the selected
// records: MERKER "X" for each selected record that exists and is not
// deleted, a single blank for every other record that was marked. Runs on a
// cursor of its own behind the busy box ("Drucken"); the window's server
// is brought back to its record afterwards. Returns the number marked, or
// -1 when the file could not be written.
int markSelection(dbf::DBSERVER &server, const QList<quint32> &selectedRecords);

} // namespace masterdata
