// DLGRELUNT2: value and scope in one modal dialog for the master-data window; see
// scopedialog.h for the protocol. WAHL answers the value code.
#pragma once

#include "candidate/windows/scopedialog.h"

#include <memory>

namespace Ui {
class DLGRELUNT2_VO;
}

class DLGRELUNT2 : public ScopeDialogBase {
    Q_OBJECT
public:
    explicit DLGRELUNT2(QWidget *owner);
    ~DLGRELUNT2() override;

    QString WAHL() const { return mChoice.value(); }
    // The eleven list entries in list order.
    static QStringList GETRELUNTER() { return masterdata::GETRELUNTER(); }

private:
    std::unique_ptr<Ui::DLGRELUNT2_VO> mUi;
};
