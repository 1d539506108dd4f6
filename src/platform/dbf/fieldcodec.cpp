/*
 * Converts between the raw bytes of one table field and QVariant values, choosing the conversion
 * by the type letter in FieldLayout. Reading goes through decode, which hands numbers, dates and
 * timestamps to small parsers that answer bytes they cannot use with an invalid QVariant. Writing
 * goes through encode, which converts the value, checks its range and then fills the caller's
 * buffer, or returns an error built by valueError. Memo fields take a separate path: the record
 * holds only a block number, and decodeMemo turns the memo's own bytes into text. The caller owns
 * all buffers, and the only state kept between calls is a table of blank strings.
 */
#include "fieldcodec.h"

#include "platform/system/cp1252.h"
#include "platform/system/decimalrounding.h"

#include <QDateTime>

#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dbf::fieldcodec {

namespace {

// Trims blanks and zero bytes at both ends, then tries three parsers from fast to tolerant: digit
// by digit, from_chars on the field itself, and from_chars on a copy with commas replaced. Text
// that fails all three, such as a field filled with asterisks, reads as blank.
QVariant decodeNumber(const char *p, int width)
{
    int begin = 0;
    int end = width;
    while (begin < end && (p[begin] == ' ' || p[begin] == '\0'))
        ++begin;
    while (end > begin && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    // Nothing but padding: an invalid QVariant, so that a blank field is not mistaken for 0.
    if (begin == end)
        return QVariant();
    // from_chars does not accept a leading plus sign, so it is skipped here for both paths below.
    if (p[begin] == '+')
        ++begin;
    // Plain "-123.45": exact integer arithmetic, then one correctly rounded
    // division, the same result as a full parse and much faster.
    {
        // Each of these powers is exactly representable as a double, which the single division
        // below relies on to be correctly rounded.
        static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        int i = begin;
        const bool negative = p[i] == '-';
        if (negative)
            ++i;
        // Unsigned: a long run of digits wraps (it is parsed in full below)
        // instead of overflowing.
        quint64 mantissa = 0;
        int digits = 0;
        // -1 until the point is seen, then the number of digits after it. This also makes a second
        // point end the loop early, so that "1.2.3" does not take the fast path.
        int fraction = -1;
        for (; i < end; ++i) {
            const char c = p[i];
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + quint64(c - '0');
                ++digits;
                if (fraction >= 0)
                    ++fraction;
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        // Fifteen digits stay below 2^53, so the mantissa converts to double without loss.
        // "-123.45" gives mantissa 12345, five digits and fraction 2, hence 12345 / 100, negated
        // at the end. Longer numbers and exponents fall through to the full parse.
        if (i == end && digits > 0 && digits <= 15) {
            double value = double(mantissa);
            if (fraction > 0)
                value /= kPowers[fraction];
            return QVariant(negative ? -value : value);
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(p + begin, p + end, value);
    // from_chars reports success even when it stops early: "12,5" gives 12 with ptr at the comma.
    // Comparing ptr with the end catches that and leads to the second attempt, which reads 12.5.
    if (ec != std::errc() || ptr != p + end) {
        // A decimal comma written by some programs.
        char buffer[32];
        const int n = std::min(end - begin, 31);
        std::memcpy(buffer, p + begin, size_t(n));
        for (int i = 0; i < n; ++i)
            if (buffer[i] == ',')
                buffer[i] = '.';
        const auto [ptr2, ec2] = std::from_chars(buffer, buffer + n, value);
        if (ec2 != std::errc() || ptr2 != buffer + n)
            return QVariant();
    }
    return QVariant(value);
}

// Reads exactly n decimal digits. Any other character, a blank included, gives -1, which callers
// can tell from every real value. There is no overflow check, so n must stay small; the callers
// use 2 and 4.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Reads eight characters as year, month and day, so "20240229" becomes 29 February 2024. Blank
// parts come back from digits as -1 and end in an invalid QVariant, as do impossible dates such as
// "20230229".
QVariant decodeDate(const char *p)
{
    const int y = digits(p, 4);
    const int m = digits(p + 4, 2);
    const int d = digits(p + 6, 2);
    if (y <= 0 || m <= 0 || d <= 0)
        return QVariant();
    const QDate date(y, m, d);
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant decodeDateTime(const char *p)
{
    if (p[0] == ' ')
        return QVariant(); // some writers blank the field with spaces
    const qint32 jd = qint32(readLE32(p));
    const qint32 ms = qint32(readLE32(p + 4));
    // A field blanked with zero bytes, as blank() leaves it, has day 0 and reads as an invalid
    // value.
    if (jd <= 0)
        return QVariant();
    const QDate date = QDate::fromJulianDay(jd);
    // Clamped to the last millisecond of a day, because a QTime outside that range would be
    // invalid.
    const QTime time = QTime::fromMSecsSinceStartOfDay(std::clamp(ms, 0, 86399999));
    return QDateTime(date, time);
}

// Builds the error for a refused value. The subcode also selects the general code: a value that is
// too wide counts as a width error, all other subcodes as a data type error.
Error valueError(const FieldLayout &field, const QVariant &value, const QString &why, int subCode)
{
    return makeError(ErrorKind::InvalidValue, QStringLiteral("FIELDPUT"), QString(),
                     QStringLiteral("Der Wert \"%1\" passt nicht in das Feld %2 (%3).")
                         .arg(value.toString(), field.name, why),
                     0, subCode, subCode == SubCodeValueTooWide ? GenCodeDataWidth : GenCodeDataType,
                     field.name);
}

// Accepts numeric types and text with a point or comma as decimal separator: " 3,5 " gives 3.5.
// Thousands separators are not supported, since "1.234,5" turns into "1.234.5" and is refused.
// Bool is not in the list, so a truth value is not stored as a number.
std::optional<double> toNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

// Lets a numeric field treat empty or blank text as a blank value; toNumber alone would refuse it
// as not a number.
bool isEmptyText(const QVariant &value)
{
    return (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        && value.toString().trimmed().isEmpty();
}

} // namespace

// Text that maps completely is returned from the first conversion. Otherwise each code point is
// converted on its own and yields exactly one byte, so the result has no more bytes than text has
// UTF-16 units.
QByteArray toCodePage(QStringView text)
{
    cp1252::Encoded encoded = cp1252::encodeChecked(text);
    if (encoded.unmappable == 0)
        return std::move(encoded.bytes);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        QString single(text[i]);
        // A surrogate pair is taken as one code point and its second half skipped, so it produces
        // one replacement byte rather than two.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            single.append(text[i + 1]);
            ++i;
        }
        int byte = cp1252::byteFor(cp);
        if (byte < 0) {
            // Compatibility decomposition puts the base letter first and its marks after it, so
            // "Ş" gives "S" followed by a cedilla, and only the first character is kept.
            const QString decomposed = single.normalized(QString::NormalizationForm_KD);
            byte = decomposed.isEmpty() ? -1 : cp1252::byteFor(decomposed.at(0).unicode());
            // Covers both -1 for no mapping and a decomposition that begins with a control
            // character.
            if (byte < 0x20)
                byte = '?';
        }
        bytes.append(char(byte));
    }
    return bytes;
}

namespace {

// Writes number formatted to width and decimals into out (width bytes);
// false, with out unchanged, when it does not fit.
bool writeNumber(double number, int width, int decimals, char *out)
{
    // Plain numbers (no digit beyond the decimals, as most stored values)
    // are formatted from their digits without any text in between.
    char digits[48];
    const char *text = nullptr;
    qsizetype size = 0;
    // Declared out here because text may point into it until the final copy.
    QByteArray slow;
    if (const std::optional<std::uint64_t> exact = decimalrounding::exactDigits(number, decimals)) {
        // The digits are produced from the last to the first, so the buffer is filled backwards
        // from its end. For -12.5 with two decimals the scaled value 1250 gives "0", "5", the
        // point, "2", "1" and the sign: "-12.50".
        char *end = digits + sizeof digits;
        char *p = end;
        std::uint64_t rest = *exact;
        for (int i = 0; i < decimals; ++i) {
            *--p = char('0' + rest % 10);
            rest /= 10;
        }
        if (decimals > 0)
            *--p = '.';
        // Runs at least once, so that a value below 1 keeps a zero before the point: 5 with two
        // decimals becomes "0.05".
        do {
            *--p = char('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        // A negative number that rounds to zero gets no sign, which avoids "-0.00".
        if (number < 0 && *exact != 0)
            *--p = '-';
        text = p;
        size = end - p;
    } else {
        // Half away from zero on the decimal value the caller meant: 2.55 is
        // stored as 2.5499999... and must still become 2.6.
        const std::optional<decimalrounding::Digits> rounded = decimalrounding::round(number, decimals);
        if (!rounded)
            return false;
        slow = (rounded->negative ? "-" : "") + rounded->integerPart.toLatin1();
        if (decimals > 0)
            slow += '.' + rounded->decimalPart.toLatin1();
        text = slow.constData();
        size = slow.size();
    }
    if (size > width) {
        // "-0.5" into three places: the leading zero may go.
        if (size - 1 != width)
            return false;
        if (size >= 2 && text[0] == '0' && text[1] == '.') {
            std::memcpy(out, text + 1, size_t(width));
            return true;
        }
        if (size >= 3 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
            out[0] = '-';
            std::memcpy(out + 1, text + 2, size_t(width - 1));
            return true;
        }
        return false;
    }
    // Right-aligns the number. out is first touched once the text is known to fit, which is what
    // lets encode leave the field alone on an error.
    std::memset(out, ' ', size_t(width - size));
    std::memcpy(out + width - size, text, size_t(size));
    return true;
}

// Writes text into a text field of width bytes, cut and blank padded, when
// every character up to the width has its own byte in the code page (no
// surrogate, no replacement); false otherwise, with the field half written.
bool writeText(const QString &text, int width, char *out)
{
    // Counting in UTF-16 units is enough here, as every accepted unit becomes exactly one byte.
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            out[i] = char(c);
            continue;
        }
        const int byte = cp1252::byteFor(c);
        if (byte < 0)
            return false;
        out[i] = char(byte);
    }
    std::memset(out + n, ' ', size_t(width - n));
    return true;
}

// The value (0 to 10^count - 1) as count digits with leading zeros.
void putDigits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::optional<QByteArray> formatNumber(double number, int width, int decimals)
{
    if (width < 0)
        return std::nullopt;
    // May stay uninitialized: writeNumber fills all width bytes on success, and on failure the
    // array is discarded.
    QByteArray text(width, Qt::Uninitialized);
    if (!writeNumber(number, width, decimals, text.data()))
        return std::nullopt;
    return text;
}

namespace {

// Compares eight bytes at a time and the remainder singly; a width of 20 takes two words and four
// bytes. memcpy allows any alignment of p, and byte order is irrelevant because all bytes of the
// pattern are equal.
bool allBlanks(const char *p, int width)
{
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word != 0x2020202020202020ull)
            return false;
    }
    for (; i < width; ++i)
        if (p[i] != ' ')
            return false;
    return true;
}

// Blank text fields are common (results not computed yet, optional
// entries): they share one string per width instead of each getting its own.
QString blanks(int width)
{
    // Built once on first use. QString is implicitly shared, so returning an entry copies no
    // characters, and a caller that changes its string detaches from the table.
    static const std::array<QString, 256> shared = [] {
        std::array<QString, 256> strings;
        for (int w = 0; w < 256; ++w)
            strings[size_t(w)] = QString(w, QLatin1Char(' '));
        return strings;
    }();
    return width >= 0 && width < 256 ? shared[size_t(width)] : QString(width, QLatin1Char(' '));
}

} // namespace

QVariant decode(const FieldLayout &field, const char *p)
{
    switch (field.type) {
    case 'C':
        if (allBlanks(p, field.width))
            return blanks(field.width);
        return cp1252::decode(QByteArrayView(p, field.width));
    case 'N':
    case 'F':
        return decodeNumber(p, field.width);
    case 'D':
        return decodeDate(p);
    case 'L':
        switch (p[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
        case 'J':
        case 'j':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        default:
            return QVariant();
        }
    case 'I':
        return double(qint32(readLE32(p)));
    case 'B': {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    case 'Y': {
        qint64 v;
        std::memcpy(&v, p, 8);
        // The field holds an integer count of ten-thousandths, so 125000 reads as 12.5.
        return double(v) / 10000.0;
    }
    case 'T':
        return decodeDateTime(p);
    default:
        return QVariant();
    }
}

QVariant decodeMemo(QByteArrayView bytes)
{
    return cp1252::decode(bytes);
}

quint32 memoBlock(const FieldLayout &field, const char *p)
{
    if (field.binaryMemo)
        return readLE32(p);
    // The text form may be padded with blanks or zero bytes on either side. Any other character
    // makes the whole field count as empty.
    quint32 block = 0;
    for (int i = 0; i < field.width; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            block = block * 10 + quint32(p[i] - '0');
        else if (p[i] != ' ' && p[i] != '\0')
            return 0;
    }
    return block;
}

void putMemoBlock(const FieldLayout &field, char *p, quint32 block)
{
    if (field.binaryMemo) {
        writeLE32(p, block);
        return;
    }
    std::memset(p, ' ', size_t(field.width));
    // An empty reference in text form is all blanks, not a "0"; memoBlock reads both as 0.
    if (block == 0)
        return;
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%u", block);
    // Copies the digits without the terminating zero, right-aligned. The field must be at least as
    // wide as the number, which can have up to ten digits.
    std::memcpy(p + field.width - n, buffer, size_t(n));
}

// Binary types are cleared to zero bytes and text types to spaces. A memo field can be either, so
// putMemoBlock decides.
void blank(const FieldLayout &field, char *p)
{
    switch (field.type) {
    case 'I':
    case 'B':
    case 'Y':
    case 'T':
        std::memset(p, 0, size_t(field.width));
        break;
    case 'M':
        putMemoBlock(field, p, 0);
        break;
    default:
        std::memset(p, ' ', size_t(field.width));
    }
}

Status encode(const FieldLayout &field, const QVariant &value, char *p)
{
    if (!value.isValid() || value.isNull()) {
        if (value.typeId() == QMetaType::QString && field.type == 'C') {
            blank(field, p);
            return {};
        }
        blank(field, p);
        return {};
    }
    switch (field.type) {
    case 'C': {
        // Text of the code page (nearly all) goes straight into the field;
        // the rest, half written then, is converted below.
        if (value.typeId() == QMetaType::QString
            && writeText(*static_cast<const QString *>(value.constData()), field.width, p))
            return {};
        const QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("yyyyMMdd"))
                                                                : value.toString();
        // Cutting before the conversion is enough, since no UTF-16 unit yields more than one byte.
        // The result can be shorter than the cut text when surrogate pairs shrink to one byte, and
        // the padding below covers that.
        const QByteArray bytes = toCodePage(QStringView(text).left(field.width));
        const int n = std::min<int>(int(bytes.size()), field.width);
        std::memcpy(p, bytes.constData(), size_t(n));
        std::memset(p + n, ' ', size_t(field.width - n));
        return {};
    }
    case 'N':
    case 'F': {
        if (isEmptyText(value)) {
            blank(field, p);
            return {};
        }
        const std::optional<double> number = toNumber(value);
        if (!number)
            return valueError(field, value, QStringLiteral("keine Zahl"), SubCodeWrongType);
        if (!writeNumber(*number, field.width, field.decimals, p))
            return valueError(field, value,
                              QStringLiteral("höchstens %1 Stellen mit %2 Nachkommastellen")
                                  .arg(field.width)
                                  .arg(field.decimals),
                              SubCodeValueTooWide);
        return {};
    }
    case 'D': {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                blank(field, p);
                return {};
            }
            date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            if (!date.isValid())
                return valueError(field, value, QStringLiteral("kein Datum"), SubCodeWrongType);
        } else {
            return valueError(field, value, QStringLiteral("kein Datum"), SubCodeWrongType);
        }
        // Text that is not a date has already returned an error, so only an invalid QDate or
        // QDateTime arrives here, and it is stored as blank.
        if (!date.isValid()) {
            blank(field, p);
            return {};
        }
        if (date.year() < 1 || date.year() > 9999)
            return valueError(field, value, QStringLiteral("Jahr außerhalb 1 bis 9999"), SubCodeValueTooWide);
        putDigits(p, date.year(), 4);
        putDigits(p + 4, date.month(), 2);
        putDigits(p + 6, date.day(), 2);
        return {};
    }
    case 'L': {
        bool truth = false;
        if (value.typeId() == QMetaType::Bool) {
            // Text is kept out of the numeric branch even when it parses as a number: the integer
            // 2 is true, but the string "2" is refused below.
            truth = value.toBool();
        } else if (std::optional<double> number = toNumber(value); number && value.typeId() != QMetaType::QString) {
            truth = *number != 0;
        } else if (value.typeId() == QMetaType::QString) {
            // Removing the points lets ".T." and ".F." pass as "T" and "F".
            const QString text = value.toString().trimmed().toUpper().remove(QLatin1Char('.'));
            if (text.isEmpty()) {
                blank(field, p);
                return {};
            }
            if (text == u"T" || text == u"J" || text == u"Y" || text == u"TRUE" || text == u"1")
                truth = true;
            else if (text == u"F" || text == u"N" || text == u"FALSE" || text == u"0")
                truth = false;
            else
                return valueError(field, value, QStringLiteral("kein Wahrheitswert"), SubCodeWrongType);
        } else {
            return valueError(field, value, QStringLiteral("kein Wahrheitswert"), SubCodeWrongType);
        }
        p[0] = truth ? 'T' : 'F';
        return {};
    }
    case 'I': {
        const std::optional<double> number = toNumber(value);
        if (!number)
            return valueError(field, value, QStringLiteral("keine Zahl"), SubCodeWrongType);
        const double r = std::round(*number);
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // refused too. Rounding comes first, so 2147483647.4 still fits.
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            return valueError(field, value, QStringLiteral("außerhalb des Bereichs ganzer Zahlen"),
                              SubCodeValueTooWide);
        writeLE32(p, quint32(qint32(r)));
        return {};
    }
    case 'B': {
        const std::optional<double> number = toNumber(value);
        if (!number)
            return valueError(field, value, QStringLiteral("keine Zahl"), SubCodeWrongType);
        std::memcpy(p, &*number, 8);
        return {};
    }
    case 'Y': {
        const std::optional<double> number = toNumber(value);
        // The limit keeps the scaled value inside 64 bits: 9e14 times 10000 is 9e18, just below
        // the maximum of about 9.22e18.
        if (!number || !std::isfinite(*number) || std::fabs(*number) > 9e14)
            return valueError(field, value, QStringLiteral("kein Geldbetrag"), SubCodeWrongType);
        const qint64 v = qint64(std::llround(*number * 10000.0));
        std::memcpy(p, &v, 8);
        return {};
    }
    case 'T': {
        QDateTime dt = value.toDateTime();
        // A plain date is stored as midnight of that day.
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        if (!dt.isValid())
            return valueError(field, value, QStringLiteral("kein Zeitpunkt"), SubCodeWrongType);
        // Day number first, then milliseconds since midnight, the layout decodeDateTime reads.
        // Noon on 1 January 2000 is stored as 2451545 and 43200000.
        writeLE32(p, quint32(qint32(dt.date().toJulianDay())));
        writeLE32(p + 4, quint32(dt.time().msecsSinceStartOfDay()));
        return {};
    }
    default:
        return valueError(field, value, QStringLiteral("Feldtyp nicht beschreibbar"), SubCodeUnsupportedType);
    }
}

} // namespace dbf::fieldcodec
