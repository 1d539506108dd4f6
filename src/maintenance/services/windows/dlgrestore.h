// DLGRESTORE "Sicherheitskopie einlesen": the source of a restore, a
// weekday slot of a medium (each shown with the date and time of its
// backup, empty days disabled) or a folder of the user's own. Result 1 to
// go on, 2 to cancel; LAUFWERK and TAG tell what was chosen.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QButtonGroup;

namespace Ui {
class DLGRESTORE_VO;
}

class DLGRESTORE : public QDialog {
    Q_OBJECT
public:
    // drives: every drive of the machine; perMachineFolder holds the record
    // of the last backup.
    DLGRESTORE(const QStringList &drives, const QString &perMachineFolder, QWidget *owner = nullptr);
    ~DLGRESTORE() override;

    QString LAUFWERK() const;
    QString TAG() const;

    // The slot scan of a medium (run when a drive is chosen from the list).
    void TAGEINFOS(const QString &medium);

protected:
    void reject() override;

private:
    void PSHOK();

    std::unique_ptr<Ui::DLGRESTORE_VO> mUi;
    QButtonGroup *mDays = nullptr;
};
