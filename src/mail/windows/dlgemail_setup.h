// DLGEMAIL_SETUP: the four mail settings of this workstation (QV_Mail.ini of
// the per-machine folder). "Speichern" writes them and ends with 1,
// "Abbrechen" leaves the file untouched and ends with 2. The password edit
// masks what is typed and the dialog never shows the password in clear.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGEMAIL_SETUP_VO;
}

class DLGEMAIL_SETUP : public QDialog {
    Q_OBJECT
public:
    explicit DLGEMAIL_SETUP(QWidget *owner);
    ~DLGEMAIL_SETUP() override;

    void GETMAILSETUP();
    // Writes the four edits; false when the file could not be written.
    bool SAVEMAILSETUP();

public slots:
    void PSHSPEICHERN();
    void PSHCANCEL();
    // Escape and the close box cancel like the cancel button, with its result.
    void reject() override;

private:
    std::unique_ptr<Ui::DLGEMAIL_SETUP_VO> mUi;
};
