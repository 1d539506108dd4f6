// BENUTZERZAHL: the user list "Info Benutzer". A grid over the check-in
// table QVHSUser.dbf of the data folder (rows by workstation identity in
// German order), in which the staff repair the register by hand: check an
// entry out ("Auswahl ABmelden") or in ("Auswahl ANmelden"), or delete an
// entry that is checked out ("Auswahl löschen"). Each change is written at
// once, under a record lock; the table stays open while the window is.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class BENUTZERZAHL_VO;
}
namespace dbf {
class DBSERVER;
}
class BBROWSER;

class BENUTZERZAHL : public QDialog {
    Q_OBJECT
public:
    // Builds the layout with the focus on "Schließen" and opens the table of
    // dataFolder (POSTINIT); when it cannot be opened the grid stays empty.
    BENUTZERZAHL(QWidget *owner, const QString &dataFolder);
    ~BENUTZERZAHL() override;

    BBROWSER *grid() const;

public slots:
    void PSHABMELDEN();
    void PSHANMELDEN();
    void PSHKILL();
    void PSHCLOSE();

private:
    void POSTINIT(const QString &dataFolder);
    // Writes CHECKED_IN of the current row.
    void setCheckedIn(bool checkedIn);

    std::unique_ptr<Ui::BENUTZERZAHL_VO> mUi;
    // Declared after mUi: the grid lets go of the server before it closes.
    std::unique_ptr<dbf::DBSERVER> mServer;
};
