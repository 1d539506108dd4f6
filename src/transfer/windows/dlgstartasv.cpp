/*
 * Collects three yes-or-no options before an import and reports through the result code whether to
 * start it; the options are read from the form on demand.
 */
#include "transfer/windows/dlgstartasv.h"

#include "ui_dlgstartasv_vo.h"

DLGSTARTASV::DLGSTARTASV(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGSTARTASV_VO>())
{
    mUi->setupUi(this);
    // The form's size, grown where fonts need more.
    resize(size().expandedTo(minimumSizeHint()));
    setObjectName(QStringLiteral("DLGSTARTASV"));
    connect(mUi->PSHEINLESEN, &QPushButton::clicked, this, &DLGSTARTASV::PSHEINLESEN);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGSTARTASV::PSHCANCEL);
}

DLGSTARTASV::~DLGSTARTASV() = default;

// Answers after a cancel too, so the caller has to test for kRead before acting on this or the
// other options.
bool DLGSTARTASV::MUTTERSPRACHE() const
{
    return mUi->CHKMUTTERSPRACHE->isChecked();
}

bool DLGSTARTASV::SCHULPFLICHT() const
{
    return mUi->CHKSCHULPFLICHT->isChecked();
}

bool DLGSTARTASV::STATUS() const
{
    return mUi->CHKSTATUS->isChecked();
}

void DLGSTARTASV::PSHEINLESEN()
{
    done(kRead);
}

void DLGSTARTASV::PSHCANCEL()
{
    done(kCancel);
}
