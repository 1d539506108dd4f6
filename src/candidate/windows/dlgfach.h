// DLGFACH: the subject choice "Fachwahl". Shows the subject list of a list
// kind (1 to 5, FACHARRAY) unsorted and in table order; the callers look the
// choice up by its position. Result 1 after "&OK", Enter in the list or a
// double click, 2
// after "&Abbruch", 0 after the close box or Escape.
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class DLGFACH_VO;
}

class DLGFACH : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kClosed = 0;

    DLGFACH(QWidget *owner, quint16 listKind);
    ~DLGFACH() override;

    // Position (from 1) of the entry selected when the dialog ended; 0 when none was.
    int FACHAUSWAHLNR() const { return mPosition; }
    // That entry's text as the table holds it, trailing blanks included.
    QString FACHAUSWAHL() const { return mText; }
    // The entries of the dialog's list kind.
    QStringList GETFAECHER() const;

    void done(int result) override;

public slots:
    void PSHOK();
    void PSHCANCEL();
    void reject() override;

private:
    void POSTINIT();

    std::unique_ptr<Ui::DLGFACH_VO> mUi;
    quint16 mListKind;
    int mPosition = 0;
    QString mText;
};
