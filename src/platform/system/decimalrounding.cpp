#include "decimalrounding.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace decimalrounding {

namespace {

// The shortest fixed-point text that reads back as value (value >= 0).
QString shortestText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

qsizetype decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

} // namespace

std::optional<std::uint64_t> exactDigits(double value, int decimals)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!std::isfinite(value) || decimals > 15)
        return std::nullopt;
    const double power = kPowers[std::max(decimals, 0)];
    const double magnitude = std::fabs(value);
    const double scaled = std::nearbyint(magnitude * power);
    // Below 2^52 two numbers of this many decimals lie further apart than
    // two neighbouring doubles, so a count of 10^-decimals that reads back
    // as the value is the only one that does: the shortest text of the
    // value has these digits and no more.
    if (!(scaled < 4503599627370496.0) || scaled / power != magnitude)
        return std::nullopt;
    return std::uint64_t(scaled);
}

std::optional<Digits> round(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    decimals = std::clamp(decimals, 0, 30);
    if (const std::optional<std::uint64_t> digits = exactDigits(value, decimals)) {
        Digits result;
        std::uint64_t power = 1;
        for (int i = 0; i < decimals; ++i)
            power *= 10;
        result.integerPart = QString::number(*digits / power);
        if (decimals > 0)
            result.decimalPart = QString::number(*digits % power).rightJustified(decimals, QLatin1Char('0'));
        result.negative = value < 0 && *digits != 0;
        return result;
    }
    const double magnitude = std::fabs(value);
    QString text = shortestText(magnitude);
    if (decimalsOf(text) > decimals) {
        // Binary noise sits beyond the fifteenth significant digit; where
        // those fifteen digits still reach past the rounding place, round
        // what they say.
        const QString fifteen = shortestText(QString::number(magnitude, 'g', 15).toDouble());
        if (decimalsOf(fifteen) > decimals)
            text = fifteen;
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integerPart = point < 0 ? text : text.left(point);
    QString decimalPart = point < 0 ? QString() : text.mid(point + 1);

    QString digits = integerPart + decimalPart.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (decimalPart.size() > decimals && decimalPart.at(decimals) >= QLatin1Char('5')) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    Digits result;
    result.integerPart = digits.left(digits.size() - decimals);
    result.decimalPart = digits.right(decimals);
    while (result.integerPart.size() > 1 && result.integerPart.front() == QLatin1Char('0'))
        result.integerPart.remove(0, 1);
    if (result.integerPart.isEmpty())
        result.integerPart = QStringLiteral("0");
    bool zero = true;
    for (QChar c : result.integerPart + result.decimalPart)
        zero = zero && c == QLatin1Char('0');
    result.negative = value < 0 && !zero;
    return result;
}

double roundedValue(double value, int decimals)
{
    // A value with no digit beyond the decimals is its own rounding; numbers
    // read from a table are mostly such, and STR() of an index key meets
    // them for every record.
    if (exactDigits(value, std::clamp(decimals, 0, 30)))
        return value == 0 ? 0.0 : value;
    const std::optional<Digits> digits = round(value, decimals);
    if (!digits)
        return value;
    QString text = digits->integerPart;
    if (!digits->decimalPart.isEmpty())
        text += QLatin1Char('.') + digits->decimalPart;
    const double magnitude = text.toDouble();
    return digits->negative ? -magnitude : magnitude;
}

namespace {

// value in thousandths, rounded halves away from zero; nothing when the result
// needs more than four places (-999 to 9999).
std::optional<long long> fourPlaceThousandths(double value)
{
    const double scaled = std::round(value * 1000.0);
    if (!std::isfinite(scaled) || scaled >= 10000.0 || scaled <= -1000.0)
        return std::nullopt;
    return static_cast<long long>(scaled);
}

} // namespace

std::optional<double> thousandthsCutToTenths(double value)
{
    const std::optional<long long> t = fourPlaceThousandths(value);
    if (!t)
        return std::nullopt;
    // Integer division cuts towards zero.
    return static_cast<double>(*t / 100) / 10.0;
}

std::optional<double> thousandthsCutToHundredths(double value)
{
    const std::optional<long long> t = fourPlaceThousandths(value);
    if (!t)
        return std::nullopt;
    return static_cast<double>(*t / 10) / 100.0;
}

} // namespace decimalrounding
