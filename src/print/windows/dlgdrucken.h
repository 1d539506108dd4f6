// DLGDRUCKEN: the print selection "Druckauswahl" of the candidate window. It
// lists the printouts of a tab group (1 to 4, GETAUSDRUCKE) with entry 1
// current; "&OK" or a double click on an entry ends it with 1, "&Abbruch"
// with 2. The close box and Escape count as "Abbruch" too (2): a dialog
// closed without a choice must never print entry 1. DRUCKAUSWAHL is the
// current entry's position from 1 (0 for none).
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QListWidgetItem;

namespace Ui {
class DLGDRUCKEN_VO;
}

class DLGDRUCKEN : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    DLGDRUCKEN(QWidget *owner, int group);
    ~DLGDRUCKEN() override;

    QStringList GETAUSDRUCKE() const;
    int DRUCKAUSWAHL() const { return mChoice; }
    int group() const { return mGroup; }

    void done(int result) override;

public slots:
    void PSHOK();
    void PSHCANCEL();
    void reject() override;
    void LISTBOXCLICK(QListWidgetItem *item);

private:
    std::unique_ptr<Ui::DLGDRUCKEN_VO> mUi;
    int mGroup;
    int mChoice = 0;
};
