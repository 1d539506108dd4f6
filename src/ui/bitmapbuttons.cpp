/*
 * Draws the small button pictures in code and provides two families of picture buttons: one paints
 * an up or down pixmap itself, the other hands its picture to QPushButton as an icon. The in-field
 * variant of each remembers a left press and, on release, posts a double-click to its edit field
 * through postButtonDoubleClick. The field therefore reacts from the event queue and not from
 * inside the button's handler.
 */
#include "ui/bitmapbuttons.h"

#include "platform/dbf/expressionfunctions.h"
#include "ui/rightsle.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The pixmap starts transparent so that the button face shows through wherever draw leaves it
// untouched.
QPixmap painted(const std::function<void(QPainter &)> &draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

QPixmap calendarPicture(bool down)
{
    return painted([down](QPainter &p) {
        // The pressed picture is the same drawing moved one pixel right and down; the outline then
        // ends at pixel 15, the last one of the 16.
        const int o = down ? 1 : 0;
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1 + o, 2 + o, 13, 12);
        p.fillRect(2 + o, 3 + o, 12, 3, QColor(200, 30, 30));
        p.setPen(Qt::darkGray);
        // Twelve dots for the days: rows at y 8, 10 and 12, columns at x 3, 6, 9 and 12.
        for (int y = 8; y <= 12; y += 2)
            for (int x = 3; x <= 12; x += 3)
                p.drawPoint(x + o, y + o);
    });
}

QPixmap folderPicture()
{
    return painted([](QPainter &p) {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
    });
}

QPixmap magnifierPicture()
{
    return painted([](QPainter &p) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(6, 6), 4, 4);
        p.drawLine(9, 9, 14, 14);
    });
}

QPixmap calculatorPicture()
{
    return painted([](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(2, 1, 11, 14);
        p.fillRect(4, 3, 8, 3, QColor(190, 220, 190));
        for (int y = 8; y <= 12; y += 2)
            for (int x = 4; x <= 10; x += 3)
                p.fillRect(x, y, 2, 1, Qt::black);
    });
}

}  // namespace

QPixmap uiBitmapResource(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("RSLE_CALUP"))
        return calendarPicture(false);
    if (n == QLatin1String("RSLE_CALDN"))
        return calendarPicture(true);
    if (n == QLatin1String("RSLE_FOLDUP"))
        return folderPicture();
    if (n == QLatin1String("RSLE_MAGNIFUP"))
        return magnifierPicture();
    if (n == QLatin1String("RSLE_CALCUP"))
        return calculatorPicture();
    return {};
}

// ---------------------------------------------------------------------------

WMBITMAPBUTTON::WMBITMAPBUTTON(QWidget *owner) : QPushButton(owner) { setFocusPolicy(Qt::NoFocus); }

void WMBITMAPBUTTON::setBitmaps(const QPixmap &up, const QPixmap &down)
{
    mUp = up;
    mDown = down;
    update();
}

void WMBITMAPBUTTON::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A toggle needs two clicks for a cycle. The first press sets mInState and mDownState, and
        // its release clears only mInState, so the button stays down. The second press finds
        // mDownState set and changes nothing, and its release lifts the button.
        if (mTwoState) {
            if (!mDownState) {
                mInState = true;
                mDownState = true;
            }
        } else {
            mDownState = true;
        }
        update();
    }
    QPushButton::mousePressEvent(event);
}

void WMBITMAPBUTTON::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (mTwoState && mInState)
            mInState = false;  // the first click leaves it down
        else
            mDownState = false;
        update();
    }
    QPushButton::mouseReleaseEvent(event);
}

void WMBITMAPBUTTON::paintEvent(QPaintEvent *event)
{
    const QPixmap &pm = mDownState ? mDown : mUp;
    // Without a picture for the current state the button falls back to the normal push button
    // look.
    if (pm.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, pm);
}

// ---------------------------------------------------------------------------

WMNEWBITMAPBUTTON::WMNEWBITMAPBUTTON(QWidget *owner) : QPushButton(owner) {}

QString WMNEWBITMAPBUTTON::bitmapFileName(const QString &name)
{
    return dbf::xbase::rtrim(name).toString() + QStringLiteral(".bmp");
}

QPixmap WMNEWBITMAPBUTTON::ASSIGNBITMAP(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QPixmap pm = mUseResource ? uiBitmapResource(name) : QPixmap(bitmapFileName(name));
    // Leaves before the other overload runs, because that one clears the text and replaces the
    // icon without a check.
    if (pm.isNull())
        return {};
    return ASSIGNBITMAP(pm);
}

QPixmap WMNEWBITMAPBUTTON::ASSIGNBITMAP(const QPixmap &bitmap)
{
    setText(QString());
    setIcon(QIcon(bitmap));
    setIconSize(bitmap.size());
    return bitmap;
}

// ---------------------------------------------------------------------------

void postButtonDoubleClick(RIGHTSLE *edit)
{
    if (!edit)
        return;
    // Set before the event is queued, so the field can tell this double-click from one made by the
    // user. CALCSLE clears it once its calculator method has been invoked.
    edit->LSENDFROMBUTTON = true;
    const QPointF pos(1, 1);
    // Qt's event queue takes ownership of the event and delivers it after the current mouse
    // handler has returned.
    QCoreApplication::postEvent(edit, new QMouseEvent(QEvent::MouseButtonDblClick, pos, edit->mapToGlobal(pos),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

SLEBUTTON::SLEBUTTON(QWidget *owner, RIGHTSLE *edit) : WMNEWBITMAPBUTTON(owner), mEdit(edit)
{
    // Refusing focus lets the edit field keep it during the click; the cursor is set because a
    // child widget otherwise inherits its parent's.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void SLEBUTTON::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mPressed = true;
    WMNEWBITMAPBUTTON::mousePressEvent(event);
}

void SLEBUTTON::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release handler is not called for this click, so clicked() is not emitted.
    if (event->button() == Qt::LeftButton && mPressed) {
        mPressed = false;
        setDown(false);  // the release is swallowed: undo the pressed look ourselves
        postButtonDoubleClick(mEdit);
        return;
    }
    WMNEWBITMAPBUTTON::mouseReleaseEvent(event);
}

SLEBUTTONOLD::SLEBUTTONOLD(QWidget *owner, RIGHTSLE *edit) : WMBITMAPBUTTON(owner), mEdit(edit) {}

void SLEBUTTONOLD::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mPressed = true;
    WMBITMAPBUTTON::mousePressEvent(event);
}

void SLEBUTTONOLD::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && mPressed) {
        mPressed = false;
        setDown(false);
        // Here the base handler does run, and first, so the picture state is updated before the
        // double-click is queued.
        WMBITMAPBUTTON::mouseReleaseEvent(event);
        postButtonDoubleClick(mEdit);
        return;
    }
    WMBITMAPBUTTON::mouseReleaseEvent(event);
}
