#include "dlgreihenfolge.h"

#include "ui_dlgreihenfolge_vo.h"

DLGREIHENFOLGE::DLGREIHENFOLGE(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGREIHENFOLGE_VO>())
{
    mUi->setupUi(this);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGREIHENFOLGE::PSHOK);
}

DLGREIHENFOLGE::~DLGREIHENFOLGE() = default;

void DLGREIHENFOLGE::PSHOK()
{
    accept();
}
