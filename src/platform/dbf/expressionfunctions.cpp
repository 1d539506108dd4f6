/*
 * Implements the text, number and date functions of the expression language as stateless free
 * functions. The trims and cuts return views into the caller's buffer, so that text must outlive
 * the result, while case mapping, STR, the date texts and padding build new strings. Count
 * arguments of the cuts go through wholeCount before they are used as positions, and both case
 * functions share the mapChars loop. Input without a usable result gives a fixed substitute such
 * as zero, blanks, asterisks or a null date instead of an error.
 */
#include "expressionfunctions.h"

#include "platform/system/decimalrounding.h"

#include <algorithm>
#include <cmath>

namespace dbf::xbase {

namespace {

char16_t upperChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    // 0xF7 is the division sign, which has no capital; shifting it by 0x20 would turn it into the
    // multiplication sign 0xD7. ß at 0xDF lies just below the range and stays unchanged.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char16_t(c - 0x20);
    switch (c) {
    case 0xFF: return 0x178;  // ÿ -> Ÿ
    case 0x161: return 0x160; // š -> Š
    case 0x153: return 0x152; // œ -> Œ
    case 0x17E: return 0x17D; // ž -> Ž
    default: return c;
    }
}

char16_t lowerChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 0x20);
    switch (c) {
    case 0x178: return 0xFF;
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    default: return c;
    }
}

template <typename Map>
QString mapChars(QStringView text, Map map)
{
    // The buffer starts uninitialised, which works because the loop fills it completely. map must
    // return exactly one code unit per unit read, and that keeps the length.
    QString result(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = map(in[i]);
    return result;
}

// Numeric arguments of the text functions count whole characters; the
// fraction is dropped as the xBase engines do.
qsizetype wholeCount(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // where its conversion to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Capping before the cast keeps it defined for huge values and leaves room for the additions
    // in substr.
    if (value > 1e9)
        return qsizetype(1000000000);
    if (value < -1e9)
        return qsizetype(-1000000000);
    return qsizetype(std::trunc(value));
}

} // namespace

QString upper(QStringView text) { return mapChars(text, upperChar); }

QString lower(QStringView text) { return mapChars(text, lowerChar); }

QStringView rtrim(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end);
}

QStringView ltrim(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == u' ')
        ++begin;
    return text.sliced(begin);
}

QStringView substr(QStringView text, double start, double count, bool hasCount)
{
    const qsizetype length = text.size();
    qsizetype position = wholeCount(start);
    // With "ABCDE", start 2 becomes index 1 and start -2 becomes -2 + 5 = 3, giving "DE". Start -9
    // lands at -4 and is pulled to 0, so the whole text remains.
    if (position < 0) {
        position += length;
        if (position < 0)
            position = 0;
    } else if (position > 0) {
        --position;
    }
    if (position >= length)
        return {};
    qsizetype size = length - position;
    // With "ABCDE", start 4 and count 10, two characters are left after the start, so the minimum
    // is 2. A negative count makes size negative and ends in the empty text below.
    if (hasCount)
        size = std::min(size, wholeCount(count));
    if (size <= 0)
        return {};
    return text.sliced(position, size);
}

QStringView left(QStringView text, double count)
{
    const qsizetype n = wholeCount(count);
    if (n <= 0)
        return {};
    return text.first(std::min(n, text.size()));
}

QStringView right(QStringView text, double count)
{
    const qsizetype n = wholeCount(count);
    if (n <= 0)
        return {};
    return text.last(std::min(n, text.size()));
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

double powerOfTen(int exponent)
{
    return exponent >= 0 && exponent < 16 ? kPowersOfTen[exponent] : std::pow(10.0, exponent);
}

} // namespace

QString str(double number, int width, int decimals)
{
    if (width < 1)
        width = 10;
    if (decimals < 0)
        decimals = 0;
    const auto overflow = [width] { return QString(width, QLatin1Char('*')); };
    if (!std::isfinite(number))
        return overflow();
    const double rounded = decimalrounding::roundedValue(number, decimals);
    // The product can miss the whole number by a tiny fraction, so it is rounded again before the
    // cast. A rounded value of -3.5 with one decimal gives 35; the sign is added later.
    const double scaled = std::round(std::fabs(rounded) * powerOfTen(decimals));
    // This limit also bounds the buffer below: at most 16 digits, a point and a sign. In the Qt
    // branch a negative zero is replaced by 0.0 so that no minus is printed.
    if (decimals > 15 || scaled >= 9e15) {
        // Beyond exact integers: let Qt print it.
        QString digits = QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
        return digits.size() > width ? overflow() : digits.rightJustified(width, QLatin1Char(' '));
    }
    // Digits of the scaled whole number, from the right, with the point
    // after the decimals; this runs for every record of an index on STR().
    char16_t buffer[40];
    int position = 40;
    auto units = static_cast<unsigned long long>(scaled);
    // A value that rounds to zero gets no minus: -0.001 with two decimals prints as 0.00.
    const bool negative = rounded < 0 && units != 0;
    int produced = 0;
    // The loop runs until at least one digit stands before the point. For 0.05 with two decimals
    // it writes 5 and 0, then the point, then one more 0, although units is already zero.
    while (true) {
        buffer[--position] = char16_t(u'0' + units % 10);
        units /= 10;
        ++produced;
        if (decimals > 0 && produced == decimals)
            buffer[--position] = u'.';
        if (units == 0 && produced > decimals)
            break;
    }
    if (negative)
        buffer[--position] = u'-';
    const int length = 40 - position;
    if (length > width)
        return overflow();
    QString result(width, QLatin1Char(' '));
    std::copy(buffer + position, buffer + 40, reinterpret_cast<char16_t *>(result.data()) + (width - length));
    return result;
}

double val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    const qsizetype begin = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool anyDigit = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        anyDigit = true;
        ++i;
    }
    qsizetype end = i;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            anyDigit = true;
            ++i;
        }
        end = i;
    }
    // Without a digit, a lone sign or point ends here with 0. The scan knows no exponent, so "1e5"
    // gives 1.
    if (!anyDigit)
        return 0;
    QStringView number = text.sliced(begin, end - begin);
    if (number.endsWith(u'.'))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

QString dtos(const QDate &date)
{
    // Years outside 1 to 9999 count as blank, because the text must stay eight characters wide to
    // sort by date.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString(8, QLatin1Char(' '));
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString dtoc(const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QStringLiteral("  .  .    ");
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate ctod(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    int parts[3] = {0, 0, 0};
    int digitCounts[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : trimmed) {
        if (c == u'.') {
            if (++part > 2)
                return {};
        } else if (c >= u'0' && c <= u'9') {
            // The limit of four digits also keeps the accumulated part at 9999 or less, so the int
            // cannot overflow.
            if (++digitCounts[part] > 4)
                return {};
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
        } else {
            return {};
        }
    }
    // A blank text skips the loop and is refused here, since part is still 0. " 1.2.2024 " passes
    // with the parts 1, 2 and 2024, whereas "1.2.24" fails on the year.
    if (part != 2 || digitCounts[0] < 1 || digitCounts[0] > 2 || digitCounts[1] < 1
        || digitCounts[1] > 2 || digitCounts[2] != 4)
        return {};
    const QDate date(parts[2], parts[1], parts[0]);
    return date.isValid() ? date : QDate();
}

QString padRight(QStringView text, int length, QChar fill)
{
    if (length <= 0)
        return {};
    if (text.size() >= length)
        return text.first(length).toString();
    QString result = text.toString();
    result.append(QString(length - text.size(), fill));
    return result;
}

QString padLeft(QStringView text, int length, QChar fill)
{
    if (length <= 0)
        return {};
    // The xBase engines keep the left end of a text that is too long.
    if (text.size() >= length)
        return text.first(length).toString();
    QString result(length - text.size(), fill);
    result.append(text);
    return result;
}

bool isBlankText(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace dbf::xbase
