#include "candidate/windows/dtafenster.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "ui/tablemenu.h"
#include "candidate/completenesscheck.h"
#include "candidate/englishexclusion.h"
#include "candidate/musicrule.h"
#include "candidate/markcheck.h"
#include "candidate/pagetable.h"
#include "candidate/resultpageview.h"
#include "candidate/subjectrules.h"
#include "candidate/windows/candidateforms.h"
#include "data/serverclasses.h"
#include "domain/candidatefile.h"
#include "domain/candidateorder.h"
#include "domain/inifilevalues.h"
#include "domain/inivalues.h"
#include "domain/markvalues.h"
#include "domain/resultcalculation.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"
#include "ui/core/dbserverrecordsource.h"
#include "ui/core/deletedrecord.h"
#include "ui/dlgprogress.h"
#include "ui/fieldbinder.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"
#include "ui_dtafenster_vo.h"
#include "ui_tab1_page1.h"
#include "ui_tab1_page2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The background of marks that cannot be entered (and of the overview's
// whole marks): grey, distinct from the white of editable fields.
const QColor kUnavailable(192, 192, 192);
const QColor kHighlightedTab(0, 0, 160);

QString settingsFile()
{
    return QDir(data::currentDataFolder()).filePath(QStringLiteral("QVPW_HS.INI"));
}

// The list's caption row: blue captions, the caption of the chosen search
// mode red.
class CaptionHeader : public QHeaderView {
public:
    explicit CaptionHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    void setRedField(const QString &field)
    {
        mRed = field;
        viewport()->update();
    }
    QString redField() const { return mRed; }
    // The colour of the caption of a field's column.
    QColor colourOf(const QString &field) const { return field == mRed && !mRed.isEmpty() ? Qt::red : Qt::blue; }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        QString field;
        if (auto *grid = qobject_cast<const GridModel *>(model());
            grid && logicalIndex >= 0 && logicalIndex < grid->columns().size())
            field = grid->columns().at(logicalIndex).field;
        option->palette.setColor(QPalette::ButtonText, colourOf(field));
    }

private:
    QString mRed;
};

} // namespace

struct DTAFENSTER::Page {
    int number = 0;
    QWidget *widget = nullptr;
    // By name: the rules of candidate/ name the controls they set.
    QHash<QString, QWidget *> controls;
    std::unique_ptr<FieldBinder> binder;
};

DTAFENSTER::DTAFENSTER(ShellAccess *shell, std::unique_ptr<dbf::DBSERVER> server)
    : DTAWINDOW(shell ? shell->commandTarget() : nullptr, DataMenu::MENDATA), mShell(shell),
      mServer(std::move(server)), mUi(std::make_unique<CandidateForms>())
{
    if (!mServer)
        mServer = std::make_unique<data::DBQVPW_HS>(true);
    mFrame = surface();
    mUi->setUp(QStringLiteral("DTAFENSTER_VO"), mFrame);
    mFrame->setFixedSize(mFrame->size());
    mFrameControls = formControls(mFrame);
    mSource = std::make_unique<DbServerRecordSource>(*mServer);
    // The frame is bound before the pages join it, so each control has one binder.
    mFrameBinder = std::make_unique<FieldBinder>(mFrame, mSource.get());
    connect(mFrameBinder.get(), &FieldBinder::written, this, &DTAFENSTER::markCalculationDue);
    mUi->frame->KLASSE->setProperty("readOnly", true);
    buildPages();
    connectControls();

    // The completeness switch and the open-window flag. The switch is read
    // by the same helper as the result page's hint, so that the flag and the
    // page never disagree (a value such as "-1" is off for both).
    SETGLOBAL(QStringLiteral("LCHECKVOLLSTAENDIGKEIT"),
              !domain::completenessEnforced(domain::dataFolderSettings()));
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), true);
    mPage = 1;
    if (mServer->USED())
        domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
    PREPAREBROWSER();
    if (mServer->USED()) {
        mMoving = true;
        mSource->GOTOP();
        mMoving = false;
        arrived();
    }
    tabChanged(tabs()->currentIndex());
    if (const QString readOnly = mSource->readOnlyReason(); !readOnly.isEmpty())
        UserInterface::current().warning(
            QStringLiteral("Hinweis"),
            readOnly + QStringLiteral("\r\n")
                + QStringLiteral("In diesem Fenster können keine Eingaben gespeichert werden. Bitte lesen Sie eine "
                                 "Datensicherung ein."));
}

DTAFENSTER::~DTAFENSTER()
{
    if (!mClosed)
        closeWindow(true);
}

BBROWSER *DTAFENSTER::list() const
{
    return mUi->frame->BBROWSER;
}

QTabWidget *DTAFENSTER::tabs() const
{
    return mUi->frame->TAB1;
}

QWidget *DTAFENSTER::control(const QString &name) const
{
    return mFrameControls.value(name);
}

QWidget *DTAFENSTER::pageControl(int page, const QString &name) const
{
    if (page < 1 || page > int(mPages.size()))
        return nullptr;
    return mPages[size_t(page - 1)]->controls.value(name);
}

QWidget *DTAFENSTER::page(int page) const
{
    if (page < 1 || page > int(mPages.size()))
        return nullptr;
    return mPages[size_t(page - 1)]->widget;
}

void DTAFENSTER::buildPages()
{
    for (const candidate::PageRow &row : candidate::pageTable()) {
        auto page = std::make_unique<Page>();
        page->number = row.page;
        page->widget = new QWidget;
        mUi->setUp(row.name, page->widget);
        page->controls = formControls(page->widget);
        page->binder = std::make_unique<FieldBinder>(page->widget, mSource.get());
        connect(page->binder.get(), &FieldBinder::written, this, &DTAFENSTER::markCalculationDue);
        tabs()->addTab(page->widget, row.caption);
        mPages.push_back(std::move(page));
    }
    // The project assessment stays bound to the record, but its tab goes.
    QWidget *projectPage = page(6);
    tabs()->removeTab(tabs()->indexOf(projectPage));
    projectPage->setParent(this);
    projectPage->hide();
    tabs()->setCurrentIndex(0);
    chainPages();
    // Tab leaves the memo texts for the next field, as in every other form;
    // a memo holds no tab characters.
    for (const auto &p : mPages) {
        for (QPlainTextEdit *memo : p->widget->findChildren<QPlainTextEdit *>())
            memo->setTabChangesFocus(true);
    }
    // Marks that cannot be entered show the unavailable background.
    for (int n : {1, 3, 4}) {
        for (QWidget *w : std::as_const(mPages[size_t(n - 1)]->controls)) {
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Disabled, QPalette::Base, kUnavailable);
                edit->setPalette(palette);
            }
        }
    }
    // The names of subjects switched off stay readable: the style's pale
    // grey vanishes on the coloured elective box, so they are drawn in a dark
    // grey, between the text and the window colour, that still reads as off.
    for (const auto &p : mPages) {
        QPalette palette = p->widget->palette();
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        const QColor window = palette.color(QPalette::Active, QPalette::Window);
        const auto mix = [](int a, int b) { return (3 * a + 2 * b) / 5; };
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         QColor(mix(text.red(), window.red()), mix(text.green(), window.green()),
                                mix(text.blue(), window.blue())));
        p->widget->setPalette(palette);
    }
}

void DTAFENSTER::chainPages()
{
    // The pages come into the tab control after the frame's tab order is
    // set, so their fields would stand at the end of the window's focus
    // chain, out of Tab's reach from the frame. They go right after the tab
    // bar, page by page in each page's own order, before the status boxes:
    // Tab walks the tab bar, the shown page's fields, then the status boxes;
    // the fields of the hidden pages are passed over.
    QWidget *previous = tabs()->findChild<QTabBar *>();
    for (const auto &p : mPages) {
        QWidget *pageWidget = p->widget;
        if (p->number == 6)
            continue;
        QList<QWidget *> stops;
        for (QWidget *w = pageWidget->nextInFocusChain(); w != pageWidget; w = w->nextInFocusChain()) {
            if (pageWidget->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                stops << w;
        }
        // The page itself holds the focus after a refresh, so that the next
        // Tab reaches its first field; it is placed like a field and then
        // takes no Tab of its own again.
        const Qt::FocusPolicy policy = pageWidget->focusPolicy();
        pageWidget->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(previous, pageWidget);
        previous = pageWidget;
        for (QWidget *w : std::as_const(stops)) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
        pageWidget->setFocusPolicy(policy);
    }
    QWidget::setTabOrder(previous, mUi->frame->RUECKTRITT);
}

void DTAFENSTER::connectControls()
{
    const Ui::DTAFENSTER_VO &frame = *mUi->frame;
    connect(frame.PSHHILFE, &QPushButton::clicked, this, &DTAFENSTER::PSHHILFE);
    connect(frame.PSHCLOSE, &QPushButton::clicked, this, &DTAFENSTER::PSHCLOSE);
    connect(frame.PSHDRUCKEN, &QPushButton::clicked, this, &DTAFENSTER::PSHDRUCKEN);
    connect(frame.PSHCHECK, &QPushButton::clicked, this, &DTAFENSTER::PSHCHECK);
    connect(frame.PSHMUSISCH, &QPushButton::clicked, this, &DTAFENSTER::PSHMUSISCH);
    connect(frame.PSHSUCHEBEENDEN, &QPushButton::clicked, this, &DTAFENSTER::PSHSUCHEBEENDEN);
    connect(frame.RUECKTRITT, &QCheckBox::clicked, this, [this](bool checked) { statusBoxClicked(true, checked); });
    connect(frame.CHKNACHTERMIN, &QCheckBox::clicked, this, [this](bool checked) { statusBoxClicked(false, checked); });
    connect(frame.SUCHFELD, &QLineEdit::textEdited, this, &DTAFENSTER::searchEdited);
    frame.SUCHFELD->installEventFilter(this);
    connect(tabs(), &QTabWidget::currentChanged, this, &DTAFENSTER::tabChanged);
    connect(list(), &BBROWSER::currentRowChanged, this, &DTAFENSTER::listMoved);
    list()->installEventFilter(this);
    list()->viewport()->installEventFilter(this);

    for (int n : {1, 3}) {
        for (const QString &field : candidate::checkedMarkFields(n)) {
            if (auto *edit = qobject_cast<QLineEdit *>(pageControl(n, field)))
                connect(edit, &QLineEdit::textEdited, this, [this, n, edit] { markEdited(n, edit); });
        }
    }
    connect(mUi->page1->KEIN_SPO, &QCheckBox::clicked, this, &DTAFENSTER::certificateClicked);
    connect(mUi->page1->MIT_INF, &QCheckBox::clicked, this, &DTAFENSTER::informaticsClicked);
    connect(mUi->page2->NO_ENGLISH, &QCheckBox::clicked, this, &DTAFENSTER::englishClicked);
    connect(mSource.get(), &RecordSource::moved, this, &DTAFENSTER::rememberMarks);

    registerMethod(QStringLiteral("GOTOP"), [this] { GOTOP(); });
    registerMethod(QStringLiteral("SKIPPREVIOUS"), [this] { SKIPPREVIOUS(); });
    registerMethod(QStringLiteral("SKIPNEXT"), [this] { SKIPNEXT(); });
    registerMethod(QStringLiteral("GOBOTTOM"), [this] { GOBOTTOM(); });
    registerMethod(QStringLiteral("DATENSATZSUCHEN"), [this] { DATENSATZSUCHEN(); });
    // Ctrl+Tab pages through the tabs; the shell's window area would take it
    // for switching windows otherwise.
    for (const bool forward : {true, false}) {
        auto *pageKey = new QAction(this);
        pageKey->setShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_Tab)
                                     : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
        pageKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(pageKey, &QAction::triggered, this, [this, forward] {
            const int count = tabs()->count();
            tabs()->setCurrentIndex((tabs()->currentIndex() + (forward ? 1 : count - 1)) % count);
        });
        addAction(pageKey);
    }
    // The menu's keys work wherever the window is, in the shell or alone.
    if (menu()) {
        for (int id : {26687, 26688, 26689, 26690, 26692}) {
            if (QAction *action = menu()->action(id))
                addAction(action);
        }
    }
}

void DTAFENSTER::PREPAREBROWSER()
{
    const quint32 noPruefNr = INIFILE(settingsFile()).GETINT(QStringLiteral("Setup"), QStringLiteral("NoPruefNr"));
    if (!mServer->USED())
        return;
    BBROWSER *g = list();
    auto *header = new CaptionHeader(g);
    g->setHorizontalHeader(header);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, [this, g](int section) {
        CAPTIONCLICK(g->model()->headerData(section, Qt::Horizontal).toString());
    });
    g->ENABLECAPTIONCLICK(true);
    g->ENABLECOLUMNMOVE(false);
    g->setCURRENTMODE(BBROWSER::Mode::Cell);
    g->setEDITABLE(false);
    g->setAUTOEDIT(BBROWSER::AutoEdit::None);
    // Tab leaves the list for the search field; moving from cell to cell
    // would hold Tab in the list and step to the next candidate at a row's end.
    g->setTabKeyNavigation(false);
    QFont captionFont(QStringLiteral("Liberation Sans"), 8);
    captionFont.setBold(true);
    g->setCAPTIONFONT(captionFont);
    g->setCAPTIONHEIGHT(30);
    g->USE(*mServer, {QStringLiteral("PRNR"), QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"),
                      QStringLiteral("VORNAME_S")});
    g->BACKGROUNDLIST_ADD(QColor(197, 240, 255));
    g->BACKGROUNDLIST_ADD(QColor(Qt::white));
    struct ColumnSetup {
        const char *field;
        const char *caption;
        int width;
    };
    // Narrower than the list of a wide screen, so that the window fits a
    // screen of 1024 pixels with the surname still shown whole.
    const ColumnSetup setups[] = {
        {"PRNR", "PrNr", 30}, {"KLASSE", "Klasse", 50}, {"ZUNAME_S", "Zuname", -1}, {"VORNAME_S", "Vorname", 80}};
    for (const ColumnSetup &setup : setups) {
        if (GridColumn *column = g->GETCOLUMN(QString::fromLatin1(setup.field))) {
            column->caption = QString::fromLatin1(setup.caption);
            column->editable = false;
            if (setup.width > 0)
                column->width = setup.width;
            if (column->field == QLatin1String("PRNR"))
                column->alignment = Qt::AlignCenter;
        }
    }
    if (noPruefNr == 1)
        g->REMOVECOLUMN(QStringLiteral("PRNR"));
    g->RECALCULATE();
    g->COLUMNWIDTHAUTO(QStringLiteral("ZUNAME_S"));
    g->REFRESH();
}

void DTAFENSTER::SETCAPTION(const QString &key)
{
    auto *header = static_cast<CaptionHeader *>(list()->horizontalHeader());
    const std::optional<candidate::SearchMode> mode = candidate::searchModeForCaption(key);
    header->setRedField(mode ? mode->field : QString());
}

void DTAFENSTER::showEvent(QShowEvent *event)
{
    DTAWINDOW::showEvent(event);
    if (mShownOnce)
        return;
    mShownOnce = true;
    // The surname column takes the width the list leaves, once.
    if (mServer->USED())
        list()->COLUMNWIDTHAUTO(QStringLiteral("ZUNAME_S"));
}

void DTAFENSTER::prepareFrame()
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : window();
    const bool visible = frame->isVisible();
    Qt::WindowFlags flags = frame->windowFlags();
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
               | Qt::WindowSystemMenuHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    frame->setWindowFlags(flags);
    frame->adjustSize();
    SETNONRESIZE();
    if (visible)
        frame->show();
}

// --- moves -----------------------------------------------------------------

// Two levels of writing, each done once per move: putEdits() puts the forms'
// pending edits into the record buffer (the server's current record; nothing
// reaches the file), and storeRecord() writes the buffer, computed, into the
// file under the record's lock. Every way of leaving a record runs
// leaveRecord(): the edits put, the due calculation, the record stored. The
// binders' own put before a move of the record source then finds nothing
// left. Calculating and showing the record assume the edits are put; the
// handlers that call them put first.

void DTAFENSTER::putEdits()
{
    if (!mServer->USED())
        return;
    mFrameBinder->putEdits();
    for (const auto &page : mPages)
        page->binder->putEdits();
}

void DTAFENSTER::showRecord()
{
    mFrameBinder->refresh();
    for (const auto &page : mPages)
        page->binder->refresh();
    rememberMarks();
}

domain::DbServerCandidateRecord &DTAFENSTER::calculated()
{
    if (!mCalculated)
        mCalculated = std::make_unique<domain::DbServerCandidateRecord>(*mServer);
    if (mCalculatedRecno != mServer->RECNO()) {
        mCalculated->restartTracking();
        mCalculatedRecno = mServer->RECNO();
        mDecidedHere = false;
    }
    return *mCalculated;
}

void DTAFENSTER::calculate(bool decide)
{
    if (!mServer->USED() || mServer->ISEOF())
        return;
    {
        // The forms are refreshed once afterwards, not after every field.
        const QSignalBlocker quiet(mSource.get());
        domain::DbServerCandidateRecord &record = calculated();
        const domain::IniFileValues settings = domain::dataFolderSettings();
        domain::runResultCalculation(record, settings, false);
        if (decide) {
            mDecidedHere = true;
            mDecision = std::make_unique<domain::PassFailDecision>(domain::PRUEFUNGSERGEBNIS(record, settings));
            if (mPage == 5)
                domain::flagMusicCheckDue(record, *mDecision);
            mCalculationDue = false;
        }
    }
    showRecord();
}

void DTAFENSTER::prepareLeaving(bool recalculateLeft)
{
    putEdits();
    if (mCalculationDue)
        calculate(true);
    else if (recalculateLeft)
        calculate(false);
}

bool DTAFENSTER::leaveRecord(bool recalculateLeft)
{
    if (!mServer->USED())
        return true;
    prepareLeaving(recalculateLeft);
    return storeRecord();
}

void DTAFENSTER::arrived(bool recalculated)
{
    // Every way of leaving ran the due calculation on the record left.
    mCalculationDue = false;
    QWidget *focus = QApplication::focusWidget();
    // The refresh of pages 4 and 5 computes the record with its decision; it
    // need not be computed once more before.
    if (!recalculated && mPage != 4 && mPage != 5)
        calculate(false);
    buttons(true);
    QLineEdit *search = mUi->frame->SUCHFELD;
    if (focus && isAncestorOf(focus) && focus->isVisible()) {
        focus->setFocus();
        if (focus == search) {
            search->deselect();
            search->setCursorPosition(int(search->text().size()));
        }
    }
}

void DTAFENSTER::move(const std::function<bool()> &step, bool recalculateLeft)
{
    if (!mServer->USED())
        return;
    const MarkChecksOff moving;
    if (!leaveRecord(recalculateLeft)) {
        arrived();
        return;
    }
    mMoving = true;
    const bool ok = step();
    mMoving = false;
    // A refused write (another workstation holds the record) leaves the
    // window on the candidate with the typed values still in the forms.
    if (!ok && mServer->lastError())
        reportNotSaved();
    arrived();
}

void DTAFENSTER::reportNotSaved(const QString &reason)
{
    UserInterface::current().error(
        QStringLiteral("Fehler"),
        QStringLiteral("Die Eingaben beim Prüfling %1, %2 konnten nicht gespeichert werden.\r\n%3")
            .arg(mSource->fieldGet(QStringLiteral("ZUNAME_S")).toString().trimmed(),
                 mSource->fieldGet(QStringLiteral("VORNAME_S")).toString().trimmed(),
                 !reason.isEmpty()        ? reason
                 : mServer->lastError() ? mServer->lastError()->message
                                        : mSource->errorText()));
}

bool DTAFENSTER::storeRecord()
{
    if (!mServer->USED() || mServer->ISEOF())
        return true;
    mServer->clearError();
    // The calculation again, should the values it read have changed
    // elsewhere meanwhile: as the window computed the record last.
    domain::DbServerCandidateRecord &record = calculated();
    const domain::IniFileValues settings = domain::dataFolderSettings();
    const bool decide = mDecidedHere;
    bool computedAgain = false;
    const auto computeAgain = [&](domain::CandidateRecord &r) {
        computedAgain = true;
        bool ok = domain::runResultCalculation(r, settings, false);
        if (decide) {
            bool written = false;
            domain::PRUEFUNGSERGEBNIS(r, settings, &written);
            ok = written && ok;
        }
        return ok;
    };
    dbf::Error why;
    domain::CalculatedWrite outcome;
    {
        const QSignalBlocker quiet(mSource.get());
        outcome = domain::storeCalculated(record, computeAgain, &why);
    }
    if (computedAgain)
        showRecord();
    switch (outcome) {
    case domain::CalculatedWrite::Written:
        return true;
    case domain::CalculatedWrite::DeletedElsewhere:
        dropEditsOfDeletedRecord(*mServer);
        showRecord();
        return true;
    case domain::CalculatedWrite::Failed:
        break;
    }
    reportNotSaved(why.message);
    return false;
}

void DTAFENSTER::GOTOP()
{
    move([this] { return mSource->GOTOP(); }, true);
}

void DTAFENSTER::GOBOTTOM()
{
    move([this] { return mSource->GOBOTTOM(); }, true);
}

void DTAFENSTER::SKIPNEXT()
{
    // The last candidate stays current: never the blank record past the end.
    move(
        [this] {
            const quint32 at = mServer->RECNO();
            const bool ok = mSource->SKIP(1);
            return mServer->ISEOF() ? mSource->GOTO(at) : ok;
        },
        true);
}

void DTAFENSTER::SKIPPREVIOUS()
{
    move(
        [this] {
            const quint32 at = mServer->RECNO();
            const bool ok = mSource->SKIP(-1);
            return mServer->ISEOF() || mServer->BOF() ? mSource->GOTO(at) : ok;
        },
        true);
}

void DTAFENSTER::listMoved(int row)
{
    if (mMoving || mClosed)
        return;
    // A row chosen in the list: the server stands on it already, unless the
    // record being left could not be written; then the list goes back to
    // the candidate the window still shows.
    ServerGridModel *model = list()->serverModel();
    if (model && row >= 0 && mServer->USED() && !mServer->ISEOF() && model->recordOf(row) != mServer->RECNO()) {
        if (mServer->lastError())
            reportNotSaved();
        const int back = model->rowOf(mServer->RECNO());
        if (back >= 0) {
            mMoving = true;
            list()->setCurrentIndex(model->index(back, std::max(0, list()->currentIndex().column())));
            mMoving = false;
        }
    }
    arrived();
}

void DTAFENSTER::SLEBUTTONUP(QWidget *, bool)
{
    if (!mServer->USED())
        return;
    const MarkChecksOff jumping;
    if (!leaveRecord())
        return;
    ServerGridModel *model = list()->serverModel();
    const int classColumn = model->columnOf(QStringLiteral("KLASSE"));
    QList<std::pair<quint32, QString>> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append({model->recordOf(row), model->value(row, classColumn).toString()});
    if (const std::optional<quint32> target = candidate::nextClassTarget(rows, model->currentRow())) {
        mMoving = true;
        mSource->GOTO(*target);
        mMoving = false;
        arrived();
    }
}

// --- page refresh -----------------------------------------------------------

void DTAFENSTER::BUTTONS()
{
    putEdits();
    buttons(false);
}

void DTAFENSTER::buttons(bool calculated)
{
    setStatusBoxes();
    const std::optional<candidate::PageRow> row = candidate::pageRow(mPage);
    if (!row)
        return;
    const bool haveRecord = mServer->USED() && !mServer->ISEOF();
    if (haveRecord) {
        const domain::DbServerCandidateRecord record(*mServer);
        switch (mPage) {
        case 1:
            applyStates(1, candidate::page1States(record));
            applyColours(1);
            setFocusToPage(1);
            break;
        case 2:
            setFocusToPage(2);
            break;
        case 3:
            if (!calculated)
                calculate(false);
            applyStates(3, candidate::page3States(record));
            applyColours(3);
            setFocusToPage(3);
            break;
        case 4:
            calculate(true);
            applyStates(4, candidate::page4States(record));
            applyColours(4);
            setFocusToPage(4);
            break;
        case 5:
            calculate(true);
            showResultPage(*mDecision);
            setFocusToPage(5);
            break;
        default:
            setFocusToPage(mPage);
            break;
        }
    }
    mUi->frame->PSHCHECK->setEnabled(row->checkEnabled);
    mUi->frame->PSHDRUCKEN->setEnabled(row->printEnabled);
    mUi->frame->PSHMUSISCH->setVisible(row->musicShown);
}

void DTAFENSTER::setStatusBoxes()
{
    if (!mServer->USED() || mServer->ISEOF())
        return;
    const candidate::StatusBoxes boxes = candidate::statusBoxesOf(domain::DbServerCandidateRecord(*mServer));
    QCheckBox *withdrawn = mUi->frame->RUECKTRITT;
    QCheckBox *late = mUi->frame->CHKNACHTERMIN;
    const QSignalBlocker a(withdrawn), b(late);
    withdrawn->setChecked(boxes.withdrawn);
    late->setChecked(boxes.lateDate);
}

void DTAFENSTER::applyStates(int page, const candidate::ControlStates &states)
{
    for (const auto &[name, state] : states) {
        QWidget *w = pageControl(page, name);
        if (!w)
            continue;
        w->setEnabled(state.enabled);
        w->setVisible(state.visible);
        if (state.text) {
            if (auto *label = qobject_cast<QLabel *>(w))
                label->setText(*state.text);
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !state.enabled) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Disabled, QPalette::Base, kUnavailable);
            edit->setPalette(palette);
        }
    }
}

void DTAFENSTER::applyColours(int page)
{
    if (!globalFlag(QStringLiteral("FARBDARSTELLUNG")))
        return;
    std::map<QString, QString> texts;
    for (const QString &field : candidate::colouredFields(page)) {
        if (auto *edit = qobject_cast<QLineEdit *>(pageControl(page, field))) {
            texts[field] = edit->text();
            if (page == 4) {
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Base, kUnavailable);
                edit->setPalette(palette);
            }
        }
    }
    const auto colours = candidate::markColours(page, texts, true, globalNumber(QStringLiteral("FARBNOTE")));
    for (const auto &[field, red] : *colours) {
        QWidget *w = pageControl(page, field);
        QPalette palette = w->palette();
        palette.setColor(QPalette::Text, red ? Qt::red : Qt::black);
        w->setPalette(palette);
    }
}

void DTAFENSTER::showResultPage(const domain::PassFailDecision &decision)
{
    applyStates(5, candidate::resultPageView(decision));
}

void DTAFENSTER::setFocusToPage(int page)
{
    if (QWidget *w = this->page(page); w && w->isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

void DTAFENSTER::tabChanged(int index)
{
    QWidget *w = tabs()->widget(index);
    if (!w)
        return;
    putEdits();
    for (int i = 0; i < tabs()->count(); ++i)
        tabs()->tabBar()->setTabTextColor(i, i == index ? kHighlightedTab : QColor());
    mPage = candidate::pageNumber(w->objectName());
    buttons(false);
}

// --- editing ----------------------------------------------------------------

void DTAFENSTER::applyWrites(const candidate::FieldWrites &writes)
{
    if (!mServer->USED() || mServer->ISEOF())
        return;
    putEdits();
    if (const QString readOnly = mSource->readOnlyReason(); !readOnly.isEmpty()) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), readOnlyRefusalText(readOnly));
        showRecord();
        return;
    }
    for (const candidate::FieldWrite &write : writes) {
        if (mSource->fieldPut(write.field, write.value))
            markCalculationDue();
        else
            UserInterface::current().statusMessage(mSource->errorText());
    }
    showRecord();
}

void DTAFENSTER::rememberMarks()
{
    for (int n : {1, 3}) {
        for (const QString &field : candidate::checkedMarkFields(n)) {
            if (auto *edit = qobject_cast<QLineEdit *>(pageControl(n, field)))
                mAccepted[edit] = edit->text();
        }
    }
}

void DTAFENSTER::markEdited(int page, QLineEdit *edit)
{
    if (!markChecksOn())
        return;
    const candidate::MarkCheck check = candidate::checkTypedCandidateMark(edit->objectName(), edit->text());
    if (!check.accepted) {
        domain::SYSTEMERRORBEEP();
        UserInterface::current().statusMessage(check.message);
        // The mark entered before stays; the next keystroke replaces it.
        edit->setText(mAccepted.value(edit));
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    mAccepted[edit] = edit->text();
    if (!check.writes.isEmpty()) {
        for (const candidate::FieldWrite &write : check.writes)
            mSource->fieldPut(write.field, write.value);
        mPages[3]->binder->refresh();
    }
    if (page == 1)
        applyColours(1);
}

void DTAFENSTER::statusBoxClicked(bool withdrawnBox, bool checked)
{
    const candidate::StatusBoxClick click = candidate::statusBoxClick(
        withdrawnBox ? candidate::StatusBox::Withdrawn : candidate::StatusBox::LateDate, checked);
    applyWrites(click.writes);
    QCheckBox *withdrawn = mUi->frame->RUECKTRITT;
    QCheckBox *late = mUi->frame->CHKNACHTERMIN;
    const QSignalBlocker a(withdrawn), b(late);
    withdrawn->setChecked(click.boxes.withdrawn);
    late->setChecked(click.boxes.lateDate);
    if (click.hideResult && mPage == 5)
        applyStates(5, candidate::notTakenPartView(!withdrawnBox));
}

void DTAFENSTER::englishClicked(bool checked)
{
    if (!mServer->USED() || mServer->ISEOF())
        return;
    putEdits();
    UserInterface &ui = UserInterface::current();
    const QString title = QStringLiteral("Bitte beachten");
    const domain::DbServerCandidateRecord record(*mServer);
    if (checked) {
        if (ui.question(title, candidate::exclusionQuestion(), UserInterface::Answer::No) == UserInterface::Answer::Yes)
            applyWrites(candidate::englishExclusionWrites(record));
        else
            applyWrites({{QStringLiteral("NO_ENGLISH"), false}});
        return;
    }
    const bool overwrites = candidate::restoreOverwritesMarks(record);
    if (ui.question(title, candidate::restoreQuestion(overwrites), UserInterface::Answer::No)
        == UserInterface::Answer::Yes) {
        applyWrites(candidate::englishRestoreWrites(record));
        ui.information(QStringLiteral("Info"), candidate::restoreInformation());
    } else {
        applyWrites({{QStringLiteral("NO_ENGLISH"), true}});
    }
}

void DTAFENSTER::informaticsClicked(bool checked)
{
    applyWrites(candidate::informaticsBoxWrites(checked));
    applyStates(1, candidate::page1States(domain::DbServerCandidateRecord(*mServer)));
}

void DTAFENSTER::certificateClicked()
{
    putEdits();
    applyStates(1, candidate::page1States(domain::DbServerCandidateRecord(*mServer)));
}

// --- search -----------------------------------------------------------------

bool DTAFENSTER::selectOrder(const QString &order)
{
    mSearchBlocked.clear();
    if (!mServer->SETORDER(order)) {
        const quint32 recno = mServer->RECNO();
        mServer->clearError();
        domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
        mServer->GOTO(recno);
        list()->REFRESH();
        mSearchBlocked =
            QStringLiteral("Suche nicht möglich: dem Index der Prüflingsdatei fehlt die Ordnung %1.").arg(order.toUpper());
        UserInterface::current().statusMessage(mSearchBlocked);
        return false;
    }
    list()->REFRESH();
    return true;
}

void DTAFENSTER::CAPTIONCLICK(const QString &caption)
{
    if (!mServer->USED())
        return;
    const std::optional<candidate::SearchMode> mode = candidate::searchModeForCaption(caption);
    if (!mode || !leaveRecord())
        return;
    SETCAPTION(mode->captionKey);
    mUi->frame->TXTSUCHFELD->setText(mode->label);
    mModeChosen = true;
    mMoving = true;
    if (selectOrder(mode->order))
        mSource->GOTOP();
    mMoving = false;
    arrived();
    mUi->frame->SUCHFELD->clear();
    mUi->frame->SUCHFELD->setFocus(Qt::OtherFocusReason);
}

void DTAFENSTER::searchEdited(const QString &text)
{
    const MarkChecksOff searching;
    if (mServer->USED()) {
        const std::optional<candidate::SearchMode> mode =
            candidate::searchModeForLabel(mUi->frame->TXTSUCHFELD->text());
        if (!leaveRecord())
            return;
        // Without the index order of the mode a seek would land anywhere:
        // the window stays where it is and says why.
        QString blocked = mSearchBlocked;
        if (blocked.isEmpty() && mServer->ORDERNAME().isEmpty())
            blocked = QStringLiteral("Suche nicht möglich: dem Index der Prüflingsdatei fehlt die Ordnung %1.")
                          .arg(mode ? mode->order.toUpper() : QStringLiteral("ZUNAME"));
        if (!blocked.isEmpty()) {
            UserInterface::current().statusMessage(blocked);
            return;
        }
        mMoving = true;
        mServer->SEEK(candidate::seekValue(mode && mode->numeric, text), true);
        // Past the last key: the last candidate, never the blank end of file.
        if (mServer->ISEOF())
            mSource->GOBOTTOM();
        mMoving = false;
        arrived();
    }
}

void DTAFENSTER::searchFocused()
{
    if (!mServer->USED())
        return;
    if (const std::optional<QString> order = candidate::focusOrder(mServer->ORDERNAME(), mModeChosen)) {
        if (!leaveRecord())
            return;
        mMoving = true;
        if (selectOrder(*order))
            mSource->GOTOP();
        mMoving = false;
        arrived();
    }
}

void DTAFENSTER::DATENSATZSUCHEN()
{
    mUi->frame->SUCHFELD->setFocus(Qt::ShortcutFocusReason);
}

void DTAFENSTER::PSHSUCHEBEENDEN()
{
    if (!mServer->USED() || !leaveRecord())
        return;
    const quint32 recno = mServer->RECNO();
    mUi->frame->SUCHFELD->clear();
    mUi->frame->TXTSUCHFELD->setText(candidate::defaultSearchLabel());
    mModeChosen = false;
    mSearchBlocked.clear();
    mMoving = true;
    domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
    list()->REFRESH();
    mSource->GOTO(recno);
    mMoving = false;
    arrived();
}

// --- frame buttons ----------------------------------------------------------

void DTAFENSTER::PSHHILFE()
{
    const std::optional<candidate::PageRow> row = candidate::pageRow(mPage);
    if (!row || row->helpKeyword.isEmpty() || !mShell)
        return;
    mShell->openHelp(row->helpKeyword);
}

namespace {

DTAFENSTER::PrintCommand &printCommand()
{
    static DTAFENSTER::PrintCommand command;
    return command;
}

DTAFENSTER::FormPrinter &formPrinter()
{
    static DTAFENSTER::FormPrinter printer;
    return printer;
}

} // namespace

void DTAFENSTER::setPrintCommand(PrintCommand command)
{
    printCommand() = std::move(command);
}

void DTAFENSTER::setFormPrinter(FormPrinter printer)
{
    formPrinter() = std::move(printer);
}

DTAFENSTER &DTAFENSTER::sendForm(const QString &method, int argument)
{
    if (formPrinter())
        formPrinter()(*this, method, argument);
    return *this;
}

void DTAFENSTER::PSHDRUCKEN()
{
    // The program installs the printouts at start-up; the pages without a
    // printout have the button disabled.
    if (printCommand() && mPage >= 1 && mPage <= 5)
        printCommand()(*this, mPage);
}

void DTAFENSTER::PSHCHECK()
{
    if (mPage == 4 || mPage > 6 || !mServer->USED())
        return;
    candidate::CompletenessResult result;
    {
        // The mark checks are back on before the outcome is shown.
        const MarkChecksOff checking;
        // A mark typed just before the button counts: the record reaches the
        // file before the scan reads it.
        if (!leaveRecord())
            return;
        const quint32 start = mServer->RECNO();
        const bool examMarks = mPage >= 3;

        // The scan runs on a cursor of its own in the list's order: the
        // window's server, its list and its notifications stay untouched, and
        // the window-modal progress window keeps clicks and keys away from
        // the window until the run is over.
        {
            dbf::DBSERVER cursor(mServer->fileName(), true, true);
            if (cursor.USED() && !mServer->ORDERNAME().isEmpty())
                cursor.SETORDER(mServer->ORDERNAME());
            if (!cursor.USED() || cursor.lastError()) {
                result.readError =
                    QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(mServer->fileName());
                if (cursor.lastError())
                    result.readError += QStringLiteral("\r\n") + cursor.lastError()->message;
            } else {
                DLGPROGRESS progress(this);
                progress.setWindowTitle(QStringLiteral("Überprüfung läuft..."));
                progress.setCANCEL(false);
                progress.setCOUNT(candidate::completenessProgressCount(cursor.RECCOUNT()));
                progress.setWindowModality(Qt::WindowModal);
                progress.show();
                result = candidate::scanCompleteness(cursor, examMarks,
                                                     [&progress](unsigned n) { progress.UPDATE(n, QString()); });
                progress.ENDDIALOG();
            }
        }
        // On a gap the window goes to it, else back to where the check began.
        const quint32 target = result.readError.isEmpty() && result.gap ? result.gap->recno : start;
        move([this, target] { return mSource->GOTO(target); }, false);
    }

    if (!result.readError.isEmpty()) {
        UserInterface::current().error(QStringLiteral("Fehler"), result.readError);
        return;
    }
    if (!result.gap) {
        UserInterface::current().information(QStringLiteral("Hinweis"), QStringLiteral("Keine Fehler gefunden!"));
        return;
    }
    const candidate::CompletenessGap gap = *result.gap;
    tabs()->setCurrentWidget(page(gap.page));
    mPage = gap.page;
    BUTTONS();
    UserInterface::current().error(QStringLiteral("Fehler"), gap.message);
}

void DTAFENSTER::PSHMUSISCH()
{
    if (!mServer->USED() || mServer->ISEOF())
        return;
    // The pending edits first: the rule reads the marks and remarks as stored.
    putEdits();
    domain::DbServerCandidateRecord record(*mServer);
    candidate::MusicRuleWindow hooks;
    hooks.recompute = [this] { BUTTONS(); };
    hooks.refreshHint = [this] { BUTTONS(); };
    hooks.commit = [this]() -> QString {
        mServer->clearError();
        if (mSource->COMMIT())
            return QString();
        return mServer->lastError() ? mServer->lastError()->message : mSource->errorText();
    };
    candidate::runMusicRule(record, UserInterface::current(), hooks);
}

void DTAFENSTER::PSHCLOSE()
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->close();
}

bool DTAFENSTER::closeWindow(bool evenUnsaved)
{
    if (mClosed)
        return true;
    // Edits that cannot be written keep the window open, so that nothing
    // typed is lost; the user closes again once the record is free.
    if (!leaveRecord() && !evenUnsaved)
        return false;
    mClosed = true;
    list()->UNUSE();
    mServer->CLOSE();
    if (mShell)
        mShell->showToolbar();
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), false);
    return true;
}

void DTAFENSTER::closeEvent(QCloseEvent *event)
{
    if (closeWindow())
        event->accept();
    else
        event->ignore();
}

bool DTAFENSTER::leavesCandidate(QEvent *event) const
{
    if (!mServer->USED() || mServer->ISEOF() || mMoving)
        return false;
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }
    const QModelIndex hit = list()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
    const ServerGridModel *model = list()->serverModel();
    return hit.isValid() && model && model->recordOf(hit.row()) != mServer->RECNO();
}

bool DTAFENSTER::eventFilter(QObject *watched, QEvent *event)
{
    // The user's way into the search field (mouse, Tab, Alt+U), not the focus
    // the window gives back after a move.
    if (watched == mUi->frame->SUCHFELD && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::OtherFocusReason)
        searchFocused();
    // A click or key in the list moves the server: the edits go into the record
    // first, and a click or key that leaves the candidate writes it as a move
    // does (a refused write keeps the window on the candidate).
    if ((watched == list()->viewport() && event->type() == QEvent::MouseButtonPress)
        || (watched == list() && event->type() == QEvent::KeyPress)) {
        prepareLeaving(false);
        if (leavesCandidate(event) && !storeRecord())
            return true;
    }
    return DTAWINDOW::eventFilter(watched, event);
}
