// Windows code page 1252, the text encoding of the tables, INI files and
// transfer files of this program. Every byte decodes; the five bytes that
// the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same number, as Windows does, so that a decode
// followed by an encode gives back the same bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace cp1252 {

// Decodes Windows-1252 bytes to Unicode. Never fails.
QString decode(QByteArrayView bytes);

// Result of an encode: the bytes, and how many characters had no place in
// the code page (each of them became "?").
struct Encoded {
    QByteArray bytes;
    int unmappable = 0;
};

// Encodes Unicode text to Windows-1252. Characters outside the code page
// become "?" and are counted in Encoded::unmappable.
Encoded encodeChecked(QStringView text);

// Encodes like encodeChecked and drops the count, for callers that accept "?".
QByteArray encode(QStringView text);

// True when every character of text has a place in the code page.
bool canEncode(QStringView text);

// Text brought in from outside (workbooks, UTF-8 files) made storable:
// every character that has no place in the code page becomes its nearest
// letter (an accent or cedilla dropped, "ł" to "l", "ı" to "i"), never "?"
// unless there is no such letter. Characters of the code page stay.
QString bestFit(QStringView text);

// The code-page byte of one character, or -1 when it has none.
int byteFor(char32_t codePoint);

// The Unicode character of one byte.
char16_t charFor(unsigned char byte);

} // namespace cp1252
