// Field values as the data windows show and read them: a number under its
// picture with a decimal comma, a date as "DD.MM.YYYY", text trimmed on the right.
#pragma once

#include "ui/core/numberformat.h"

#include <QString>
#include <QVariant>

#include <variant>

// The text of value for a field of that spec.
QString formatFieldValue(const QVariant &value, const UiFieldSpec &spec);

// The value of a typed text, or a German message saying why it cannot be taken.
struct FieldParse {
    QVariant value;
    QString error;  // empty on success
    bool ok() const { return error.isEmpty(); }
};
// The one number check of the edit fields: value rounded half away from zero
// to the field's decimals, refused (naming typed) when the field cannot hold
// it or its picture cannot show it.
FieldParse numberForField(double value, const UiFieldSpec &spec, const QString &typed);

// Every refusal names the text typed. Numbers accept a decimal comma or point and are rounded to the field's
// decimals (half up); letters are refused. Dates must be valid or empty.
// Texts longer than the field are refused.
FieldParse parseFieldText(const QString &text, const UiFieldSpec &spec);
