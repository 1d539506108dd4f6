// Index keys as the FoxPro compound index format stores them.
//
// A key has the fixed length of its tag. Character keys are the
// Windows-1252 bytes of the key value, padded with blanks; they compare in
// the program's German order (an umlaut directly after its base letter).
// Numeric and date keys are eight bytes: the IEEE double in big-endian
// order with the sign bit flipped for values >= 0 and every bit inverted for
// negative values, so that comparing the bytes as unsigned numbers orders
// the values; a date is stored as its Julian day number, a blank date as 0.
// Logical keys are the single byte "T" or "F". Non-character keys compare
// byte by byte.
//
// In the compact leaves trailing pad bytes are not stored: blanks for
// character keys, zero bytes for the others.
#pragma once

#include "platform/system/germancollation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <algorithm>
#include <cstring>

namespace dbf {

enum class CdxKeyType { Character, Numeric, Date, Logical };

// The byte that pads keys of this type and that the leaves leave out at the end.
constexpr char cdxPadByte(CdxKeyType type) { return type == CdxKeyType::Character ? ' ' : '\0'; }

// Key of a text: Windows-1252 bytes, cut or padded with blanks to length.
QByteArray cdxCharacterKey(const QString &text, int length);
// Key of raw Windows-1252 bytes, cut or padded with blanks to length.
QByteArray cdxCharacterKeyFromBytes(QByteArrayView bytes, int length);
// Eight-byte ordered key of a number; -0 gives the key of 0.
QByteArray cdxNumericKey(double value);
// Eight-byte key of a date (its Julian day number); a null date gives the key of 0.
QByteArray cdxDateKey(const QDate &date);
// "T" or "F".
QByteArray cdxLogicalKey(bool value);

// The number an eight-byte numeric or date key stands for; 0 for a key of
// another length.
double cdxNumberFromKey(QByteArrayView key);
// The date of a date key; a null date for the key of 0.
QDate cdxDateFromKey(QByteArrayView key);

// Compares two keys of one tag: negative, 0 or positive. Character keys in
// German order, the others byte by byte; a key that is a prefix of the
// other comes first.
inline int cdxCompareKeys(CdxKeyType type, QByteArrayView a, QByteArrayView b)
{
    if (type == CdxKeyType::Character)
        return germancollation::compareBytes(a, b);
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.data(), b.data(), size_t(common));
        if (c != 0)
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Compares the first value.size() bytes of key with value, as seeks do:
// negative when the key sorts before the value, 0 when it begins with it.
int cdxComparePrefix(CdxKeyType type, QByteArrayView key, QByteArrayView value);

// Type name for messages and tests ("C", "N", "D", "L").
char cdxKeyTypeLetter(CdxKeyType type);

} // namespace dbf
