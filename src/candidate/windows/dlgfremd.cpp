/*
 * Selects the foreign-language variant of ScopeDialogBase and builds its layout before prepare()
 * runs.
 */
#include "candidate/windows/dlgfremd.h"

#include "ui_dlgfremd_vo.h"

DLGFREMD::DLGFREMD(QWidget *owner)
    : ScopeDialogBase(owner, masterdata::ScopeDialog::ForeignLanguage), mUi(std::make_unique<Ui::DLGFREMD_VO>())
{
    mUi->setupUi(this);
    prepare();
}

DLGFREMD::~DLGFREMD() = default;
