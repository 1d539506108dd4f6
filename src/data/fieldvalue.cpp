/*
 * Turns a loosely typed value into the type that programType picks for a field, or refuses it.
 * toProgramValue sends an invalid value to blankValue and switches on the program type for the
 * rest: text, date and logical values must already have the right type, while numeric ones go
 * through numberOf. Each failure ends in refuse, which words the message with describeValue.
 */
#include "fieldvalue.h"

#include "data/programtype.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace data {

namespace {

// Empty text would show as bare quotes, so the type name stands in: an empty QString is reported
// as a value of type QString.
QString describeValue(const QVariant &value)
{
    const QString text = value.toString();
    if (!text.isEmpty())
        return QStringLiteral("„%1“").arg(text);
    return QStringLiteral("ein Wert vom Typ %1").arg(QString::fromLatin1(value.typeName()));
}

std::optional<QVariant> refuse(const dbf::FieldSpec &spec, const QVariant &value, const QString &expected,
                               QString *error)
{
    // The three-argument arg replaces the markers in one pass, so a value that itself contains %1
    // is not expanded again.
    if (error)
        *error = QStringLiteral("Das Feld %1 nimmt %2 auf; %3 passt nicht hinein.")
                     .arg(spec.name, expected, describeValue(value));
    return std::nullopt;
}

// Bool is left out, so true is refused for a numeric field although QVariant could convert it to
// 1.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The number that value stands for: a number, or the text of one with a
// decimal point or comma. Blank text reads as 0.
std::optional<double> numberOf(const QVariant &value)
{
    if (isNumber(value)) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    // "1.234,5" has two separators and is refused; "1.234" has one and reads as a fraction, not as
    // 1234.
    if (text.count(u',') + text.count(u'.') > 1)
        return std::nullopt;
    text.replace(u',', u'.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

QVariant blankValue(const dbf::FieldSpec &spec)
{
    switch (programType(spec)) {
    case ProgramType::Text: return QString();
    case ProgramType::Date: return QDate();
    case ProgramType::Logical: return false;
    case ProgramType::Integer: return 0;
    case ProgramType::Float: return 0.0;
    }
    return QVariant();
}

std::optional<QVariant> toProgramValue(const dbf::FieldSpec &spec, const QVariant &value, QString *error)
{
    if (!value.isValid())
        return blankValue(spec);
    switch (programType(spec)) {
    case ProgramType::Text:
        if (value.typeId() == QMetaType::QString)
            return value;
        return refuse(spec, value, QStringLiteral("Text"), error);
    case ProgramType::Date:
        if (value.typeId() == QMetaType::QDate)
            return value;
        return refuse(spec, value, QStringLiteral("ein Datum"), error);
    case ProgramType::Logical:
        if (value.typeId() == QMetaType::Bool)
            return value;
        return refuse(spec, value, QStringLiteral("einen Wahrheitswert"), error);
    case ProgramType::Integer: {
        const std::optional<double> number = numberOf(value);
        // The range is checked before the cast, since casting a double outside the range of int is
        // undefined. 2.0 passes, 2.5 and 2147483648 are refused.
        if (!number || *number != std::trunc(*number) || *number < std::numeric_limits<qint32>::min()
            || *number > std::numeric_limits<qint32>::max())
            return refuse(spec, value, QStringLiteral("eine ganze Zahl"), error);
        return QVariant(int(*number));
    }
    case ProgramType::Float: {
        const std::optional<double> number = numberOf(value);
        if (!number)
            return refuse(spec, value, QStringLiteral("eine Zahl"), error);
        return QVariant(*number);
    }
    }
    return refuse(spec, value, QStringLiteral("einen Wert seines Typs"), error);
}

} // namespace data
