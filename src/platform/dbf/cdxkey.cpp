/*
 * Turns text, numbers, dates and truth values into index keys and reads numbers and dates back.
 * Dates go through the numeric conversion both ways, so its encoder and decoder must change
 * together.
 */
#include "cdxkey.h"

#include "platform/system/cp1252.h"
#include "platform/system/germancollation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace dbf {

QByteArray cdxCharacterKeyFromBytes(QByteArrayView bytes, int length)
{
    QByteArray key(length, Qt::Uninitialized);
    const qsizetype taken = std::min<qsizetype>(bytes.size(), length);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (taken > 0)
        std::memcpy(key.data(), bytes.data(), size_t(taken));
    std::memset(key.data() + taken, ' ', size_t(length - taken));
    return key;
}

QByteArray cdxCharacterKey(const QString &text, int length)
{
    return cdxCharacterKeyFromBytes(cp1252::encode(text), length);
}

QByteArray cdxNumericKey(double value)
{
    if (value == 0.0)
        value = 0.0; // -0 and +0 share one key
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // 1.0 (3FF0...) becomes BFF0... and -1.0 (BFF0...) becomes 400FFF..., so -1.0 sorts first.
    if (bits & 0x8000000000000000ull)
        bits = ~bits;
    else
        bits |= 0x8000000000000000ull;
    QByteArray key(8, '\0');
    // Filled from the back, so the most significant byte lands in key[0] on any host.
    for (int i = 7; i >= 0; --i) {
        key[i] = char(bits & 0xFF);
        bits >>= 8;
    }
    return key;
}

QByteArray cdxDateKey(const QDate &date)
{
    return cdxNumericKey(date.isValid() ? double(date.toJulianDay()) : 0.0);
}

QByteArray cdxLogicalKey(bool value)
{
    return value ? QByteArray("T") : QByteArray("F");
}

double cdxNumberFromKey(QByteArrayView key)
{
    if (key.size() != 8)
        return 0.0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | std::uint8_t(key[i]);
    // In a key the set top bit means zero or above, the reverse of the IEEE sign.
    if (bits & 0x8000000000000000ull)
        bits &= ~0x8000000000000000ull;
    else
        bits = ~bits;
    return std::bit_cast<double>(bits);
}

QDate cdxDateFromKey(QByteArrayView key)
{
    const double day = cdxNumberFromKey(key);
    if (day <= 0.0)
        return {};
    return QDate::fromJulianDay(qint64(day));
}

int cdxComparePrefix(CdxKeyType type, QByteArrayView key, QByteArrayView value)
{
    // "ABC" sought with "AB" is cut to "AB" and matches; a key shorter than the value stays whole.
    if (key.size() > value.size())
        key = key.first(value.size());
    return cdxCompareKeys(type, key, value);
}

char cdxKeyTypeLetter(CdxKeyType type)
{
    switch (type) {
    case CdxKeyType::Character: return 'C';
    case CdxKeyType::Numeric: return 'N';
    case CdxKeyType::Date: return 'D';
    case CdxKeyType::Logical: return 'L';
    }
    return 'C';
}

} // namespace dbf
