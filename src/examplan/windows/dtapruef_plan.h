// DTAPRUEF_PLAN "Prüfungsplan (mdl.)": the plan of one exam day and subject
// as a grid, one row per slot or break, one column per commission of the
// subject sitting that day, each cell listing its planned candidates (read
// anew at every refresh). Opens the days and commissions editors, the
// assignment of one cell, the automatic assignment, the printouts and the
// spreadsheet export.
#pragma once

#include "examplan/plantable.h"

#include <QHash>
#include <QRect>
#include <QWidget>

#include <memory>

namespace Ui {
class DTAPRUEF_PLAN_VO;
}
namespace data {
class DBPRUEFSCHUELER;
}
class ShellAccess;
class QTableWidget;
class QComboBox;

class DTAPRUEF_PLAN : public QWidget {
    Q_OBJECT
public:
    // shell may be null (tests): then help and the toolbar are left alone.
    explicit DTAPRUEF_PLAN(QWidget *owner, ShellAccess *shell = nullptr);
    ~DTAPRUEF_PLAN() override;

    Ui::DTAPRUEF_PLAN_VO *ui() const { return mUi.get(); }
    QTableWidget *grid() const;
    QComboBox *dayList() const;
    const examplan::PlanTable &planTable() const { return mTable; }
    // The chosen day (null when none) and subject (1 or 2).
    QDate chosenDay() const;
    int chosenSubject() const;
    // The key of the cell at row and grid column (column 0 is the time).
    QString cellKey(int row, int column) const;

    void LOADPRUEFTAGE();
    void REDESIGNBROWSER();
    // Reads the planned names of every cell anew.
    void refreshCells();
    bool CHECKPRUEFUNGSKOMMISSION(const QString &cellKey) const;
    // The commission chosen for the list by commission; -1 when cancelled.
    int _GETPRKOM();

public slots:
    void PSHPRUEFLINGE();
    void PSHPRUEFLINGEAUTOMATISCH();
    void PSHPRUEFTAGE();
    void PSHPRUEFKOMMISSIONEN();
    void PSHPRINT();
    void PSHEXCEL();
    void PSHHILFE();
    void PSHCLOSE();
    void CELLDOUBLECLICK(int row, int column);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // After a dialog of the window has closed: the window in front and
    // active again at once (the platform gives the activation back later,
    // and without a window manager not at all).
    void bringToFront();

    std::unique_ptr<Ui::DTAPRUEF_PLAN_VO> mUi;
    ShellAccess *mShell = nullptr;
    std::unique_ptr<data::DBPRUEFSCHUELER> mPlan;
    examplan::PlanTable mTable;
    QSize mDesignSize;
    QHash<QWidget *, QRect> mDesignRects;
    bool mClosed = false;
};
