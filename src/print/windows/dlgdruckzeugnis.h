// DLGDRUCKZEUGNIS "Formular festlegen": for whom (the current candidate or a
// class), which certificate, copy, supplement only (course 9291), PDF/A.
//
// The dialog never moves the candidate window: it keeps the candidate that
// was current when it opened, and reads a chosen class's course through a
// cursor of its own. The close box and Escape are a cancel. The PDF file name
// is part of the returned choice.
#pragma once

#include "print/certificaterun.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DLGDRUCKZEUGNIS_VO;
}

namespace print {

// The candidate that was current when the dialog opened.
struct CurrentCandidate {
    quint32 recno = 0;
    QString klasse;
    QString zuname;
    QString vorname;
    int idKlasse = 0;
};

class DLGDRUCKZEUGNIS : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    DLGDRUCKZEUGNIS(QWidget *owner, const QString &dataFolder, const CurrentCandidate &current);
    ~DLGDRUCKZEUGNIS() override;

    QStringList FILLKLASSEN() const;
    int DRUCKAUSWAHL() const;
    QString AUSWAHLKLASSE() const;
    int BILDUNGSGANGID() const { return mBildungsgangId; }
    bool PDFEXPORT() const;
    QString MAKE_EXPORTDATEINAME() const;
    // The whole choice, with the PDF file name.
    CertificateChoice choice() const;

    Ui::DLGDRUCKZEUGNIS_VO &ui() { return *mUi; }

    void done(int result) override;

public slots:
    void PSHOK();
    void PSHCANCEL();
    void reject() override;
    void LISTBOXSELECT(int index);
    void CHECKPROFILFACH();

private:
    std::unique_ptr<Ui::DLGDRUCKZEUGNIS_VO> mUi;
    QString mDataFolder;
    CurrentCandidate mCurrent;
    int mBildungsgangId = 0;
    QString mClassOfChoice;  // class of the chosen recipient as stored
};

} // namespace print
