/*
 * Runs the plan window, where the user picks a day and a subject and the grid shows who is
 * examined when and by which commission. REDESIGNBROWSER builds mTable and the shape of the grid
 * from that choice, then refreshCells fills in the names, which is all that is needed when only
 * assignments change. mTable ties the screen to the plan: a row and column lead through its keys
 * to the cell to edit, and the export uses it too. Closing saves the placement and releases the
 * plan table.
 */
#include "examplan/windows/dtapruef_plan.h"

#include "ui/shellaccess.h"
#include "data/serverclasses.h"
#include "examplan/autoassign.h"
#include "examplan/cellassignment.h"
#include "examplan/planexport.h"
#include "examplan/planprint.h"
#include "examplan/windows/dtapruefkommission.h"
#include "examplan/windows/dtapruefschuelerzuordnung.h"
#include "examplan/windows/dtaprueftage.h"
#include "examplan/windows/lockwaitnotice.h"
#include "examplan/windows/plangridlook.h"
#include "examplan/windows/planrefusal.h"
#include "examplan/windows/smalldialogs.h"
#include "platform/system/userinterface.h"
#include "settings/windows/windowplacementstore.h"
#include "ui/windowplacing.h"
#include "ui_dtapruef_plan_vo.h"

#include <QApplication>
#include <QShortcut>
#include <QCloseEvent>
#include <QHeaderView>

namespace {

const QString kPlacement = QStringLiteral("PruefungsPlan");
const QColor kBreakColour(192, 192, 192);

} // namespace

DTAPRUEF_PLAN::DTAPRUEF_PLAN(QWidget *owner, ShellAccess *shell)
    : QWidget(owner, ownedWindowFlags()), mUi(std::make_unique<Ui::DTAPRUEF_PLAN_VO>()), mShell(shell)
{
    mUi->setupUi(this);
    // Closing deletes the window, so it has to be created with new, and no pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Prüfungsplan (mdl.)"));
    // Size and rectangles are recorded before the stored placement can resize the window, because
    // resizeEvent measures everything from them.
    mDesignSize = size();
    for (QWidget *w : std::initializer_list<QWidget *>{mUi->BBROWSER1, mUi->PSHCLOSE, mUi->PSHPRINT, mUi->PSHEXCEL,
                                                       mUi->PSHHILFE})
        mDesignRects.insert(w, w->geometry());
    setMinimumSize(mDesignSize);
    // Where the user left it, or else over the shell.
    if (!LOADWINDOWPLACEMENT(this, kPlacement))
        placeOverShell(this);

    LOADPRUEFTAGE();
    // One table object serves every read of plan rows until closeEvent releases it.
    mPlan = std::make_unique<data::DBPRUEFSCHUELER>();
    QTableWidget *plan = mUi->BBROWSER1;
    examplan::applyPlanGridLook(plan);
    plan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    plan->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    plan->verticalHeader()->setVisible(true);
    mUi->RBDEUTSCH->setChecked(true);

    connect(mUi->CBPRUEFTAG, &QComboBox::currentIndexChanged, this, [this] { REDESIGNBROWSER(); });
    // setChecked() does not emit clicked, so code that switches the subject has to call
    // REDESIGNBROWSER itself.
    connect(mUi->RBDEUTSCH, &QRadioButton::clicked, this, [this] { REDESIGNBROWSER(); });
    connect(mUi->RBMATHE, &QRadioButton::clicked, this, [this] { REDESIGNBROWSER(); });
    connect(mUi->PSHPRUEFLINGE, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHPRUEFLINGE);
    connect(mUi->PSHPRUEFLINGEAUTOMATISCH, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHPRUEFLINGEAUTOMATISCH);
    connect(mUi->PSHPRUEFTAGE, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHPRUEFTAGE);
    connect(mUi->PSHPRUEFKOMMISSIONEN, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHPRUEFKOMMISSIONEN);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHPRINT);
    connect(mUi->PSHEXCEL, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHEXCEL);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHHILFE);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEF_PLAN::PSHCLOSE);
    // Esc leaves the window as its "Schließen" button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &DTAPRUEF_PLAN::PSHCLOSE);
    connect(plan, &QTableWidget::cellDoubleClicked, this, &DTAPRUEF_PLAN::CELLDOUBLECLICK);

    // The day list was filled before its signal was connected, so the first table has to be built
    // explicitly.
    if (mUi->CBPRUEFTAG->currentIndex() >= 0)
        REDESIGNBROWSER();
}

// Defined here because the unique_ptr members need the complete types to delete what they hold.
DTAPRUEF_PLAN::~DTAPRUEF_PLAN() = default;

QTableWidget *DTAPRUEF_PLAN::grid() const
{
    return mUi->BBROWSER1;
}

QComboBox *DTAPRUEF_PLAN::dayList() const
{
    return mUi->CBPRUEFTAG;
}

QDate DTAPRUEF_PLAN::chosenDay() const
{
    return mUi->CBPRUEFTAG->currentIndex() >= 0 ? mUi->CBPRUEFTAG->currentData().toDate() : QDate();
}

int DTAPRUEF_PLAN::chosenSubject() const
{
    // 0 means that neither subject is checked; the callers take it as no choice.
    return mUi->RBMATHE->isChecked() ? examplan::kMaths : mUi->RBDEUTSCH->isChecked() ? examplan::kGerman : 0;
}

// Column 0 shows the time, so grid column c belongs to entry c - 1 of the row's keys: with three
// commissions, columns 1 to 3 are valid. The -1 that Qt reports when no cell is current gives an
// empty key, as does the time column.
QString DTAPRUEF_PLAN::cellKey(int row, int column) const
{
    if (row < 0 || row >= mTable.keys.size() || column < 1 || column > mTable.commissions.size())
        return QString();
    return mTable.keys[row][column - 1];
}

void DTAPRUEF_PLAN::LOADPRUEFTAGE()
{
    QComboBox *list = mUi->CBPRUEFTAG;
    // The chosen day has to be read before clear() empties the list.
    const QDate remembered = chosenDay();
    // Clearing and refilling would otherwise emit currentIndexChanged and rebuild the grid from a
    // half-filled list. As the final choice is silent too, the callers follow up with
    // REDESIGNBROWSER where the grid must change.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const examplan::ExamDay &day : examplan::readDays())
        list->addItem(examplan::dayListText(day.date), day.date);
    // A day that is still listed stays chosen even if its position has moved; otherwise the first
    // day is taken, or -1 for an empty list.
    int index = remembered.isValid() ? list->findData(remembered) : -1;
    if (index < 0 && list->count() > 0)
        index = 0;
    list->setCurrentIndex(index);
}

void DTAPRUEF_PLAN::REDESIGNBROWSER()
{
    const QDate day = chosenDay();
    const int subject = chosenSubject();
    if (!day.isValid() || subject == 0)
        return;
    mTable = examplan::buildPlanTable(day, subject);
    QTableWidget *plan = mUi->BBROWSER1;
    plan->clear();
    // The column count has to be set before the labels, because setHorizontalHeaderLabels fills
    // existing columns only.
    plan->setColumnCount(int(mTable.commissions.size()) + 1);
    QStringList captions{QStringLiteral("Zeit")};
    captions << mTable.captions;
    plan->setHorizontalHeaderLabels(captions);
    plan->setRowCount(int(mTable.keys.size()));
    plan->setColumnWidth(0, 60);
    for (int c = 1; c < plan->columnCount(); ++c)
        plan->setColumnWidth(c, 220);
    for (int r = 0; r < mTable.keys.size(); ++r) {
        auto *time = new QTableWidgetItem(mTable.times[r]);
        time->setTextAlignment(Qt::AlignCenter);
        plan->setItem(r, 0, time);
    }
    refreshCells();
    examplan::freezeLeadingColumns(plan, 1);
    // Making the first commission cell current gives the assignment button a cell to work on
    // without a click.
    if (plan->rowCount() > 0 && plan->columnCount() > 1)
        plan->setCurrentCell(0, 1);
}

void DTAPRUEF_PLAN::refreshCells()
{
    // The plan is read once per refresh, and each exam cell then searches this list for its own
    // key.
    const QList<examplan::PlanRow> rows = mPlan ? examplan::readPlanRows(*mPlan) : QList<examplan::PlanRow>();
    QTableWidget *plan = mUi->BBROWSER1;
    for (int r = 0; r < mTable.keys.size(); ++r) {
        for (int c = 0; c < mTable.commissions.size(); ++c) {
            const QString &key = mTable.keys[r][c];
            auto *item = new QTableWidgetItem;
            if (examplan::isBreakKey(key)) {
                item->setText(QStringLiteral("Pause"));
                item->setBackground(kBreakColour);
            } else {
                item->setText(examplan::cellNames(key, rows).join(u'\n'));
            }
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setData(Qt::UserRole, key);
            // setItem takes ownership and deletes the item it replaces, so repeated refreshes do
            // not pile up items.
            plan->setItem(r, c + 1, item);
        }
    }
    // A cell has one line per name, so the row heights have to follow each change of names.
    plan->resizeRowsToContents();
}

bool DTAPRUEF_PLAN::CHECKPRUEFUNGSKOMMISSION(const QString &key) const
{
    return examplan::CHECKPRUEFUNGSKOMMISSION(key);
}

// Works on the grid's current cell. The state of the window is gathered into a request first, and
// only after mayOpenCell agrees are the details of the cell put together and handed to the dialog.
void DTAPRUEF_PLAN::PSHPRUEFLINGE()
{
    QTableWidget *plan = mUi->BBROWSER1;
    examplan::CellRequest request;
    request.hasDay = mUi->CBPRUEFTAG->currentIndex() >= 0;
    request.subject = chosenSubject();
    const int row = plan->currentRow();
    const int column = plan->currentColumn();
    request.timeColumn = column <= 0;
    request.cellKey = cellKey(row, column);
    if (!examplan::mayOpenCell(request))
        return;
    examplan::CellContext cell;
    cell.date = chosenDay();
    cell.time = mTable.times.value(row);
    // The numbers come from the key itself, so they match the key passed along: "20260615_3_1_10"
    // gives commission 10 here and slot 3 below.
    cell.commission = examplan::keyNumber(request.cellKey, 4);
    cell.commissionName = mTable.captions.value(column - 1);
    cell.slot = examplan::keyNumber(request.cellKey, 2);
    cell.subject = request.subject;
    cell.key = request.cellKey;
    DTAPRUEFSCHUELERZUORDNUNG window(this);
    window.SETVALUES(cell, *mPlan);
    window.exec();
    if (window.cellGone()) {
        // Another workstation changed the days or the commissions.
        LOADPRUEFTAGE();
        REDESIGNBROWSER();
    } else {
        // The rows and columns still hold here, so reading the names again is enough and the
        // current cell is kept.
        refreshCells();
    }
}

void DTAPRUEF_PLAN::CELLDOUBLECLICK(int row, int column)
{
    // Double clicks on the time column or a break end here without a message. For other cells
    // PSHPRUEFLINGE takes no arguments and relies on the clicked cell having become the current
    // one.
    if (column <= 0 || examplan::isBreakKey(cellKey(row, column)))
        return;
    PSHPRUEFLINGE();
}

void DTAPRUEF_PLAN::PSHPRUEFLINGEAUTOMATISCH()
{
    const int subject = chosenSubject();
    if (subject == 0)
        return;
    const QString question = QStringLiteral("Prüflinge für ")
        + (subject == examplan::kGerman ? QStringLiteral("Deutsch") : QStringLiteral("Mathe"))
        + QStringLiteral(" automatisch eintragen? Alle bisherigen Einträge werden entfernt.");
    if (UserInterface::current().question(QStringLiteral("Abfrage"), question, UserInterface::Answer::Yes)
        != UserInterface::Answer::Yes)
        return;
    int count = 1;
    if (!USERNUMERICQUERY(QString(), QStringLiteral("Anzahl Prüflinge pro Prüfung"), count, this))
        return;
    // The notice needs a name: an unnamed object would be destroyed at the end of its own
    // statement, before the run starts.
    const examplan::LockWaitNotice notice;
    const examplan::AutoRun run = examplan::runAutomaticAssignment(subject, count);
    // A failed run ends here and leaves the grid as it was; past this test run.result holds a
    // value.
    if (examplan::reportPlanFailure(run.failure) || !run.result)
        return;
    if (!run.result->report().isEmpty())
        UserInterface::current().information(QStringLiteral("Automatische Zuordnung"), run.result->report());
    REDESIGNBROWSER();
}

void DTAPRUEF_PLAN::PSHPRUEFTAGE()
{
    QDate start;
    // Without any exam day a start date is asked for first, and giving none ends the method before
    // the editor opens. With days present, start stays null and the editor gets no start date.
    if (mUi->CBPRUEFTAG->count() == 0) {
        start = GETDATEFROMUSER(this);
        if (!start.isValid())
            return;
    }
    DTAPRUEFTAGE editor(this);
    if (start.isValid())
        editor.STARTDATE(start);
    editor.exec();
    // The order matters: the list must offer the edited days before the grid is built from the
    // chosen one.
    LOADPRUEFTAGE();
    REDESIGNBROWSER();
}

void DTAPRUEF_PLAN::PSHPRUEFKOMMISSIONEN()
{
    DTAPRUEFKOMMISSION editor(this);
    editor.exec();
    REDESIGNBROWSER();
}

void DTAPRUEF_PLAN::PSHPRINT()
{
    QString chosen;
    {
        // The block destroys the dialog before bringToFront runs and the next dialog opens; chosen
        // carries the answer out.
        DLGPRUEFPLANGETFROMLIST choice(this);
        choice.SETAUSWAHL(examplan::printChoiceEntries());
        const bool cancelled = choice.exec() == DLGPRUEFPLANGETFROMLIST::kCancel;
        chosen = cancelled ? QString() : choice.AUSWAHL();
    }
    bringToFront();
    // The name list keeps commission 0, while -1 from _GETPRKOM means that no commission was
    // chosen and ends the printing.
    int commission = 0;
    if (chosen == QLatin1String(examplan::kCommissionListTemplate))
        commission = _GETPRKOM();
    else if (chosen != QLatin1String(examplan::kNameListTemplate))
        return;
    if (commission == -1)
        return;
    const std::optional<QString> klasse = examplan::planListClass();
    bringToFront();
    // Only a missing value stops the printing; an empty text is still passed on.
    if (klasse) {
        examplan::printPlanList(commission, *klasse);
        bringToFront();
    }
}

int DTAPRUEF_PLAN::_GETPRKOM()
{
    QString chosen;
    {
        DLGPRUEFPLANGETFROMLIST choice(this);
        choice.SETAUSWAHL(examplan::commissionChoiceEntries(examplan::readCommissions()));
        const bool cancelled = choice.exec() == DLGPRUEFPLANGETFROMLIST::kCancel;
        // OK on an empty list chooses nothing.
        chosen = cancelled ? QString() : choice.AUSWAHL();
    }
    bringToFront();
    // An empty choice is mapped to -1 here because toInt() would turn it into 0, the value
    // PSHPRINT uses for the name list.
    return chosen.isEmpty() ? -1 : chosen.toInt();
}

void DTAPRUEF_PLAN::bringToFront()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
    // activateWindow() only asks; the window counts as active once the
    // platform answers, and the next dialog, or the preview, takes the
    // active window as its owner before that.
    QApplication::setActiveWindow(this);
}

void DTAPRUEF_PLAN::PSHEXCEL()
{
    // The layout is that of the last build, but the names are read anew, so the export can be more
    // recent than the grid on screen.
    examplan::exportPlanTable(mTable, mPlan ? examplan::readPlanRows(*mPlan) : QList<examplan::PlanRow>());
}

void DTAPRUEF_PLAN::PSHHILFE()
{
    if (mShell)
        mShell->openHelp(QStringLiteral("Prüfungsplan"));
}

void DTAPRUEF_PLAN::PSHCLOSE()
{
    close();
}

void DTAPRUEF_PLAN::closeEvent(QCloseEvent *event)
{
    // A window can receive more than one close event; the flag lets the placement be saved and the
    // toolbar be shown once only. mPlan is null from here on, which is why refreshCells and
    // PSHEXCEL test it.
    if (!mClosed) {
        mClosed = true;
        mPlan.reset();
        SAVEFENSTER(kPlacement, this);
        if (mShell)
            mShell->showToolbar();
    }
    event->accept();
}

void DTAPRUEF_PLAN::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A default QSize is invalid, so a resize before the constructor has recorded the design size
    // changes nothing.
    if (!mDesignSize.isValid())
        return;
    // The grid grows with the window; the buttons at the bottom keep their
    // distance to the bottom (and right) edge.
    const int dx = width() - mDesignSize.width();
    // Offsets are taken from the design size, not from the previous size, so repeated resizing
    // adds up no error. In a window 100 wider and 50 higher than designed, the grid grows by both
    // amounts, the help button moves down 50, and the other buttons move 100 right and 50 down.
    const int dy = height() - mDesignSize.height();
    for (auto it = mDesignRects.cbegin(); it != mDesignRects.cend(); ++it) {
        QWidget *w = it.key();
        const QRect &r = it.value();
        if (w == mUi->BBROWSER1)
            w->setGeometry(r.x(), r.y(), r.width() + dx, r.height() + dy);
        else if (w == mUi->PSHHILFE)
            w->move(r.x(), r.y() + dy);
        else
            w->move(r.x() + dx, r.y() + dy);
    }
}
