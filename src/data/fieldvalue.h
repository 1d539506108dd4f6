// Values as the typed accessor of a server hands them over: each field's
// value in its program type (programtype.h). A value of another type is
// converted where that is unambiguous (an integer for a floating-point
// field, the text of a number for a numeric one) and refused otherwise, with
// a German message that names the field, so that nothing is written.
#pragma once

#include "data/tableschema.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace data {

// The blank value of a field in its program type: "" for text, a null QDate,
// false, 0 or 0.0.
QVariant blankValue(const dbf::FieldSpec &spec);

// value converted to the program type of the field. An invalid QVariant
// gives the blank value. Returns nothing and sets *error when the value is of
// a type the field cannot take (text for a logical field, a date for a
// number, a text that is not a number for a numeric field, a fraction or a
// number beyond 32 bits for an integer field).
std::optional<QVariant> toProgramValue(const dbf::FieldSpec &spec, const QVariant &value,
                                       QString *error = nullptr);

} // namespace data
