// DLGEINLESENL: the source of a teacher import. exec() gives RESULT: 1
// after "OK", 2 after "Abbrechen", 0 when closed by its frame or Escape.
// QUELLE (1 records folder, 4 CSV file) is taken when "OK" is pressed.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGEINLESENL_VO;
}

class DLGEINLESENL : public QDialog {
    Q_OBJECT
public:
    enum Result { kClosed = 0, kOk = 1, kCancel = 2 };
    enum Source { kNone = 0, kRecordsFolder = 1, kCsv = 4 };

    explicit DLGEINLESENL(QWidget *owner);
    ~DLGEINLESENL() override;

    int QUELLE() const { return mQuelle; }
    int ART() const { return 0; }

public slots:
    void PSHOK();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGEINLESENL_VO> mUi;
    int mQuelle = kNone;
};
