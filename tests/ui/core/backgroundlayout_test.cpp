/*
 * Checks the arithmetic behind painting a window background: placing tiles and bitmaps, colour
 * ramps and gradients, and the position and shadow of a text. The functions are called with plain
 * numbers and rectangles, so no window is needed.
 */
#include "ui/core/backgroundlayout.h"

#include <gtest/gtest.h>

using namespace background;

// Three columns and three rows are needed for 250 by 120, and the last tiles reach beyond the
// edge. A tile width of zero gives an empty list.
TEST(BackgroundLayout, TilesCoverTheAreaColumnByColumn)
{
    const QList<QPoint> tiles = tilePositions(250, 120, 100, 50);
    ASSERT_EQ(tiles.size(), 9);
    EXPECT_EQ(tiles.first(), QPoint(0, 0));
    EXPECT_EQ(tiles[1], QPoint(0, 50));
    EXPECT_EQ(tiles.last(), QPoint(200, 100));
    EXPECT_TRUE(tilePositions(250, 120, 0, 50).isEmpty());
}

// The halves are rounded down before subtracting: 150 - 50 = 100 and 100 - 25 = 75. One side that
// is too large is enough for stretching, so 400 by 10 fills the whole client area.
TEST(BackgroundLayout, CentredBitmapSitsInTheMiddleOrIsStretched)
{
    const Rect client{0, 0, 300, 200};
    const Placement small = centredPlacement(client, 101, 51);
    EXPECT_FALSE(small.stretched);
    EXPECT_EQ(small.target, (Rect{100, 75, 201, 126}));
    const Placement wide = centredPlacement(client, 400, 10);
    EXPECT_TRUE(wide.stretched);
    EXPECT_EQ(wide.target, client);
}

struct RampCase {
    int parameter;
    int line;
    int lineCount;
    int component;
};

class RampTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(RampTest, Component)
{
    const RampCase c = GetParam();
    EXPECT_EQ(rampComponent(c.parameter, c.line, c.lineCount), c.component);
}

INSTANTIATE_TEST_SUITE_P(Cases, RampTest,
                         ::testing::Values(RampCase{128, 1, 601, 255}, RampCase{128, 600, 601, 0},
                                           RampCase{128, 598, 601, 1}, RampCase{200, 5, 601, 0},
                                           RampCase{200, 6, 601, 255}, RampCase{200, 600, 601, 145},
                                           RampCase{-100, 601, 601, 200}, RampCase{300, 7, 601, 300 & 0xFF},
                                           RampCase{-200, 1, 601, (-111) & 0xFF}));

// Negative values count from the right or bottom edge, so -10 becomes 790 and 590, and a left of
// -200 becomes 600. Positive values are used as they stand. A null pointer leaves the earlier
// placement unchanged.
TEST(BackgroundLayout, TextRectangleCountsFromTheEdges)
{
    Rect placement;
    const WINRECT corner{std::nullopt, std::nullopt, -10, -10};
    SETRC(&corner, placement);
    EXPECT_EQ(placement, (Rect{0, 0, -10, -10}));
    EXPECT_EQ(textRectangle({0, 0, 800, 600}, placement), (Rect{0, 0, 790, 590}));
    EXPECT_EQ(textRectangle({0, 0, 800, 600}, Rect{}), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(textRectangle({0, 0, 800, 600}, Rect{-200, -50, 100, 30}), (Rect{600, 550, 100, 30}));
    SETRC(nullptr, placement);
    EXPECT_EQ(placement, (Rect{0, 0, -10, -10}));
}

// Font heights come in as negative numbers, and even a height of 0 gives an offset of 1.
TEST(BackgroundLayout, ShadowOffsetGrowsWithTheFont)
{
    EXPECT_EQ(shadowOffset(-11), 1);
    EXPECT_EQ(shadowOffset(-53), 2);
    EXPECT_EQ(shadowOffset(0), 1);
}

// Red sits in the lowest byte and green in the next, so a green of 1 counts 256.
TEST(BackgroundLayout, ColourReferences)
{
    EXPECT_EQ(colorReference({255, 0, 0}), 255u);
    EXPECT_EQ(colorReference({0, 1, 0}), 256u);
    const unsigned c = colorReference({12, 34, 56});
    EXPECT_EQ(GETRVALUE(c), 12);
    EXPECT_EQ(GETGVALUE(c), 34);
    EXPECT_EQ(GETBVALUE(c), 56);
}

// Both end colours are included, so 100 steps give 101 lines and line k has red k. With 0 steps a
// single line in the start colour remains.
TEST(BackgroundLayout, GradientLinesRunBetweenTheColours)
{
    const QList<Rgb> up = gradientLines(100, {0, 0, 0}, {100, 0, 0});
    ASSERT_EQ(up.size(), 101);
    for (int k = 0; k <= 100; ++k)
        EXPECT_EQ(up[k].red, k);
    const QList<Rgb> down = gradientLines(100, {100, 0, 0}, {0, 0, 0});
    EXPECT_EQ(down.first().red, 100);
    EXPECT_EQ(down.last().red, 0);
    const QList<Rgb> flat = gradientLines(0, {7, 8, 9}, {200, 200, 200});
    ASSERT_EQ(flat.size(), 1);
    EXPECT_EQ(flat[0], (Rgb{7, 8, 9}));
}
