/*
 * Checks the percentage and stopwatch texts of a progress display, including inputs for which
 * there is nothing to show.
 */
#include "ui/core/progresssteps.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressSteps, PercentOfTheCount)
{
    EXPECT_EQ(progressPercent(0, 10), 1);  // the bar's lowest position
    EXPECT_EQ(progressPercent(25, 100), 25);
    // More steps than announced stop at 100.
    EXPECT_EQ(progressPercent(150, 100), 100);
    EXPECT_EQ(progressPercent(1, 3), 33);
    EXPECT_FALSE(progressPercent(5, 0).has_value());  // no count: busy, no division
    EXPECT_EQ(percentLabel(37), QStringLiteral("37 %"));
}

TEST(ProgressSteps, StopwatchStyles)
{
    // Style 0 reads the third argument, the other styles the second. Style 2 cuts to whole
    // minutes, so 119 seconds are still 1, and style 3 shows them with two decimals.
    EXPECT_EQ(*timerDisplay(0, 0, 3600 + 2 * 60 + 3), QStringLiteral("01:02:03"));
    EXPECT_EQ(*timerDisplay(1, 90.7, 0), QStringLiteral("90"));
    EXPECT_EQ(*timerDisplay(2, 59.9, 0), QStringLiteral("0"));
    EXPECT_EQ(*timerDisplay(2, 60, 0), QStringLiteral("1"));
    EXPECT_EQ(*timerDisplay(2, 119, 0), QStringLiteral("1"));
    EXPECT_EQ(*timerDisplay(3, 90, 0), QStringLiteral("1,50"));
    EXPECT_FALSE(timerDisplay(4, 1, 0).has_value());
}

}  // namespace
