// DTAPRUEFKOMMISSION "Prüfungskommissionen festlegen": the commissions with
// their subject and one column per exam day (starting an edit on a day cell
// toggles the day), the name field, the subject buttons, and the members of
// the current commission with their names and roles, both editable. A
// refused write is said, the grids keep showing what is stored, and the
// editor does not close on a name it could not store.
//
// DTAPRUEFLEHRERSUCHEN "Lehrer auswählen": the teachers by surname and
// first name; "Einfügen" and a double click add the current one to the
// commission and leave the dialog open.
#pragma once

#include "examplan/planstore.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DTAPRUEFKOMMISSION_VO;
class DTAPRUEFLEHRERSUCHEN_VO;
}
class ShellAccess;

class DTAPRUEFKOMMISSION : public QDialog {
    Q_OBJECT
public:
    explicit DTAPRUEFKOMMISSION(QWidget *owner, ShellAccess *shell = nullptr);
    ~DTAPRUEFKOMMISSION() override;

    Ui::DTAPRUEFKOMMISSION_VO *ui() const { return mUi.get(); }
    const QList<examplan::Commission> &commissions() const { return mCommissions; }
    const QList<QDate> &dayColumns() const { return mDays; }
    // The current commission's number; 0 when there is none.
    int currentCommission() const;
    // The members shown (those of the current commission).
    const QList<examplan::Member> &members() const { return mMembers; }
    // Starting an edit on a cell of the commission grid: day columns toggle.
    bool startEdit(int row, int column);
    // The role chosen for the member at row.
    void setRole(int row, const QString &role);
    // The name typed into the member grid at row: written to that member's
    // LEHRER alone.
    void setName(int row, const QString &name);

public slots:
    void PSHKOMMNEU();
    void PSHKOMMENTFERNEN();
    void PSHLEHRERHINZU();
    void PSHLEHRERENTFERNEN();
    void PSHPRINT();
    void PSHHILFE();
    void PSHCLOSE();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int number);
    void showCommission();
    void loadMembers();
    void subjectClicked(int subject);
    // Stores the name field into the commission of row (-2: the current one).
    // False when the write was refused (and said).
    bool saveName(int row = -2);
    // Writes the commission's changed fields; false when refused (and said).
    bool writeCommission(const examplan::Commission &commission);

    std::unique_ptr<Ui::DTAPRUEFKOMMISSION_VO> mUi;
    ShellAccess *mShell = nullptr;
    QList<examplan::Commission> mCommissions;
    QList<examplan::Member> mMembers;
    QList<QDate> mDays;
    bool mFilling = false;
};

class DTAPRUEFLEHRERSUCHEN : public QDialog {
    Q_OBJECT
public:
    explicit DTAPRUEFLEHRERSUCHEN(QWidget *owner);
    ~DTAPRUEFLEHRERSUCHEN() override;

    Ui::DTAPRUEFLEHRERSUCHEN_VO *ui() const { return mUi.get(); }
    void PRKOM(int commission) { mCommission = commission; }
    // Called after every insertion (the editor reloads its member grid).
    void setInserted(std::function<void()> inserted) { mInserted = std::move(inserted); }
    const QList<examplan::Teacher> &teachers() const { return mTeachers; }
    bool LEHREREINFUEGEN();

public slots:
    void PSHHINZU() { LEHREREINFUEGEN(); }
    void PSHCLOSE() { accept(); }

private:
    std::unique_ptr<Ui::DTAPRUEFLEHRERSUCHEN_VO> mUi;
    QList<examplan::Teacher> mTeachers;
    int mCommission = 0;
    std::function<void()> mInserted;
};
