// DLGKOPIERZIEL "Speichermedium": the user picks the mounted volume a
// backup, restore, export or import works on. Result 1 after "Auswählen"
// or a double click, 2 after "Abbrechen" (with its message); the close box
// leaves neither.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class DLGKOPIERZIEL_VO;
}

class DLGKOPIERZIEL : public QDialog {
    Q_OBJECT
public:
    // offered: the drives GETKOPIERZIEL offers; isBackup and lastMedium
    // choose the preselection; allDisks lists every drive.
    DLGKOPIERZIEL(const QStringList &offered, bool isBackup, const QString &lastMedium,
                  std::function<QStringList()> allDisks, QWidget *owner = nullptr);
    ~DLGKOPIERZIEL() override;

    // The selected entry's mount point, "" when none is selected.
    QString ZIELDISK() const;
    // The list shown (after "alle Laufwerke anzeigen" every drive).
    QStringList shownDrives() const;

private:
    void fill(const QStringList &entries, int selected);
    void PSHOK();
    void PSHCANCEL();
    void PSHALLE();

    std::unique_ptr<Ui::DLGKOPIERZIEL_VO> mUi;
    std::function<QStringList()> mAllDisks;
};

// Installs the dialog as the program's storage-medium chooser
// (domain::GETKOPIERZIEL); the preselection reads ISBACKUP and the record
// of the last backup in the per-machine folder.
void installMediumChooser();
