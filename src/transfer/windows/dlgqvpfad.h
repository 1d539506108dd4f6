// DLGQVPFAD: the records program's data folder that was found, to be taken
// or replaced by one the user looks for. It has no cancel: "OK", Escape and
// the frame all answer as the radio buttons stand.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGQVPFAD_VO;
}

class DLGQVPFAD : public QDialog {
    Q_OBJECT
public:
    explicit DLGQVPFAD(QWidget *owner);
    ~DLGQVPFAD() override;

    void setPFAD(const QString &path);
    // 1 for the shown path, 2 to look for the folder oneself.
    int WERT() const;

public slots:
    void PSHOK();

private:
    std::unique_ptr<Ui::DLGQVPFAD_VO> mUi;
};
