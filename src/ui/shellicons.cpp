/*
 * Paints the toolbar and menu pictures in code, so no image files are loaded. shellImage prepares
 * a transparent pixmap in two sizes and scales the painter, and paint then picks the motif by
 * number on a fixed 16 by 16 grid. The helpers leave their pen and brush set in the shared
 * painter, so a case that draws on after a helper either builds on that state or sets its own.
 * Later shapes cover earlier ones, which makes the drawing order part of each picture.
 */
#include "shellicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

const QColor kInk(40, 40, 40);
const QColor kBlue(40, 90, 190);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kOrange(235, 140, 30);
const QColor kGold(215, 170, 40);

// head is the centre of the head circle, and the body hangs below it. With head (4, 4) and scale 1
// the body spans x 1.4 to 6.6 and y 6.2 to 11.2. The pen is left switched off for whatever is
// drawn next.
void person(QPainter &p, QPointF head, QColor colour, double scale = 1.0)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, 1.8 * scale, 1.8 * scale);
    p.drawRoundedRect(QRectF(head.x() - 2.6 * scale, head.y() + 2.2 * scale, 5.2 * scale, 5 * scale), 1.5, 1.5);
}

void grade(QPainter &p)
{
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::white);
    // The half-pixel offset puts the 1-pixel outline on pixel centres, which keeps it sharp at
    // single size. The sheet leaves the right and bottom edges free for the pencil or persons
    // added by the caller.
    p.drawRect(QRectF(0.5, 0.5, 11, 13));
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kRed);
    p.drawText(QRectF(1, 2, 10, 8), Qt::AlignCenter, QStringLiteral("A+"));
}

void database(QPainter &p, QRectF box)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 210, 230));
    // The body goes first and the ellipses over its ends, the top one last so that the lid looks
    // closed. For a box from y 0.5 to 10.5 the body runs from 2 to 9, the centre lines of the two
    // ellipses.
    p.drawRect(QRectF(box.left(), box.top() + 1.5, box.width(), box.height() - 3));
    p.drawEllipse(QRectF(box.left(), box.bottom() - 3, box.width(), 3));
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), 3));
}

void arrow(QPainter &p, QPointF from, QPointF to, QColor colour)
{
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Runs backwards from the tip, because setLength and setAngle keep the first point fixed: both
    // wings therefore start at the tip. An arrow to the right gives an angle of 180 degrees and
    // wings at 215 and 145.
    const QLineF line(to, from);
    QLineF wing1 = line;
    wing1.setLength(3.5);
    wing1.setAngle(line.angle() + 35);
    QLineF wing2 = line;
    wing2.setLength(3.5);
    wing2.setAngle(line.angle() - 35);
    p.drawLine(wing1);
    p.drawLine(wing2);
}

void circleWithSign(QPainter &p, QColor colour, const QString &sign)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box is the whole grid, so its centre (8, 8) is also the centre of the circle.
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, sign);
}

void paint(QPainter &p, int number)
{
    switch (number) {
    case 39:  // grade A+ with a pencil
        grade(p);
        p.setPen(QPen(kGold, 2.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(8, 15), QPointF(15, 8));
        p.setPen(QPen(kInk, 1));
        p.drawPoint(QPointF(7.5, 15.5));
        break;
    case 42:  // grade A+ with two persons
        grade(p);
        person(p, QPointF(11, 8), kBlue, 0.8);
        person(p, QPointF(14, 9), kGreen, 0.8);
        break;
    case 26:  // group of pupils
        person(p, QPointF(4, 4), kBlue);
        person(p, QPointF(12, 4), kGreen);
        person(p, QPointF(8, 7), kOrange);
        break;
    case 2:  // person at a desk
        person(p, QPointF(8, 3), kBlue);
        // Only the brush changes; the pen is still off after person, so the desk has no outline.
        p.setBrush(QColor(150, 100, 50));
        p.drawRect(QRectF(1, 11, 14, 2));
        p.drawRect(QRectF(2, 13, 1.5, 3));
        p.drawRect(QRectF(12.5, 13, 1.5, 3));
        break;
    case 12:  // slider controls
        p.setPen(QPen(kInk, 1));
        for (int i = 0; i < 3; ++i) {
            // The rails stand at x 3, 8 and 13, and their knobs start at y 3, 7 and 11, which
            // gives the staggered look.
            const double x = 3 + i * 5;
            p.drawLine(QPointF(x, 1), QPointF(x, 15));
            p.setBrush(kBlue);
            p.drawRect(QRectF(x - 2, 3 + i * 4, 4, 3));
        }
        break;
    case 32:  // database with an arrow onto a disk
        database(p, QRectF(0.5, 0.5, 8, 10));
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(90, 90, 110));
        p.drawRect(QRectF(9.5, 10.5, 6, 5));
        arrow(p, QPointF(8, 5), QPointF(13, 9.5), kGreen);
        break;
    case 33:  // database with a return arrow
        database(p, QRectF(0.5, 3.5, 9, 12));
        arrow(p, QPointF(15, 2), QPointF(9, 6), kGreen);
        break;
    case 10: {  // page with two green circular arrows
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        p.setPen(QPen(kGreen, 1.6));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. The arcs run from 30 to 170 and from 210 to
        // 350 degrees, leaving a gap of 40 degrees on either side.
        p.drawArc(QRectF(4, 4, 8, 8), 30 * 16, 140 * 16);
        p.drawArc(QRectF(4, 4, 8, 8), 210 * 16, 140 * 16);
        break;
    }
    case 35:  // database with a green check mark
        database(p, QRectF(0.5, 0.5, 10, 13));
        p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 10), QPointF(10, 14));
        p.drawLine(QPointF(10, 14), QPointF(15, 6));
        break;
    case 36:  // red and white list
        for (int i = 0; i < 4; ++i) {
            // Even strips are red, odd ones white. Four strips of 3.7 reach from y 1 to 15.8, and
            // the frame is drawn afterwards to cover their outer edges.
            p.fillRect(QRectF(1, 1 + i * 3.7, 14, 3.7), i % 2 == 0 ? kRed : Qt::white);
        }
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        break;
    case 18:  // blue circle with a question mark
    case 13:  // blue question mark
        circleWithSign(p, kBlue, QStringLiteral("?"));
        break;
    case 11:  // orange circle with a down arrow
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        arrow(p, QPointF(8, 3), QPointF(8, 12.5), Qt::white);
        break;
    case 37:  // person with connection arrows
        person(p, QPointF(5, 4), kBlue);
        arrow(p, QPointF(9, 5), QPointF(15, 5), kGreen);
        arrow(p, QPointF(15, 11), QPointF(9, 11), kOrange);
        break;
    case 29:  // door with a red arrow
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(150, 100, 50));
        p.drawRect(QRectF(1.5, 0.5, 8, 15));
        p.setBrush(kGold);
        p.drawEllipse(QPointF(7.5, 8), 0.8, 0.8);
        arrow(p, QPointF(8, 8), QPointF(15, 8), kRed);
        break;
    case 19: {  // magnifying glass
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    }
    case 20:  // double arrow to the left
    case 21:  // double arrow to the right
    case 22:  // double arrow to the left against a bar
    case 23: {  // double arrow to the right against a bar
        const bool left = number == 20 || number == 22;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The two heads join base to tip. To the left the tips lie at x 3 and 8, to the right they
        // are mirrored at 13 and 8. The bars of 22 and 23 then fit just outside the outermost tip.
        for (double offset : {0.0, 5.0}) {
            QPolygonF head;
            if (left)
                head << QPointF(3 + offset, 8) << QPointF(8 + offset, 3) << QPointF(8 + offset, 13);
            else
                head << QPointF(13 - offset, 8) << QPointF(8 - offset, 3) << QPointF(8 - offset, 13);
            p.drawPolygon(head);
        }
        if (number == 22)
            p.drawRect(QRectF(1, 3, 1.8, 10));
        if (number == 23)
            p.drawRect(QRectF(13.2, 3, 1.8, 10));
        break;
    }
    case 4:  // red cross
        p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    default:
        p.setPen(QPen(kInk, 1));
        // The painter is fresh and has no brush, so the inside of the frame stays transparent.
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        break;
    }
}

} // namespace

QIcon shellImage(int number)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 16 by 16 grid onto the pixmap: at scale 2, grid point (8, 8) lands on pixel
        // (16, 16), so paint needs no knowledge of the size.
        painter.scale(scale, scale);
        paint(painter, number);
        // Painting has to be finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
