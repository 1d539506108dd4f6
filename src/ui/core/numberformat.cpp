/*
 * Converts between doubles and the texts shown in fields. readNumber goes from text to value and
 * formatUnderPicture from value to text; both take their separators from the caller, with
 * numberSettings() as the shared default. The picture helpers split a picture such as "@R 99.9"
 * into function letters and template, and the formatter fills that template.
 */
#include "ui/core/numberformat.h"

#include "platform/system/decimalrounding.h"

#include <QByteArray>

#include <cmath>

// One constant object, built on the first call, so the reference stays valid for the rest of the
// program.
const NumberSettings &numberSettings()
{
    static const NumberSettings settings;
    return settings;
}

// A thousands separator ends the number: with the default settings "1.234,5" reads as 1, so
// callers strip it first.
double readNumber(const QString &text, QChar decimalSeparator)
{
    // The digits are collected and read as one decimal number, so that a
    // text reads as the double nearest to it ("0,3" is 0.3, not 0.1 * 3).
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    QByteArray number;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        if (text[i] == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool any = false;
    while (i < n && text[i].isDigit()) {
        // isDigit() also accepts digits of other scripts; digitValue() turns them into ASCII for
        // the conversion.
        number += char('0' + text[i].digitValue());
        any = true;
        ++i;
    }
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        number += '.';
        while (i < n && text[i].isDigit()) {
            number += char('0' + text[i].digitValue());
            any = true;
            ++i;
        }
    }
    // A lone sign or separator is no number, but ",5" is 0.5.
    if (!any)
        return 0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Too large a number fails with ok false and an infinity, which is passed on instead of
    // turning into 0.
    return ok || std::isinf(value) ? value : 0;
}

// Thousands separators may stand anywhere before the decimal separator, as grouping is not
// checked: "1.2.3" passes. Blanks pass only at the ends.
bool isNumberText(const QString &text, const NumberSettings &settings)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        ++i;
    bool digits = false;
    bool separator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit())
            digits = true;
        else if (c == settings.decimalSeparator && !separator)
            separator = true;
        else if (c == settings.thousandsSeparator && !separator)
            continue;
        else
            return false;
    }
    return digits;
}

QString pictureForWidth(int length, int decimals)
{
    // The decimals are dropped when no integer place would be left beside them: width 3 with 2
    // decimals gives "999". A width below 1 still gives one place.
    if (decimals > 0 && length > decimals + 1)
        return QString(length - decimals - 1, QLatin1Char('9')) + QLatin1Char('.') +
               QString(decimals, QLatin1Char('9'));
    return QString(std::max(length, 1), QLatin1Char('9'));
}

// "@R 99" gives "99"; function letters with no blank after them leave an empty template.
QString pictureTemplate(const QString &picture)
{
    if (!picture.startsWith(QLatin1Char('@')))
        return picture;
    const int blank = picture.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : picture.mid(blank + 1).trimmed();
}

QString pictureFunctions(const QString &picture)
{
    if (!picture.startsWith(QLatin1Char('@')))
        return {};
    const int blank = picture.indexOf(QLatin1Char(' '));
    return (blank < 0 ? picture.mid(1) : picture.mid(1, blank - 1)).toUpper();
}

static bool isDigitPlace(QChar c)
{
    return c == QLatin1Char('9') || c == QLatin1Char('#') || c == QLatin1Char('$') || c == QLatin1Char('*');
}

// Literals behind the point do not count: "999.99 %" has 2 decimals.
int pictureDecimals(const QString &picture)
{
    const QString tmpl = pictureTemplate(picture);
    const int point = tmpl.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int count = 0;
    for (int i = point + 1; i < tmpl.size(); ++i)
        if (isDigitPlace(tmpl[i]))
            ++count;
    return count;
}

QString formatUnderPicture(double value, const QString &picture, const NumberSettings &settings)
{
    const QString tmpl = pictureTemplate(picture);
    // Without a template there is no width to keep, so this text never turns into asterisks.
    if (tmpl.isEmpty())
        return QString::number(value, 'f', 0);
    const int point = tmpl.indexOf(QLatin1Char('.'));
    const QString intTmpl = point < 0 ? tmpl : tmpl.left(point);
    const QString decTmpl = point < 0 ? QString() : tmpl.mid(point + 1);
    const int decimals = pictureDecimals(picture);
    const QString stars(tmpl.size(), QLatin1Char('*'));

    // The stored value's own digits, rounded half away from zero at the
    // picture's decimals.
    const std::optional<decimalrounding::Digits> rounded = decimalrounding::round(value, decimals);
    if (!rounded)
        return stars;
    const bool negative = rounded->negative;
    const QString digits = rounded->integerPart;
    const QString decDigits = rounded->decimalPart;

    // Integer part, right to left.
    QString intOut(intTmpl.size(), QLatin1Char(' '));
    // Filling from the right puts the units at the point, and the sign takes the first digit place
    // left free. Under "9,999.99", -12.5 becomes "  -12,50".
    int next = digits.size() - 1;
    bool signPlaced = !negative;
    for (int i = intTmpl.size() - 1; i >= 0; --i) {
        const QChar t = intTmpl[i];
        if (isDigitPlace(t)) {
            if (next >= 0)
                intOut[i] = digits[next--];
            else if (!signPlaced) {
                intOut[i] = QLatin1Char('-');
                signPlaced = true;
            }
        } else if (t == QLatin1Char(',')) {
            // The separator appears only if digits are still to come on its left; otherwise its
            // column stays blank.
            intOut[i] = next >= 0 ? settings.thousandsSeparator : QLatin1Char(' ');
        } else {
            intOut[i] = t;
        }
    }
    // Digits or a sign left over mean that the number is too wide: -1234 under "9,999.99" fills
    // every digit place and finds none for its minus.
    if (next >= 0 || !signPlaced)
        return stars;
    if (point < 0)
        return intOut;
    QString decOut;
    int d = 0;
    for (QChar t : decTmpl) {
        if (isDigitPlace(t))
            decOut += d < decDigits.size() ? decDigits[d++] : QLatin1Char('0');
        else
            decOut += t;
    }
    return intOut + settings.decimalSeparator + decOut;
}

QString formatNumberField(double value, const UiFieldSpec &spec, const NumberSettings &settings)
{
    // Length and decimals matter only without a picture: 12.34 in a field of width 5 with 1
    // decimal is shown as " 12,3".
    const QString picture = spec.picture.isEmpty() ? pictureForWidth(spec.length, spec.decimals) : spec.picture;
    return formatUnderPicture(value, picture, settings);
}
