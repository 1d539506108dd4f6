// MULTILINECHECKBOX: a check box whose text wraps onto several lines inside
// its width, for the boxes of the candidate window whose captions are longer
// than the space the form gives them.
#pragma once

#include <QCheckBox>

class MULTILINECHECKBOX : public QCheckBox {
    Q_OBJECT
public:
    explicit MULTILINECHECKBOX(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect textRect() const;
};
