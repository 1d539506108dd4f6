#include "platform/system/decimalrounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Rounding on the decimal digits a value holds, half away from zero.
TEST(DecimalRounding, RoundsTheDigitsTheValueHolds)
{
    const struct {
        double value;
        int decimals;
        const char *expected;  // nullptr: not finite
    } cases[] = {
        {2.675, 2, "2.68"},           {2.55, 1, "2.6"},           {2.25, 1, "2.3"},
        {-2.25, 1, "-2.3"},           {0.125, 2, "0.13"},         {-0.004, 2, "0.00"},
        {-0.005, 2, "-0.01"},         {9.995, 2, "10.00"},        {999.5, 0, "1000"},
        {555525525, 6, "555525525.000000"}, {12345678.91, 2, "12345678.91"},
        {0.1 + 0.2, 1, "0.3"},        {1.15 * 3 / 3, 1, "1.2"},   {1.1499999999999999, 1, "1.2"},
        {555525525.0000001, 6, "555525525.000000"}, {12345678901234.567, 2, "12345678901234.57"},
        {1e20, 0, "100000000000000000000"}, {0, 0, "0"},        {-0.0, 1, "0.0"},
        {std::numeric_limits<double>::infinity(), 2, nullptr}, {std::nan(""), 2, nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<decimalrounding::Digits> d = decimalrounding::round(c.value, c.decimals);
        if (!c.expected) {
            EXPECT_FALSE(d.has_value()) << c.value;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.value;
        QString text = (d->negative ? QStringLiteral("-") : QString()) + d->integerPart;
        if (c.decimals > 0)
            text += QLatin1Char('.') + d->decimalPart;
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value;
        EXPECT_EQ(decimalrounding::roundedValue(c.value, c.decimals), text.toDouble()) << c.value;
    }
}

} // namespace
