// DTAPRUEFUNGSCHNELLEINGABE: the quick entry of the oral-exam choices. Every
// candidate in one grid with a check box for the oral exam in Deutsch (PDEU)
// and in Mathematik (PMAT); a tick goes into the record at once. Tab walks
// Deutsch, Mathe, next row's Deutsch. The window has no close box; it is
// closed with "&Schließen".
#pragma once

#include "domain/windows/datagridwindow.h"

#include <memory>

namespace Ui {
class DTAPRUEFUNGSCHNELLEINGABE_VO;
}
namespace dbf {
class DBSERVER;
}

class DTAPRUEFUNGSCHNELLEINGABE : public DataGridWindow {
    Q_OBJECT
public:
    // server: the candidates file opened by the shell, kept by the window;
    // without one the window opens the candidates file of the data folder.
    DTAPRUEFUNGSCHNELLEINGABE(MarkEntryOwner *owner, std::unique_ptr<dbf::DBSERVER> server);
    ~DTAPRUEFUNGSCHNELLEINGABE() override;

    BBROWSER *grid() const override;

    void PREPAREBROWSER();
    void COLUMNWIDTHAUTO(const QString &field);
    // The Tab rule: Deutsch -> Mathe; Mathe -> next row's Deutsch; other
    // columns -> Deutsch of the same row.
    void TABULATORPRESSED();

public slots:
    void PSHCLOSE();

protected:
    bool QUERYCLOSE() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::DTAPRUEFUNGSCHNELLEINGABE_VO> mUi;
    bool mShownOnce = false;
};
