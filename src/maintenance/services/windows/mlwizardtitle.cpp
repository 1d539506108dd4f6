/*
 * Paints a wizard's heading band and draws the wizard icon. The setters only store values;
 * paintEvent reads them and records the caption, text and rectangles it used. The getters for
 * shown values therefore lag behind the setters until the next paint.
 */
#include "mlwizardtitle.h"

#include "ui/winpaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

MLWIZARDTITLE::MLWIZARDTITLE(QWidget *owner) : QWidget(owner)
{
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MLWIZARDTITLE::REFRESH()
{
    // repaint() paints a visible band before it returns, whereas update() would wait for the event
    // loop.
    repaint();
}

void MLWIZARDTITLE::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect r = rect();
    const int w = r.width();
    const int h = r.height();
    QFont textFont = GETMENUFONTHANDLE();
    QFont headingFont = textFont;
    headingFont.setWeight(QFont::Bold);

    painter.fillRect(r, mBackground);
    if (mGradient) {
        // Two mirrored halves, with corner points that are inclusive: a band 400 wide and 64 high
        // gets columns 0 to 200 and 201 to 399, in rows 57 to 63.
        const int m = w / 2;
        FILLGRADIENT(painter, QRect(QPoint(0, h - mGradientHeight), QPoint(m, h - 1)), mGradientStart, mGradientEnd, true);
        FILLGRADIENT(painter, QRect(QPoint(m + 1, h - mGradientHeight), QPoint(w - 1, h - 1)), mGradientEnd,
                     mGradientStart, true);
    }
    if (!mIcon.isNull()) {
        // The gap that centres the icon vertically is also its left margin: height 64 and icon 32
        // give 16, so the text starts at 16 + 32 + 20 = 68.
        const int d = (h - mIconSize.height()) / 2;
        mIconRect = QRect(QPoint(r.left() + d, r.top() + d), mIconSize);
        mIcon.paint(&painter, mIconRect);
        r.setLeft(r.left() + mIconSize.width() + d + 20);
    } else {
        mIconRect = QRect();
        r.setLeft(r.left() + 20);
    }
    r.adjust(0, 10, -20, -10);
    mTextRect = r;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(headingFont);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, mCaption);
    r.setTop(r.top() + 15);
    painter.setFont(textFont);
    // Set after the heading is drawn, which begins 15 pixels higher and would be cut. Long text
    // ends 10 pixels above the lower edge.
    painter.setClipRect(r);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, mText);
    mShownCaption = mCaption;
    mShownText = mText;
}

QIcon ICOWIZ()
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // All measures are fractions of the size, so the outline is 1 pixel wide at 16 and 2 at
        // 32.
        const qreal s = size;
        p.setPen(QPen(QColor(30, 60, 150), s / 16));
        p.setBrush(QColor(90, 140, 230));
        p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
        p.setPen(QPen(QColor(200, 220, 255), s / 20));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.3, s * 0.06, s * 0.4, s * 0.88));
        p.drawLine(QPointF(s * 0.08, s * 0.5), QPointF(s * 0.92, s * 0.5));
        QPainterPath arrow;
        arrow.moveTo(s * 0.42, s * 0.22);
        arrow.lineTo(s * 0.58, s * 0.22);
        arrow.lineTo(s * 0.58, s * 0.55);
        arrow.lineTo(s * 0.74, s * 0.55);
        arrow.lineTo(s * 0.5, s * 0.84);
        arrow.lineTo(s * 0.26, s * 0.55);
        arrow.lineTo(s * 0.42, s * 0.55);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(20, 90, 20), s / 32));
        p.setBrush(QColor(90, 200, 90));
        p.drawPath(arrow);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
