#include "ui/core/numberformat.h"

#include <QtMath>

#include <cfloat>
#include <cmath>

const NumberSettings &numberSettings()
{
    static const NumberSettings settings;
    return settings;
}

double readNumber(const QString &text, QChar decimalSeparator)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    double value = 0;
    bool any = false;
    while (i < n && text[i].isDigit()) {
        value = value * 10 + text[i].digitValue();
        any = true;
        ++i;
    }
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        double scale = 0.1;
        while (i < n && text[i].isDigit()) {
            value += text[i].digitValue() * scale;
            scale /= 10;
            any = true;
            ++i;
        }
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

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
    if (decimals > 0 && length > decimals + 1)
        return QString(length - decimals - 1, QLatin1Char('9')) + QLatin1Char('.') +
               QString(decimals, QLatin1Char('9'));
    return QString(std::max(length, 1), QLatin1Char('9'));
}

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
    if (tmpl.isEmpty())
        return QString::number(value, 'f', 0);
    const int point = tmpl.indexOf(QLatin1Char('.'));
    const QString intTmpl = point < 0 ? tmpl : tmpl.left(point);
    const QString decTmpl = point < 0 ? QString() : tmpl.mid(point + 1);
    const int decimals = pictureDecimals(picture);
    const QString stars(tmpl.size(), QLatin1Char('*'));

    if (!std::isfinite(value))
        return stars;
    const bool negative = value < 0;
    // Round half away from zero at the picture's decimals, in text to keep
    // binary fractions such as 2.675 from rounding down.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals) * (1 + 4 * DBL_EPSILON));
    if (scaled >= 1e18)
        return stars;
    const QString all = QString::number(static_cast<qulonglong>(scaled));
    QString digits = all.size() > decimals ? all.left(all.size() - decimals) : QString();
    QString decDigits = all.size() > decimals ? all.right(decimals) : all.rightJustified(decimals, QLatin1Char('0'));
    const bool isZero = scaled == 0;
    if (digits.isEmpty())
        digits = QStringLiteral("0");

    // Integer part, right to left.
    QString intOut(intTmpl.size(), QLatin1Char(' '));
    int next = digits.size() - 1;
    bool signPlaced = !negative || isZero;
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
            intOut[i] = next >= 0 ? settings.thousandsSeparator : QLatin1Char(' ');
        } else {
            intOut[i] = t;
        }
    }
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
    const QString picture = spec.picture.isEmpty() ? pictureForWidth(spec.length, spec.decimals) : spec.picture;
    return formatUnderPicture(value, picture, settings);
}
