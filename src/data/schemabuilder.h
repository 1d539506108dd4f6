// Helpers with which the schema files write their tables down: one row per
// field (name, type, width, decimals) and the naming rule that gives each
// field its caption and help id, so that a schema file lists only the
// departures from that rule.
#pragma once

#include "data/tableschema.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <span>

namespace data {

struct FieldRow {
    const char *name;
    char type;
    int width;
    int decimals;
};

// The table structure of rows in file order, for work files that need no
// captions or help ids.
dbf::Structure structureOf(std::span<const FieldRow> rows);

// A caption or help id that does not follow the naming rule.
struct FieldLabelDeparture {
    const char *field;
    const char *caption;  // nullptr: by rule
    const char *helpId;   // nullptr: by rule
};

// The caption of a field by the naming rule: the name split at its
// underscores, each part with an upper-case first letter and the rest in
// lower case, joined by blanks ("KL_NR" gives "Kl Nr").
QString captionFromFieldName(const QString &name);

// Field descriptions for rows in file order: caption by the rule, help id
// made of the server label, "_" and the field name, both replaced where a
// departure names the field.
QList<FieldDescription> describeFields(std::initializer_list<FieldRow> rows, const QString &label,
                                       std::initializer_list<FieldLabelDeparture> departures = {});

// An ascending tag that allows duplicates and has no FOR condition, as
// almost every tag of the program's tables.
dbf::TagSpec plainTag(const char *name, const char *key);

} // namespace data
