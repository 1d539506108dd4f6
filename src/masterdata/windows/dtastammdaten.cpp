/*
 * Window that shows the candidates table as a list beside an edit panel and runs the commands of
 * its buttons on the same open table. mServer holds the table, mSource passes field writes and
 * moves to it, mBinder ties the panel to mSource, and mNew handles a candidate being added; they
 * are made together in the constructor, released by closeServer and null without an open table.
 * Most commands call commitPanel first, so that text still being typed counts, and then leave the
 * work to the masterdata, domain or transfer functions.
 */
#include "masterdata/windows/dtastammdaten.h"

#include "mail/windows/mergecommand.h"
#include "maintenance/tableerrors.h"

#include "base/globalstore.h"
#include "data/codetables.h"
#include "ui/shellaccess.h"
#include "candidate/windows/dlgfremd.h"
#include "candidate/windows/dlgprofilfach.h"
#include "candidate/windows/dlgrelunt2.h"
#include "candidate/windows/dlgsuche.h"
#include "candidate/windows/dlgwahlpflicht.h"
#include "data/serverclasses.h"
#include "data/windows/dlgklassendef.h"
#include "domain/candidateorder.h"
#include "domain/startuprepairs.h"
#include "masterdata/bulkentry.h"
#include "masterdata/candidaterules.h"
#include "masterdata/classdata.h"
#include "masterdata/handover.h"
#include "masterdata/windows/dlgpruefnr.h"
#include "platform/system/germancollation.h"
#include "platform/system/userinterface.h"
#include "transfer/asvimport.h"
#include "transfer/csvimport.h"
#include "transfer/recordsimport.h"
#include "transfer/windows/dlgeinlesen.h"
#include "ui/core/dbserverrecordsource.h"
#include "ui/fieldbinder.h"
#include "ui/grid/bbrowser.h"

#include "ui_dtastammdaten_vo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalBlocker>

// The panel's record source: the class id follows the class name and the
// birth-date text follows the birth date, whichever control sets them.
class MasterDataRecordSource : public DbServerRecordSource {
public:
    // The class list is held by reference, so a reload in the window takes effect at the next
    // change of class; the list must outlive this source.
    MasterDataRecordSource(dbf::DBSERVER &server, const QList<domain::ClassDefinition> &classes)
        : DbServerRecordSource(server), mClasses(classes)
    {
    }
    bool fieldPut(const QString &name, const QVariant &value) override
    {
        // The field itself is written first, and a refusal leaves the dependent field alone. The
        // second write goes straight to the base class, and when it is refused the result is false
        // although the first was accepted.
        if (!DbServerRecordSource::fieldPut(name, value))
            return false;
        const QString field = name.toUpper();
        if (field == QLatin1String("KLASSE"))
            return DbServerRecordSource::fieldPut(QStringLiteral("ID_KLASSE"),
                                                  masterdata::classIdFor(mClasses, value.toString()));
        if (field == QLatin1String("GEB_DATUM"))
            return DbServerRecordSource::fieldPut(QStringLiteral("GEBURTSTAG"),
                                                  data::birthDateText(value.toDate()));
        return true;
    }

private:
    const QList<domain::ClassDefinition> &mClasses;
};

DTASTAMMDATEN::DTASTAMMDATEN(ShellAccess &shell)
    : MasterDataWindow(shell, DataMenu::MENDATA), mUi(std::make_unique<Ui::DTASTAMMDATEN_VO>())
{
    mUi->setupUi(surface());
    // The list keeps its name from the form table; uic cannot give a member the name of its class.
    mUi->BROWSER->setObjectName(QStringLiteral("BBROWSER"));
    setWindowTitle(QStringLiteral("Stammdaten"));
    // An unreadable class file leaves mClasses empty, and the window still opens with an empty
    // class box.
    if (auto classes = domain::readClassDefinitions(data::currentDataFolder()))
        mClasses = *classes;
    fillClassBox();
    mUi->KLASSE->installEventFilter(this);
    // The window takes the size of its form, then keeps it.
    adjustSize();
    SETNONRESIZE();
    mServer = std::make_unique<data::DBQVPW_HS>(true);
    if (mServer->USED()) {
        domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
        mServer->GOTOP();
        // The source works on the table and the binder on the source, so they are made in this
        // order and closeServer takes them down from the other end.
        mSource = std::make_unique<MasterDataRecordSource>(*mServer, mClasses);
        mBinder = std::make_unique<FieldBinder>(surface(), mSource.get());
        mNew = std::make_unique<masterdata::NewCandidate>(*mServer);
        connect(mSource.get(), &RecordSource::moved, this, &DTASTAMMDATEN::showSex);
    } else {
        // A null mServer is the sign for the other methods that no table is open.
        mServer.reset();
    }
    PREPAREBROWSER();
    // Called by hand, because the GOTOP above ran before mSource existed and so reached no
    // listener of moved.
    showSex();

    auto *sex = new QButtonGroup(this);
    for (const masterdata::SexEntry &entry : masterdata::sexEntries())
        sex->addButton(surface()->findChild<QAbstractButton *>(entry.button), entry.sex);
    // buttonClicked comes from a click and not from setChecked, so showSex can set a button
    // without writing to the record.
    connect(sex, &QButtonGroup::buttonClicked, this, &DTASTAMMDATEN::BUTTONCLICK);

    registerMoves([this](int how) { return move(how); });
    registerMethod(QStringLiteral("DATENSATZSUCHEN"), [this] { DATENSATZSUCHEN(); });
    const struct {
        QPushButton *button;
        void (DTASTAMMDATEN::*slot)();
    } buttons[] = {
        {mUi->PSHNEU, &DTASTAMMDATEN::PSHNEU},         {mUi->PSHSAVE, &DTASTAMMDATEN::PSHSAVE},
        {mUi->PSHKILL, &DTASTAMMDATEN::PSHKILL},       {mUi->PSHCLOSE, &DTASTAMMDATEN::PSHCLOSE},
        {mUi->PSHRELUNT, &DTASTAMMDATEN::PSHRELUNT},   {mUi->PSHFREMD, &DTASTAMMDATEN::PSHFREMD},
        {mUi->PSHWAHLPFLICHT, &DTASTAMMDATEN::PSHWAHLPFLICHT},
        {mUi->PSHPROFILFACH, &DTASTAMMDATEN::PSHPROFILFACH},
        {mUi->PSHKILLPROFIL, &DTASTAMMDATEN::PSHKILLPROFIL},
        {mUi->PSHPRUEFNR, &DTASTAMMDATEN::PSHPRUEFNR}, {mUi->PSHLEHRER, &DTASTAMMDATEN::PSHLEHRER},
        {mUi->PSHKLASSEN, &DTASTAMMDATEN::PSHKLASSEN}, {mUi->PSHCHECK, &DTASTAMMDATEN::PSHCHECK},
        {mUi->PSHEINLESEN, &DTASTAMMDATEN::PSHEINLESEN}, {mUi->PSHEXCEL, &DTASTAMMDATEN::PSHEXCEL},
        {mUi->PSHWORD, &DTASTAMMDATEN::PSHWORD},       {mUi->PSHDRUCKEN, &DTASTAMMDATEN::PSHDRUCKEN},
        {mUi->PSHHILFE, &DTASTAMMDATEN::PSHHILFE},
    };
    for (const auto &b : buttons)
        connect(b.button, &QPushButton::clicked, this, b.slot);
    mUi->BROWSER->setFocus();
}

DTASTAMMDATEN::~DTASTAMMDATEN()
{
    // Covers a window destroyed without QUERYCLOSE; after QUERYCLOSE mServer is null and the call
    // returns at once. mUi is still alive here, which closeServer needs to release the list.
    closeServer();
}

BBROWSER *DTASTAMMDATEN::grid() const
{
    return mUi->BROWSER;
}

bool DTASTAMMDATEN::addingCandidate() const
{
    return mNew && mNew->pending();
}

void DTASTAMMDATEN::fillClassBox()
{
    QStringList names;
    for (const domain::ClassDefinition &definition : std::as_const(mClasses))
        names.append(definition.klasse.trimmed());
    // std::unique drops equal neighbours only, so the names are trimmed and sorted first: "9B",
    // "9A ", "9B" become "9A", "9B".
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return germancollation::lessText(a, b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    mUi->KLASSE->clear();
    mUi->KLASSE->addItems(names);
}

void DTASTAMMDATEN::reloadClasses()
{
    const std::optional<QList<domain::ClassDefinition>> classes =
        domain::readClassDefinitions(data::currentDataFolder());
    if (!classes)
        return;
    mClasses = *classes;
    // Refilling the box is no choice of the user: nothing is written.
    const QSignalBlocker quiet(mUi->KLASSE);
    // The choice is kept by name, since a new class can shift the rows. A name that is gone gives
    // -1 from findText, and the box shows nothing.
    const QString shown = mUi->KLASSE->currentText();
    fillClassBox();
    mUi->KLASSE->setCurrentIndex(mUi->KLASSE->findText(shown));
}

bool DTASTAMMDATEN::eventFilter(QObject *watched, QEvent *event)
{
    // The box offers what the class file holds when the user comes to it,
    // classes defined meanwhile (here or on another workstation) included.
    if (watched == mUi->KLASSE && event->type() == QEvent::FocusIn) {
        // A name typed into the open class definitions counts too.
        if (auto *dialog = qobject_cast<DLGKLASSENDEF *>(mClassDialog.data()))
            dialog->writeTyped();
        // Runs after writeTyped, so that the class just typed is among those read.
        reloadClasses();
    }
    return MasterDataWindow::eventFilter(watched, event);
}

void DTASTAMMDATEN::PREPAREBROWSER()
{
    if (!mServer)
        return;
    BBROWSER *g = mUi->BROWSER;
    applyListLook(*g, false);
    g->USE(*mServer, {QStringLiteral("PRNR"), QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"),
                      QStringLiteral("VORNAME_S")});
    const struct {
        const char *field;
        const char *caption;
        int width;
    } columns[] = {{"PRNR", "PrNr", 30}, {"KLASSE", "Klasse", -1}, {"ZUNAME_S", "Zuname", 110}, {"VORNAME_S", "Vorname", -1}};
    for (const auto &c : columns) {
        if (GridColumn *column = g->GETCOLUMN(QString::fromLatin1(c.field))) {
            column->caption = QString::fromUtf8(c.caption);
            column->width = c.width;
        }
    }
    g->REFRESH();
    g->RECALCULATE();
}

void DTASTAMMDATEN::showEvent(QShowEvent *event)
{
    MasterDataWindow::showEvent(event);
    if (mShownOnce)
        return;
    mShownOnce = true;
    COLUMNWIDTHAUTO(QStringLiteral("VORNAME_S"));
}

void DTASTAMMDATEN::COLUMNWIDTHAUTO(const QString &field)
{
    if (mServer)
        mUi->BROWSER->COLUMNWIDTHAUTO(field);
}

bool DTASTAMMDATEN::commitPanel()
{
    return !mBinder || mBinder->putEdits();
}

// 0 goes to the first record, 2 to the last, and other values are a relative skip: 1 to the next,
// -1 to the one before. False comes back when no table is open or the source refuses the move.
bool DTASTAMMDATEN::move(int how)
{
    if (!mSource)
        return false;
    commitPanel();
    // The record source drops the edits of a candidate deleted elsewhere
    // itself (with its message); any other refusal is said here.
    const auto said = [this](bool moved) {
        if (!moved && mServer->lastError())
            reportRefusedWrite(*mServer->lastError(), QStringLiteral("Die Änderung wurde NICHT gespeichert."));
        return moved;
    };
    switch (how) {
    case 0:
        return said(mSource->GOTOP());
    case 2:
        return said(mSource->GOBOTTOM());
    default:
        break;
    }
    if (!said(mSource->SKIP(how)))
        return false;
    // A skip may run off the list. From the last record, move(1) reaches the end of file, and
    // GOBOTTOM brings it back to the last record, so the panel does not stay on an empty position;
    // BOF is treated likewise.
    if (mServer->ISEOF())
        return said(mSource->GOBOTTOM());
    if (mServer->BOF())
        return said(mSource->GOTOP());
    return true;
}

void DTASTAMMDATEN::showSex()
{
    // The code serves as index into sexEntries(), so the entries must stand in code order and
    // shownSex must stay within them. Without a table, entry 0 is shown.
    const int sex = mServer ? masterdata::shownSex(*mServer) : 0;
    if (auto *button = surface()->findChild<QAbstractButton *>(masterdata::sexEntries().at(sex).button))
        button->setChecked(true);
    // A class that Klassen.dbf does not list shows as an empty box rather
    // than as the class of the record before; the record keeps its class.
    if (mServer && mUi->KLASSE->findText(mServer->FIELDGET(QStringLiteral("KLASSE")).toString().trimmed()) < 0) {
        const QSignalBlocker quiet(mUi->KLASSE);
        mUi->KLASSE->setCurrentIndex(-1);
    }
}

void DTASTAMMDATEN::BUTTONCLICK(QAbstractButton *button)
{
    if (!mServer || mServer->ISEOF())
        return;
    // The button is found by its object name, and number and letter come from the same entry, so
    // SEX and GESCHLECHT agree.
    for (const masterdata::SexEntry &entry : masterdata::sexEntries()) {
        if (entry.button == button->objectName()) {
            mSource->fieldPut(QStringLiteral("SEX"), entry.sex);
            mSource->fieldPut(QStringLiteral("GESCHLECHT"), entry.letter);
        }
    }
}

void DTASTAMMDATEN::SLEBUTTONUP(QWidget *, bool)
{
    if (!mServer)
        return;
    // Typed text is written while its record is still the current one; after the jump it would
    // belong to another.
    commitPanel();
    masterdata::jumpToNextClass(*mServer);
}

void DTASTAMMDATEN::DATENSATZSUCHEN()
{
    if (!mServer)
        return;
    commitPanel();
    ShellAccess *host = &shell();
    searchCandidate(this, *mServer, [host](const QString &text) { host->showStatus(text); });
}

QList<QPushButton *> DTASTAMMDATEN::lockedWhileAdding() const
{
    // While a candidate is being added these stay off, PSHCLOSE included. The subject buttons,
    // PSHLEHRER and PSHHILFE remain usable, since they are not in this list.
    return {mUi->PSHCHECK,   mUi->PSHCLOSE,   mUi->PSHKILL,    mUi->PSHNEU,   mUi->PSHKLASSEN,
            mUi->PSHEINLESEN, mUi->PSHDRUCKEN, mUi->PSHPRUEFNR, mUi->PSHEXCEL, mUi->PSHWORD};
}

void DTASTAMMDATEN::setAdding(bool adding)
{
    for (QPushButton *button : lockedWhileAdding())
        button->setEnabled(!adding);
    mUi->PSHKLASSE->setVisible(!adding);
    mUi->KLASSE->setEnabled(!adding);
    mUi->PSHSAVE->setEnabled(adding);
}

void DTASTAMMDATEN::PSHNEU()
{
    if (!mNew)
        return;
    commitPanel();
    // Read before start, because the new record can change what the box shows; it is set again
    // below.
    const QString className = mUi->KLASSE->currentText();
    if (!mNew->start(className))
        return;
    setAdding(true);
    mUi->KLASSE->setCurrentText(className);
    mUi->ZUNAME_S->setFocus();
}

void DTASTAMMDATEN::PSHSAVE()
{
    if (!mNew || !mNew->pending())
        return;
    commitPanel();
    // After a failed save the window stays in the adding state, so the user can correct the entry
    // and save again.
    if (mNew->save(mClasses) == masterdata::NewCandidate::SaveOutcome::Failed)
        return;
    setAdding(false);
}

void DTASTAMMDATEN::PSHKILL()
{
    if (!mServer || mServer->ISEOF())
        return;
    commitPanel();
    UserInterface &ui = UserInterface::current();
    // The names are read after commitPanel and before the deletion, so the question shows what was
    // last typed.
    const QString question = masterdata::deleteCandidateQuestion(mServer->FIELDGET(QStringLiteral("VORNAME_S")).toString(),
                                                                 mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toString(),
                                                                 mServer->FIELDGET(QStringLiteral("KLASSE")).toString());
    if (ui.question(QStringLiteral("Abfrage"), question, UserInterface::Answer::No) != UserInterface::Answer::Yes) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Prüfling wurde NICHT gelöscht!"));
        return;
    }
    if (!deleteCurrentRecord(*mServer, QStringLiteral("Prüfling wurde NICHT gelöscht!")))
        return;
    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Prüfling wurde gelöscht!"));
    mSource->GOTOP();
}

void DTASTAMMDATEN::PSHCLOSE()
{
    closeWindow();
}

bool DTASTAMMDATEN::QUERYCLOSE()
{
    // The order matters: typed text first, so that discardIfEmpty judges the entry with it, then
    // the save. A refused save returns false with the table still open, so the window can go on
    // working.
    if (mServer) {
        commitPanel();
        if (mNew)
            mNew->discardIfEmpty();
        if (!saveBeforeClose(*mServer))
            return false;
    }
    // Released before CHECKMANUELLEEINGABE, which then runs without this window holding the table.
    closeServer();
    // School type and class level of candidates entered by hand.
    domain::CHECKMANUELLEEINGABE();
    return true;
}

void DTASTAMMDATEN::closeServer()
{
    if (!mServer)
        return;
    // The list, mBinder, mNew and mSource all work on the table, so they go before it is closed.
    // With mServer null afterwards, a second call returns at once.
    mUi->BROWSER->UNUSE();
    mBinder.reset();
    mNew.reset();
    mSource.reset();
    mServer->CLOSE();
    mServer.reset();
}

void DTASTAMMDATEN::bulkEntry(masterdata::BulkKind kind, QPushButton *button)
{
    if (!mServer)
        return;
    commitPanel();
    std::unique_ptr<ScopeDialogBase> dialog;
    switch (kind) {
    case masterdata::BulkKind::ForeignLanguage:
        dialog = std::make_unique<DLGFREMD>(this);
        break;
    case masterdata::BulkKind::Religion:
        dialog = std::make_unique<DLGRELUNT2>(this);
        break;
    case masterdata::BulkKind::Elective:
        dialog = std::make_unique<DLGWAHLPFLICHT>(this);
        break;
    case masterdata::BulkKind::ProfileSubject:
        dialog = std::make_unique<DLGPROFILFACH>(this);
        break;
    }
    // The selected rows are passed for every scope; a dialog closed without OK changes nothing.
    if (dialog->exec() == ScopeDialogBase::kOk) {
        // FREMD or WAHL: the dialog's value code.
        masterdata::applyBulkEntry(*mServer, kind, dialog->choice().value(), dialog->PUPIL(),
                                   mUi->BROWSER->selectedRecords());
        // applyBulkEntry writes to the server past mSource, so the panel has to be read again.
        if (mBinder)
            mBinder->refresh();
    }
    // The button must not stay the window's default button.
    button->setDefault(false);
}

void DTASTAMMDATEN::PSHRELUNT()
{
    bulkEntry(masterdata::BulkKind::Religion, mUi->PSHRELUNT);
}

void DTASTAMMDATEN::PSHFREMD()
{
    bulkEntry(masterdata::BulkKind::ForeignLanguage, mUi->PSHFREMD);
}

void DTASTAMMDATEN::PSHWAHLPFLICHT()
{
    bulkEntry(masterdata::BulkKind::Elective, mUi->PSHWAHLPFLICHT);
}

void DTASTAMMDATEN::PSHPROFILFACH()
{
    bulkEntry(masterdata::BulkKind::ProfileSubject, mUi->PSHPROFILFACH);
}

void DTASTAMMDATEN::PSHKILLPROFIL()
{
    if (!mSource || mServer->ISEOF())
        return;
    // Subject and its id go together: when either cannot be written, the
    // record keeps both and the user is told.
    const bool cleared = mSource->fieldPut(QStringLiteral("PROFFACH"), QString())
        && mSource->fieldPut(QStringLiteral("PROFGMSID"), 0) && mSource->COMMIT();
    if (!cleared) {
        // Taken before discardChanges, so that the reported reason is that of the refused write.
        const dbf::Error error = lastWriteError(*mServer);
        // The chain above stops at the first refusal, when PROFFACH may already be changed in the
        // record; discarding takes that back.
        mServer->discardChanges();
        reportRefusedWrite(error, QStringLiteral("Das Profilfach wurde NICHT entfernt."));
    }
}

void DTASTAMMDATEN::PSHPRUEFNR()
{
    if (!mServer)
        return;
    commitPanel();
    DLGPRUEFNR dialog(this);
    // A cancelled or closed dialog counts as 0. The numbers of MODUS and ExamNumberMode must match
    // for the cast: the ticked CHKNRKILL gives 2, which is Clear.
    const int mode = dialog.exec() == DLGPRUEFNR::kOk ? dialog.MODUS() : 0;
    masterdata::changeExamNumbers(*mServer, static_cast<masterdata::ExamNumberMode>(mode),
                                  globalText(QStringLiteral("DATSORT")));
}

void DTASTAMMDATEN::PSHLEHRER()
{
    if (!mServer || mServer->ISEOF())
        return;
    commitPanel();
    masterdata::spreadClassTeacher(*mServer, data::currentDataFolder());
}

void DTASTAMMDATEN::PSHKLASSEN()
{
    // The class definitions stand beside the window without blocking it;
    // a second click brings the open one to the front.
    if (mClassDialog) {
        mClassDialog->raise();
        mClassDialog->activateWindow();
        return;
    }
    auto *dialog = new DLGKLASSENDEF(this);
    // The dialog deletes itself on closing, so the test of mClassDialog above relies on a pointer
    // that turns null with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    mClassDialog = dialog;
    connect(dialog, &DLGKLASSENDEF::classesWritten, this, &DTASTAMMDATEN::reloadClasses);
    dialog->show();
}

void DTASTAMMDATEN::PSHCHECK()
{
    commitPanel();
    // The check reads the file: a change that could not be written is said
    // and the check waits.
    if (mServer && !mServer->COMMIT()) {
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die Änderung wurde NICHT gespeichert."));
        return;
    }
    shell().dispatch(QStringLiteral("CHECKVOLLSTAENDIGKEIT"));
}

void DTASTAMMDATEN::PSHEINLESEN()
{
    UserInterface &ui = UserInterface::current();
    commitPanel();
    DLGEINLESEN dialog(this);
    if (dialog.exec() != DLGEINLESEN::kOk) {
        ui.information(QStringLiteral("Information"), QStringLiteral("Es wird nichts eingelesen."));
        return;
    }
    const int source = dialog.QUELLE();
    // The present candidates go only together with the imported ones, so a
    // cancelled or failed import leaves them in place; the direct import
    // replaces them in any case.
    bool deleteExisting = false;
    if (dialog.KILL())
        deleteExisting = masterdata::askDeleteExistingCandidates();
    if (source == DLGEINLESEN::kCsv) {
        // The window stays open on the appended candidates.
        if (mServer)
            transfer::csvCandidateRun(*mServer, deleteExisting);
        if (mSource)
            mSource->GOTOP();
        return;
    }
    if (source == DLGEINLESEN::kAsv) {
        bool started = false;
        // closeServer is handed over and not called here, so the table stays open until the run
        // asks for it. If started stays false, the window remains.
        transfer::runAsvSource(deleteExisting, transfer::AsvFolders::current(), [this] { closeServer(); }, &started);
        // After an import the window is not reopened: the user checks the new data from the menu.
        if (started)
            PSHCLOSE();
        return;
    }
    // The import needs the candidates file for itself.
    closeServer();
    if (source == DLGEINLESEN::kRecordsFolder)
        transfer::EINLESENSTART1();
    else
        transfer::EINLESENSTART2(deleteExisting);
    // Fetched before PSHCLOSE, so that the dispatch does not go through a window that has been
    // closed. mServer is already null, so closing has nothing left to save.
    ShellAccess *host = &shell();
    PSHCLOSE();
    host->dispatch(QStringLiteral("EDITSTAMMDATEN"));
}

void DTASTAMMDATEN::PSHEXCEL()
{
    if (!mServer)
        return;
    commitPanel();
    // Locks the window while the export walks its table. Override cursors form a stack in Qt, so
    // the one set here needs exactly one restore.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    masterdata::exportToSpreadsheet(*mServer, openColumnFields(*mUi->BROWSER));
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

int DTASTAMMDATEN::MARKIERUNG()
{
    if (!mServer)
        return 0;
    return masterdata::markSelection(*mServer, mUi->BROWSER->selectedRecords());
}

void DTASTAMMDATEN::PSHWORD()
{
    if (!mServer)
        return;
    commitPanel();
    // Marking can move the server, so the current record is remembered, restored before the COMMIT
    // and again after the letters.
    const quint32 recno = mServer->RECNO();
    // Off during the run, so that a second click cannot start another; both ways out turn it on
    // again.
    mUi->PSHWORD->setEnabled(false);
    MARKIERUNG();
    // The letters read the marks from the file.
    if (!mServer->GOTO(recno) || !mServer->COMMIT()) {
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die Serienbriefe wurden NICHT erstellt."));
        mUi->PSHWORD->setEnabled(true);
        return;
    }
    ShellAccess *host = &shell();
    runCandidateMailMerge(this, [host](const QString &keyword) { host->openHelp(keyword); });
    mServer->GOTO(recno);
    mUi->PSHWORD->setEnabled(true);
}

void DTASTAMMDATEN::PSHDRUCKEN()
{
    commitPanel();
    shell().dispatch(QStringLiteral("DRUCKSTAMMDATEN"));
}

void DTASTAMMDATEN::PSHHILFE()
{
    shell().openHelp(QStringLiteral("Stammdaten"));
}

bool DTASTAMMDATEN::DATENLOESCHEN()
{
    if (!mServer)
        return false;
    // Typed text is written before the question appears, so it is kept when the answer is No.
    commitPanel();
    return masterdata::DATENLOESCHEN(*mServer);
}
