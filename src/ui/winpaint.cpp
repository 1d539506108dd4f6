/*
 * Paints a widget's background from outside by means of an event filter, so the widget needs no
 * subclass. SETPAINT fills a WINPAINT with mode, bitmap and texts and attaches it to the area;
 * from then on each paint event of the area ends in paint(), which draws the background first and
 * the texts over it. The unique_ptr given by the caller owns the painter, while the painter only
 * watches the area through a QPointer. removePaint undoes the attachment.
 */
#include "winpaint.h"

#include <QEvent>
#include <QFontMetrics>
#include <QApplication>
#include <QMenu>
#include <QPainter>

namespace {

// Translates the flag bits into Qt's alignment. The default format 37 is 32 + 4 + 1, that is
// SingleLine, VCenter and Center, and gives AlignVCenter with AlignHCenter.
Qt::Alignment alignmentOf(unsigned format)
{
    Qt::Alignment alignment;
    if (format & TextFormat::Center)
        alignment |= Qt::AlignHCenter;
    else if (format & TextFormat::Right)
        alignment |= Qt::AlignRight;
    else
        alignment |= Qt::AlignLeft;
    if (format & TextFormat::SingleLine) {
        if (format & TextFormat::VCenter)
            alignment |= Qt::AlignVCenter;
        else if (format & TextFormat::Bottom)
            alignment |= Qt::AlignBottom;
        else
            alignment |= Qt::AlignTop;
    } else {
        // Vertical flags count only for single lines: format 5, Center and VCenter without
        // SingleLine, is placed at the top.
        alignment |= Qt::AlignTop;
    }
    return alignment;
}

background::Rect toRect(const QRect &r)
{
    // The right and bottom edges lie one past the last pixel, unlike QRect::right(): a QRect at 0,
    // 0 of size 100 x 50 becomes 0, 0, 100, 50.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect toQRect(const background::Rect &r)
{
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

void attach(WINPAINT &painter, QWidget *area)
{
    // A painter stays with its first area while that lives, so repeated SETPAINT calls install no
    // second filter. When the area is destroyed, HWND becomes null and a new one can be attached.
    if (painter.HWND || !area)
        return;
    painter.HWND = area;
    area->installEventFilter(&painter);
    area->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

} // namespace

WINTEXT::WINTEXT(const QString &text, const QFont &font, const std::optional<background::WINRECT> &rect,
                 unsigned format)
    : OFONT(font), CTEXT(text), DWFORMAT(format)
{
    // Bold is forced here, whatever weight the given font has.
    OFONT.setBold(true);
    if (rect)
        background::SETRC(&*rect, STRURECT);
}

QRect WINTEXT::placement(const QRect &client) const
{
    return toQRect(background::textRectangle(toRect(client), STRURECT));
}

void WINTEXT::WINDRAWTEXT(QPainter &painter, const QRect &client) const
{
    painter.save();
    painter.setFont(OFONT);
    const QRect place = placement(client);
    // Text without SingleLine wraps at the width of its rectangle.
    const int flags = int(alignmentOf(DWFORMAT)) | ((DWFORMAT & TextFormat::SingleLine) ? 0 : Qt::TextWordWrap);
    if (LSHADOW) {
        // The shadow's offset is derived from the font height, and it is drawn first so that the
        // text covers it.
        const int s = background::shadowOffset(QFontMetrics(OFONT).height());
        painter.setPen(OSHADOW);
        painter.drawText(place.translated(s, s), flags, CTEXT);
    }
    painter.setPen(OCOLOR);
    painter.drawText(place, flags, CTEXT);
    painter.restore();
}

void WINPAINT::RGB(int red, int green, int blue)
{
    LIR = red;
    LIG = green;
    LIB = blue;
}

void WINPAINT::ADDTEXT(const WINTEXT &text)
{
    ATEXTS.append(text);
    REFRESH();
}

void WINPAINT::REFRESH()
{
    if (HWND)
        HWND->update();
}

void WINPAINT::paint(QPainter &painter, const QRect &client, const QColor &windowColour) const
{
    const bool hasBitmap = !HBITMAP.isNull() && HBITMAP.width() > 0 && HBITMAP.height() > 0;
    if (MODE & PaintMode::Tiled) {
        // A tiled mode without a usable bitmap falls back to the window colour, so the area is
        // filled in every mode.
        if (!hasBitmap)
            painter.fillRect(client, windowColour);
        else
            for (const QPoint &at : background::tilePositions(client.width(), client.height(), HBITMAP.width(),
                                                              HBITMAP.height()))
                painter.drawPixmap(client.topLeft() + at, HBITMAP);
    } else {
        if (MODE & PaintMode::Ramp) {
            // For a height of 100, lines is 101 and i runs from 1 to 100, which fills rows 0 to 99
            // below the top, one pixel each.
            const int lines = client.height() + 1;
            for (int i = 1; i < lines; ++i) {
                const QColor colour(background::rampComponent(LIR, i, lines), background::rampComponent(LIG, i, lines),
                                    background::rampComponent(LIB, i, lines));
                painter.fillRect(QRect(client.left(), client.top() + i - 1, client.width(), 1), colour);
            }
        } else {
            painter.fillRect(client, windowColour);
        }
        // This test stands apart from the ramp, so a centred bitmap can lie on a ramp as well as
        // on the plain colour.
        if ((MODE & PaintMode::Centred) && hasBitmap) {
            const background::Placement place =
                background::centredPlacement(toRect(client), HBITMAP.width(), HBITMAP.height());
            painter.drawPixmap(toQRect(place.target), HBITMAP);
        }
    }
    for (const WINTEXT &text : ATEXTS)
        text.WINDRAWTEXT(painter, client);
}

bool WINPAINT::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != HWND)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(HWND);
        paint(painter, HWND->rect(), HWND->palette().color(QPalette::Window));
        // Returning true keeps the event from the widget, whose own painting would otherwise cover
        // this one.
        return true;
    }
    case QEvent::Resize:
        // Texts and a centred bitmap are placed relative to the area's size, so a resize needs a
        // full repaint; the widget still gets the event.
        HWND->update();
        return false;
    default:
        return false;
    }
}

WINPAINT *SETPAINT(std::unique_ptr<WINPAINT> &holder, QWidget *area, unsigned mode, const QPixmap &bitmap,
                   const QList<WINTEXT> &texts)
{
    if (!holder)
        holder = std::make_unique<WINPAINT>();
    holder->DELETEBITMAP();
    holder->HBITMAP = bitmap;
    // An empty list keeps the earlier texts, which is how an empty title leaves them alone.
    if (!texts.isEmpty())
        holder->ATEXTS = texts;
    holder->MODE = mode;
    attach(*holder, area);
    return holder.get();
}

WINPAINT *SETPAINT(std::unique_ptr<WINPAINT> &holder, QWidget *area, unsigned mode, const QPixmap &bitmap,
                   const QString &title)
{
    QList<WINTEXT> texts;
    if (!title.isEmpty())
        texts.append(WINTEXT(title, QFont(QStringLiteral("Arial"), 40)));
    return SETPAINT(holder, area, mode, bitmap, texts);
}

void removePaint(std::unique_ptr<WINPAINT> &holder)
{
    if (!holder)
        return;
    if (holder->HWND) {
        // The filter goes before the repaint is requested, so the next paint event reaches the
        // widget. The pointer that SETPAINT returned is invalid after the reset.
        holder->HWND->removeEventFilter(holder.get());
        holder->HWND->update();
    }
    holder.reset();
}

void FILLGRADIENT(QPainter &painter, const QRect &rect, const QColor &from, const QColor &to, bool verticalLines)
{
    // n is one less than the extent, 99 for a width of 100. An empty rectangle gives -1, which is
    // raised to 0 below.
    const int n = verticalLines ? rect.width() - 1 : rect.height() - 1;
    const QList<background::Rgb> lines =
        background::gradientLines(std::max(n, 0), {from.red(), from.green(), from.blue()}, {to.red(), to.green(), to.blue()});
    for (int k = 0; k < lines.size(); ++k) {
        painter.setPen(QColor(lines[k].red, lines[k].green, lines[k].blue));
        if (verticalLines)
            painter.drawLine(rect.left() + k, rect.top(), rect.left() + k, rect.bottom());
        else
            painter.drawLine(rect.left(), rect.top() + k, rect.right(), rect.top() + k);
    }
}

QFont GETMENUFONTHANDLE()
{
    // Asks for the font set for the class QMenu; Qt returns the application's default font when
    // there is none.
    return QApplication::font("QMenu");
}
