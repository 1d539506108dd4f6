/*
 * Shows the document table in a grid and lets the user add, change and delete its rows. The
 * buttons work on the table's current record, the one the grid stands on, and hand the rules for
 * rows to the mail functions. The window owns the table and lends it to the grid, so the grid must
 * let go before the table is closed. Opening hides the shell's toolbar and sets FENSTEROFFEN;
 * QUERYCLOSE undoes both, once per window.
 */
#include "mail/windows/dtaausdrucke.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "data/serverclasses.h"
#include "mail/documententries.h"
#include "mail/windows/dlgneuausdruck.h"
#include "platform/system/userinterface.h"
#include "ui/grid/bbrowser.h"

#include "ui_dtaausdrucke_vo.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

namespace {

DTAAUSDRUCKE::EntryDialogRunner &entryRunner()
{
    // Empty unless setEntryDialogRunner filled it; runEntryDialog then calls exec.
    static DTAAUSDRUCKE::EntryDialogRunner runner;
    return runner;
}

const QString kDescription = QStringLiteral("BESCHREIB");
const QString kFileName = QStringLiteral("DATEINAME");

} // namespace

void DTAAUSDRUCKE::setEntryDialogRunner(EntryDialogRunner runner)
{
    entryRunner() = std::move(runner);
}

DTAAUSDRUCKE::DTAAUSDRUCKE(ShellAccess &shell)
    : DTAWINDOW(shell.commandTarget(), DataMenu::MENDATA2), mShell(shell),
      mUi(std::make_unique<Ui::DTAAUSDRUCKE_VO>()), mServer(std::make_unique<data::DBPRUEFAUSDRUCK>())
{
    mUi->setupUi(surface());
    setWindowTitle(QStringLiteral("Variable Ausdrucke"));
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), true);
    // The window takes the size of its form, then keeps it (fixed before
    // it has a size of its own, it would keep a default that cuts the form).
    surface()->setMinimumSize(surface()->size());
    adjustSize();
    SETNONRESIZE();

    // Makes the record moves available by name, for commands that do not come from a button of
    // this window.
    registerMethod(QStringLiteral("GOTOP"), [this] { GOTOP(); });
    registerMethod(QStringLiteral("SKIPPREVIOUS"), [this] { SKIPPREVIOUS(); });
    registerMethod(QStringLiteral("SKIPNEXT"), [this] { SKIPNEXT(); });
    registerMethod(QStringLiteral("GOBOTTOM"), [this] { GOBOTTOM(); });
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DTAAUSDRUCKE::PSHHILFE);
    connect(mUi->PSHKILL, &QPushButton::clicked, this, &DTAAUSDRUCKE::PSHKILL);
    connect(mUi->PSHNEU, &QPushButton::clicked, this, &DTAAUSDRUCKE::PSHNEU);
    connect(mUi->PSHEDIT, &QPushButton::clicked, this, &DTAAUSDRUCKE::PSHEDIT);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAAUSDRUCKE::PSHCLOSE);
    connect(mUi->AUSDRUCKEBROWSER, &QAbstractItemView::doubleClicked, this, &DTAAUSDRUCKE::CELLDOUBLECLICK);
    // The grid reports Escape by its own signal; keyPressEvent covers the key when it reaches the
    // window itself.
    connect(mUi->AUSDRUCKEBROWSER, &BBROWSER::escapePressed, this, &DTAAUSDRUCKE::PSHCLOSE);

    if (mServer->USED()) {
        mServer->GOTOP();
        // The columns must exist before one of them can be fitted to its content.
        USE();
        COLUMNWIDTHAUTO(kDescription);
    } else {
        // From here on a null mServer means that there is no table. The methods that use it test
        // the pointer alone, so an unopened table must not be left in it.
        mServer.reset();
    }
    mUi->AUSDRUCKEBROWSER->setFocus();
}

DTAAUSDRUCKE::~DTAAUSDRUCKE()
{
    // The grid widget belongs to the window's surface and outlives mServer, which goes with the
    // members. It therefore has to drop the table before the table is closed and destroyed.
    mUi->AUSDRUCKEBROWSER->UNUSE();
    if (mServer)
        mServer->CLOSE();
}

BBROWSER *DTAAUSDRUCKE::AUSDRUCKEBROWSER() const
{
    return mUi->AUSDRUCKEBROWSER;
}

data::DBPRUEFAUSDRUCK *DTAAUSDRUCKE::server() const
{
    return mServer.get();
}

void DTAAUSDRUCKE::USE()
{
    BBROWSER &g = *mUi->AUSDRUCKEBROWSER;
    g.setCURRENTMODE(BBROWSER::Mode::Row);
    g.setEDITABLE(false);
    // Needs an open table, as mServer is dereferenced without a test; the constructor calls this
    // only after USED.
    g.USE(*mServer, {kDescription, kFileName});
    // GETCOLUMN can return null, so captions and widths are set only on columns that were found.
    if (GridColumn *c = g.GETCOLUMN(kDescription))
        c->caption = QStringLiteral("Beschreibung");
    if (GridColumn *c = g.GETCOLUMN(kFileName)) {
        c->caption = QStringLiteral("Dateiname ");
        c->width = 292;
    }
    g.REFRESH();
    g.RECALCULATE();
}

void DTAAUSDRUCKE::COLUMNWIDTHAUTO(const QString &field)
{
    mUi->AUSDRUCKEBROWSER->COLUMNWIDTHAUTO(field);
}

void DTAAUSDRUCKE::refreshList()
{
    mUi->AUSDRUCKEBROWSER->REFRESH();
}

int DTAAUSDRUCKE::runEntryDialog(DLGNEUAUSDRUCK &dialog)
{
    if (entryRunner())
        return entryRunner()(dialog);
    return dialog.exec();
}

void DTAAUSDRUCKE::SAVEINPUT(const QString &description, const QString &fileName, const QString &kind, bool newEntry)
{
    // Being public, this can be called without a table and then does nothing.
    if (!mServer)
        return;
    mail::SAVEINPUT(*mServer, globalText(QStringLiteral("CTEXTPFAD")), description, fileName, kind, newEntry);
    refreshList();
}

void DTAAUSDRUCKE::PSHHILFE()
{
    mShell.openHelp(QStringLiteral("Ausdrucke einbinden"));
}

void DTAAUSDRUCKE::PSHNEU()
{
    if (!mServer)
        return;
    // The help callback holds the shell's address and not this window; the dialog lives on the
    // stack and is gone before the method returns.
    ShellAccess *host = &mShell;
    DLGNEUAUSDRUCK dialog(this, [host](const QString &keyword) { host->openHelp(keyword); });
    const int result = runEntryDialog(dialog);
    // Anything but 2 counts as confirmed. That works because the dialog turns Escape and the close
    // box into 2 as well.
    if (result != 2)
        SAVEINPUT(dialog.BESCHREIBUNG(), dialog.DATEI(), dialog.ART(), true);
}

void DTAAUSDRUCKE::PSHEDIT()
{
    if (!mServer)
        return;
    // Tested before the dialog opens, so the user does not type changes that could not be kept.
    if (mail::isBuiltInEntry(*mServer)) {
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Dieser Eintrag kann nicht bearbeitet werden."));
        return;
    }
    ShellAccess *host = &mShell;
    DLGNEUAUSDRUCK dialog(this, [host](const QString &keyword) { host->openHelp(keyword); });
    dialog.setWindowTitle(QStringLiteral("Variable Ausdruckmöglichkeit bearbeiten"));
    // The edits start with the values of the current record, and false in SAVEINPUT marks the
    // input as a change to an existing entry.
    dialog.setBESCHREIBUNG(mServer->value(kDescription).toString());
    dialog.setDATEI(mServer->value(kFileName).toString());
    const int result = runEntryDialog(dialog);
    if (result != 2)
        SAVEINPUT(dialog.BESCHREIBUNG(), dialog.DATEI(), dialog.ART(), false);
}

void DTAAUSDRUCKE::CELLDOUBLECLICK()
{
    PSHEDIT();
}

void DTAAUSDRUCKE::PSHKILL()
{
    if (!mServer)
        return;
    UserInterface &ui = UserInterface::current();
    if (mail::isBuiltInEntry(*mServer)) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Dieser Eintrag kann nicht gelöscht werden."));
        return;
    }
    // No is the preset answer, and only a clear Yes deletes.
    if (ui.question(QStringLiteral("Abfrage"), QStringLiteral("Eintrag tatsächlich löschen?"), UserInterface::Answer::No)
        != UserInterface::Answer::Yes)
        return;
    // deleteEntry puts the text for the user here when it fails. The list is refreshed in either
    // case.
    QString reason;
    if (!mail::deleteEntry(*mServer, &reason))
        ui.warning(QStringLiteral("Hinweis"), reason);
    refreshList();
}

void DTAAUSDRUCKE::GOTOP()
{
    if (mServer)
        mServer->GOTOP();
}

void DTAAUSDRUCKE::SKIPPREVIOUS()
{
    if (mServer)
        mail::skipPreviousStayingOnFirst(*mServer);
}

void DTAAUSDRUCKE::SKIPNEXT()
{
    if (mServer)
        mail::skipNextStayingOnLast(*mServer);
}

void DTAAUSDRUCKE::GOBOTTOM()
{
    if (mServer)
        mServer->GOBOTTOM();
}

void DTAAUSDRUCKE::PSHCLOSE()
{
    // Inside the MDI area the frame has to be closed, or it would stay behind empty. QMdiSubWindow
    // closes its inner widget in turn, which leads to closeEvent here.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

bool DTAAUSDRUCKE::QUERYCLOSE()
{
    // Can be reached more than once, by a direct call and by closeEvent. mLeft lets the shell be
    // restored only the first time, so a later call does not disturb a window opened since.
    if (!mLeft) {
        mLeft = true;
        SETGLOBAL(QStringLiteral("FENSTEROFFEN"), false);
        mShell.showToolbar();
        mShell.releaseMenu(QString());
    }
    return true;
}

void DTAAUSDRUCKE::closeEvent(QCloseEvent *event)
{
    if (QUERYCLOSE())
        event->accept();
    else
        event->ignore();
}

void DTAAUSDRUCKE::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes; with a modifier held the key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        PSHCLOSE();
        return;
    }
    DTAWINDOW::keyPressEvent(event);
}

DTAAUSDRUCKE *AUSDRUCKE(ShellAccess &shell)
{
    // Paired with showToolbar in QUERYCLOSE.
    shell.hideToolbar();
    auto *window = new DTAAUSDRUCKE(shell);
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    shell.addDataWindow(window);
    return window;
}
