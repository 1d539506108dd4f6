/*
 * Computes rectangles, tile positions and colours from plain numbers; results are returned by
 * value, except that SETRC writes into its caller's object. The functions share no state, so they
 * can be called in any order. Placement works from the edges of an area, while the ramp and
 * gradient functions give colours line by line.
 */
#include "backgroundlayout.h"

#include <cmath>
#include <cstdlib>

namespace background {

void SETRC(const WINRECT *rect, Rect &target)
{
    if (!rect)
        return;
    if (rect->LEFT) target.left = *rect->LEFT;
    if (rect->TOP) target.top = *rect->TOP;
    if (rect->RIGHT) target.right = *rect->RIGHT;
    if (rect->BOTTOM) target.bottom = *rect->BOTTOM;
}

// In a client area of 0, 0, 640, 480, the placement -100, 10, 0, 50 gives 540, 10, 640, 50.
Rect textRectangle(const Rect &client, const Rect &p)
{
    Rect r;
    r.left = (p.left < 0 ? client.right : client.left) + p.left;
    r.top = (p.top < 0 ? client.bottom : client.top) + p.top;
    r.right = (p.right > 0 ? client.left : client.right) + p.right;
    r.bottom = (p.bottom > 0 ? client.top : client.bottom) + p.bottom;
    return r;
}

int shadowOffset(int fontHeight)
{
    return std::max(1, std::abs(fontHeight) / 19);
}

QList<QPoint> tilePositions(int areaWidth, int areaHeight, int bitmapWidth, int bitmapHeight)
{
    QList<QPoint> positions;
    // A zero step would keep the loops below from ever ending.
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return positions;
    for (int x = 0; x <= areaWidth; x += bitmapWidth) {
        for (int y = 0; y <= areaHeight; y += bitmapHeight)
            positions.append(QPoint(x, y));
    }
    return positions;
}

Placement centredPlacement(const Rect &client, int w, int h)
{
    const int W = client.right - client.left;
    const int H = client.bottom - client.top;
    // The extra 1 lets a bitmap one pixel larger than the area stay unscaled: W 100 and w 101 give
    // dx 0.
    const int dx = W + 1 - w;
    const int dy = H + 1 - h;
    Placement placement;
    if (dx < 0 || dy < 0) {
        placement.stretched = true;
        placement.target = {client.left, client.top, client.left + client.right, client.top + client.bottom};
    } else {
        placement.target = {client.left + dx / 2, client.top + dy / 2, client.left + dx / 2 + w, client.top + dy / 2 + h};
    }
    return placement;
}

int rampComponent(int p, int i, int hg)
{
    long long value = 0;
    const int a = std::abs(p);
    if (a >= 256)
        value = p;
    else if (p >= 0 && p <= 128)
        value = (static_cast<long long>(hg - i) * 2 * p) / hg;
    else if (p > 128)
        value = static_cast<long long>(std::trunc(double(i) * (2 * p - 512) / hg));
    else if (p >= -128)
        value = (static_cast<long long>(i) * 2 * a) / hg;
    else
        value = static_cast<long long>(std::trunc(double(hg - i) * (2 * a - 512) / hg));
    return static_cast<int>(value & 0xFF);
}

unsigned colorReference(const Rgb &c)
{
    return unsigned(c.red) + 256u * unsigned(c.green) + 65536u * unsigned(c.blue);
}

int GETRVALUE(unsigned colour) { return int(colour & 0xFF); }
int GETGVALUE(unsigned colour) { return int((colour >> 8) & 0xFF); }
int GETBVALUE(unsigned colour) { return int((colour >> 16) & 0xFF); }

QList<Rgb> gradientLines(int n, const Rgb &from, const Rgb &to)
{
    auto step = [n](int c1, int c2) {
        if (n <= 0)
            return 0.0;
        const double s = std::abs(c1 - c2) / double(n);
        return c2 < c1 ? -s : s;
    };
    const double sr = step(from.red, to.red), sg = step(from.green, to.green), sb = step(from.blue, to.blue);
    // The tiny addend keeps a product that floating point leaves just below a whole number from
    // being cut one too low.
    auto component = [](int c, double s, int k) { return std::clamp(int(c + s * k + 1e-9), 0, 255); };
    QList<Rgb> lines;
    // For n of 0 or less, one line in the from colour remains.
    for (int k = 0; k <= std::max(n, 0); ++k)
        lines.append({component(from.red, sr, k), component(from.green, sg, k), component(from.blue, sb, k)});
    return lines;
}

} // namespace background
