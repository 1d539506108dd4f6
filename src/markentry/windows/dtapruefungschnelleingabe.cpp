/*
 * Offers each candidate's two oral-exam choices as check boxes in a grid whose other columns are
 * read-only. The constructor takes over or opens the server, sets the record order and then binds
 * the grid in PREPAREBROWSER(), which also routes Tab to TABULATORPRESSED(). Ticks go into the
 * records during entry, and QUERYCLOSE() commits them before it lets the window go.
 */
#include "dtapruefungschnelleingabe.h"

#include "ui_dtapruefungschnelleingabe_vo.h"

#include "base/globalstore.h"
#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "platform/system/diagnostics.h"
#include "domain/markentrylist.h"
#include "domain/windows/gridlook.h"
#include "domain/windows/markentryowner.h"
#include "maintenance/tableerrors.h"
#include "base/inifile.h"
#include "ui/grid/servergridmodel.h"
#include "ui/windowplacing.h"

#include <QDir>
#include <QKeyEvent>

DTAPRUEFUNGSCHNELLEINGABE::DTAPRUEFUNGSCHNELLEINGABE(MarkEntryOwner *owner, std::unique_ptr<dbf::DBSERVER> server)
    : DataGridWindow(owner, new QWidget), mUi(std::make_unique<Ui::DTAPRUEFUNGSCHNELLEINGABE_VO>())
{
    mServer = std::move(server);
    mUi->setupUi(centralWidget());
    setWindowTitle(centralWidget()->windowTitle());
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAPRUEFUNGSCHNELLEINGABE::PSHCLOSE);
    // The window opens its own table only when none was handed over. Opening can fail, so USED()
    // is asked before the table is touched, here and in the later methods.
    if (!mServer)
        mServer = std::make_unique<data::DBQVPW_HS>(true);
    if (mServer->USED()) {
        domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
        mServer->GOTOP();
    }
    PREPAREBROWSER();
    SETNONRESIZE();
    diagnostics::DEBUGOUT(QStringLiteral("test: "));
}

DTAPRUEFUNGSCHNELLEINGABE::~DTAPRUEFUNGSCHNELLEINGABE()
{
    // The grid widget outlives the inherited mServer during destruction, so the connection is cut
    // first.
    mUi->BGRID->UNUSE();
}

BBROWSER *DTAPRUEFUNGSCHNELLEINGABE::grid() const
{
    return mUi->BGRID;
}

void DTAPRUEFUNGSCHNELLEINGABE::PREPAREBROWSER()
{
    // No close box: the window is closed with "Schließen".
    setWindowFlags(ownedWindowFlags(false));
    // The flags above are set before this exit, so the window lacks its close box even when no
    // table is open.
    if (!mServer || !mServer->USED())
        return;
    const quint32 noPruefNr = INIFILE(QDir(data::currentDataFolder()).filePath(QStringLiteral("QVPW_HS.INI")))
                                  .GETINT(QStringLiteral("Setup"), QStringLiteral("NoPruefNr"));
    BBROWSER *g = mUi->BGRID;
    g->ENABLECAPTIONCLICK(false);
    g->ENABLECOLUMNMOVE(false);
    g->setCURRENTMODE(BBROWSER::Mode::Cell);
    g->setEDITABLE(true);
    g->setAUTOEDIT(BBROWSER::AutoEdit::None);
    // USE creates the columns that GETCOLUMN finds below; the field names in both lists must
    // match.
    g->USE(*mServer, {QStringLiteral("PRNR"), QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"),
                      QStringLiteral("VORNAME_S"), QStringLiteral("PDEU"), QStringLiteral("PMAT")});
    applyEntryGridLook(*g);
    struct ColumnSetup {
        const char *field;
        const char *caption;
        int width;
        bool editable;
    };
    // Field, caption, width and whether the cell can be changed. PDEU, for example, becomes
    // "Deutsch", 50 wide and editable, which also gives it a check box in the loop.
    const ColumnSetup setups[] = {{"PRNR", "PrNr", 30, false},       {"KLASSE", "Klasse", 80, false},
                                  {"ZUNAME_S", "Zuname", 110, false}, {"VORNAME_S", "Vorname", 110, false},
                                  {"PDEU", "Deutsch", 50, true},      {"PMAT", "Mathe", 50, true}};
    for (const ColumnSetup &setup : setups) {
        // A field the grid does not have is skipped, not treated as an error.
        GridColumn *column = g->GETCOLUMN(QString::fromLatin1(setup.field));
        if (!column)
            continue;
        column->caption = QString::fromUtf8(setup.caption);
        column->width = setup.width;
        column->editable = setup.editable;
        if (setup.editable) {
            column->checkBox = true;
            column->alignment = kAlignment3;
        }
        if (column->field == QLatin1String("PRNR"))
            column->alignment = kAlignment3;
    }
    // With NoPruefNr=1 the examination number column goes. Any other value keeps it.
    if (noPruefNr == 1)
        g->REMOVECOLUMN(QStringLiteral("PRNR"));
    g->RECALCULATE();
    COLUMNWIDTHAUTO(QStringLiteral("ZUNAME_S"));
    // Looked up by name because removing PRNR shifts the position of the columns after it.
    g->setCURRENTCOLUMN(g->GETOPENCOLUMN(QStringLiteral("PDEU")));
    g->setTabHandler([this] { TABULATORPRESSED(); });
    g->installEventFilter(this);
    g->REFRESH();
}

void DTAPRUEFUNGSCHNELLEINGABE::COLUMNWIDTHAUTO(const QString &field)
{
    mUi->BGRID->COLUMNWIDTHAUTO(field);
}

void DTAPRUEFUNGSCHNELLEINGABE::TABULATORPRESSED()
{
    BBROWSER *g = mUi->BGRID;
    // Both target positions are looked up at each Tab. From Mathe in row 4 the step asks for the
    // next row and the cursor lands on Deutsch in row 5; from Zuname in row 4 it lands on Deutsch
    // in row 4.
    const domain::QuickEntryStep step = domain::quickEntryTab(g->CURRENTCOLUMN(), g->GETOPENCOLUMN(QStringLiteral("PDEU")),
                                                              g->GETOPENCOLUMN(QStringLiteral("PMAT")));
    if (step.nextRow)
        g->SKIP(1);
    g->setCURRENTCOLUMN(step.column);
}

void DTAPRUEFUNGSCHNELLEINGABE::showEvent(QShowEvent *event)
{
    DataGridWindow::showEvent(event);
    // Show events come again when a hidden window reappears. The flag keeps the user's focus and
    // column widths from being reset then.
    if (mShownOnce)
        return;
    mShownOnce = true;
    COLUMNWIDTHAUTO(QStringLiteral("ZUNAME_S"));
    mUi->BGRID->setFocus();
}

bool DTAPRUEFUNGSCHNELLEINGABE::eventFilter(QObject *watched, QEvent *event)
{
    // Only logs the key; the event goes on to the base class, so the grid still receives it unless
    // the base filters it.
    if (watched == mUi->BGRID && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The platform's key code is preferred; where it is 0, Qt's own code is used.
        const int code = key->nativeVirtualKey() != 0 ? int(key->nativeVirtualKey()) : key->key();
        const bool tab = key->key() == Qt::Key_Tab;
        const QString prefix = key->modifiers() & Qt::AltModifier ? QStringLiteral("SysKeyDown: ")
                                                                  : QStringLiteral("KeyDown: ");
        // Tab is logged as 9 whatever its code, right-aligned to ten characters and followed by
        // "TabKey: TabKey". For other keys the part after the colon stays empty.
        diagnostics::DEBUGOUT(diagnostics::lcQvKeys(), prefix + QStringLiteral("%1").arg(tab ? 9 : code, 10)
                                                 + QStringLiteral("  TabKey: ")
                                                 + (tab ? QStringLiteral("TabKey") : QString()));
    }
    return DataGridWindow::eventFilter(watched, event);
}

void DTAPRUEFUNGSCHNELLEINGABE::PSHCLOSE()
{
    // Nothing is saved here; the commit belongs to QUERYCLOSE(), which can still refuse the close.
    close();
}

bool DTAPRUEFUNGSCHNELLEINGABE::QUERYCLOSE()
{
    // The ticks are in the records; the last one reaches the file here. A
    // refused write keeps the window open with the tick, to be tried again.
    if (mServer && mServer->USED() && !mServer->COMMIT()) {
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die letzte Eingabe wurde NICHT gespeichert."));
        return false;
    }
    // Reached only after a successful commit or without an open table, so a window that stays open
    // does not bring the owner's toolbar back.
    if (mOwner)
        mOwner->showToolbar();
    return true;
}
