/*
 * Selects the elective variant of ScopeDialogBase and builds its layout before prepare() runs.
 */
#include "candidate/windows/dlgwahlpflicht.h"

#include "ui_dlgwahlpflicht_vo.h"

DLGWAHLPFLICHT::DLGWAHLPFLICHT(QWidget *owner)
    : ScopeDialogBase(owner, masterdata::ScopeDialog::Elective), mUi(std::make_unique<Ui::DLGWAHLPFLICHT_VO>())
{
    mUi->setupUi(this);
    prepare();
}

DLGWAHLPFLICHT::~DLGWAHLPFLICHT() = default;
