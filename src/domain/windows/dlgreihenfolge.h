// DLGREIHENFOLGE: the notice on the order of the subject-wise mark entry
// (year marks first, exam marks second). Fixed texts and an OK button; no
// result.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGREIHENFOLGE_VO;
}

class DLGREIHENFOLGE : public QDialog {
    Q_OBJECT
public:
    explicit DLGREIHENFOLGE(QWidget *owner);
    ~DLGREIHENFOLGE() override;

public slots:
    void PSHOK();

private:
    std::unique_ptr<Ui::DLGREIHENFOLGE_VO> mUi;
};
