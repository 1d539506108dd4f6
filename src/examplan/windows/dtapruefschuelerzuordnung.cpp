/*
 * Shows the candidates for one plan cell with a tick each and writes the choice in one of two
 * ways: OK saves the whole list, a double click on a name hands over that single candidate.
 * SETVALUES has to come first, as it supplies the cell, the plan and the rows. Ticks travel from
 * the grid into mRows through onItemChanged, and mFilling marks the changes the code makes itself.
 * A write ends with the window accepted, kept open, or rejected because the cell is gone.
 */
#include "examplan/windows/dtapruefschuelerzuordnung.h"

#include "examplan/windows/lockwaitnotice.h"
#include "examplan/windows/plangridlook.h"
#include "examplan/windows/planrefusal.h"
#include "ui_dtapruefschuelerzuordnung_vo.h"

#include <QHeaderView>

DTAPRUEFSCHUELERZUORDNUNG::DTAPRUEFSCHUELERZUORDNUNG(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DTAPRUEFSCHUELERZUORDNUNG_VO>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(size());
    examplan::applyPlanGridLook(mUi->BBROWSER1);
    // Text cells get no editor, but the tick boxes still react to clicks, since checking does not
    // depend on the edit triggers.
    mUi->BBROWSER1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DTAPRUEFSCHUELERZUORDNUNG::PSHOK);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEFSCHUELERZUORDNUNG::PSHCLOSE);
    connect(mUi->BBROWSER1, &QTableWidget::cellDoubleClicked, this, &DTAPRUEFSCHUELERZUORDNUNG::CELLDOUBLECLICK);
    connect(mUi->BBROWSER1, &QTableWidget::itemChanged, this, &DTAPRUEFSCHUELERZUORDNUNG::onItemChanged);
}

DTAPRUEFSCHUELERZUORDNUNG::~DTAPRUEFSCHUELERZUORDNUNG() = default;

void DTAPRUEFSCHUELERZUORDNUNG::SETVALUES(const examplan::CellContext &cell, data::SchemaServer &plan)
{
    mCell = cell;
    // Only the address is kept: the plan belongs to the caller and must live as long as this
    // window uses it.
    mPlan = &plan;
    mUi->INFO->setText(examplan::cellInfoText(cell));
    mRows = examplan::candidateList(cell, plan);
    // Keeps the ticks set while filling from being treated as the user's and tested by mayTick.
    mFilling = true;
    QTableWidget *grid = mUi->BBROWSER1;
    // clear() also removes the header texts, so the labels are set after it.
    grid->clear();
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("Zuname"), QStringLiteral("Vorname"), QStringLiteral("Aktiv")});
    grid->setRowCount(int(mRows.size()));
    for (int r = 0; r < mRows.size(); ++r) {
        auto *surname = new QTableWidgetItem(mRows[r].surname);
        auto *first = new QTableWidgetItem(mRows[r].firstName);
        auto *active = new QTableWidgetItem();
        active->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        active->setCheckState(mRows[r].active ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, 0, surname);
        grid->setItem(r, 1, first);
        grid->setItem(r, 2, active);
    }
    grid->setColumnWidth(1, 150);
    grid->setColumnWidth(2, 50);
    examplan::keepColumnWidthAuto(grid, 0);
    if (!mRows.isEmpty())
        grid->setCurrentCell(0, 0);
    mFilling = false;
}

QList<examplan::ListRow> DTAPRUEFSCHUELERZUORDNUNG::rows() const
{
    return mRows;
}

void DTAPRUEFSCHUELERZUORDNUNG::onItemChanged(QTableWidgetItem *item)
{
    if (mFilling || item->column() != 2 || item->row() >= mRows.size())
        return;
    examplan::ListRow &row = mRows[item->row()];
    const bool on = item->checkState() == Qt::Checked;
    // Taking a tick away is always allowed, setting one needs mayTick. A refused tick is removed
    // from the box under mFilling, because that change emits itemChanged again, and mRows stays as
    // it was.
    if (on && !examplan::mayTick(row)) {
        mFilling = true;
        item->setCheckState(Qt::Unchecked);
        mFilling = false;
        return;
    }
    row.active = on;
}

bool DTAPRUEFSCHUELERZUORDNUNG::closedAsGone(const examplan::CellOutcome &outcome)
{
    if (outcome.stale != examplan::CellStale::CellGone)
        return false;
    // Set before reject(), so that the caller finds cellGone() already true when the window
    // closes.
    mCellGone = true;
    reject();
    return true;
}

void DTAPRUEFSCHUELERZUORDNUNG::PSHOK()
{
    if (!mPlan) {
        accept();
        return;
    }
    examplan::CellOutcome outcome;
    {
        // The inner block ends the notice before a failure is reported.
        const examplan::LockWaitNotice notice;
        outcome = examplan::saveCell(mCell, *mPlan, mRows);
    }
    // A refused save keeps the window open with the ticks as they are.
    if (closedAsGone(outcome) || examplan::reportPlanFailure(outcome) || outcome.stale != examplan::CellStale::No)
        return;
    // Reached only when the cell is still there, no failure was reported and the outcome is not
    // stale in another way.
    accept();
}

void DTAPRUEFSCHUELERZUORDNUNG::CHECKSCHUELER()
{
    const int row = mUi->BBROWSER1->currentRow();
    if (row < 0 || row >= mRows.size())
        return;
    QTableWidgetItem *tick = mUi->BBROWSER1->item(row, 2);
    // Goes through onItemChanged like a click, so mayTick applies here too and mRows follows.
    tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DTAPRUEFSCHUELERZUORDNUNG::PSHCLOSE()
{
    reject();
}

void DTAPRUEFSCHUELERZUORDNUNG::CELLDOUBLECLICK(int row, int column)
{
    // Column 2 is left out, as clicks there belong to the tick box.
    if (column > 1 || row < 0 || row >= mRows.size() || !mPlan)
        return;
    examplan::CellOutcome outcome;
    {
        const examplan::LockWaitNotice notice;
        // Only this one row is handed over; other ticks changed in the list are not passed on.
        outcome = examplan::toggleByDoubleClick(mCell, *mPlan, mRows[row]);
    }
    if (outcome.done) {
        accept();
    } else if (!closedAsGone(outcome)) {
        examplan::reportPlanFailure(outcome);
        mFilling = true;
        // Sets the box to what mRows holds, under mFilling so that it does not count as a tick by
        // the user.
        mUi->BBROWSER1->item(row, 2)->setCheckState(mRows[row].active ? Qt::Checked : Qt::Unchecked);
        mFilling = false;
    }
}
