// MYFIXEDTEXT: a fixed text on a light grey background (RGB 236, 236, 236)
// in 9-point "Courier New", unless its form gives it another font.
#pragma once

#include <QLabel>

class MYFIXEDTEXT : public QLabel {
    Q_OBJECT
public:
    explicit MYFIXEDTEXT(QWidget *owner = nullptr);
};
