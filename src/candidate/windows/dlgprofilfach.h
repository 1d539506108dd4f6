// DLGPROFILFACH: value and scope in one modal dialog for the master-data window; see
// scopedialog.h for the protocol. WAHL answers the value code.
#pragma once

#include "candidate/windows/scopedialog.h"

#include <memory>

namespace Ui {
class DLGPROFILFACH_VO;
}

class DLGPROFILFACH : public ScopeDialogBase {
    Q_OBJECT
public:
    explicit DLGPROFILFACH(QWidget *owner);
    ~DLGPROFILFACH() override;

    QString WAHL() const { return mChoice.value(); }

private:
    std::unique_ptr<Ui::DLGPROFILFACH_VO> mUi;
};
