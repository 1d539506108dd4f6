/*
 * Converts field values to edit text and back, choosing the rules by the type letter of the field
 * spec. A typed number has its decimal mark settled, is checked as a number and then goes through
 * numberForField, which rounds it and tests the fit. Refusals are returned as a message in
 * FieldParse together with an invalid value, so callers must test ok() before they use the value.
 */
#include "ui/core/fieldvalue.h"

#include "platform/dbf/expressionfunctions.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/system/decimalrounding.h"
#include "ui/core/datefunctions.h"

#include <QDate>

#include <cmath>

QString formatFieldValue(const QVariant &value, const UiFieldSpec &spec)
{
    switch (spec.type.toUpper().toLatin1()) {
    case 'N':
        // A missing number is shown as an empty text, not as 0; reading an empty text back gives
        // 0.0.
        if (!value.isValid() || value.isNull())
            return QString();
        return formatNumberField(value.toDouble(), spec).trimmed();
    case 'D': return uidate::toText(value.toDate());
    case 'L': return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return dbf::xbase::rtrim(value.toString()).toString();
    }
}

namespace {

// The typed text as a refusal message quotes it: trimmed, and cut where it is
// too long to read in the status bar.
QString quoted(const QString &typed)
{
    QString text = typed.trimmed();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

FieldParse numberForField(double value, const UiFieldSpec &spec, const QString &typed)
{
    // Rounding comes before the test because it can add a digit: 99.996 with two decimals becomes
    // 100.00 and no longer fits a length of 5. A length of 0 or less skips the storage test, and a
    // "*" in the formatted text marks a number too wide for its picture.
    const double rounded = decimalrounding::roundedValue(value, spec.decimals);
    // The field must hold it as the file stores it and show it under its picture.
    const bool fits = std::isfinite(rounded) && (spec.length <= 0 || dbf::fieldcodec::formatNumber(rounded, spec.length, spec.decimals).has_value())
                      && !formatNumberField(rounded, spec).contains(QLatin1Char('*'));
    if (!fits)
        return {{}, QStringLiteral("Die Zahl %1 ist zu groß für das Feld.").arg(quoted(typed))};
    return {rounded, {}};
}

FieldParse parseFieldText(const QString &text, const UiFieldSpec &spec)
{
    switch (spec.type.toUpper().toLatin1()) {
    case 'N': {
        QString t = text.trimmed();
        if (t.isEmpty())
            return {0.0, {}};
        // A point is a decimal point when no comma is there and it is not a thousands mark.
        if (!t.contains(QLatin1Char(',')) && t.count(QLatin1Char('.')) == 1) {
            // Three digits after a single point are ambiguous. "1.500" keeps its point as a
            // thousands mark in a field without decimals, but is read as 1,500 in a field with
            // decimals; "1.5" becomes 1,5 in both.
            const int point = t.indexOf(QLatin1Char('.'));
            if (t.size() - point - 1 != 3 || spec.decimals > 0)
                t[point] = QLatin1Char(',');
        }
        if (!isNumberText(t))
            return {{}, QStringLiteral("%1 ist keine Zahl. Bitte eine Zahl eingeben.").arg(quoted(text))};
        QString plain = t;
        plain.remove(numberSettings().thousandsSeparator);
        // The text as typed is handed on, so that a refusal quotes what the user entered and not
        // the altered copy.
        return numberForField(readNumber(plain), spec, text);
    }
    case 'D': {
        // This has to be asked first, since fromText returns a null date for an empty text and for
        // a wrong one alike.
        if (uidate::isEmptyDateText(text))
            return {QDate(), {}};
        const QDate d = uidate::fromText(text);
        if (!d.isValid())
            return {{}, QStringLiteral("%1 ist kein gültiges Datum. Bitte ein gültiges Datum (TT.MM.JJJJ) eingeben.")
                            .arg(quoted(text))};
        return {d, {}};
    }
    // Nothing is refused here: every text other than the four listed, an empty one included, is
    // false.
    case 'L': {
        const QString t = text.trimmed().toUpper();
        return {t == QLatin1String("T") || t == QLatin1String("J") || t == QLatin1String("Y") ||
                    t == QLatin1String("TRUE"),
                {}};
    }
    default:
        // Only type C is measured, and trailing blanks count towards the length.
        if (spec.type.toUpper() == QLatin1Char('C') && spec.length > 0 && text.size() > spec.length)
            return {{}, QStringLiteral("Der Text %1 ist länger als das Feld (%2 Zeichen).").arg(quoted(text)).arg(spec.length)};
        return {text, {}};
    }
}
