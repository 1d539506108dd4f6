#include "platform/system/decimalrounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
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

// The program's roundings side by side over the values where they part: the
// one rule (half away from zero on the decimal digits) to one and two
// decimals, and the calculation's rounding to thousandths that then cuts to
// tenths or hundredths. A blank cell (nan) is a value the cut refuses.
TEST(DecimalRounding, TheRoundingsSideBySide)
{
    const double none = std::nan("");
    const struct {
        double value;
        double toTenths;       // roundedValue(value, 1)
        double toHundredths;   // roundedValue(value, 2)
        double cutTenths;      // thousandthsCutToTenths
        double cutHundredths;  // thousandthsCutToHundredths
    } cases[] = {
        {0.0, 0.0, 0.0, 0.0, 0.0},
        {2.55, 2.6, 2.55, 2.5, 2.55},            // a decimal half, stored a hair below it
        {2.45, 2.5, 2.45, 2.4, 2.45},
        {2.25, 2.3, 2.25, 2.2, 2.25},
        {2.675, 2.7, 2.68, 2.6, 2.67},
        {2.674, 2.7, 2.67, 2.6, 2.67},
        {1.005, 1.0, 1.01, 1.0, 1.0},
        {1.0049999999, 1.0, 1.0, 1.0, 1.0},      // a real digit below the half: no rule rounds it up
        {1.1499999999999999, 1.2, 1.15, 1.1, 1.15},
        {2.69999999, 2.7, 2.7, 2.7, 2.7},        // the cut first rounds to thousandths
        {2.76, 2.8, 2.76, 2.7, 2.76},
        {2.75, 2.8, 2.75, 2.7, 2.75},
        {2.7996, 2.8, 2.8, 2.8, 2.8},
        {4.45, 4.5, 4.45, 4.4, 4.45},
        {5.0 / 3, 1.7, 1.67, 1.6, 1.66},
        {8.0 / 3, 2.7, 2.67, 2.6, 2.66},
        {0.05, 0.1, 0.05, 0.0, 0.05},
        {-0.05, -0.1, -0.05, 0.0, -0.05},
        {-0.55, -0.6, -0.55, -0.5, -0.55},
        {-2.675, -2.7, -2.68, none, none},       // thousandths of five places
        {9.9994, 10.0, 10.0, 9.9, 9.99},
        {9.9996, 10.0, 10.0, none, none},
        {6.0, 6.0, 6.0, 6.0, 6.0},
    };
    const auto expectSame = [](std::optional<double> actual, double expected, const char *what) {
        if (std::isnan(expected)) {
            EXPECT_FALSE(actual.has_value()) << what;
            return;
        }
        ASSERT_TRUE(actual.has_value()) << what;
        EXPECT_EQ(*actual, expected) << what;
        EXPECT_FALSE(std::signbit(*actual) && *actual == 0) << what << ": negative zero";
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << std::setprecision(17) << c.value);
        expectSame(decimalrounding::roundedValue(c.value, 1), c.toTenths, "to tenths");
        expectSame(decimalrounding::roundedValue(c.value, 2), c.toHundredths, "to hundredths");
        expectSame(decimalrounding::thousandthsCutToTenths(c.value), c.cutTenths, "cut to tenths");
        expectSame(decimalrounding::thousandthsCutToHundredths(c.value), c.cutHundredths, "cut to hundredths");
    }
}

// A value that holds no digit beyond the decimals comes back as it is.
TEST(DecimalRounding, ANumberOfTheFieldsDecimalsIsItsOwnRounding)
{
    for (const double v : {0.1, 2.3, 6.0, 12345678.91, -0.7, 1e15})
        EXPECT_EQ(decimalrounding::roundedValue(v, 2), v) << v;
    EXPECT_FALSE(std::signbit(decimalrounding::roundedValue(-0.0, 2)));
    EXPECT_FALSE(std::signbit(decimalrounding::roundedValue(-0.004, 2)));
    EXPECT_TRUE(std::isinf(decimalrounding::roundedValue(std::numeric_limits<double>::infinity(), 2)));
}

} // namespace
