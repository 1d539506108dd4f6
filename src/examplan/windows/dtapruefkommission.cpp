/*
 * Edits the exam commissions and their members in two grids, working on lists in memory whose
 * index equals the grid row. A change goes to the store first, and the list and the cell follow
 * only when the write succeeded, so a refusal leaves the lists as they were. Moving to another
 * commission stores the name field into the row being left and then shows the new row with its
 * subject and members. Creating and deleting a commission read the whole list anew. The teacher
 * search at the end appends members by itself and tells the editor through a callback, which then
 * reloads the member grid.
 */
#include "examplan/windows/dtapruefkommission.h"

#include "ui/shellaccess.h"
#include "data/serverclasses.h"
#include "examplan/commissionrules.h"
#include "examplan/planprint.h"
#include "examplan/windows/lockwaitnotice.h"
#include "examplan/windows/plangridlook.h"
#include "examplan/windows/planrefusal.h"
#include "platform/system/userinterface.h"
#include "ui_dtapruefkommission_vo.h"
#include "ui_dtaprueflehrersuchen_vo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Columns 0 and 1 hold name and subject, so day d of mDays sits in column 2 + d: the third day
// (index 2) is column 4. The same number of columns is frozen at the left.
constexpr int kFirstDayColumn = 2;

} // namespace

DTAPRUEFKOMMISSION::DTAPRUEFKOMMISSION(QWidget *owner, ShellAccess *shell)
    : QDialog(owner), mUi(std::make_unique<Ui::DTAPRUEFKOMMISSION_VO>()), mShell(shell)
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(size());
    // The days are read once, here, so the day columns stay the same while the dialog lives. Days
    // without a valid date get no column, which is why columns must be mapped through mDays and
    // not through the stored day list.
    for (const examplan::ExamDay &day : examplan::readDays())
        if (day.date.isValid())
            mDays << day.date;

    QTableWidget *grid = mUi->BBROWSERKOMMISSION;
    examplan::applyPlanGridLook(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnCount(kFirstDayColumn + int(mDays.size()));
    QStringList captions{QStringLiteral("Bezeichnung"), data::pruefKommissionSchema().fields[1].caption};
    for (const QDate &day : mDays)
        captions << examplan::dayColumnCaption(day).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    grid->setHorizontalHeaderLabels(captions);
    grid->setColumnWidth(0, 200);
    grid->setColumnWidth(1, 50);
    for (int c = kFirstDayColumn; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, 100);
    // The grid has no edit triggers, so the keys that toggle a day are caught in eventFilter.
    grid->installEventFilter(this);
    examplan::freezeLeadingColumns(grid, kFirstDayColumn);
    // The order matters: the name field still holds the text of the row being left, and
    // showCommission overwrites it. Moves within one row do nothing. previousRow is -1 when no
    // cell was current before, which saveName passes over.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow) {
            saveName(previousRow);
            showCommission();
        }
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { startEdit(row, column); });

    QTableWidget *members = mUi->BBROWSERLEHRER;
    examplan::applyPlanGridLook(members);
    members->setColumnCount(2);
    members->setHorizontalHeaderLabels({QStringLiteral("Lehrer"), QStringLiteral("Funktion")});
    // The name is edited in place, started by typing as in a spreadsheet.
    members->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    // Reacts to names typed by the user. The code that fills or corrects this grid blocks its
    // signals, otherwise each name set there would come back here as an edit.
    connect(members, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!mFilling && item->column() == 0)
            setName(item->row(), item->text());
    });
    members->setColumnWidth(1, 130);

    connect(mUi->PSHKOMMNEU, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHKOMMNEU);
    connect(mUi->PSHKOMMENTFERNEN, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHKOMMENTFERNEN);
    connect(mUi->PSHLEHRERHINZU, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHLEHRERHINZU);
    connect(mUi->PSHLEHRERENTFERNEN, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHLEHRERENTFERNEN);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHPRINT);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHHILFE);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEFKOMMISSION::PSHCLOSE);
    // Saving here and again at a row change or on closing costs nothing, since saveName returns at
    // once when the name is unchanged.
    connect(mUi->BEZEICH, &QLineEdit::editingFinished, this, [this] { saveName(); });
    // clicked is emitted for user actions but not for setChecked, so showCommission can set the
    // buttons without writing a subject.
    connect(mUi->RBDEUTSCH, &QRadioButton::clicked, this, [this] { subjectClicked(examplan::kGerman); });
    connect(mUi->RBMATHE, &QRadioButton::clicked, this, [this] { subjectClicked(examplan::kMaths); });
    reload(0);
}

DTAPRUEFKOMMISSION::~DTAPRUEFKOMMISSION() = default;

int DTAPRUEFKOMMISSION::currentCommission() const
{
    const int row = mUi->BBROWSERKOMMISSION->currentRow();
    return row >= 0 && row < mCommissions.size() ? mCommissions[row].number : 0;
}

// Reads the commissions anew and makes the one with the given number current, or the first row
// when none has it. With numbers 3, 5 and 8, reload(5) ends on row 1.
void DTAPRUEFKOMMISSION::reload(int number)
{
    // While the rows are exchanged the grid may report a new current cell. The flag keeps saveName
    // from writing the old field text into the new list and showCommission from reading
    // half-filled rows.
    mFilling = true;
    mCommissions = examplan::readCommissions();
    QTableWidget *grid = mUi->BBROWSERKOMMISSION;
    grid->setRowCount(int(mCommissions.size()));
    int current = 0;
    for (int r = 0; r < mCommissions.size(); ++r) {
        const examplan::Commission &c = mCommissions[r];
        if (c.number == number)
            current = r;
        grid->setItem(r, 0, new QTableWidgetItem(c.name));
        auto *subject = new QTableWidgetItem(examplan::subjectLetter(c.subject));
        subject->setTextAlignment(Qt::AlignCenter);
        grid->setItem(r, 1, subject);
        for (int d = 0; d < mDays.size(); ++d) {
            auto *mark = new QTableWidgetItem(examplan::dayMark(c.days, mDays[d]));
            mark->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, kFirstDayColumn + d, mark);
        }
    }
    // Cleared before the current cell is set, so that a real change of row runs the normal
    // handler. The column is kept; qMax covers -1, the value when no cell is current.
    mFilling = false;
    if (!mCommissions.isEmpty())
        grid->setCurrentCell(current, qMax(0, grid->currentColumn()));
    // Needed besides the handler, which does not run when the row number stays the same. After
    // deleting row 1 of three, row 1 is still current but is another commission, and an emptied
    // list changes no cell at all.
    showCommission();
}

// Brings name field, subject buttons and member grid in line with the current row. Without a
// commission the field is emptied, both buttons go off and the member grid has no rows.
void DTAPRUEFKOMMISSION::showCommission()
{
    if (mFilling)
        return;
    const int row = mUi->BBROWSERKOMMISSION->currentRow();
    const bool any = row >= 0 && row < mCommissions.size();
    const int subject = any ? mCommissions[row].subject : 0;
    mUi->BEZEICH->setText(any ? mCommissions[row].name : QString());
    // The subject buttons show the current commission's subject after every
    // move, none while it has no subject.
    for (QRadioButton *button : {mUi->RBDEUTSCH, mUi->RBMATHE})
        button->setAutoExclusive(false);
    // Qt keeps the checked button of an exclusive group checked when it is set to false. With
    // exclusivity left on, moving from a commission with a subject to one without would leave the
    // old button on.
    mUi->RBDEUTSCH->setChecked(subject == examplan::kGerman);
    mUi->RBMATHE->setChecked(subject == examplan::kMaths);
    for (QRadioButton *button : {mUi->RBDEUTSCH, mUi->RBMATHE})
        button->setAutoExclusive(true);
    loadMembers();
}

// Picks the current commission's members out of the full list and rebuilds the grid, so that
// mMembers and the grid rows have the same index. Number 0, no commission, gives an empty grid.
void DTAPRUEFKOMMISSION::loadMembers()
{
    const int number = currentCommission();
    mMembers.clear();
    for (const examplan::Member &m : examplan::readMembers())
        if (number > 0 && m.commission == number)
            mMembers << m;
    QTableWidget *grid = mUi->BBROWSERLEHRER;
    // Keeps the names filled in below from reaching setName through itemChanged.
    const QSignalBlocker blocker(grid);
    // The role boxes of the previous commission go with their rows.
    grid->setRowCount(0);
    grid->setRowCount(int(mMembers.size()));
    for (int r = 0; r < mMembers.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(mMembers[r].name));
        auto *roles = new QComboBox(grid);
        roles->addItem(QString());
        roles->addItems(examplan::roleNames());
        // Set before the signal is connected, so that showing the stored role does not write it. A
        // role that is not in the list leaves the empty first entry chosen, as setCurrentText on a
        // box without text entry changes nothing then.
        roles->setCurrentText(mMembers[r].role);
        // The box remembers its row number, not its member. This holds because adding and removing
        // members go through loadMembers, which makes all boxes new.
        connect(roles, &QComboBox::currentTextChanged, this, [this, r](const QString &role) { setRole(r, role); });
        grid->setCellWidget(r, 1, roles);
    }
    grid->setColumnWidth(0, 255);
    if (!mMembers.isEmpty())
        grid->setCurrentCell(0, 0);
}

void DTAPRUEFKOMMISSION::setRole(int row, const QString &role)
{
    if (row < 0 || row >= mMembers.size())
        return;
    const examplan::LockWaitNotice notice;
    if (examplan::reportPlanFailure(examplan::writeMemberRole(mMembers[row].recno, role))) {
        // The box shows the role that is stored.
        if (auto *roles = qobject_cast<QComboBox *>(mUi->BBROWSERLEHRER->cellWidget(row, 1))) {
            // Without the blocker, putting the old role back would emit currentTextChanged and
            // call setRole again.
            const QSignalBlocker blocker(roles);
            roles->setCurrentText(mMembers[row].role);
        }
        return;
    }
    // Role name and role number are kept in step, since both are held in the member.
    mMembers[row].role = role;
    mMembers[row].roleNumber = examplan::roleNumber(role);
}

void DTAPRUEFKOMMISSION::setName(int row, const QString &name)
{
    if (row < 0 || row >= mMembers.size())
        return;
    // The comparison uses the trimmed text: " abc " typed over "abc" writes nothing.
    const QString stored = name.trimmed();
    if (stored == mMembers[row].name)
        return;
    const examplan::LockWaitNotice notice;
    // On a refusal mMembers keeps the old name, and the last line of the method puts it back into
    // the cell.
    if (!examplan::reportPlanFailure(examplan::writeMemberName(mMembers[row].recno, stored)))
        mMembers[row].name = stored;
    // The cell shows what is stored.
    const QSignalBlocker blocker(mUi->BBROWSERLEHRER);
    mUi->BBROWSERLEHRER->item(row, 0)->setText(mMembers[row].name);
}

// Callers pass a changed copy and take the change into mCommissions only after true. That way the
// list never holds a value the store has refused.
bool DTAPRUEFKOMMISSION::writeCommission(const examplan::Commission &commission)
{
    const examplan::LockWaitNotice notice;
    return !examplan::reportPlanFailure(examplan::writeCommission(commission));
}

// Toggles one exam day of a commission: column 4 stands for mDays[2]. The result is false on every
// path, so it does not tell whether the day was changed; callers read the list or the cell for
// that.
bool DTAPRUEFKOMMISSION::startEdit(int row, int column)
{
    if (row < 0 || row >= mCommissions.size() || column < kFirstDayColumn
        || column >= kFirstDayColumn + mDays.size())
        return false;
    // Stores a pending name before the copy is taken, so that the day is written together with the
    // new name. The name field belongs to the current commission, so row has to be the current
    // row.
    saveName(row);
    examplan::Commission &c = mCommissions[row];
    bool refused = false;
    // Works out the new day string without touching the commission. When the day is refused, the
    // message is shown and nothing is written.
    const QString days = examplan::toggleDay(c.days, mDays[column - kFirstDayColumn], &refused);
    if (refused) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(examplan::kMsgTooManyDays));
        return false;
    }
    examplan::Commission changed = c;
    changed.days = days;
    if (!writeCommission(changed))
        return false;
    c.days = days;
    mUi->BBROWSERKOMMISSION->item(row, column)->setText(examplan::dayMark(c.days, mDays[column - kFirstDayColumn]));
    return false;  // no cell editor opens
}

bool DTAPRUEFKOMMISSION::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->BBROWSERKOMMISSION && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter
            || key == Qt::Key_X) {
            QTableWidget *grid = mUi->BBROWSERKOMMISSION;
            // The keys count only in a day column. There the event ends with true, so the grid
            // does not act on it as well; in the first two columns it takes its normal way.
            if (grid->currentColumn() >= kFirstDayColumn) {
                startEdit(grid->currentRow(), grid->currentColumn());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool DTAPRUEFKOMMISSION::saveName(int row)
{
    // The default is -2 because -1 already has a meaning: Qt passes it as the previous row when
    // there was none, and then nothing may be stored.
    if (row == -2)
        row = mUi->BBROWSERKOMMISSION->currentRow();
    // Having nothing to store counts as success, so that an empty list does not block closing,
    // printing or creating a commission.
    if (mFilling || row < 0 || row >= mCommissions.size())
        return true;
    // The text comes from the one name field whatever row is given; row only says which commission
    // receives it. It must therefore be called before the field is filled for another commission.
    const QString name = mUi->BEZEICH->text().trimmed();
    if (name == mCommissions[row].name)
        return true;
    examplan::Commission changed = mCommissions[row];
    changed.name = name;
    if (!writeCommission(changed))
        return false;
    mCommissions[row].name = name;
    mUi->BBROWSERKOMMISSION->item(row, 0)->setText(name);
    return true;
}

void DTAPRUEFKOMMISSION::subjectClicked(int subject)
{
    saveName();
    const int row = mUi->BBROWSERKOMMISSION->currentRow();
    if (row < 0 || row >= mCommissions.size()) {
        // The click has already switched the button on; with no commission this switches it off
        // again.
        showCommission();
        return;
    }
    examplan::Commission &c = mCommissions[row];
    // The answer may be the old subject, in which case nothing is written.
    const int chosen = examplan::changeSubject(c.number, c.subject, subject);
    examplan::Commission changed = c;
    changed.subject = chosen;
    if (chosen != c.subject && writeCommission(changed)) {
        c.subject = chosen;
        mUi->BBROWSERKOMMISSION->item(row, 1)->setText(examplan::subjectLetter(chosen));
    }
    // Runs on every outcome, because the clicked button is already on: after a refusal or an
    // unchanged subject the buttons go back to the one in the list.
    showCommission();
}

void DTAPRUEFKOMMISSION::PSHKOMMNEU()
{
    // The reload replaces the field's text, so the name is stored first, and a refused name stops
    // the creation.
    if (!saveName())
        return;
    std::optional<examplan::PlanFailure> failure;
    const examplan::LockWaitNotice notice;
    // On success the new commission becomes the current one, so the focus set at the end puts the
    // cursor into its name.
    if (const std::optional<int> number = examplan::createCommission(nullptr, &failure))
        reload(*number);
    else
        examplan::reportPlanFailure(failure);
    mUi->BEZEICH->setFocus();
}

void DTAPRUEFKOMMISSION::PSHKOMMENTFERNEN()
{
    if (!saveName())
        return;
    const int row = mUi->BBROWSERKOMMISSION->currentRow();
    const examplan::LockWaitNotice notice;
    const examplan::PlanOutcome outcome = examplan::deleteCommission(currentCommission());
    // The neighbour is looked up in the old list, before reload replaces it: the next commission,
    // else the previous one. With 3, 5 and 8, deleting 5 goes to 8 and deleting 8 goes to 5. After
    // the only commission both lookups miss and value() yields a default one.
    if (outcome.done)
        reload(mCommissions.value(row + 1, mCommissions.value(row - 1)).number);
    else
        examplan::reportPlanFailure(outcome);
}

void DTAPRUEFKOMMISSION::PSHLEHRERHINZU()
{
    const int number = currentCommission();
    if (number <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(examplan::kMsgNoCommission));
        return;
    }
    DTAPRUEFLEHRERSUCHEN search(this);
    search.PRKOM(number);
    // Runs after each insertion while exec() is still active, so the member grid behind the search
    // follows at once. The search is modal, so the commission set above stays the current one.
    search.setInserted([this] { loadMembers(); });
    search.exec();
}

void DTAPRUEFKOMMISSION::PSHLEHRERENTFERNEN()
{
    if (currentCommission() <= 0) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QString::fromUtf8(examplan::kMsgNoCommission));
        return;
    }
    const int row = mUi->BBROWSERLEHRER->currentRow();
    if (row < 0 || row >= mMembers.size())
        return;
    const examplan::LockWaitNotice notice;
    if (examplan::reportPlanFailure(examplan::removeMember(mMembers[row].recno)))
        return;
    // A full rebuild, since the rows below the removed member move up and their role boxes must
    // get the new row numbers.
    loadMembers();
}

void DTAPRUEFKOMMISSION::PSHPRINT()
{
    // The printout is handed nothing from this window, so a name still standing in the field has
    // to be stored first.
    if (!saveName())
        return;
    examplan::printCommissions();
}

void DTAPRUEFKOMMISSION::PSHHILFE()
{
    if (mShell)
        mShell->openHelp(QStringLiteral("Prüfungskommission"));
}

void DTAPRUEFKOMMISSION::PSHCLOSE()
{
    // A name that could not be stored keeps the editor open.
    if (saveName())
        accept();
}

// ---- teacher search ---------------------------------------------------------------

DTAPRUEFLEHRERSUCHEN::DTAPRUEFLEHRERSUCHEN(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DTAPRUEFLEHRERSUCHEN_VO>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(size());
    // Read once. The current grid row is used as index into mTeachers, so the grid must keep the
    // order of this list.
    mTeachers = examplan::readTeachers();
    QTableWidget *grid = mUi->BBROWSER1;
    examplan::applyPlanGridLook(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QStringLiteral("Zuname"), QStringLiteral("Vorname")});
    grid->setRowCount(int(mTeachers.size()));
    for (int r = 0; r < mTeachers.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(mTeachers[r].surname));
        grid->setItem(r, 1, new QTableWidgetItem(mTeachers[r].firstName));
    }
    grid->setColumnWidth(0, 180);
    examplan::keepColumnWidthAuto(grid, 1);
    if (!mTeachers.isEmpty())
        grid->setCurrentCell(0, 0);
    connect(mUi->PSHHINZU, &QPushButton::clicked, this, &DTAPRUEFLEHRERSUCHEN::PSHHINZU);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEFLEHRERSUCHEN::PSHCLOSE);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { LEHREREINFUEGEN(); });
}

DTAPRUEFLEHRERSUCHEN::~DTAPRUEFLEHRERSUCHEN() = default;

bool DTAPRUEFLEHRERSUCHEN::LEHREREINFUEGEN()
{
    const int row = mUi->BBROWSER1->currentRow();
    // With no current row an empty teacher is handed on, and the outcome of appendMember decides
    // what is said.
    const examplan::Teacher teacher = row >= 0 && row < mTeachers.size() ? mTeachers[row] : examplan::Teacher{};
    const examplan::LockWaitNotice notice;
    const examplan::PlanOutcome outcome = examplan::appendMember(mCommission, teacher);
    if (!outcome.done) {
        examplan::reportPlanFailure(outcome);
        return false;
    }
    // The callback is optional; calling an empty std::function would throw.
    if (mInserted)
        mInserted();
    return true;
}
