// Push buttons that show pictures instead of text, and the small button that
// the right-aligned edit field places inside its own rectangle to open its
// popup. A click on the in-field button posts the edit field a left-button
// double-click, which the field treats like a double-click of the user.
#pragma once

#include <QPixmap>
#include <QPushButton>

class RIGHTSLE;

// The program's small button pictures by resource name, compared without
// regard to case ("rsle_CALUP", "RSLE_CALDN", "rsle_FOLDUP", "rsle_MAGNIFUP",
// "rsle_calcup"); a null pixmap for an unknown name.
QPixmap uiBitmapResource(const QString &name);

// Draws one of two pictures: the down picture while pressed (or, as a toggle
// button, from one click to the next).
class WMBITMAPBUTTON : public QPushButton {
    Q_OBJECT
public:
    explicit WMBITMAPBUTTON(QWidget *owner = nullptr);
    void setBitmaps(const QPixmap &up, const QPixmap &down);
    bool LDOWN() const { return mDownState; }
    void setLTWOSTATE(bool twoState) { mTwoState = twoState; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap mUp;
    QPixmap mDown;
    bool mTwoState = false;
    bool mInState = false;
    bool mDownState = false;
};

// A push button with a bitmap or an icon as its image.
class WMNEWBITMAPBUTTON : public QPushButton {
    Q_OBJECT
public:
    explicit WMNEWBITMAPBUTTON(QWidget *owner = nullptr);
    // true: bitmap names name a picture of the program; false: a file (".bmp" appended).
    void setUSERESOURCE(bool useResource) { mUseResource = useResource; }
    bool USERESOURCE() const { return mUseResource; }
    // Sets the image from a name; an empty name or a picture that cannot be found
    // changes nothing and returns a null pixmap.
    QPixmap ASSIGNBITMAP(const QString &name);
    QPixmap ASSIGNBITMAP(const QPixmap &bitmap);
    // The file an ASSIGNBITMAP name reads without USERESOURCE: trailing blanks cut, ".bmp" appended.
    static QString bitmapFileName(const QString &name);

private:
    bool mUseResource = false;
};

// The in-field button of a right-aligned edit field.
class SLEBUTTON : public WMNEWBITMAPBUTTON {
    Q_OBJECT
public:
    SLEBUTTON(QWidget *owner, RIGHTSLE *edit);
    RIGHTSLE *OEDIT() const { return mEdit; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RIGHTSLE *mEdit;
    bool mPressed = false;
};

// The same on the two-picture button.
class SLEBUTTONOLD : public WMBITMAPBUTTON {
    Q_OBJECT
public:
    SLEBUTTONOLD(QWidget *owner, RIGHTSLE *edit);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RIGHTSLE *mEdit;
    bool mPressed = false;
};

// Posts the double-click of an in-field button to its edit field.
void postButtonDoubleClick(RIGHTSLE *edit);
