/*
 * Selects the profile-subject variant of ScopeDialogBase and builds its layout before prepare()
 * runs.
 */
#include "candidate/windows/dlgprofilfach.h"

#include "ui_dlgprofilfach_vo.h"

DLGPROFILFACH::DLGPROFILFACH(QWidget *owner)
    : ScopeDialogBase(owner, masterdata::ScopeDialog::ProfileSubject), mUi(std::make_unique<Ui::DLGPROFILFACH_VO>())
{
    mUi->setupUi(this);
    prepare();
}

DLGPROFILFACH::~DLGPROFILFACH() = default;
