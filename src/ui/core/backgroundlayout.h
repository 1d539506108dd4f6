// The arithmetic of painted window backgrounds: where tiles and a centred
// bitmap go, the colours of the vertical ramp and of gradient lines, and
// where a text stands relative to the edges of the area. Widget-free; the
// painter of ui/winpaint.h draws what this computes.
#pragma once

#include <QList>
#include <QPoint>

#include <optional>

namespace background {

// A rectangle as left, top, right, bottom (right and bottom exclusive, as
// window client rectangles are given).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// WINRECT: four optional numbers; a missing one leaves its field as it is.
struct WINRECT {
    std::optional<int> LEFT, TOP, RIGHT, BOTTOM;
};

// SETRC: copies the numbers of rect into target; missing ones stay.
void SETRC(const WINRECT *rect, Rect &target);

// The rectangle of a background text in the client area: a negative left or
// top counts from the right or bottom edge, a positive right or bottom from
// the left or top edge, zero or negative right or bottom from the right or
// bottom edge. All four 0 gives the whole area.
Rect textRectangle(const Rect &client, const Rect &placement);

// Drop-shadow offset of a text in a font of the given height.
int shadowOffset(int fontHeight);

// Top-left corners of the tiles of a w x h bitmap over a W x H area,
// column by column.
QList<QPoint> tilePositions(int areaWidth, int areaHeight, int bitmapWidth, int bitmapHeight);

// Where a centred bitmap goes: unscaled at a point, or stretched onto the
// whole area when it is wider or higher than the area.
struct Placement {
    bool stretched = false;
    Rect target;
};
Placement centredPlacement(const Rect &client, int bitmapWidth, int bitmapHeight);

// The low 8 bits of the ramp component of parameter p on line i (1-based)
// of Hg lines.
int rampComponent(int p, int line, int lineCount);

// A colour as red, green and blue components.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Colour reference red + 256 green + 65536 blue, and its components.
unsigned colorReference(const Rgb &colour);
int GETRVALUE(unsigned colour);
int GETGVALUE(unsigned colour);
int GETBVALUE(unsigned colour);

// The colours of the n + 1 lines of FILLGRADIENT from one colour to another
// over n pixels (components cut to whole numbers).
QList<Rgb> gradientLines(int n, const Rgb &from, const Rgb &to);

} // namespace background
