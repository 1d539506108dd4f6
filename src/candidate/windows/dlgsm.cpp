/*
 * Stores the letter of the clicked button before ending with result 1; any other way out leaves
 * the initial X.
 */
#include "dlgsm.h"

#include "ui_dlgsm_vo.h"

DLGSM::DLGSM(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGSM_VO>())
{
    mUi->setupUi(this);
    connect(mUi->PSHSCHRIFT, &QPushButton::clicked, this, &DLGSM::PSHSCHRIFT);
    connect(mUi->PSHMUEND, &QPushButton::clicked, this, &DLGSM::PSHMUEND);
}

DLGSM::~DLGSM() = default;

void DLGSM::PSHSCHRIFT()
{
    mAnswer = QStringLiteral("S");
    done(1);
}

void DLGSM::PSHMUEND()
{
    mAnswer = QStringLiteral("M");
    done(1);
}
