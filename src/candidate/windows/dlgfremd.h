// DLGFREMD: value and scope in one modal dialog for the master-data window; see
// scopedialog.h for the protocol. FREMD answers the value code.
#pragma once

#include "candidate/windows/scopedialog.h"

#include <memory>

namespace Ui {
class DLGFREMD_VO;
}

class DLGFREMD : public ScopeDialogBase {
    Q_OBJECT
public:
    explicit DLGFREMD(QWidget *owner);
    ~DLGFREMD() override;

    QString FREMD() const { return mChoice.value(); }

private:
    std::unique_ptr<Ui::DLGFREMD_VO> mUi;
};
