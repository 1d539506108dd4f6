// DTASTAMMDATENL: the teachers of Lehrer.dbf in an editable list (surname,
// first name) in the order LEHRER. Entries added here whose names stay
// empty are removed when the window closes.
#pragma once

#include "masterdata/windows/masterdatawindow.h"

#include <memory>

namespace Ui {
class DTASTAMMDATENL_VO;
}
namespace dbf {
class DBSERVER;
}
namespace masterdata {
class TeacherEntries;
}

class DTASTAMMDATENL : public MasterDataWindow {
    Q_OBJECT
public:
    explicit DTASTAMMDATENL(ShellAccess &shell);
    ~DTASTAMMDATENL() override;

    BBROWSER *grid() const;
    dbf::DBSERVER *server() const { return mServer.get(); }

    void COLUMNWIDTHAUTO(const QString &field);
    // Replaces the marks of Lehrer.dbf by the rows selected in the list.
    int MARKIERUNG();
    // Takes the teachers file over from the records program's data folder;
    // the window lets go of its table first.
    bool EINLESEN2();

public slots:
    void PSHNEU();
    void PSHKILL();
    void PSHCLOSE();
    void PSHEINLESEN();
    void PSHHILFE();
    void PSHEXCEL();
    void PSHWORD();

protected:
    bool QUERYCLOSE() override;
    void showEvent(QShowEvent *event) override;

private:
    void PREPAREBROWSER();
    bool move(int how);
    void closeServer();

    std::unique_ptr<Ui::DTASTAMMDATENL_VO> mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    std::unique_ptr<masterdata::TeacherEntries> mEntries;
    bool mShownOnce = false;
};
