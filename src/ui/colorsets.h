// Named colours, brushes and a font under readable names, and the colour
// reference of a colour (red + 256 green + 65536 blue).
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>

struct COLORS {
    QColor WHITE{Qt::white};
    QColor BLACK{Qt::black};
    QColor RED{255, 0, 0};
    QColor BLUE{0, 0, 255};
    QColor GRAY{128, 128, 128};
    QColor BROWN{192, 96, 0};
    QColor MEDIUMGREEN{0, 160, 0};
    QColor DARKBLUE{0, 0, 128};
    QColor DARKGREEN{0, 128, 0};
    QColor DARKRED{192, 0, 0};
};

struct BRUSHES {
    QBrush RED{COLORS().RED};
    QBrush BROWN{COLORS().BROWN};
    QBrush YELLOW{QColor(255, 255, 0)};
    QBrush BLUE{QColor(0, 255, 255)};
    QBrush GREEN{QColor(128, 255, 0)};
    QBrush ORANGE{QColor(255, 128, 0)};
    QBrush BLACK{Qt::black};
    QBrush CYAN{QColor(0, 255, 255)};
    QBrush PINK{QColor(255, 128, 192)};
    QBrush PURPLE{QColor(128, 128, 255)};
    QBrush MARSHY{QColor(192, 192, 0)};
    QBrush LIGHTGRAY{QColor(240, 240, 240)};
    QBrush MEDIUMGRAY{QColor(192, 192, 192)};
    QBrush DARKGRAY{QColor(104, 104, 104)};
    QBrush SYSTEMGRAY{QColor(150, 155, 160)};
    QBrush DARKGREEN{COLORS().DARKGREEN};
};

struct FONTS {
    QFont MSSERIF8{QStringLiteral("MS Serif"), 8};
};

// COLOR:RGB: red + 256 * green + 65536 * blue.
unsigned colorRGB(const QColor &colour);

// The stored description of a font, read without creating it, in the terms
// of the platform's font records.
namespace fontdescription {
// Character set: 0 for the Western (ANSI) set the program uses.
int CHARSET_X(const QFont &font);
int CLIPPRECISION_X(const QFont &font);
QString FACENAME_X(const QFont &font);
// Height in pixels, negative for a character height (points converted at 96 dpi).
int HEIGHT_X(const QFont &font);
// Sets the height (negative: character height in pixels).
void setHEIGHT_X(QFont &font, int height);
int OUTPRECISION_X(const QFont &font);
// Pitch and family: 1 fixed pitch, 2 variable pitch.
int PITCHANDFAMILY_X(const QFont &font);
int QUALITY_X(const QFont &font);
// Weight on the 100 to 900 scale (400 normal, 700 bold).
int WEIGHT_X(const QFont &font);
// Average character width; 0 lets the font choose.
int WIDTH_X(const QFont &font);
} // namespace fontdescription
