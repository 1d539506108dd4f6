// DLGSTARTASV: the start of an ASV-BW import with the values to fill in on
// the way (mother tongue, compulsory schooling, status). exec() gives 1
// after "Daten einlesen", 2 after "Abbrechen", 0 when closed by its frame
// or Escape. No command opens it yet.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGSTARTASV_VO;
}

class DLGSTARTASV : public QDialog {
    Q_OBJECT
public:
    enum Result { kClosed = 0, kRead = 1, kCancel = 2 };

    explicit DLGSTARTASV(QWidget *owner);
    ~DLGSTARTASV() override;

    bool MUTTERSPRACHE() const;
    bool SCHULPFLICHT() const;
    bool STATUS() const;

public slots:
    void PSHEINLESEN();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGSTARTASV_VO> mUi;
};
