// DLGANZEIGE: the busy box. A small modeless window with one line of text,
// shown while a longer piece of work runs on the GUI thread; the wait cursor
// is shown for as long as the box exists. It has no buttons and cannot
// cancel the work.
//
// Order of use: construct, CAPTION, SHOW, ANZEIGE with the first text, the
// work (further ANZEIGE calls as it goes on), ENDDIALOG. Core code reaches it
// through UserInterface::busyStart / busyText / busyFinish.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGANZEIGE_VO;
}

class DLGANZEIGE : public QDialog {
    Q_OBJECT
public:
    // Builds the box without showing it and switches to the wait cursor.
    explicit DLGANZEIGE(QWidget *owner = nullptr);
    ~DLGANZEIGE() override;

    void CAPTION(const QString &caption) { setWindowTitle(caption); }
    void SHOW();
    // Sets the text and lets pending window events run once, so the box
    // paints the new text before the caller's work goes on.
    bool ANZEIGE(const QString &text);
    // Accepted and ignored: the box never offers a cancel.
    void ENABLECANCEL(bool) {}
    void PSHCANCEL() {}
    // Back to the normal cursor; closes the box with result 1.
    void ENDDIALOG();

    QString text() const;

protected:
    // Only ENDDIALOG ends the box: Escape and the close box do nothing.
    void reject() override {}

private:
    void restoreCursor();

    std::unique_ptr<Ui::DLGANZEIGE_VO> mUi;
    bool mCursorSet = false;
};
