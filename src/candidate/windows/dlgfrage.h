// DLGFRAGE: asks the return date that the registration forms for the oral
// exam name ("Rückgabetermin für Meldung"): free text of at most 40
// characters, not checked as a date. RESULT is 1 after "&OK", 2 after
// "&Abbruch", 0 after the close box or Escape; TERMIN is the text as typed
// and still answers after the dialog has ended. No button is the default.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGFRAGE_VO;
}

class DLGFRAGE : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit DLGFRAGE(QWidget *owner);
    ~DLGFRAGE() override;

    QString TERMIN() const;

public slots:
    void PSHOK();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGFRAGE_VO> mUi;
};
