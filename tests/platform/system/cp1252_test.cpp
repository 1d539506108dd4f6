/*
 * Checks the conversion between QString and Windows-1252 bytes in both directions. One table of
 * texts goes through encodeChecked and decode and must come out exactly, and a loop over the 256
 * byte values demands that decoding and encoding lose nothing. A second table holds texts with
 * characters the code page lacks, which the encoder must replace, count and have canEncode turn
 * down. Both tables feed parameterised tests, so a failing row shows up under its own name.
 */
#include "platform/system/cp1252.h"

#include <gtest/gtest.h>

namespace {

struct CodecCase {
    const char *name;
    QString text;
    QByteArray bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodecCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const CodecCase &c, std::ostream *os) { *os << c.name; }

class Cp1252RoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Cp1252RoundTrip, EncodesAndDecodes)
{
    const CodecCase &c = GetParam();
    cp1252::Encoded encoded = cp1252::encodeChecked(c.text);
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(encoded.unmappable, 0);
    EXPECT_EQ(cp1252::decode(c.bytes), c.text);
}

// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores. Some byte literals are split because a hex escape swallows each hex digit that
// follows: "\xDFe" would be read as one escape, while "\xDF" "e" is two bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252RoundTrip,
    ::testing::Values(
        CodecCase{"ascii", QStringLiteral("Klasse 9a"), QByteArray("Klasse 9a")},
        CodecCase{"umlauts", QString::fromUtf8("ÄÖÜäöü"), QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC")},
        CodecCase{"sharp_s", QString::fromUtf8("Grüße"), QByteArray("Gr\xFC\xDF" "e")},
        CodecCase{"euro", QString::fromUtf8("5 €"), QByteArray("5 \x80")},
        CodecCase{"quotes_and_dashes", QString::fromUtf8("„a“ – b — ‚c‘ …"),
                  QByteArray("\x84" "a\x93 \x96 b \x97 \x82" "c\x91 \x85")},
        CodecCase{"high_block_letters", QString::fromUtf8("ŠšŽžŒœŸƒ"),
                  QByteArray("\x8A\x9A\x8E\x9E\x8C\x9C\x9F\x83")},
        CodecCase{"high_block_signs", QString::fromUtf8("†‡ˆ‰‹›•˜™"),
                  QByteArray("\x86\x87\x88\x89\x8B\x9B\x95\x98\x99")},
        CodecCase{"latin1_upper_half", QString::fromUtf8("é à ç ñ ° § µ"),
                  QByteArray("\xE9 \xE0 \xE7 \xF1 \xB0 \xA7 \xB5")},
        CodecCase{"empty", QString(), QByteArray()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cp1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    cp1252::Encoded back = cp1252::encodeChecked(cp1252::decode(all));
    EXPECT_EQ(back.bytes, all);
    EXPECT_EQ(back.unmappable, 0);
}

TEST(Cp1252, UnassignedBytesDecodeToControlCharacters)
{
    // The code page assigns no character to these five bytes. Each maps to the code point of the
    // same value, 0x81 to U+0081, which lets them pass the round trip over all byte values.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(cp1252::charFor(b), char16_t(b)) << int(b);
}

struct UnmappableCase {
    const char *name;
    QString text;
    QByteArray bytes;
    int unmappable;
};

void PrintTo(const UnmappableCase &c, std::ostream *os) { *os << c.name; }

class Cp1252Unmappable : public ::testing::TestWithParam<UnmappableCase> {};

TEST_P(Cp1252Unmappable, BecomesQuestionMarkAndIsReported)
{
    const UnmappableCase &c = GetParam();
    cp1252::Encoded encoded = cp1252::encodeChecked(c.text);
    EXPECT_EQ(encoded.bytes, c.bytes);
    // The count is of lost characters only: in "Gülşen Ağa" the ü still becomes 0xFC, while ş and
    // ğ are replaced, giving 2.
    EXPECT_EQ(encoded.unmappable, c.unmappable);
    EXPECT_FALSE(cp1252::canEncode(c.text));
}

// The last row shows that U+0080 does not turn into byte 0x80, since that byte stands for the euro
// sign.
INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252Unmappable,
    ::testing::Values(
        UnmappableCase{"polish", QString::fromUtf8("Łukasz"), QByteArray("?ukasz"), 1},
        UnmappableCase{"turkish", QString::fromUtf8("Gülşen Ağa"), QByteArray("G\xFCl?en A?a"), 2},
        UnmappableCase{"cyrillic", QString::fromUtf8("Иван"), QByteArray("????"), 4},
        // One character outside the basic plane is one "?", not two.
        UnmappableCase{"emoji", QString::fromUtf8("a😀b"), QByteArray("a?b"), 1},
        UnmappableCase{"latin1_controls_of_high_block", QString(QChar(0x80)), QByteArray("?"), 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
