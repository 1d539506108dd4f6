// DLGPRUEFNR: whether all exam numbers are to be given anew or deleted. The
// two boxes exclude each other; "Abbrechen" is the default button.
// MODUS: 0 nothing, 1 renumber, 2 delete (read after OK).
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGPRUEFNR_VO;
}

class DLGPRUEFNR : public QDialog {
    Q_OBJECT
public:
    enum Result { kClosed = 0, kOk = 1, kCancel = 2 };

    explicit DLGPRUEFNR(QWidget *owner);
    ~DLGPRUEFNR() override;

    int MODUS() const;

public slots:
    void PSHOK();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGPRUEFNR_VO> mUi;
};
