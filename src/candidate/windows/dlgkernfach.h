// DLGKERNFACH: the core-subject choice "Fachwahl" before the correction list.
// KERNFACH is "1" Deutsch (pressed when the dialog opens), "2" Englisch or
// "3" Mathematik. RESULT is 1 after "&OK", 2 after "&Abbruch", 0 after the
// close box or Escape. The dialog opens at its own position, not centred on
// its owner. No button is the default.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGKERNFACH_VO;
}

class DLGKERNFACH : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit DLGKERNFACH(QWidget *owner);
    ~DLGKERNFACH() override;

    QString KERNFACH() const;

public slots:
    void PSHOK();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGKERNFACH_VO> mUi;
};
