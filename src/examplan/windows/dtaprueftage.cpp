/*
 * Edits the exam days in a grid, one row per day. mDays and mRecnos run in parallel with the grid
 * rows: the first holds what is shown, the second the record each write goes to. For an edit the
 * delegate asks mayEdit, opens an editor and passes the typed text to acceptText, which checks it
 * on a copy, writes it and only then updates the list and the row. Adding and removing a day go
 * through the store, after which reload reads and sorts all days again.
 */
#include "examplan/windows/dtaprueftage.h"

#include "ui/shellaccess.h"
#include "data/serverclasses.h"
#include "examplan/dayrules.h"
#include "examplan/planexport.h"
#include "examplan/planprint.h"
#include "examplan/planstore.h"
#include "examplan/windows/lockwaitnotice.h"
#include "examplan/windows/plangridlook.h"
#include "examplan/windows/planrefusal.h"
#include "platform/system/userinterface.h"
#include "ui_dtaprueftage_vo.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The order is shared with the cells in showRow, the width table and the column numbers in
// acceptText; a new or moved column has to be changed in all of them.
const QStringList kCaptions = {QStringLiteral("Datum"),     QStringLiteral("Start Zeit"), QStringLiteral("Dauer Min"),
                               QStringLiteral("Anz Slots"), QStringLiteral("Pause1"),     QStringLiteral("Pause2"),
                               QStringLiteral("Pause3")};

// The cell editors with the fields' pictures as input masks; the checks of
// the day rules run when the typed text is to be taken over.
class DayCellDelegate : public QStyledItemDelegate {
public:
    DayCellDelegate(DTAPRUEFTAGE *editor, QObject *parent) : QStyledItemDelegate(parent), mEditor(editor) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The day rules count columns from 1, the grid from 0: "Pause1" is grid column 4 and rule
        // column 5. Returning no widget means that no editor opens.
        if (!mEditor->mayEdit(index.row(), index.column() + 1))
            return nullptr;
        auto *edit = new QLineEdit(parent);
        switch (index.column()) {
        case 0:
            edit->setInputMask(QStringLiteral("99.99.9999; "));
            break;
        case 1:
            edit->setInputMask(QStringLiteral("99:99; "));
            break;
        case 2:
        case 3:
            edit->setValidator(new QIntValidator(-99, 999, edit));
            break;
        default:
            edit->setInputMask(QStringLiteral("99:99-99:99; "));
            break;
        }
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
        static_cast<QLineEdit *>(editor)->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The model is deliberately not written here. After success acceptText redraws the row
        // from mDays, and after a refusal the cell still has its old text.
        mEditor->acceptText(index.row(), index.column() + 1, static_cast<QLineEdit *>(editor)->text());
    }

private:
    DTAPRUEFTAGE *mEditor;
};

} // namespace

DTAPRUEFTAGE::DTAPRUEFTAGE(QWidget *owner, ShellAccess *shell)
    : QDialog(owner), mUi(std::make_unique<Ui::DTAPRUEFTAGE_VO>()), mShell(shell)
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(size());
    mServer = std::make_unique<data::DBPRUEFTAGE>();
    QTableWidget *grid = mUi->BBROWSER1;
    examplan::applyPlanGridLook(grid);
    grid->setColumnCount(7);
    grid->setHorizontalHeaderLabels(kCaptions);
    // The view does not take ownership of a delegate, so the grid is given as its parent and
    // deletes it.
    grid->setItemDelegate(new DayCellDelegate(this, grid));
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    const int widths[] = {80, 58, 62, 58, 84, 84, 84};
    for (int c = 0; c < 7; ++c)
        grid->setColumnWidth(c, widths[c]);
    connect(mUi->PSHNEU, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHNEU);
    connect(mUi->PSHENTFERNEN, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHENTFERNEN);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHPRINT);
    connect(mUi->PSHEXCEL, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHEXCEL);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHHILFE);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEFTAGE::PSHCLOSE);
    reload(0);
}

DTAPRUEFTAGE::~DTAPRUEFTAGE() = default;

// Reads all days from the table, sorts them and makes currentRow current; a negative value means
// the last row.
void DTAPRUEFTAGE::reload(int currentRow)
{
    QList<QPair<examplan::ExamDay, quint32>> rows;
    if (mServer->USED()) {
        // The record number is taken along during the walk, since after sorting the row no longer
        // tells the record.
        for (mServer->GOTOP(); !mServer->ISEOF(); mServer->SKIP())
            rows.append({examplan::dayFromRecord(*mServer), mServer->RECNO()});
    }
    // Days without a date come first, the others by rising date: the 3rd, none, the 1st become
    // none, the 1st, the 3rd. So the last entry after reading is the latest dated day, if there is
    // one. Equal dates keep their record order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first.date.isValid() != b.first.date.isValid() ? !a.first.date.isValid()
                                                                : a.first.date < b.first.date;
    });
    mDays.clear();
    mRecnos.clear();
    for (const auto &row : rows) {
        mDays << row.first;
        mRecnos << row.second;
    }
    QTableWidget *grid = mUi->BBROWSER1;
    grid->setRowCount(int(mDays.size()));
    for (int r = 0; r < mDays.size(); ++r)
        showRow(r);
    // Clamped to the rows that exist: with five days left, both reload(5) and reload(-1) end on
    // row 4. An empty list sets no current cell.
    if (!mDays.isEmpty())
        grid->setCurrentCell(qBound(0, currentRow < 0 ? int(mDays.size()) - 1 : currentRow, int(mDays.size()) - 1), 0);
}

void DTAPRUEFTAGE::showRow(int row)
{
    const examplan::ExamDay &d = mDays[row];
    const QStringList cells = {examplan::dateText(d.date), d.startTime.trimmed(), QString::number(d.slotMinutes),
                               QString::number(d.slotCount),  d.breaks[0].trimmed(), d.breaks[1].trimmed(),
                               d.breaks[2].trimmed()};
    for (int c = 0; c < 7; ++c) {
        // setItem deletes the item that was in the cell before, so the method can redraw a row any
        // number of times.
        auto *item = new QTableWidgetItem(cells[c]);
        if (c == 2 || c == 3)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mUi->BBROWSER1->setItem(row, c, item);
    }
}

bool DTAPRUEFTAGE::mayEdit(int row, int column) const
{
    return row >= 0 && row < mDays.size() && examplan::mayStartEdit(mDays[row], column);
}

// column counts from 1. Returns true only when the value passed its rule and was written;
// otherwise mDays and the grid are unchanged.
bool DTAPRUEFTAGE::acceptText(int row, int column, const QString &text)
{
    if (row < 0 || row >= mDays.size())
        return false;
    // The rules change this copy, so a refused value or a refused write leaves no trace in mDays.
    examplan::ExamDay day = mDays[row];
    bool accepted = false;
    switch (column) {
    case 1:
        // Text that is no full date becomes an invalid QDate, and acceptDate decides about it.
        accepted = examplan::acceptDate(day, QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy")));
        break;
    case 2:
        accepted = examplan::acceptStartTime(day, text);
        break;
    case 3:
    case 4: {
        bool number = false;
        const int value = text.trimmed().toInt(&number);
        // Empty text passes as 0 and is left to the rule; text such as "12a" ends here.
        if (!number && !text.trimmed().isEmpty())
            return false;
        accepted = column == 3 ? examplan::acceptSlotMinutes(day, value) : examplan::acceptSlotCount(day, value);
        break;
    }
    default:
        // Columns 5 to 7 become break numbers 1 to 3.
        accepted = examplan::acceptBreak(day, column - 4, text);
        break;
    }
    if (!accepted)
        return false;
    const examplan::LockWaitNotice notice;
    if (examplan::reportPlanFailure(examplan::writeDay(mRecnos[row], day)))
        return false;
    // Only this row is redrawn. A changed date does not move the day until the next reload, so the
    // row still fits its entry in mRecnos.
    mDays[row] = day;
    showRow(row);
    return true;
}

void DTAPRUEFTAGE::STARTDATE(const QDate &date)
{
    // Kept for PSHNEU, which hands it to newDayAfter together with the last day.
    mStartDate = date;
    examplan::ExamDay day;
    day.date = date;
    const examplan::LockWaitNotice notice;
    examplan::reportPlanFailure(examplan::appendDay(day));
    // Reads the list again even when the day could not be appended, and goes to the last row.
    reload(-1);
}

void DTAPRUEFTAGE::PSHNEU()
{
    // Stays empty when there are no days, so that newDayAfter can tell this case apart.
    std::optional<examplan::ExamDay> last;
    if (!mDays.isEmpty())
        last = mDays.last();
    const examplan::ExamDay day = examplan::newDayAfter(last, mStartDate);
    const examplan::LockWaitNotice notice;
    examplan::reportPlanFailure(examplan::appendDay(day));
    reload(-1);
    mUi->BBROWSER1->setFocus();
}

void DTAPRUEFTAGE::PSHENTFERNEN()
{
    const int row = mUi->BBROWSER1->currentRow();
    if (row < 0 || row >= mRecnos.size())
        return;
    // The day is removed through a server of its own; ours reads it again.
    const examplan::LockWaitNotice notice;
    const examplan::PlanOutcome outcome = examplan::removeDay(mRecnos[row]);
    // The following day moves up into the same row and becomes current: removing row 2 of five
    // leaves row 2 selected, removing row 4 ends on row 3. After a failure the list is left as it
    // is.
    if (outcome.done)
        reload(row);
    else
        examplan::reportPlanFailure(outcome);
}

void DTAPRUEFTAGE::PSHPRINT()
{
    examplan::printDays();
}

void DTAPRUEFTAGE::PSHEXCEL()
{
    // Exports the days held in memory, in the order of the grid, whereas the printout is handed
    // nothing from here.
    examplan::runExport(examplan::daysExport(mDays));
}

void DTAPRUEFTAGE::PSHHILFE()
{
    if (mShell)
        mShell->openHelp(QStringLiteral("Prüfungstage"));
}

void DTAPRUEFTAGE::PSHCLOSE()
{
    accept();
}
