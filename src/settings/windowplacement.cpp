/*
 * Converts window placements between their stored text and numbers, and fits a rectangle onto the
 * available screens. Parsing checks only the number of parts; each part is then read leniently and
 * limited to its field's range, so odd digits never reject a placement. keepOnScreens works on
 * plain rectangles and needs nothing from the parser.
 */
#include "windowplacement.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

QStringList placementParts(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(QLatin1Char(','));
    // "1,2," counts as two parts, while the empty middle of "1,,2" is kept and counts.
    if (parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// Leading blanks skipped, an optional sign, then the leading digits; 0 when
// there are none.
qint64 leadingNumber(const QString &part)
{
    qsizetype i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == QLatin1Char('-') || part[i] == QLatin1Char('+'))) {
        negative = part[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < part.size() && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (part[i].unicode() - '0');
        // Capped after each digit, so a very long number cannot overflow; the cap is the largest
        // value a quint32 holds.
        if (value > 0xFFFFFFFFll)
            value = 0xFFFFFFFFll;
    }
    return negative ? -value : value;
}

qint32 toSigned(const QString &part)
{
    const qint64 v = leadingNumber(part);
    // "5000000000" is first capped to 4294967295 and here to 2147483647.
    return static_cast<qint32>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

quint32 toUnsigned(const QString &part)
{
    const qint64 v = leadingNumber(part);
    // A negative number becomes 0 instead of wrapping to a huge one.
    return v < 0 ? 0u : static_cast<quint32>(v);
}

} // namespace

void WindowPlacement::setNormalRect(const QRect &rect)
{
    left = rect.left();
    top = rect.top();
    // right and bottom are stored one past the last pixel, unlike QRect::right(). Left 100 and
    // width 800 store 900, and normalRect() takes the 1 off again.
    right = rect.left() + rect.width();
    bottom = rect.top() + rect.height();
}

bool CHECKWINDOWPLACEMENT(const QString &text)
{
    return placementParts(text).size() == 10;
}

std::optional<WindowPlacement> parseWindowPlacement(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!CHECKWINDOWPLACEMENT(trimmed))
        return std::nullopt;
    WindowPlacement p;
    const QStringList parts = placementParts(trimmed);
    // Counts from 1, in the order formatWindowPlacement writes; the size check above keeps every
    // index valid.
    auto part = [&](int n) { return parts[n - 1]; };
    p.flags = toUnsigned(part(1));
    p.showCmd = toUnsigned(part(2));
    p.minX = toSigned(part(3));
    p.minY = toSigned(part(4));
    p.maxX = toSigned(part(5));
    p.maxY = toSigned(part(6));
    p.left = toSigned(part(7));
    p.top = toSigned(part(8));
    p.right = toSigned(part(9));
    p.bottom = toSigned(part(10));
    return p;
}

QString formatWindowPlacement(const WindowPlacement &p)
{
    QStringList parts;
    parts << QString::number(p.flags) << QString::number(p.showCmd) << QString::number(p.minX)
          << QString::number(p.minY) << QString::number(p.maxX) << QString::number(p.maxY)
          << QString::number(p.left) << QString::number(p.top) << QString::number(p.right)
          << QString::number(p.bottom);
    return parts.join(QLatin1Char(','));
}

QRect keepOnScreens(const QRect &rect, const QList<QRect> &screens)
{
    if (screens.isEmpty() || !rect.isValid())
        return rect;
    for (const QRect &screen : screens) {
        if (screen.contains(rect))
            return rect;
    }
    // The screen it overlaps most, else the one whose centre is nearest.
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect overlap = screen.intersected(rect);
        const qint64 area = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
        // Strictly greater, so on equal overlap the earlier screen wins, and a screen that is not
        // touched is never chosen here.
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (!best) {
        qint64 bestDistance = LLONG_MAX;
        for (const QRect &screen : screens) {
            const QPoint d = screen.center() - rect.center();
            // The squared distance is enough for comparing; 64 bits keep the products from
            // overflowing int.
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &screen;
            }
        }
    }
    QRect moved = rect;
    // Shrinking comes before moving: once the size fits, pulling in one edge cannot push the
    // opposite one out.
    moved.setWidth(std::min(rect.width(), best->width()));
    moved.setHeight(std::min(rect.height(), best->height()));
    // On a screen from 0 to 1919, a window at 1800 of width 400 ends at 2199; it is moved to end
    // at 1919 and starts at 1520.
    if (moved.right() > best->right())
        moved.moveRight(best->right());
    if (moved.bottom() > best->bottom())
        moved.moveBottom(best->bottom());
    if (moved.left() < best->left())
        moved.moveLeft(best->left());
    if (moved.top() < best->top())
        moved.moveTop(best->top());
    return moved;
}
