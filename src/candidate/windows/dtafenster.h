// DTAFENSTER: the candidate window. The list of every candidate beside a
// search field, a header with name, exam number, class and the two status
// boxes, and six pages over the current candidate: annual marks, exam
// subjects, exam marks, overview, result with certificate texts, and the
// certificate text of the profile subject. (A seventh page, the project
// assessment, is built and bound but its tab is removed at opening.)
//
// Every move goes one way (leaveRecord): first the pending edits of the forms
// are put into the record buffer of the record being left, then the record
// is stored in the file under its lock (changed fields only), then the
// server moves, and the record reached is recomputed and the selected page
// refreshed (BUTTONS). A record on which
// the user changed anything (a mark, a status box, a subject choice, an
// exemption: every field the calculation reads is edited here) is due for
// the whole calculation, pass or fail included: it runs on the record before
// it is written, however the window leaves it (a move of any kind, the
// search, closing), so that what is stored always follows from the marks
// and choices stored with it. When the record
// cannot be written (another workstation holds it past the lock timeout),
// the window says so naming the candidate and stays on it with what was
// typed; closing is refused the same way. The results are written only with
// the marks they were computed from: when another workstation changed a
// value the calculation read, the record is read anew (what was typed here
// kept) and computed again before it is written. When another workstation
// has deleted the candidate, the window says "Der Datensatz wurde
// inzwischen an einem anderen Arbeitsplatz gelöscht. Die Änderung wurde
// nicht gespeichert.", drops the edits and goes on. The menu moves F5 to
// F8 recompute the record left as well; a list click, the search and the jump
// to the next class only the one reached.
//
// Flags: LFOCUS (global) is FALSE while the window loads records itself (a
// MarkChecksOff over each of its own moves), so that filling the forms
// triggers no mark check; the check reacts to the
// user's own edits only. FENSTEROFFEN is TRUE while the window is open.
//
// Closing: "&Schließen", the window manager and Alt+F4 all run one close:
// pending edits are written, the server is closed, the shell's toolbar is
// shown again and FENSTEROFFEN is FALSE.
//
// Tab: the frame's order, with the shown page's fields right after the tab
// bar; after a page's refresh the focus rests on the page, so the next Tab
// reaches its first field.
#pragma once

#include "ui/dtawindow.h"
#include "candidate/controlstates.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace dbf {
class DBSERVER;
}
namespace domain {
class DbServerCandidateRecord;
struct PassFailDecision;
}
class BBROWSER;
struct CandidateForms;
class DbServerRecordSource;
class FieldBinder;
class QLabel;
class QLineEdit;
class QTabWidget;
class ShellAccess;

class DTAFENSTER : public DTAWINDOW {
    Q_OBJECT
public:
    // shell: the shell's interface (toolbar, status, help; nullptr in tests
    // that run the window alone). server: the candidates file, kept by the
    // window; without one the window opens QVPW_HS.DBF of the data folder.
    DTAFENSTER(ShellAccess *shell, std::unique_ptr<dbf::DBSERVER> server);
    ~DTAFENSTER() override;

    // The selected page, 1 to 7 (6 never).
    int pageNumber() const { return mPage; }
    dbf::DBSERVER &server() const { return *mServer; }
    BBROWSER *list() const;
    QTabWidget *tabs() const;
    // A control of the frame, or of page 1 to 7, by name; nullptr when none.
    QWidget *control(const QString &name) const;
    QWidget *pageControl(int page, const QString &name) const;
    QWidget *page(int page) const;
    // The pass/fail decision shown last on pages 4 and 5.
    const domain::PassFailDecision *lastDecision() const { return mDecision.get(); }

    // The moves of the menu (F5 to F8).
    void GOTOP();
    void SKIPPREVIOUS();
    void SKIPNEXT();
    void GOBOTTOM();
    // The page refresh: the pending edits put, then status boxes, the
    // selected page's rules, the frame buttons.
    void BUTTONS();
    // Alt+U: the focus into the search field.
    void DATENSATZSUCHEN();
    void PSHSUCHEBEENDEN();
    void PSHHILFE();
    void PSHCLOSE();
    void PSHDRUCKEN();
    // The print command of the pages 1 to 4 (the print selection and its
    // printouts), installed at start-up by the list printing; without one the
    // button says that the printouts are not available yet.
    using PrintCommand = std::function<void(DTAFENSTER &window, int page)>;
    static void setPrintCommand(PrintCommand command);
    // The exam forms of the print selection, installed at start-up by the
    // form printing (each asks for its class where it needs one).
    using FormPrinter = std::function<void(DTAFENSTER &window, const QString &method, int argument)>;
    static void setFormPrinter(FormPrinter printer);
    DTAFENSTER &UNTERSCHRIFTENLISTE() { return sendForm(QStringLiteral("UNTERSCHRIFTENLISTE"), 0); }
    DTAFENSTER &KRITERIENKATALOGE(int number) { return sendForm(QStringLiteral("KRITERIENKATALOGE"), number); }
    DTAFENSTER &NIEDERSCHRIFT_AES_TE(int number) { return sendForm(QStringLiteral("NIEDERSCHRIFT_AES_TE"), number); }
    DTAFENSTER &ARBEITSJOURNAL_AES() { return sendForm(QStringLiteral("ARBEITSJOURNAL_AES"), 0); }
    DTAFENSTER &VORABINFO_NOTEN() { return sendForm(QStringLiteral("VORABINFO_NOTEN"), 0); }
    void PSHCHECK();
    void PSHMUSISCH();
    // The jump to the next class (the class field's button, or Down in it).
    Q_INVOKABLE void SLEBUTTONUP(QWidget *edit, bool byKeyboard);
    // The search mode of a column caption, as a click on it chooses it.
    void CAPTIONCLICK(const QString &caption);

    // Called by the shell's command once the window is in place: removes the
    // close box and fixes the size.
    void prepareFrame();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Page;

    DTAFENSTER &sendForm(const QString &method, int argument);

    void buildPages();
    void chainPages();
    void PREPAREBROWSER();
    void SETCAPTION(const QString &key);
    void connectControls();

    // The first level of writing: every binder's pending edits into the
    // record buffer (the server's current record); nothing reaches the file.
    void putEdits();
    // The second level: the record buffer into the file, its results only
    // with the values they came from (computed again when another
    // workstation changed one). Expects the edits put and the due
    // calculation run (prepareLeaving). When the write is refused, says so
    // naming the candidate and returns false. A candidate deleted elsewhere
    // is said, its edits dropped, and true returned.
    bool storeRecord();
    // Every way of leaving the current record: prepareLeaving, then
    // storeRecord. False (the window stays on the record, the edits kept)
    // when the record could not be stored.
    bool leaveRecord(bool recalculateLeft = false);
    // reason: why the write was refused (the server's last error when empty).
    void reportNotSaved(const QString &reason = QString());
    // The record the calculations of the window run on; what they read is
    // noted from the first calculation on the current record.
    domain::DbServerCandidateRecord &calculated();
    // Whether a click or key of the list leaves the candidate shown.
    bool leavesCandidate(QEvent *event) const;
    // The calculation on the current record, then the forms show it; with
    // decide also pass/fail, which leaves the record no longer due. Expects
    // the edits put.
    void calculate(bool decide);
    // The user changed a field of the current record.
    void markCalculationDue() { mCalculationDue = true; }
    // Puts the pending edits and, when the record is due, runs the whole
    // calculation on it, else with recalculateLeft the calculation without
    // pass/fail (the menu moves); before every way of leaving it.
    void prepareLeaving(bool recalculateLeft);
    // After every move: recompute the record reached, refresh, give the focus back.
    void arrived(bool recalculated = false);
    // The forms show the record buffer; edits not put are dropped.
    void showRecord();
    void move(const std::function<bool()> &step, bool recalculateLeft);
    void buttons(bool calculated);
    void applyStates(int page, const candidate::ControlStates &states);
    void applyColours(int page);
    void showResultPage(const domain::PassFailDecision &decision);
    void applyWrites(const candidate::FieldWrites &writes);
    void setFocusToPage(int page);
    void setStatusBoxes();
    // Selects a search order of the index; when the index lacks it, the list
    // order stays, the record stays, and the status bar says why.
    bool selectOrder(const QString &order);

    void markEdited(int page, QLineEdit *edit);
    void rememberMarks();
    void searchEdited(const QString &text);
    void searchFocused();
    void tabChanged(int index);
    void statusBoxClicked(bool withdrawnBox, bool checked);
    void englishClicked(bool checked);
    void informaticsClicked(bool checked);
    void certificateClicked();
    void listMoved(int row);
    // false (and the window stays) when the edits could not be written,
    // unless evenUnsaved.
    bool closeWindow(bool evenUnsaved = false);

    ShellAccess *mShell;
    std::unique_ptr<dbf::DBSERVER> mServer;
    // The forms' typed Ui objects: the controls the window handles itself.
    std::unique_ptr<CandidateForms> mUi;
    std::unique_ptr<DbServerRecordSource> mSource;
    QWidget *mFrame = nullptr;
    QHash<QString, QWidget *> mFrameControls;  // by name, for control()
    std::unique_ptr<FieldBinder> mFrameBinder;
    std::vector<std::unique_ptr<Page>> mPages;  // pages 1 to 7 at index 0 to 6
    std::unique_ptr<domain::PassFailDecision> mDecision;
    std::unique_ptr<domain::DbServerCandidateRecord> mCalculated;
    quint32 mCalculatedRecno = 0;  // the record mCalculated has noted
    bool mDecidedHere = false;     // the pass/fail step ran on that record
    QHash<QLineEdit *, QString> mAccepted;      // last accepted text of each mark edit
    int mPage = 1;
    bool mMoving = false;
    // The current record holds a change of the user that the stored results
    // do not follow yet.
    bool mCalculationDue = false;
    bool mModeChosen = false;
    // Not empty while the search cannot seek: the index lacks the order of
    // the search mode.
    QString mSearchBlocked;
    bool mClosed = false;
    bool mShownOnce = false;
};
