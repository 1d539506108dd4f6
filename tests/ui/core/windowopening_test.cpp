#include "ui/core/windowopening.h"

#include <gtest/gtest.h>

// Screens of the schools' machines, each with a 40-pixel panel at the
// bottom; the shell in its default size at the screen's corner or middle,
// or maximised; windows that fit and windows larger than the area.
TEST(WindowOpening, InsideTheAreaCentredOverTheShellOrAtTheCorner)
{
    const struct {
        const char *name;
        QRect area;
        QRect shell;
        QSize window;
        QPoint expected;
    } cases[] = {
        // 1024x768: the shell's default 1024x700 fills the width.
        {"1024x768, shell normal, grid fits", {0, 0, 1024, 728}, {0, 0, 1024, 700}, {800, 500}, {112, 100}},
        {"1024x768, shell maximised, grid fits", {0, 0, 1024, 728}, {0, 0, 1024, 728}, {800, 500}, {112, 114}},
        {"1024x768, candidate window wider", {0, 0, 1024, 728}, {0, 0, 1024, 700}, {1168, 640}, {0, 0}},
        {"1024x768, window taller", {0, 0, 1024, 728}, {0, 0, 1024, 700}, {600, 760}, {0, 0}},
        // 1280x800: the shell off the middle; the window fits the area but not
        // centred over the shell, so it is pushed inside.
        {"1280x800, shell normal at the right", {0, 0, 1280, 760}, {600, 100, 1024, 700}, {900, 600}, {380, 150}},
        {"1280x800, shell maximised", {0, 0, 1280, 760}, {0, 0, 1280, 760}, {1168, 640}, {56, 60}},
        {"1280x800, larger than the area", {0, 0, 1280, 760}, {0, 0, 1280, 760}, {1300, 700}, {0, 0}},
        // 1920x1080, on a second screen to the right of the first.
        {"1920x1080, shell normal", {1920, 0, 1920, 1040}, {2100, 200, 1024, 700}, {1168, 640}, {2028, 230}},
        {"1920x1080, shell maximised", {1920, 0, 1920, 1040}, {1920, 0, 1920, 1040}, {800, 500}, {2480, 270}},
        {"1920x1080, shell partly off the screen", {1920, 0, 1920, 1040}, {3500, 800, 1024, 700}, {800, 500}, {3040, 540}},
        {"1920x1080, window just fits", {0, 0, 1920, 1040}, {0, 0, 1024, 700}, {1920, 1040}, {0, 0}},
        {"1920x1080, window one pixel too wide", {0, 0, 1920, 1040}, {500, 200, 1024, 700}, {1921, 400}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = openingPosition(c.window, c.area, c.shell);
        EXPECT_EQ(at, c.expected);
        if (c.window.width() <= c.area.width() && c.window.height() <= c.area.height()) {
            EXPECT_TRUE(c.area.contains(QRect(at, c.window)));
        }
    }
}
