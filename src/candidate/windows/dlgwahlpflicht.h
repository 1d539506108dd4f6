// DLGWAHLPFLICHT: value and scope in one modal dialog for the master-data window; see
// scopedialog.h for the protocol. WAHL answers the value code.
#pragma once

#include "candidate/windows/scopedialog.h"

#include <memory>

namespace Ui {
class DLGWAHLPFLICHT_VO;
}

class DLGWAHLPFLICHT : public ScopeDialogBase {
    Q_OBJECT
public:
    explicit DLGWAHLPFLICHT(QWidget *owner);
    ~DLGWAHLPFLICHT() override;

    QString WAHL() const { return mChoice.value(); }

private:
    std::unique_ptr<Ui::DLGWAHLPFLICHT_VO> mUi;
};
