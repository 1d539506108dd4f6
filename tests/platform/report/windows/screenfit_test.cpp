#include "platform/report/windows/screenfit.h"

#include <gtest/gtest.h>

// The free areas of school screens (a 40-pixel panel at the bottom) and a
// window manager's frame: a window keeps the size it asks for when it fits,
// is cut to what the area leaves with the frame, and never goes below what
// its layout needs.
TEST(ScreenFit, WantedSizeCutToTheFreeAreaWithItsFrame)
{
    const QMargins frame(4, 30, 4, 4);
    const struct {
        const char *name;
        QSize wanted;
        QSize minimum;
        QRect area;
        QSize expected;
    } cases[] = {
        {"preview of a page, 1024x768", {900, 1000}, {300, 200}, {0, 0, 1024, 728}, {900, 694}},
        {"landscape preview, 1024x768", {1200, 850}, {300, 200}, {0, 0, 1024, 728}, {1016, 694}},
        {"designer, 1280x800", {1250, 880}, {600, 400}, {0, 0, 1280, 760}, {1250, 726}},
        {"designer, 1920x1080 on a second screen", {1250, 880}, {600, 400}, {1920, 0, 1920, 1040}, {1250, 880}},
        {"shell, 1024x768", {1024, 700}, {400, 300}, {0, 0, 1024, 728}, {1016, 694}},
        {"layout larger than the area", {900, 1000}, {1100, 800}, {0, 0, 1024, 728}, {1100, 800}},
        {"just fits", {1016, 694}, {0, 0}, {0, 0, 1024, 728}, {1016, 694}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::sizeWithinArea(c.wanted, c.minimum, c.area, frame), c.expected);
    }
}
