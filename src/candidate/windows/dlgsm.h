// DLGSM: asks whether the written or the oral marks of a subject are to be
// entered. ERGEBNIS is "S" (schriftlich) or "M" (mündlich) with result 1,
// or "X" with result 0 when the dialog was closed without a choice (close
// box, Escape). Enter presses the button that has the focus.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGSM_VO;
}

class DLGSM : public QDialog {
    Q_OBJECT
public:
    explicit DLGSM(QWidget *owner);
    ~DLGSM() override;

    QString ERGEBNIS() const { return mAnswer; }

public slots:
    void PSHSCHRIFT();
    void PSHMUEND();

private:
    std::unique_ptr<Ui::DLGSM_VO> mUi;
    QString mAnswer = QStringLiteral("X");
};
