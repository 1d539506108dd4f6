#include "ui/core/fieldvalue.h"

#include "ui/core/datefunctions.h"

#include <QDate>

#include <cmath>

QString formatFieldValue(const QVariant &value, const UiFieldSpec &spec)
{
    switch (spec.type.toUpper().toLatin1()) {
    case 'N':
        if (!value.isValid() || value.isNull())
            return QString();
        return formatNumberField(value.toDouble(), spec).trimmed();
    case 'D': return uidate::toText(value.toDate());
    case 'L': return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default: {
        QString t = value.toString();
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }
    }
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
            const int point = t.indexOf(QLatin1Char('.'));
            if (t.size() - point - 1 != 3 || spec.decimals > 0)
                t[point] = QLatin1Char(',');
        }
        if (!isNumberText(t))
            return {{}, QStringLiteral("Bitte eine Zahl eingeben.")};
        QString plain = t;
        plain.remove(numberSettings().thousandsSeparator);
        double v = readNumber(plain);
        const double scale = std::pow(10.0, spec.decimals);
        v = std::copysign(std::floor(std::fabs(v) * scale + 0.5 + 1e-9), v) / scale;
        const QString shown = formatNumberField(v, spec);
        if (shown.contains(QLatin1Char('*')))
            return {{}, QStringLiteral("Die Zahl ist zu groß für das Feld.")};
        return {v, {}};
    }
    case 'D': {
        if (uidate::isEmptyDateText(text))
            return {QDate(), {}};
        const QDate d = uidate::fromText(text);
        if (!d.isValid())
            return {{}, QStringLiteral("Bitte ein gültiges Datum (TT.MM.JJJJ) eingeben.")};
        return {d, {}};
    }
    case 'L': {
        const QString t = text.trimmed().toUpper();
        return {t == QLatin1String("T") || t == QLatin1String("J") || t == QLatin1String("Y") ||
                    t == QLatin1String("TRUE"),
                {}};
    }
    default:
        if (spec.type.toUpper() == QLatin1Char('C') && spec.length > 0 && text.size() > spec.length)
            return {{}, QStringLiteral("Der Text ist länger als das Feld (%1 Zeichen).").arg(spec.length)};
        return {text, {}};
    }
}
