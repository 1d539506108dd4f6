/*
 * Checks that a number becomes a seven-digit text with leading zeros, and that numbers outside 0
 * to 9999999 give empty text.
 */
#include "domain/barcodes.h"

#include <gtest/gtest.h>

namespace {

TEST(Barcodes, SevenDigitText)
{
    const struct {
        qint64 number;
        const char *text;
    } cases[] = {{0, "0000000"}, {42, "0000042"}, {300, "0000300"}, {9999999, "9999999"}, {10000000, ""}, {-1, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(domain::MAKEBARCODES(c.number), QString::fromLatin1(c.text)) << c.number;
}

} // namespace
