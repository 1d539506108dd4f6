/*
 * Packs a QColor into one colour number and reads or sets a QFont's size as a signed pixel height,
 * with fixed answers where the font is not consulted.
 */
#include "colorsets.h"

#include "ui/core/backgroundlayout.h"

#include <cstdlib>

unsigned colorRGB(const QColor &colour)
{
    return background::colorReference({colour.red(), colour.green(), colour.blue()});
}

namespace fontdescription {

int CHARSET_X(const QFont &) { return 0; }
int CLIPPRECISION_X(const QFont &) { return 0; }
QString FACENAME_X(const QFont &font) { return font.family(); }

int HEIGHT_X(const QFont &font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // pixelSize() is -1 for a font sized in points, so the points are converted: 8 pt gives 10.67,
    // rounded to -11.
    return -qRound(font.pointSizeF() * 96.0 / 72.0);
}

void setHEIGHT_X(QFont &font, int height)
{
    if (height != 0)
        font.setPixelSize(std::abs(height));
}

int OUTPRECISION_X(const QFont &) { return 0; }
int PITCHANDFAMILY_X(const QFont &font) { return font.fixedPitch() ? 1 : 2; }
int QUALITY_X(const QFont &) { return 0; }
int WEIGHT_X(const QFont &font) { return font.weight(); }
int WIDTH_X(const QFont &) { return 0; }

} // namespace fontdescription
