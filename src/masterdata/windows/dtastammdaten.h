// DTASTAMMDATEN: the candidates' master data. The list of every candidate
// on the left and the current candidate's panel on the right work on one
// data server over the candidates file; religion class, foreign language,
// elective and profile subject are set through the scope dialogs, for one
// candidate, a class, everybody or the rows selected in the list.
//
// The panel writes SEX and GESCHLECHT together, ID_KLASSE whenever KLASSE
// is set and GEBURTSTAG whenever GEB_DATUM is.
#pragma once

#include "domain/classlookups.h"
#include "masterdata/windows/masterdatawindow.h"

#include <QPointer>

#include <memory>

namespace Ui {
class DTASTAMMDATEN_VO;
}
namespace dbf {
class DBSERVER;
}
namespace masterdata {
class NewCandidate;
enum class BulkKind;
}
class FieldBinder;
class MasterDataRecordSource;
class QAbstractButton;
class QPushButton;

class DTASTAMMDATEN : public MasterDataWindow {
    Q_OBJECT
public:
    explicit DTASTAMMDATEN(ShellAccess &shell);
    ~DTASTAMMDATEN() override;

    BBROWSER *grid() const;
    dbf::DBSERVER *server() const { return mServer.get(); }
    bool addingCandidate() const;

    void COLUMNWIDTHAUTO(const QString &field);
    // Replaces the candidates' marks by the rows selected in the list.
    int MARKIERUNG();
    // For the import: deleting every candidate after a question, and the
    // completion step after an import, which has nothing to do.
    bool DATENLOESCHEN();
    void DATENERGAENZEN() {}

    Q_INVOKABLE void SLEBUTTONUP(QWidget *edit, bool byKeyboard);

public slots:
    void DATENSATZSUCHEN();
    void BUTTONCLICK(QAbstractButton *button);
    void PSHNEU();
    void PSHSAVE();
    void PSHKILL();
    void PSHCLOSE();
    void PSHRELUNT();
    void PSHFREMD();
    void PSHWAHLPFLICHT();
    void PSHPROFILFACH();
    void PSHKILLPROFIL();
    void PSHPRUEFNR();
    void PSHLEHRER();
    void PSHKLASSEN();
    void PSHCHECK();
    void PSHEINLESEN();
    void PSHEXCEL();
    void PSHWORD();
    void PSHDRUCKEN();
    void PSHHILFE();

protected:
    bool QUERYCLOSE() override;
    void showEvent(QShowEvent *event) override;

private:
    void PREPAREBROWSER();
    void fillClassBox();
    // Reads the class definitions again and offers them in the class box,
    // the shown class kept; nothing is written.
    void reloadClasses();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool move(int how);
    void showSex();
    void bulkEntry(masterdata::BulkKind kind, QPushButton *button);
    QList<QPushButton *> lockedWhileAdding() const;
    void setAdding(bool adding);
    bool commitPanel();
    void closeServer();

    std::unique_ptr<Ui::DTASTAMMDATEN_VO> mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    std::unique_ptr<MasterDataRecordSource> mSource;
    std::unique_ptr<FieldBinder> mBinder;
    std::unique_ptr<masterdata::NewCandidate> mNew;
    QList<domain::ClassDefinition> mClasses;
    QPointer<QWidget> mClassDialog;  // the open class definitions, one at a time
    bool mShownOnce = false;
};
