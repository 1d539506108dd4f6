/*
 * Selects the religion variant of ScopeDialogBase and builds its layout before prepare() runs.
 */
#include "candidate/windows/dlgrelunt2.h"

#include "ui_dlgrelunt2_vo.h"

DLGRELUNT2::DLGRELUNT2(QWidget *owner)
    : ScopeDialogBase(owner, masterdata::ScopeDialog::Religion), mUi(std::make_unique<Ui::DLGRELUNT2_VO>())
{
    mUi->setupUi(this);
    prepare();
}

DLGRELUNT2::~DLGRELUNT2() = default;
