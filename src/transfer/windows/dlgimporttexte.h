// DLGIMPORTTEXTE: which kinds of text to read back from a class file of the
// marks-entry program. "OK" ends it; however it is closed, its boxes are
// read.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGIMPORTTEXTE_VO;
}

class DLGIMPORTTEXTE : public QDialog {
    Q_OBJECT
public:
    explicit DLGIMPORTTEXTE(QWidget *owner);
    ~DLGIMPORTTEXTE() override;

    bool PROJEKT() const;
    bool BEMERKUNGEN() const;
    bool EBA() const;

public slots:
    void PSHOK();

private:
    std::unique_ptr<Ui::DLGIMPORTTEXTE_VO> mUi;
};
