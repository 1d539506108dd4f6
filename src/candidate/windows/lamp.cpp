/*
 * Paints a round, shaded lamp; setting a colour only stores its name in lower case and requests a
 * repaint, which picks the tones.
 */
#include "candidate/windows/lamp.h"

#include <QPainter>
#include <QRadialGradient>

LAMP::LAMP(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void LAMP::setColour(const QString &colour)
{
    mColour = colour.toLower();
    update();
}

void LAMP::paintEvent(QPaintEvent *)
{
    // Green is the fallback for every name other than yellow and red.
    QColor bright(0, 255, 0);
    QColor dark(0, 128, 0);
    if (mColour == QLatin1String("yellow")) {
        bright = QColor(255, 255, 0);
        dark = QColor(128, 128, 0);
    } else if (mColour == QLatin1String("red")) {
        bright = QColor(255, 0, 0);
        dark = QColor(128, 0, 0);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less leave room for the rim's pen: a 40 by 30 widget gets a circle of 28 at (6,
    // 1).
    const int side = qMin(width(), height()) - 2;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QRadialGradient light(circle.left() + side * 0.35, circle.top() + side * 0.35, side * 0.75,
                          circle.left() + side * 0.3, circle.top() + side * 0.3);
    light.setColorAt(0.0, Qt::white);
    light.setColorAt(0.25, bright);
    light.setColorAt(1.0, dark);
    p.setBrush(light);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(circle);
}
