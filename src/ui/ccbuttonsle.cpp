/*
 * Combines a line edit with a button painted at its right end, and adds helpers for tab order,
 * held keys and styling the controls in an area. SLEABSTRACT is the edit: it steps and formats
 * dates and passes the Down key to its linked button. CCBUTTONSLE turns mouse and keyboard use
 * into calls of SLEBUTTONDOWN and SLEBUTTONUP, found by name on itself or an owner. Its mPressed
 * flag links press, painting, the delayed down call and release.
 */
#include "ui/ccbuttonsle.h"

#include "ui/core/datefunctions.h"
#include "ui/ownermethods.h"
#include "ui/uiglobals.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {
int gEditIdCounter = 1919;
int gTooltipCounter = 0;
const int kButtonWidth = 20;
}  // namespace

void INSERTINTABORDER(QWidget *control, QWidget *follow)
{
    if (control && follow)
        QWidget::setTabOrder(follow, control);
}

QList<QWidget *> SETSTYLEINAREA(ControlStyle style, bool set, int x, int width, int y, int height, QWidget *window)
{
    QList<QWidget *> touched;
    if (!window)
        return touched;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Controls only: plain containers and the parts of composite controls are skipped.
        auto isPlain = [](const QWidget *c) { return qstrcmp(c->metaObject()->className(), "QWidget") == 0; };
        QWidget *parent = w->parentWidget();
        // Accepted are children of the window itself or of a plain QWidget, so the edit inside a
        // CCBUTTONSLE is not touched on its own.
        if (w->isWindow() || isPlain(w) || !parent || (parent != window && !isPlain(parent)))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const int right = r.x() + r.width();
        const int bottom = r.y() + r.height();
        // Edges that only touch count as inside: with x 10 and width 20, a control starting at 30
        // is taken and one starting at 31 is not.
        if (right < x || r.x() > x + width || bottom < y || r.y() > y + height)
            continue;
        switch (style) {
        case ControlStyle::ReadOnly:
            // Other controls are left as they are but still appear in the returned list.
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->setReadOnly(set);
            break;
        case ControlStyle::Disabled: w->setEnabled(!set); break;
        case ControlStyle::Hidden: w->setVisible(!set); break;
        case ControlStyle::NoTabStop: w->setFocusPolicy(set ? Qt::ClickFocus : Qt::StrongFocus); break;
        }
        touched << w;
    }
    return touched;
}

// Asks for the keys held at this moment, which can differ from the state stored with the last
// event.
bool ISPRESSED(Qt::KeyboardModifier modifier) { return QApplication::queryKeyboardModifiers() & modifier; }

// --- SLEABSTRACT --------------------------------------------------------------

SLEABSTRACT::SLEABSTRACT(QWidget *parent) : QLineEdit(parent) {}

QString SLEABSTRACT::FORMATDATE()
{
    const FormattedDate fixed = ::FORMATDATE(text());
    for (int i = 0; i < fixed.warningBeeps; ++i)
        uibeep::warning();
    return uidate::isEmptyDateText(fixed.text) ? QString() : fixed.text;
}

void SLEABSTRACT::KEYDOWN(QKeyEvent *event)
{
    const QDate d = uidate::fromText(text());
    QDate target;
    // Without a readable date the key gives today, whichever sign was pressed.
    if (!d.isValid()) {
        target = QDate::currentDate();
    } else {
        const bool plus = event->key() == Qt::Key_Plus;
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Control steps by a month, Shift by 12 months and no modifier by a day; Control wins when
        // both are held.
        if (mods & Qt::ControlModifier)
            target = ADDMONTH(d, plus ? 1 : -1);
        else if (mods & Qt::ShiftModifier)
            target = ADDMONTH(d, plus ? 12 : -12);
        else
            target = d.addDays(plus ? 1 : -1);
    }
    setText(uidate::toText(target));
    // QLineEdit::setText clears the modified flag, and focusOutEvent formats only a modified
    // field.
    setModified(true);
    emit valueEdited();
}

void SLEABSTRACT::keyPressEvent(QKeyEvent *event)
{
    if (isDateField()) {
        // Only the keypad signs step the date. A sign from the main keyboard is swallowed, with a
        // beep when the text is not a valid date.
        if ((event->modifiers() & Qt::KeypadModifier) &&
            (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
            KEYDOWN(event);
            return;
        }
        if (event->text() == QLatin1String("+") || event->text() == QLatin1String("-")) {
            if (!uidate::isValidDateText(text()))
                uibeep::simple();
            return;
        }
    }
    if (OLINKEDBUTTON && event->key() == Qt::Key_Down)
        return;  // handled on release
    QLineEdit::keyPressEvent(event);
}

void SLEABSTRACT::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat releases are left out, so holding the key down calls the button once.
    if (OLINKEDBUTTON && event->key() == Qt::Key_Down && !event->isAutoRepeat()) {
        OLINKEDBUTTON->KEYDOWNPRESSED(this, true);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void SLEABSTRACT::focusOutEvent(QFocusEvent *event)
{
    // The call goes by name, so hasMethod is asked first. It comes before the formatting, and the
    // button still finds the text as typed.
    if (OLINKEDBUTTON && ownermethods::hasMethod(OLINKEDBUTTON, "SLELOSTFOCUS"))
        QMetaObject::invokeMethod(OLINKEDBUTTON, "SLELOSTFOCUS", Q_ARG(QWidget *, this),
                                  Q_ARG(QWidget *, QApplication::focusWidget()));
    if (isDateField() && isModified()) {
        const QString fixed = FORMATDATE();
        if (fixed != text()) {
            setText(fixed);
            emit valueEdited();
        }
    }
    QLineEdit::focusOutEvent(event);
}

// --- CCBUTTONSLE --------------------------------------------------------------

CCBUTTONSLE::CCBUTTONSLE(QWidget *owner) : QWidget(owner)
{
    mEditId = ++gEditIdCounter;
    mEdit = new SLEABSTRACT(this);
    mEdit->setProperty("controlId", mEditId);
    mEdit->setFrame(false);
    mEdit->setReadOnly(true);
    mEdit->setFont(uiglobals::editFont());
    mEdit->OLINKEDBUTTON = this;
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(mEdit);
    // Looked up once; a press starts the timer in mousePressEvent only if a handler was found
    // here.
    mHasDownHandler = ownermethods::hasMethod(this, "SLEBUTTONDOWN") ||
                      ownermethods::ownerWith(this, "SLEBUTTONDOWN") != nullptr;
    setMinimumHeight(mEdit->sizeHint().height());
}

// At a width of 100 the button covers x 80 to 99 and the edit x 0 to 77.
QRect CCBUTTONSLE::buttonRect() const { return QRect(width() - kButtonWidth, 0, kButtonWidth, height()); }

void CCBUTTONSLE::resizeEvent(QResizeEvent *)
{
    // Edit and button share the control's place; 2 pixels lie between them.
    mEdit->setGeometry(0, 0, std::max(0, width() - kButtonWidth - 2), height());
}

void CCBUTTONSLE::SETTOOLTIPTEXT(const QString &text)
{
    ++gTooltipCounter;
    mHyperLabel = QStringLiteral("CCBUTTON") + QString::number(gTooltipCounter);
    setToolTip(text);
    mEdit->setToolTip(text);
}

QString CCBUTTONSLE::HYPERLABEL() const { return mHyperLabel.isEmpty() ? mEdit->objectName() : mHyperLabel; }

QPolygon CCBUTTONSLE::trianglePoints(bool pressed) const
{
    const int x0 = pressed ? 5 : 4;
    // At height 21 base is 10, giving (4,7), (7,10), (10,7); pressed, each point moves one right
    // and one down to (5,8), (8,11), (11,8).
    const int base = (height() - 5) / 2 + 2;
    const int m = pressed ? base + 1 : base;
    return QPolygon({QPoint(x0, m - 3), QPoint(x0 + 3, m), QPoint(x0 + 6, m - 3)});
}

void CCBUTTONSLE::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect b = buttonRect();
    // From here on the button's top left corner is the origin. The frame ends at X and Y, inside
    // the grey face, which is 20 wide and as tall as the control.
    p.translate(b.topLeft());
    const int X = 15;
    const int Y = height() - 5;
    p.fillRect(QRect(0, 0, b.width(), b.height()), QColor(192, 192, 192));
    DRAWCAPTION(p, QRect(0, 0, b.width(), b.height()));
    const QPen light(QColor(226, 226, 226)), dark(QColor(127, 127, 127));
    if (!mPressed) {
        p.setPen(light);
        p.drawPolyline(QPolygon({QPoint(X - 1, 0), QPoint(0, 0), QPoint(0, Y)}));
        p.setPen(Qt::white);
        p.drawPolyline(QPolygon({QPoint(X - 2, 1), QPoint(1, 1), QPoint(1, Y - 1)}));
        p.setPen(dark);
        p.drawPolyline(QPolygon({QPoint(1, Y - 1), QPoint(X - 1, Y - 1), QPoint(X - 1, 0)}));
        p.setPen(Qt::black);
    } else {
        p.setPen(dark);
        p.drawPolyline(QPolygon({QPoint(X - 1, 0), QPoint(0, 0), QPoint(0, Y)}));
    }
    p.drawPolyline(QPolygon({QPoint(0, Y), QPoint(X, Y), QPoint(X, 0)}));
}

void CCBUTTONSLE::DRAWCAPTION(QPainter &, const QRect &) {}

void CCDOTTEDBUTTONSLE::DRAWCAPTION(QPainter &painter, const QRect &face)
{
    QRect r = face.translated(pressed() ? 1 : 0, -2);
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignCenter, QStringLiteral("..."));
}

void CCDROPDOWNSLE::DRAWCAPTION(QPainter &painter, const QRect &)
{
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(trianglePoints(pressed()), Qt::WindingFill);
}

bool CCBUTTONSLE::callHandler(const char *name, bool byKeyboard)
{
    // The control's own method comes before an owner's. The result is true only when an owner was
    // called, which mouseReleaseEvent uses to return focus to the edit.
    if (ownermethods::hasMethod(this, name)) {
        QMetaObject::invokeMethod(this, name, Q_ARG(QWidget *, mEdit), Q_ARG(bool, byKeyboard));
        return false;
    }
    if (QObject *owner = ownermethods::ownerWith(this, name)) {
        QMetaObject::invokeMethod(owner, name, Q_ARG(QWidget *, mEdit), Q_ARG(bool, byKeyboard));
        return true;
    }
    return false;
}

void CCBUTTONSLE::KEYDOWNPRESSED(QWidget *, bool released)
{
    callHandler(released ? "SLEBUTTONUP" : "SLEBUTTONDOWN", true);
}

void CCBUTTONSLE::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !buttonRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    mPressed = true;
    mEdit->setFocus(Qt::MouseFocusReason);
    update();
    // The control is the timer's context, so destroying it cancels the call; if mPressed is clear
    // when the time is up, nothing is called.
    if (mHasDownHandler) {
        // The press is reported after the button has shown pressed for a second.
        QTimer::singleShot(1000, this, [this] {
            if (mPressed)
                callHandler("SLEBUTTONDOWN", false);
        });
    }
}

void CCBUTTONSLE::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the handler runs, so that the button is already up if the handler opens a
    // window.
    mPressed = false;
    update();
    if (callHandler("SLEBUTTONUP", false))
        mEdit->setFocus(Qt::OtherFocusReason);
}

void CCBUTTONSLE::focusOutEvent(QFocusEvent *event)
{
    if (mPressed) {
        // With the flag cleared, a later release no longer calls SLEBUTTONUP.
        mPressed = false;
        update();
    }
    QWidget::focusOutEvent(event);
}
