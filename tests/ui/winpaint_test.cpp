/*
 * Checks widget background painting, the text list kept with it, and the colour and font helpers.
 * The painting tests pass a widget and an empty holder to SETPAINT, render the widget with grab(),
 * which needs no visible window, and compare single pixels. The remaining tests call the helpers
 * directly and compare their results. Widgets and pixmaps require a QApplication to exist before
 * these tests run.
 */
#include "ui/colorsets.h"
#include "ui/winpaint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QPixmap solid(int w, int h, QColor colour)
{
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

TEST(WinPaint, TiledBitmapCoversTheAreaToItsEdges)
{
    QWidget area;
    area.resize(250, 120);
    // Declared after area, so it is destroyed first, while the widget still exists.
    std::unique_ptr<WINPAINT> holder;
    SETPAINT(holder, &area, PaintMode::Tiled, solid(100, 50, Qt::red), QString());
    const QImage image = area.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // The far corner lies in the third column and third row of tiles, which start at x 200 and y
    // 100 and are cut off by the widget's edge.
    EXPECT_EQ(image.pixelColor(249, 119), QColor(Qt::red));
}

TEST(WinPaint, RampRunsFromLightGreyToBlack)
{
    QWidget area;
    area.resize(40, 600);
    std::unique_ptr<WINPAINT> holder;
    SETPAINT(holder, &area, PaintMode::Ramp, QPixmap(), QString());
    const QImage image = area.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 0), QColor(255, 255, 255));
    // 600 rows share 256 grey levels, so a level spans more than one row and black is reached only
    // at the very end.
    EXPECT_EQ(image.pixelColor(5, 597), QColor(1, 1, 1));
    EXPECT_EQ(image.pixelColor(5, 599), QColor(0, 0, 0));
}

TEST(WinPaint, CentredBitmapOverTheWindowColour)
{
    QWidget area;
    area.resize(301, 201);
    std::unique_ptr<WINPAINT> holder;
    SETPAINT(holder, &area, PaintMode::Centred, solid(11, 11, Qt::blue), QString());
    const QImage image = area.grab().toImage();
    // The margins are (301 - 11) / 2 = 145 and (201 - 11) / 2 = 95, so the bitmap covers x 145 to
    // 155 and y 95 to 105.
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(2, 2), QColor(Qt::blue));
}

TEST(WinPaint, TitleReplacesEveryTextAndAddTextAppends)
{
    QWidget area;
    std::unique_ptr<WINPAINT> holder;
    WINPAINT *painter = SETPAINT(holder, &area, PaintMode::Tiled, solid(10, 10, Qt::green), QStringLiteral("Titel"));
    painter->ADDTEXT(WINTEXT(QStringLiteral("Hinweis"), QFont(QStringLiteral("Arial"), 8),
                             background::WINRECT{std::nullopt, std::nullopt, -10, -10},
                             TextFormat::Right | TextFormat::Bottom | TextFormat::SingleLine));
    ASSERT_EQ(painter->ATEXTS.size(), 2);
    EXPECT_TRUE(painter->ATEXTS[0].OFONT.bold());
    // Unset sides stay on the area's edges, while negative ones count back from the far edge: 800
    // - 10 = 790 and 600 - 10 = 590.
    EXPECT_EQ(painter->ATEXTS[1].placement(QRect(0, 0, 800, 600)), QRect(0, 0, 790, 590));
    EXPECT_EQ(painter->ATEXTS[1].OCOLOR, QColor(168, 204, 248));

    // A filled holder keeps its object, but the new title replaces both earlier texts and the null
    // pixmap replaces the green one.
    WINPAINT *again = SETPAINT(holder, &area, PaintMode::Ramp, QPixmap(), QStringLiteral("Neu"));
    EXPECT_EQ(again, painter);
    ASSERT_EQ(again->ATEXTS.size(), 1);
    EXPECT_EQ(again->ATEXTS[0].CTEXT, QStringLiteral("Neu"));
    EXPECT_TRUE(again->HBITMAP.isNull());
    // Empties the holder, so painter and again must not be used past this point.
    removePaint(holder);
    EXPECT_EQ(holder, nullptr);
}

TEST(ColorSets, NamedColoursAndReferences)
{
    EXPECT_EQ(COLORS().BROWN, QColor(192, 96, 0));
    EXPECT_EQ(BRUSHES().BLUE.color(), QColor(0, 255, 255));
    EXPECT_EQ(colorRGB(QColor(255, 0, 0)), 255u);
    // Red sits in the low byte and green in the next, so green 1 gives 1 * 256, the reverse of
    // Qt's own QRgb order.
    EXPECT_EQ(colorRGB(QColor(0, 1, 0)), 256u);
    EXPECT_EQ(FONTS().MSSERIF8.pointSize(), 8);
}

TEST(WinPaint, FillGradientDrawsOneLinePerPixel)
{
    QImage image(101, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With 101 columns for red 0 to 100, each column adds exactly one, so column 50 has red 50.
    FILLGRADIENT(painter, QRect(0, 0, 101, 10), QColor(0, 0, 0), QColor(100, 0, 0), true);
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 5).red(), 0);
    EXPECT_EQ(image.pixelColor(50, 5).red(), 50);
    EXPECT_EQ(image.pixelColor(100, 9).red(), 100);
    EXPECT_FALSE(GETMENUFONTHANDLE().family().isEmpty());
}

TEST(ColorSets, FontDescriptionReads)
{
    QFont font(QStringLiteral("Courier New"), 9);
    EXPECT_EQ(fontdescription::FACENAME_X(font), QStringLiteral("Courier New"));
    // Negative heights are in pixels: 9 points at 96 dpi give 9 * 96 / 72 = 12.
    EXPECT_EQ(fontdescription::HEIGHT_X(font), -12);
    EXPECT_EQ(fontdescription::WEIGHT_X(font), 400);
    font.setBold(true);
    EXPECT_EQ(fontdescription::WEIGHT_X(font), 700);
    fontdescription::setHEIGHT_X(font, -20);
    EXPECT_EQ(fontdescription::HEIGHT_X(font), -20);
    EXPECT_EQ(fontdescription::CHARSET_X(font), 0);
}
