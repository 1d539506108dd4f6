// DTAPRUEFTAGE "Prüfungstage festlegen": the exam days in an editable grid
// (date, start, slot length, slot count, three breaks). Every typed value
// passes the day rules (examplan/dayrules.h) before it is written; breaks
// are moved onto the slot grid and kept packed to the front.
#pragma once

#include "examplan/slottimes.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DTAPRUEFTAGE_VO;
}
namespace data {
class DBPRUEFTAGE;
}
class ShellAccess;

class DTAPRUEFTAGE : public QDialog {
    Q_OBJECT
public:
    explicit DTAPRUEFTAGE(QWidget *owner, ShellAccess *shell = nullptr);
    ~DTAPRUEFTAGE() override;

    Ui::DTAPRUEFTAGE_VO *ui() const { return mUi.get(); }
    // Appends a day with only its date set; the start date of "Neu".
    void STARTDATE(const QDate &date);
    // The days as the grid shows them, in date order.
    const QList<examplan::ExamDay> &days() const { return mDays; }
    // Phase 1 and phase 3 of a cell edit at row and column (1-7), as the
    // grid's editor calls them: may the edit start, and is text taken over
    // (then written to the record)?
    bool mayEdit(int row, int column) const;
    bool acceptText(int row, int column, const QString &text);

public slots:
    void PSHNEU();
    void PSHENTFERNEN();
    void PSHPRINT();
    void PSHEXCEL();
    void PSHHILFE();
    void PSHCLOSE();

private:
    void reload(int currentRow = -1);
    void showRow(int row);

    std::unique_ptr<Ui::DTAPRUEFTAGE_VO> mUi;
    ShellAccess *mShell = nullptr;
    std::unique_ptr<data::DBPRUEFTAGE> mServer;
    QList<examplan::ExamDay> mDays;
    QList<quint32> mRecnos;
    QDate mStartDate;
};
