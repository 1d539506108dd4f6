// The stored form of window placements and keeping windows on a screen.
#include "settings/windowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacementForm, TenPartsTable)
{
    const struct {
        const char *text;
        bool wellFormed;
    } cases[] = {
        {"0,1,-1,-1,-1,-1,10,20,300,400", true},
        {"0,1,-1,-1,-1,-1,10,20,300,400,", true},     // one more "," is fine
        {"0,1,-1,-1,-1,-1,10,,300,400", true},         // an empty part counts as 0
        {"0,1,-1,-1,-1,-1,x,20,300,400", true},        // not a number: still well-formed
        {"0,1,-1,-1,-1,-1,10,20,300", false},          // nine
        {"0,1,-1,-1,-1,-1,10,20,300,400,5", false},    // eleven
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CHECKWINDOWPLACEMENT(QString::fromUtf8(c.text)), c.wellFormed) << c.text;
}

TEST(WindowPlacementForm, ParseAndFormat)
{
    const auto p = parseWindowPlacement(QStringLiteral(" 2,3,-1,-2,-3,-4,10,,x,400 "));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->flags, 2u);
    EXPECT_EQ(p->showCmd, 3u);
    EXPECT_EQ(p->minY, -2);
    EXPECT_EQ(p->top, 0);
    EXPECT_EQ(p->right, 0);
    EXPECT_EQ(p->bottom, 400);
    EXPECT_EQ(formatWindowPlacement(*p), QStringLiteral("2,3,-1,-2,-3,-4,10,0,0,400"));
    EXPECT_EQ(parseWindowPlacement(formatWindowPlacement(*p)), p);
    EXPECT_FALSE(parseWindowPlacement(QStringLiteral("1,2,3")).has_value());
}

TEST(WindowPlacementForm, NormalRectangle)
{
    WindowPlacement p;
    p.setNormalRect(QRect(120, 80, 800, 600));
    EXPECT_EQ(p.right, 920);
    EXPECT_EQ(p.bottom, 680);
    EXPECT_EQ(p.normalRect(), QRect(120, 80, 800, 600));
}

TEST(WindowPlacementScreens, KeptOnAVisibleScreen)
{
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        QRect in;
        QRect out;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},      // on the first screen
        {QRect(2000, 100, 800, 600), QRect(2000, 100, 800, 600)},    // on the second screen
        {QRect(5000, 3000, 800, 600), QRect(2400, 424, 800, 600)},   // far off: nearest screen's corner
        {QRect(-500, -300, 800, 600), QRect(0, 0, 800, 600)},        // partly off the left top
        {QRect(100, 100, 3000, 2000), QRect(0, 0, 1920, 1080)},      // too large: shrunk to the screen
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepOnScreens(c.in, screens), c.out) << c.in.x() << "," << c.in.y();
    EXPECT_EQ(keepOnScreens(QRect(5000, 5000, 10, 10), {}), QRect(5000, 5000, 10, 10));
}

} // namespace
