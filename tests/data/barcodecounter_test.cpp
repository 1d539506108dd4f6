#include "data/barcodecounter.h"

#include <gtest/gtest.h>

namespace {

TEST(BarcodeCounterRules, NextNumber)
{
    EXPECT_EQ(data::nextBarcodeNumber(0), 1);
    EXPECT_EQ(data::nextBarcodeNumber(41), 42);
    EXPECT_EQ(data::nextBarcodeNumber(9999998), 9999999);
    EXPECT_EQ(data::nextBarcodeNumber(9999999), std::nullopt);
    EXPECT_EQ(data::nextBarcodeNumber(-3), 1);
}

TEST(BarcodeCounterRules, ResetNeverLowersTheCounter)
{
    struct Case {
        qint64 barnr;
        qint64 top;
        int expected;
    } cases[] = {
        {0, 0, 0},           {0, 1234, 1234},           {1500, 1234, 1500},
        {1234, 1234, 1234},  {5, 12345678, 9999999},    {-1, -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::counterAfterReset(c.barnr, c.top), c.expected) << c.barnr << " " << c.top;
}

} // namespace
