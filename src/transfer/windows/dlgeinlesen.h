// DLGEINLESEN: the source of a candidate import. exec() gives RESULT: 1
// after "OK", 2 after "Abbrechen", 0 when closed by its frame or Escape.
// QUELLE (1 records folder, 2 records archive, 3 ASV-BW, 4 CSV) is taken
// when "OK" is pressed; KILL is the deletion check box.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGEINLESEN_VO;
}

class DLGEINLESEN : public QDialog {
    Q_OBJECT
public:
    enum Result { kClosed = 0, kOk = 1, kCancel = 2 };
    enum Source { kNone = 0, kRecordsFolder = 1, kRecordsArchive = 2, kAsv = 3, kCsv = 4 };

    explicit DLGEINLESEN(QWidget *owner);
    ~DLGEINLESEN() override;

    int QUELLE() const { return mQuelle; }
    int ART() const { return 0; }
    bool KILL() const;

public slots:
    void PSHOK();
    void PSHCANCEL();

private:
    std::unique_ptr<Ui::DLGEINLESEN_VO> mUi;
    int mQuelle = kNone;
};
