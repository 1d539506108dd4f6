// Painted window backgrounds: a tiled bitmap, a vertical grey ramp or a
// centred bitmap, with texts on top, each in its own font with a drop
// shadow, placed relative to the edges of the area. The shell paints the
// area that holds its child windows this way. The arithmetic lives in
// ui/core/backgroundlayout.h.
#pragma once

#include "ui/core/backgroundlayout.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

// Painting flags.
namespace PaintMode {
inline constexpr unsigned None = 0;      // no background of its own
inline constexpr unsigned Centred = 1;   // bitmap centred (shrunk when larger)
inline constexpr unsigned Ramp = 2;      // vertical colour ramp
inline constexpr unsigned Tiled = 4;     // bitmap tiled (1 and 2 ignored)
} // namespace PaintMode

// Text-drawing flags of a background text.
namespace TextFormat {
inline constexpr unsigned Center = 0x01;
inline constexpr unsigned Right = 0x02;
inline constexpr unsigned VCenter = 0x04;
inline constexpr unsigned Bottom = 0x08;
inline constexpr unsigned SingleLine = 0x20;
} // namespace TextFormat

class WINTEXT {
public:
    // A bold text in font; rect nothing: the whole area; format 37: one line
    // centred both ways.
    WINTEXT(const QString &text, const QFont &font, const std::optional<background::WINRECT> &rect = std::nullopt,
            unsigned format = TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine);

    // Draws the text (shadow first) into the client rectangle.
    void WINDRAWTEXT(QPainter &painter, const QRect &client) const;

    // Where the text goes in a client rectangle.
    QRect placement(const QRect &client) const;

    QFont OFONT;
    QString CTEXT;
    background::Rect STRURECT;
    QColor OCOLOR{168, 204, 248};
    QColor OSHADOW{120, 113, 114};
    bool LSHADOW = true;
    unsigned DWFORMAT;
};

class WINPAINT : public QObject {
    Q_OBJECT
public:
    WINPAINT() = default;

    // Sets the ramp parameters (128 each by default).
    void RGB(int red, int green, int blue);
    void ADDTEXT(const WINTEXT &text);
    // Repaints the whole painted area.
    void REFRESH();
    void DELETEBITMAP() { HBITMAP = QPixmap(); }

    // Paints background and texts into the client rectangle.
    void paint(QPainter &painter, const QRect &client, const QColor &windowColour) const;

    unsigned MODE = PaintMode::None;
    QList<WINTEXT> ATEXTS;
    QPointer<QWidget> HWND;
    QPixmap HBITMAP;
    int LIR = 128;
    int LIG = 128;
    int LIB = 128;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// SETPAINT with a mode: attaches the painter held in holder (created when
// empty) to area (only the first time), replaces the bitmap, sets the mode
// and, when title is not empty, replaces the texts by the title in 40-point
// bold Arial. Returns the painter.
WINPAINT *SETPAINT(std::unique_ptr<WINPAINT> &holder, QWidget *area, unsigned mode, const QPixmap &bitmap,
                   const QString &title);
// The same with a list of texts replacing the earlier ones.
WINPAINT *SETPAINT(std::unique_ptr<WINPAINT> &holder, QWidget *area, unsigned mode, const QPixmap &bitmap,
                   const QList<WINTEXT> &texts);
// SETPAINT without a mode: removes the painter; the area paints itself again.
void removePaint(std::unique_ptr<WINPAINT> &holder);

// FILLGRADIENT: fills rect with lines one pixel wide running from colour
// from to colour to: vertical lines left to right (verticalLines), else
// horizontal lines top to bottom.
void FILLGRADIENT(QPainter &painter, const QRect &rect, const QColor &from, const QColor &to, bool verticalLines);

// GETMENUFONTHANDLE: the desktop's menu font.
QFont GETMENUFONTHANDLE();
