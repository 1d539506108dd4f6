// DLGKLASSENDEF: the class definitions "Klassendefinitionen" over
// Klassen.dbf of the data folder: a read-only list of the classes (Klasse,
// Stufe) beside the edit fields of the current class; new classes, deleting
// the shown class, and the course-of-education button, which also writes the
// school type into every candidate of the class. Modeless; its class file
// lives until the dialog is closed ("Schließen", the close box or Escape),
// which writes what was typed. Callers that do not keep the dialog set
// Qt::WA_DeleteOnClose.
//
// classesWritten() tells the window beside it that Klassen.dbf has changed
// (a new, deleted or renamed class, a course of education), so that its
// class choices follow at once.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DLGKLASSENDEF_VO;
}
namespace dbf {
class DBSERVER;
}
class DbServerRecordSource;
class FieldBinder;

class DLGKLASSENDEF : public QDialog {
    Q_OBJECT
public:
    explicit DLGKLASSENDEF(QWidget *owner);
    ~DLGKLASSENDEF() override;

    // The dialog's class file; nullptr when it could not be opened.
    dbf::DBSERVER *server() const { return mServer.get(); }

    void PREPAREBROWSER();
    void COLUMNWIDTHAUTO(const QString &field);
    // Writes what was typed into the class file now (a window beside the
    // dialog is about to read it); true when nothing was refused.
    bool writeTyped();

signals:
    void classesWritten();

public slots:
    void PSHCLOSE();
    void PSHNEU();
    void PSHKILL();
    void PSHBILDGANG();
    // Escape ends the dialog like "Schließen" and the close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void release();

    std::unique_ptr<dbf::DBSERVER> mServer;
    std::unique_ptr<Ui::DLGKLASSENDEF_VO> mUi;
    std::unique_ptr<DbServerRecordSource> mSource;
    FieldBinder *mBinder = nullptr;
    bool mTypedRefused = false;  // writeTyped's last write was refused and said
};
