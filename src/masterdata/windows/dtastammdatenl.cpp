/*
 * Runs the teachers window: one server over the table feeds the editable list, and the entries
 * helper and the buttons work on that same server. The constructor opens the table; if that fails
 * the server pointer stays null, and the handlers that need a table return early. Handlers that
 * move, add, delete, export or merge first commit the open cell editor, so typed text is finished
 * before the record pointer changes. Closing asks QUERYCLOSE, which saves and then lets
 * closeServer release the table. The takeover import releases it too, then reopens the window
 * through the shell.
 */
#include "masterdata/windows/dtastammdatenl.h"

#include "ui/shellaccess.h"
#include "data/barcodecounter.h"
#include "data/serverclasses.h"
#include "mail/windows/mergecommand.h"
#include "maintenance/tableerrors.h"
#include "masterdata/bulkentry.h"
#include "masterdata/handover.h"
#include "masterdata/teachers.h"
#include "platform/system/userinterface.h"
#include "transfer/teacherimport.h"
#include "transfer/windows/csvteacherrun.h"
#include "transfer/windows/dlgeinlesenl.h"
#include "ui/grid/bbrowser.h"

#include "ui_dtastammdatenl_vo.h"

#include <QApplication>

DTASTAMMDATENL::DTASTAMMDATENL(ShellAccess &shell)
    : MasterDataWindow(shell, DataMenu::MENDATA2), mUi(std::make_unique<Ui::DTASTAMMDATENL_VO>())
{
    mUi->setupUi(surface());
    // The list keeps its name from the form table; uic cannot give a member the name of its class.
    mUi->BROWSER->setObjectName(QStringLiteral("BBROWSER"));
    setWindowTitle(QStringLiteral("Stammdaten - Lehrer -"));
    // The window takes the size of its form, then keeps it.
    adjustSize();
    SETNONRESIZE();
    mServer = std::make_unique<data::DBLEHRER>(true);
    // From here on a null mServer is the one sign that there is no table, so a server that did not
    // open is dropped instead of being kept unused. mEntries exists exactly as long as mServer
    // does.
    if (mServer->USED()) {
        mServer->SETORDER(QStringLiteral("LEHRER"));
        mServer->GOTOP();
        mEntries = std::make_unique<masterdata::TeacherEntries>(*mServer);
    } else {
        mServer.reset();
    }
    PREPAREBROWSER();
    registerMoves([this](int how) { return move(how); });
    connect(mUi->PSHNEU, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHNEU);
    connect(mUi->PSHKILL, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHKILL);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHCLOSE);
    connect(mUi->PSHEINLESEN, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHEINLESEN);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHHILFE);
    connect(mUi->PSHEXCEL, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHEXCEL);
    connect(mUi->PSHWORD, &QPushButton::clicked, this, &DTASTAMMDATENL::PSHWORD);
    mUi->BROWSER->setFocus();
}

DTASTAMMDATENL::~DTASTAMMDATENL()
{
    // Does nothing if QUERYCLOSE or the import already closed the table. Otherwise the list is
    // unbound here, while the form and the server both still exist.
    closeServer();
}

BBROWSER *DTASTAMMDATENL::grid() const
{
    return mUi->BROWSER;
}

void DTASTAMMDATENL::PREPAREBROWSER()
{
    if (!mServer)
        return;
    BBROWSER *g = mUi->BROWSER;
    applyListLook(*g, true);
    // The columns come from this call, so captions, widths and editing can be set only after it.
    g->USE(*mServer, {QStringLiteral("ZUNAME"), QStringLiteral("VORNAME")});
    if (GridColumn *column = g->GETCOLUMN(QStringLiteral("ZUNAME"))) {
        column->width = 110;
        column->caption = QStringLiteral("Zuname");
        column->editable = true;
    }
    if (GridColumn *column = g->GETCOLUMN(QStringLiteral("VORNAME"))) {
        column->caption = QStringLiteral("Vorname");
        column->editable = true;
    }
    g->REFRESH();
    g->RECALCULATE();
}

void DTASTAMMDATENL::showEvent(QShowEvent *event)
{
    MasterDataWindow::showEvent(event);
    // A window can be shown many times; the automatic width runs on the first showing only, so
    // later ones leave the column as it is.
    if (mShownOnce)
        return;
    mShownOnce = true;
    // The free width is known once the window has its size.
    COLUMNWIDTHAUTO(QStringLiteral("ZUNAME"));
}

void DTASTAMMDATENL::COLUMNWIDTHAUTO(const QString &field)
{
    if (mServer)
        mUi->BROWSER->COLUMNWIDTHAUTO(field);
}

// The value 0 means first record and 2 means last; other values are the number of records to step,
// usually 1 or -1. A step of two forwards therefore cannot be asked for.
bool DTASTAMMDATENL::move(int how)
{
    if (!mServer)
        return false;
    mUi->BROWSER->commitOpenEditor();
    dbf::DBSERVER &server = *mServer;
    switch (how) {
    case 0:
        return moveSaying(server, [&server] { return server.GOTOP(); });
    case 2:
        return moveSaying(server, [&server] { return server.GOBOTTOM(); });
    default:
        break;
    }
    if (!moveSaying(server, [&server, how] { return server.SKIP(how); }))
        return false;
    // A step past either end is pulled back onto a record. With move(1) on the last record, SKIP
    // lands on end of file and GOBOTTOM returns to the last one; move(-1) on the first goes back
    // through GOTOP.
    if (mServer->ISEOF())
        return moveSaying(server, [&server] { return server.GOBOTTOM(); });
    if (mServer->BOF())
        return moveSaying(server, [&server] { return server.GOTOP(); });
    return true;
}

void DTASTAMMDATENL::PSHNEU()
{
    if (!mEntries)
        return;
    mUi->BROWSER->commitOpenEditor();
    mEntries->add();
}

void DTASTAMMDATENL::PSHKILL()
{
    if (!mEntries)
        return;
    mUi->BROWSER->commitOpenEditor();
    mEntries->removeCurrent();
}

void DTASTAMMDATENL::PSHCLOSE()
{
    closeWindow();
}

bool DTASTAMMDATENL::QUERYCLOSE()
{
    if (mServer) {
        // The editor is committed before empty entries are discarded, because a name still being
        // typed would otherwise not count. If saving is refused, the window stays open with its
        // table still in use.
        mUi->BROWSER->commitOpenEditor();
        if (mEntries)
            mEntries->discardEmptyAdded();
        if (!saveBeforeClose(*mServer))
            return false;
    }
    closeServer();
    return true;
}

// The order matters: the list is unbound and the entries helper, which was built on the server, is
// destroyed before the table is closed and freed. A second call returns at once.
void DTASTAMMDATENL::closeServer()
{
    if (!mServer)
        return;
    mUi->BROWSER->UNUSE();
    mEntries.reset();
    mServer->CLOSE();
    mServer.reset();
}

void DTASTAMMDATENL::PSHEINLESEN()
{
    if (mServer)
        mUi->BROWSER->commitOpenEditor();
    DLGEINLESENL dialog(this);
    if (dialog.exec() != DLGEINLESENL::kOk) {
        UserInterface::current().information(QStringLiteral("Information"), QStringLiteral("Es wird nichts eingelesen."));
        return;
    }
    // The CSV import works with the server this window has open, so the window stays as it is
    // afterwards. The other source replaces the files and needs the table released.
    if (dialog.QUELLE() == DLGEINLESENL::kCsv) {
        if (!transfer::runTeacherCsvImport(this, mServer.get()))
            return;
        data::CHECKBARCODES();
        return;
    }
    EINLESEN2();
    data::CHECKBARCODES();
    // The shell is fetched before closing, since the window must not be used once PSHCLOSE has
    // run. The dispatch then opens a new window on the table that was taken over.
    ShellAccess *host = &shell();
    PSHCLOSE();
    host->dispatch(QStringLiteral("EDITSTAMMDATENL"));
}

bool DTASTAMMDATENL::EINLESEN2()
{
    // The window lets go of the teachers file, so the import can take it
    // for itself and put the new files in place.
    if (mServer && mEntries)
        mEntries->discardEmptyAdded();
    // After this the window has no table, so the caller has to commit the open editor beforehand
    // and close the window afterwards.
    closeServer();
    return transfer::takeOverTeachers();
}

void DTASTAMMDATENL::PSHHILFE()
{
    shell().openHelp(QStringLiteral("Stammdaten"));
}

void DTASTAMMDATENL::PSHEXCEL()
{
    if (!mServer)
        return;
    mUi->BROWSER->commitOpenEditor();
    // The window is locked during the export so that no click can change the table or start a
    // second one. Override cursors stack in Qt, so the one set here needs exactly one restore.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    masterdata::exportToSpreadsheet(*mServer, openColumnFields(*mUi->BROWSER));
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

int DTASTAMMDATENL::MARKIERUNG()
{
    if (!mServer)
        return 0;
    return masterdata::markSelection(*mServer, mUi->BROWSER->selectedRecords());
}

void DTASTAMMDATENL::PSHWORD()
{
    if (!mServer)
        return;
    mUi->BROWSER->commitOpenEditor();
    // Remembered because marking and merging may leave another record current; it is restored
    // before the commit and again at the end.
    const quint32 recno = mServer->RECNO();
    mUi->PSHWORD->setEnabled(false);
    // The letters go to exactly the teachers chosen here; the marks written
    // for them are what a later run on another workstation sees.
    const QList<quint32> chosen = mUi->BROWSER->selectedRecords();
    MARKIERUNG();
    // The letters read the marks from the file.
    if (!mServer->GOTO(recno) || !mServer->COMMIT()) {
        // Without committed marks no letters are made, and the button has to be released on this
        // way out as well.
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die Serienbriefe wurden NICHT erstellt."));
        mUi->PSHWORD->setEnabled(true);
        return;
    }
    const QString teachersFile = mServer->fileName();
    ShellAccess *host = &shell();
    // The first callback captures local variables by reference, so it may be called only while
    // this method is still running.
    runMailMerge(
        this,
        [&](const QString &control) {
            QString error;
            if (masterdata::writeTeacherMergeData(teachersFile, chosen, control, &error))
                return true;
            // A control file that cannot be written would otherwise end the
            // road without a word.
            UserInterface::current().warning(
                QStringLiteral("Hinweis"),
                error.isEmpty() ? QStringLiteral("Die Steuerdatei für den Serienbrief konnte nicht geschrieben werden.")
                                : error);
            return false;
        },
        [host](const QString &keyword) { host->openHelp(keyword); });
    mServer->GOTO(recno);
    mUi->PSHWORD->setEnabled(true);
}
