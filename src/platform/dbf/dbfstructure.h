// The structure of a table as the rest of the program describes it: one row
// per field (name, type letter, width, decimals) and one row per index tag
// (name, key expression, FOR condition, flags). Table schemas, the structure
// query of an open table, table creation and the database check all speak
// in these rows.
#pragma once

#include <QList>
#include <QString>

namespace dbf {

struct FieldSpec {
    QString name;      // upper case, at most 11 characters (the whole name field of the descriptor)
    char type = 'C';   // C, N, F, D, L, M (and for reading I, B, T, Y)
    int width = 0;
    int decimals = 0;

    friend bool operator==(const FieldSpec &, const FieldSpec &) = default;
};

struct TagSpec {
    QString name;           // tag name, upper case, at most 10 characters
    QString key;            // key expression, e.g. "UPPER(NAME+VORNAME)"
    QString forCondition{}; // empty when every record belongs to the tag
    bool unique = false;
    bool descending = false;

    friend bool operator==(const TagSpec &, const TagSpec &) = default;
};

using Structure = QList<FieldSpec>;

} // namespace dbf
