// MULTILINECHECKBOX: a check box whose text wraps onto several lines inside
// its width, for boxes whose captions are longer than the space a form
// gives them (the candidate window's status boxes, the settings' start-up
// checks). In a layout it takes the height its text needs at the width it
// gets, and can be as narrow as its longest word.
#pragma once

#include <QCheckBox>

class MULTILINECHECKBOX : public QCheckBox {
    Q_OBJECT
public:
    explicit MULTILINECHECKBOX(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // Where the text stands in a box of the given width (the indicator and
    // its gap left of it).
    QRect textRect(int width) const;
    QRect textRect() const { return textRect(width()); }
};
