// DTAPRUEFSCHUELERZUORDNUNG "Schüler zuordnen": the candidates with the oral
// exam in the cell's subject, with a tick for those planned in the cell.
// "Übernehmen" saves the ticks (after the same-subject and same-time
// questions), "Abbrechen" writes nothing, a double click on a name adds or
// takes out that one candidate at once and closes the window. A refused
// write is said and keeps the window open, unless the cell is gone from the
// plan (changed at another workstation): then the window closes and says
// so through cellGone().
#pragma once

#include "examplan/cellassignment.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DTAPRUEFSCHUELERZUORDNUNG_VO;
}
class QTableWidgetItem;

class DTAPRUEFSCHUELERZUORDNUNG : public QDialog {
    Q_OBJECT
public:
    explicit DTAPRUEFSCHUELERZUORDNUNG(QWidget *owner);
    ~DTAPRUEFSCHUELERZUORDNUNG() override;

    void SETVALUES(const examplan::CellContext &cell, data::SchemaServer &plan);
    Ui::DTAPRUEFSCHUELERZUORDNUNG_VO *ui() const { return mUi.get(); }
    // The list as it stands (ticks included).
    QList<examplan::ListRow> rows() const;
    // True when a write found the cell gone from the plan: the plan window
    // then loads the plan anew.
    bool cellGone() const { return mCellGone; }

public slots:
    void PSHOK();
    void PSHCLOSE();
    void CELLDOUBLECLICK(int row, int column);
    // Ticks or unticks the current candidate in the list (nothing is written).
    void CHECKSCHUELER();

private:
    void onItemChanged(QTableWidgetItem *item);
    // Closes the window after a write that found the cell gone.
    bool closedAsGone(const examplan::CellOutcome &outcome);

    std::unique_ptr<Ui::DTAPRUEFSCHUELERZUORDNUNG_VO> mUi;
    examplan::CellContext mCell;
    data::SchemaServer *mPlan = nullptr;
    QList<examplan::ListRow> mRows;
    bool mFilling = false;
    bool mCellGone = false;
};
