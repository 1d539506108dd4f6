#include "cp1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QList>

namespace cp1252 {

namespace {

// 0x80..0x9F: the block where Windows-1252 differs from Latin-1.
constexpr char16_t kHighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

char16_t charFor(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControlBlock[byte - 0x80];
    return byte;
}

int byteFor(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlBlock[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

QString decode(QByteArrayView bytes)
{
    // Latin-1 is Windows-1252 but for the block 0x80..0x9F; Qt's Latin-1
    // conversion is vectorised, and the table reads decode whole records.
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    QChar *out = nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Eight bytes at a time: most texts hold no byte of 0x80..0x9F
        // (a byte b is one when b & 0xE0 == 0x80).
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const std::uint64_t marked = (word & 0xE0E0E0E0E0E0E0E0ull) ^ 0x8080808080808080ull;
            if (((marked - 0x0101010101010101ull) & ~marked & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const qsizetype end = std::min(size, i + 8);
        for (; i < end; ++i) {
            if (p[i] >= 0x80 && p[i] <= 0x9F) {
                if (!out)
                    out = text.data();
                out[i] = QChar(kHighControlBlock[p[i] - 0x80]);
            }
        }
    }
    return text;
}

Encoded encodeChecked(QStringView text)
{
    Encoded result;
    // One byte per code unit at most; index keys encode texts by the million.
    result.bytes.resize(text.size());
    char *out = result.bytes.data();
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = in[i];
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            *out++ = char(cp); // Latin-1 outside 0x80..0x9F is its own byte
            continue;
        }
        // A surrogate pair is one character outside the code page: one "?".
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        int byte = byteFor(cp);
        if (byte < 0) {
            ++result.unmappable;
            byte = '?';
        }
        *out++ = char(byte);
    }
    result.bytes.truncate(out - result.bytes.constData());
    return result;
}

QByteArray encode(QStringView text)
{
    return encodeChecked(text).bytes;
}

namespace {

// Letters that carry their mark inside the glyph, so no decomposition
// separates it.
QString barredLetter(char32_t c)
{
    switch (c) {
    case 0x0141: return QStringLiteral("L");  // Ł
    case 0x0142: return QStringLiteral("l");  // ł
    case 0x0110: return QStringLiteral("D");  // Đ
    case 0x0111: return QStringLiteral("d");  // đ
    case 0x0126: return QStringLiteral("H");  // Ħ
    case 0x0127: return QStringLiteral("h");  // ħ
    case 0x0131: return QStringLiteral("i");  // ı
    case 0x0166: return QStringLiteral("T");  // Ŧ
    case 0x0167: return QStringLiteral("t");  // ŧ
    case 0x0132: return QStringLiteral("IJ"); // Ĳ
    case 0x0133: return QStringLiteral("ij"); // ĳ
    case 0x0138: return QStringLiteral("k");  // ĸ
    case 0x014A: return QStringLiteral("N");  // Ŋ
    case 0x014B: return QStringLiteral("n");  // ŋ
    case 0x0180: return QStringLiteral("b");  // ƀ
    case 0x0197: return QStringLiteral("I");  // Ɨ
    case 0x01B5: return QStringLiteral("Z");  // Ƶ
    case 0x01B6: return QStringLiteral("z");  // ƶ
    case 0x0218: return QStringLiteral("S");  // Ș (also by decomposition)
    case 0x0219: return QStringLiteral("s");
    case 0x021A: return QStringLiteral("T");
    case 0x021B: return QStringLiteral("t");
    case 0x2010: case 0x2011: case 0x2012: case 0x2015: case 0x2212: return QStringLiteral("-");
    case 0x2032: return QStringLiteral("'");
    case 0x2033: return QStringLiteral("\"");
    case 0x00A0: return QStringLiteral(" ");
    default: return QString();
    }
}

} // namespace

QString bestFit(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (byteFor(c) >= 0) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        if (const QString barred = barredLetter(c); !barred.isEmpty()) {
            out += barred;
            continue;
        }
        // The compatibility decomposition splits "ş" into "s" and its
        // cedilla, "ǆ" into "dž"; the marks are dropped, the rest fitted again.
        const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
        QString fitted;
        bool any = false;
        for (const char32_t d : decomposed.toUcs4()) {
            const QChar::Category category = QChar::category(d);
            if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                || category == QChar::Mark_Enclosing)
                continue;
            if (byteFor(d) >= 0) {
                fitted += QString::fromUcs4(&d, 1);
                any = true;
            } else if (const QString b = barredLetter(d); !b.isEmpty()) {
                fitted += b;
                any = true;
            } else {
                fitted += QLatin1Char('?');
            }
        }
        out += any ? fitted : QStringLiteral("?");
    }
    return out;
}

bool canEncode(QStringView text)
{
    return encodeChecked(text).unmappable == 0;
}

} // namespace cp1252
