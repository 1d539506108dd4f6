/*
 * Reads a number back from a text formatted under a picture. The function letters decide which
 * sign marks are taken off first; then value and template are aligned at their decimal points, and
 * the digits standing on digit places are collected. The size is worked out without a sign, and
 * the sign gathered on the way is applied at the end.
 */
#include "ui/core/numberparse.h"

#include <cmath>

static bool isDigitPlace(QChar c)
{
    return c == QLatin1Char('9') || c == QLatin1Char('#') || c == QLatin1Char('$') || c == QLatin1Char('*');
}

// Date texts under @D: the digit groups of day, month and year in the order of
// the program's date format "DD.MM.YYYY".
static double dateDigits(const QString &text)
{
    // "31.12.2024" gives 31122024.
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits.isEmpty() ? 0 : digits.toDouble();
}

// The leading run of digits of s.
static QString leadingDigits(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i].isDigit())
        ++i;
    return s.left(i);
}

double PARSEFORMATTEDNUMBER(const QString &text, const QString &picture, const QString &type,
                            const NumberSettings &settings)
{
    Q_UNUSED(type);
    QString value = text.trimmed();
    QString tmpl = picture;
    bool negative = false;

    if (picture.startsWith(QLatin1Char('@'))) {
        const QString functions = pictureFunctions(picture);
        tmpl = pictureTemplate(picture);
        if (functions.contains(QLatin1Char('X')) && value.endsWith(QLatin1String("DB"))) {
            negative = true;
            value = value.chopped(2).trimmed();
        }
        if ((functions.contains(QLatin1Char('(')) || functions.contains(QLatin1Char(')'))) &&
            value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')')) && value.size() >= 2) {
            negative = true;
            value = value.mid(1, value.size() - 2).trimmed();
        } else if (functions.contains(QLatin1Char('C')) && value.endsWith(QLatin1String("CR"))) {
            // "CR" is only removed; unlike "DB" it leaves the number positive.
            value = value.chopped(2).trimmed();
        }
        // Dates are read from the untouched text, so a sign found above has no effect on them.
        if (functions.contains(QLatin1Char('D')))
            return dateDigits(text);
    }
    if (value.isEmpty())
        return 0;

    // A minus that the template itself contains is a literal; only an additional one makes the
    // number negative.
    if (value.count(QLatin1Char('-')) > tmpl.count(QLatin1Char('-')))
        negative = true;

    if (tmpl.isEmpty()) {
        const double v = std::fabs(readNumber(value, settings.decimalSeparator));
        return negative ? -v : v;
    }

    // Lay value and template over each other at their decimal points (1-based).
    const int sep = value.indexOf(settings.decimalSeparator);
    const int v = sep < 0 ? value.size() + 1 : sep + 1;
    const int point = tmpl.indexOf(QLatin1Char('.'));
    const int t = point < 0 ? tmpl.size() + 1 : point + 1;

    QString collected;
    double integerPart = 0;
    bool separatorMet = false;
    // "12,5" under "9,999.99" has v = 3 and t = 6, so j starts at 4 and i at 1, and both reach the
    // decimal point together.
    int j = std::max(1, 1 - v + t);
    int i = j + v - t;
    for (; j <= tmpl.size() && i <= value.size(); ++j, ++i) {
        const QChar vc = value[i - 1];
        if (vc == settings.decimalSeparator && !separatorMet) {
            // The digits so far are the integer part; collecting starts afresh for the decimals.
            integerPart = leadingDigits(collected).isEmpty() ? 0 : leadingDigits(collected).toDouble();
            collected.clear();
            separatorMet = true;
            continue;
        }
        // Thousands separators drop out here, as they stand on a "," of the template.
        if (isDigitPlace(tmpl[j - 1])) {
            if (vc.isDigit())
                collected += vc;
            else if (vc == QLatin1Char('-'))
                negative = true;
        }
    }
    // Digits beyond the template still count: "12,345" under "99.9" collects 3, then adds 45, and
    // gives 12.345.
    if (i <= value.size())
        collected += value.mid(i - 1);

    double result;
    if (separatorMet) {
        const QString decimals = leadingDigits(collected);
        result = integerPart + (decimals.isEmpty() ? 0 : decimals.toDouble() / std::pow(10.0, decimals.size()));
    } else {
        // Under a template without a point the separator is in the part added last: "12,5" under
        // "99" is read here as 12.5.
        result = std::fabs(readNumber(collected, settings.decimalSeparator));
    }
    return negative ? -result : result;
}
