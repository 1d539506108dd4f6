#include "dlgreihenfolge.h"

#include "ui_dlgreihenfolge_vo.h"

#include <algorithm>

DLGREIHENFOLGE::DLGREIHENFOLGE(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGREIHENFOLGE_VO>())
{
    mUi->setupUi(this);
    // The form's height is that of narrower fonts: the dialog grows until
    // its wrapped texts show every line.
    if (hasHeightForWidth())
        resize(width(), std::max(height(), heightForWidth(width())));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGREIHENFOLGE::PSHOK);
}

DLGREIHENFOLGE::~DLGREIHENFOLGE() = default;

void DLGREIHENFOLGE::PSHOK()
{
    accept();
}
