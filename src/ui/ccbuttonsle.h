// The button edit control: a read-only edit with a small button at its right
// end. A click on the button, or releasing Down in the edit, calls the
// handler SLEBUTTONUP(QWidget *edit, bool byKeyboard) of the control's class or
// of its owner window (SLEBUTTONDOWN on the press, SLELOSTFOCUS(QWidget *edit,
// QWidget *next) of the control's class when the edit loses the focus). The
// edit of a date field steps with keypad plus/minus (Ctrl a month, Shift a year)
// and puts an impossible date right when it is left.
#pragma once

#include "ui/core/numberformat.h"

#include <QLineEdit>
#include <QPolygon>
#include <QWidget>

#include <optional>

class CCBUTTONSLE;

// The edit of a button edit control.
class SLEABSTRACT : public QLineEdit {
    Q_OBJECT
public:
    explicit SLEABSTRACT(QWidget *parent = nullptr);

    CCBUTTONSLE *OLINKEDBUTTON = nullptr;
    void setFIELDSPEC(const std::optional<UiFieldSpec> &spec) { mSpec = spec; }
    std::optional<UiFieldSpec> FIELDSPEC() const { return mSpec; }
    // The field specification a data window offers becomes the edit's.
    void setDEFAULTFIELDSPEC(const std::optional<UiFieldSpec> &spec) { mSpec = spec; }
    // The text with an impossible date put right (two warning beeps).
    QString FORMATDATE();

signals:
    // The user changed the value (date keys, a date put right).
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool isDateField() const { return mSpec && mSpec->isDate(); }
    void KEYDOWN(QKeyEvent *event);

    std::optional<UiFieldSpec> mSpec;
};

class CCBUTTONSLE : public QWidget {
    Q_OBJECT
public:
    explicit CCBUTTONSLE(QWidget *owner = nullptr);

    SLEABSTRACT *OSLE() const { return mEdit; }
    // The control id of the edit: 1920 for the first control of a run, then 1921, ...
    int editId() const { return mEditId; }
    // Registers a tooltip; the control's name becomes "CCBUTTON" and a running number.
    void SETTOOLTIPTEXT(const QString &text);
    QString HYPERLABEL() const;
    void setFIELDSPEC(const std::optional<UiFieldSpec> &spec) { mEdit->setFIELDSPEC(spec); }
    QString TEXTVALUE() const { return mEdit->text(); }
    void setTEXTVALUE(const QString &text) { mEdit->setText(text); }

    bool pressed() const { return mPressed; }
    // The button's rectangle inside the control.
    QRect buttonRect() const;
    // The picture's triangle of the drop-down variant, in button coordinates.
    QPolygon trianglePoints(bool pressed) const;
    // Called by the edit: SLEBUTTONUP (released) or SLEBUTTONDOWN with the edit and true.
    void KEYDOWNPRESSED(QWidget *edit, bool released);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The picture on the button face; nothing here.
    virtual void DRAWCAPTION(QPainter &painter, const QRect &face);

private:
    // Calls the handler on this control or its owner; true when the owner's ran.
    bool callHandler(const char *name, bool byKeyboard);

    SLEABSTRACT *mEdit;
    int mEditId;
    bool mPressed = false;
    bool mHasDownHandler = false;
    QString mHyperLabel;
};

// The button shows "...".
class CCDOTTEDBUTTONSLE : public CCBUTTONSLE {
    Q_OBJECT
public:
    using CCBUTTONSLE::CCBUTTONSLE;

protected:
    void DRAWCAPTION(QPainter &painter, const QRect &face) override;
};

// The button shows a small downward triangle.
class CCDROPDOWNSLE : public CCBUTTONSLE {
    Q_OBJECT
public:
    using CCBUTTONSLE::CCBUTTONSLE;

protected:
    void DRAWCAPTION(QPainter &painter, const QRect &face) override;
};

// What SETSTYLEINAREA sets or clears on a control.
enum class ControlStyle { ReadOnly, Disabled, Hidden, NoTabStop };

// Sets (or clears) the style on every control of window whose rectangle
// touches the area (window coordinates, edges included); returns those controls.
QList<QWidget *> SETSTYLEINAREA(ControlStyle style, bool set, int x, int width, int y, int height, QWidget *window);

// Places control directly after follow in the tab order.
void INSERTINTABORDER(QWidget *control, QWidget *follow);
// True when the modifier key is held now.
bool ISPRESSED(Qt::KeyboardModifier modifier);
