// What the candidate window stores for the record it leaves after the user
// changed one input of the calculation alone, by keyboard: the results that
// follow from the fields stored with them, pass or fail included, whatever
// key leaves the record; and the French mark of the elective French at
// school type "2".
#include "windowfixture.h"

#include "app/windows/winshell.h"
#include "domain/inifilevalues.h"
#include "domain/resultcalculation.h"
#include "ui/grid/bbrowser.h"
#include "ui/widgetuserinterface.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace windowtest;

namespace {

// Changes one input of a candidate by keyboard in the real shell window, leaves the record, and
// compares what the file then holds with a fresh calculation. The fixture opens the window, types
// and turns pages through whichever widget has the focus. The free functions read the stored
// record into memory and run the calculation on that copy, so the file itself stays as the window
// wrote it. A test must note the record number before it leaves the record, because the checks
// afterwards go by that number and no longer by the window's position.
class StoredResultsTest : public CandidateWindowTest {
protected:
    void SetUp() override
    {
        CandidateWindowTest::SetUp();
        installCandidateCommands(mShellWindow);
        mShellWindow.show();
        QApplication::setActiveWindow(&mShellWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mShellWindow));
        // From here on the widget interface answers in place of the recording one, so questions
        // open as real boxes that the keyboard has to answer.
        UserInterface::install(&mWidgets);
    }
    void TearDown() override
    {
        // The recording interface goes back in before the window closes. A message raised by
        // closing is then recorded and does not wait in a box, and mWidgets is no longer installed
        // when it is destroyed along with this class's members.
        UserInterface::install(&mUi);
        // The window has to close before the base class clears the data folder setting.
        closeWindow();
        CandidateWindowTest::TearDown();
    }

    QWidget *focus()
    {
        // Without an active window Qt reports no focus widget, so the shell is made active again
        // first. If no widget has the focus even then, the active window takes the key, which is
        // enough for shortcuts.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(&mShellWindow);
        QWidget *w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up for each key, since the key before may have moved the focus or
        // opened another window.
        QWidget *target = focus();
        ASSERT_NE(target, nullptr) << "no focus for key " << key;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Types text key by key, umlauts too, into the widget with the focus.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = focus();
            if (c.unicode() < 128) {
                QTest::keyClick(target, char(c.unicode()));
                continue;
            }
            // QTest::keyClick with a char covers ASCII. Other characters, such as the ü of
            // "Müller", go out as a key event that carries the character as its text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }
    // Looked up afresh on each call, so it is null before the window is opened and again once it
    // has been deleted. No pointer is kept that could outlive the window.
    DTAFENSTER *window() const { return mShellWindow.findChild<DTAFENSTER *>(); }
    QString surname() const { return window()->server().FIELDGET("ZUNAME_S").toString().trimmed(); }
    void closeWindow()
    {
        for (QMdiSubWindow *sub : mShellWindow.findChild<QMdiArea *>()->subWindowList())
            sub->close();
        // Closing may leave the deletion as a posted event. It is carried out here, so that
        // window() does not find the old window when the next one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Alt+P, then Alt+U and the surname: the window on that candidate.
    void openOn(const QString &who)
    {
        press(Qt::Key_P, Qt::AltModifier);
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return window()->isVisible(); }, 2000));
        press(Qt::Key_U, Qt::AltModifier);
        typeText(who);
        ASSERT_EQ(surname(), who);
    }
    // Ctrl+Tab up to the page.
    void toPage(int page)
    {
        // Seven steps at most, so that a page which never comes up ends in the failed check below
        // and not in an endless loop.
        for (int i = 0; i < 7 && window()->pageNumber() != page; ++i)
            press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(window()->pageNumber(), page);
    }

    WidgetUserInterface mWidgets;
    WINSHELL mShellWindow{QString()};
};

// The stored record, read into memory.
domain::MemoryCandidateRecord storedRecord(const QString &file, quint32 recno)
{
    // The record comes back empty when recno cannot be reached. Fields are numbered from 1 and
    // copied under their names.
    domain::MemoryCandidateRecord record;
    dbf::DBSERVER server(file, true, true);
    if (!server.GOTO(recno))
        return record;
    for (int i = 1; i <= server.FCOUNT(); ++i)
        record.put(server.FIELDNAME(i), server.FIELDGET(i));
    return record;
}

// The fields of the stored record that the calculation, run on that record
// with its result, would change: none when the stored results follow from
// what is stored with them.
QStringList unfollowed(const QString &file, quint32 recno)
{
    // Two copies of the same stored record are taken and the calculation runs on one of them.
    // Where the two differ in a result field, the window stored a result that does not belong to
    // the inputs beside it. Comparing this way needs no expected marks per candidate.
    const domain::MemoryCandidateRecord stored = storedRecord(file, recno);
    domain::MemoryCandidateRecord computed = storedRecord(file, recno);
    domain::runResultCalculation(computed, domain::dataFolderSettings(), true);
    QStringList fields;
    for (const dbf::FieldSpec &spec : domain::candidateResultFields())
        if (stored.get(spec.name) != computed.get(spec.name))
            fields << spec.name;
    return fields;
}

// The decision the marks of the stored record give before anything changes.
bool passedByTheMarks(const QString &file, quint32 recno)
{
    domain::MemoryCandidateRecord record = storedRecord(file, recno);
    // The calculation runs on the copy in memory, so the decision comes from the marks and the
    // file is not changed.
    domain::runResultCalculation(record, domain::dataFolderSettings(), true);
    return record.logical(QStringLiteral("BESTANDEN"));
}

// The ways to leave the record. F7 and F6 move to a neighbouring record, Down does so from within
// the list, and AltS closes the window, after which there is no current record to compare.
enum class Leave { F7, F6, DownInTheList, AltS };

struct Input {
    const char *name;
    const char *who;
    int page;             // 0: the status boxes of the frame
    const char *control;
    const char *typed;    // nullptr: Space ticks or unticks the box
    Leave leave = Leave::F7;
};

} // namespace

TEST_F(StoredResultsTest, EveryInputChangedAloneIsStoredWithItsResultsWhenTheRecordIsLeft)
{
    // The late date box appears with all four ways of leaving, because the results must be stored
    // whichever way is taken. The other inputs go by F7 unless the row names another way.
    const Input inputs[] = {
        {"late date ticked", "Abel", 0, "CHKNACHTERMIN", nullptr},
        {"late date ticked, F6", "Müller", 0, "CHKNACHTERMIN", nullptr, Leave::F6},
        {"late date ticked, Down in the list", "Abel", 0, "CHKNACHTERMIN", nullptr, Leave::DownInTheList},
        {"late date ticked, Alt+S", "Abel", 0, "CHKNACHTERMIN", nullptr, Leave::AltS},
        {"late date unticked", "Zander", 0, "CHKNACHTERMIN", nullptr, Leave::F6},
        {"withdrawn ticked", "Abel", 0, "RUECKTRITT", nullptr},
        {"withdrawn unticked", "Ozan", 0, "RUECKTRITT", nullptr},
        {"Attest", "Abel", 1, "KEIN_SPO", nullptr},
        {"average without Informatik", "Weiß", 1, "MIT_INF", nullptr},
        {"oral German", "Abel", 2, "PDEU", nullptr},
        {"oral mathematics left out", "Weiß", 2, "PMAT", nullptr},
        {"English not rated", "Mürz", 2, "NO_ENGLISH", nullptr},
        {"an annual mark", "Abel", 1, "DEUJ", "6"},
        {"an exam mark", "Abel", 3, "MATS", "6"},
    };
    for (const Input &input : inputs) {
        SCOPED_TRACE(input.name);
        // The window closes first, because the candidate files are removed and written anew under
        // the same names.
        closeWindow();
        // Each input alone: the fixture candidates as they were.
        for (const QString &name : QDir(mDir.path()).entryList({QStringLiteral("QVPW_HS.*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(mDir.filePath(name)));
        ASSERT_TRUE(candidatefixture::writeCandidates(mDir.path()));
        const QString who = QString::fromUtf8(input.who);
        openOn(who);
        const quint32 recno = window()->server().RECNO();
        // Both values are taken before the input changes, since the file is overwritten when the
        // record is left.
        const bool passedBefore = passedByTheMarks(candidatesFile(), recno);
        const int statusBefore = stored(recno, QStringLiteral("RANGSTATUS")).toInt();
        if (input.page > 0)
            toPage(input.page);
        QWidget *control = input.page > 0 ? window()->pageControl(input.page, QString::fromLatin1(input.control))
                                          : window()->control(QString::fromLatin1(input.control));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        control->setFocus(Qt::TabFocusReason);
        if (input.typed) {
            auto *edit = qobject_cast<QLineEdit *>(control);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(input.typed));
        } else {
            // The state before is kept so that the same code serves ticking and unticking. The
            // check after Space catches a key that never reached the box.
            const bool wasChecked = qobject_cast<QCheckBox *>(control)->isChecked();
            // Space on NO_ENGLISH opens a question, and the key press does not return until that
            // is answered. The answer is therefore queued beforehand and runs in the event loop of
            // the box.
            if (QByteArray(input.control) == "NO_ENGLISH") {
                // Shift+Tab to "Ja", Enter presses it.
                QTimer::singleShot(0, [] {
                    if (QWidget *box = QApplication::activeModalWidget()) {
                        QWidget *inBox = box->focusWidget() ? box->focusWidget() : box;
                        QTest::keyClick(inBox, Qt::Key_Backtab, Qt::ShiftModifier);
                        // The focus is read again, because Shift+Tab has just moved it to another
                        // button.
                        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
                    }
                });
            }
            press(Qt::Key_Space);
            ASSERT_NE(qobject_cast<QCheckBox *>(control)->isChecked(), wasChecked);
        }
        switch (input.leave) {
        case Leave::F7: press(Qt::Key_F7); break;
        case Leave::F6: press(Qt::Key_F6); break;
        case Leave::DownInTheList:
            window()->list()->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Down);
            break;
        case Leave::AltS:
            press(Qt::Key_S, Qt::AltModifier);
            // Alt+S closes the window, so it may be gone or merely hidden by now, and window() has
            // to be checked for null first.
            ASSERT_TRUE(QTest::qWaitFor([this] { return window() == nullptr || !window()->isVisible(); }, 2000));
            break;
        }
        if (input.leave != Leave::AltS) {
            // If the window had stayed on the record, nothing need have been written yet and the
            // checks below would look at old values.
            ASSERT_NE(window()->server().RECNO(), recno) << "the record was left";
        }

        EXPECT_EQ(unfollowed(candidatesFile(), recno).join(QStringLiteral(", ")).toStdString(), "")
            << "fields whose stored value does not follow from the record";
        const int status = stored(recno, QStringLiteral("RANGSTATUS")).toInt();
        const bool passed = stored(recno, QStringLiteral("BESTANDEN")).toBool();
        const QString rank = stored(recno, QStringLiteral("R")).toString().trimmed();
        // R goes with the decision: "0" for passed, "1" for failed.
        EXPECT_EQ(rank, passed ? QStringLiteral("0") : QStringLiteral("1"));
        const QByteArray control_ = input.control;
        // The status before tells ticking from unticking. A record that was already at 3 had its
        // late date set, so Space took it away and the last branch applies; the same holds for 4
        // and a withdrawal.
        if (control_ == "CHKNACHTERMIN" && statusBefore != 3) {
            // A late date keeps the result so far.
            ASSERT_TRUE(passedBefore) << "the case needs a candidate who passed";
            EXPECT_EQ(status, 3);
            EXPECT_TRUE(passed);
        } else if (control_ == "RUECKTRITT" && statusBefore != 4) {
            // A withdrawal counts as failed whatever the marks say.
            EXPECT_EQ(status, 4);
            EXPECT_FALSE(passed);
            EXPECT_TRUE(stored(recno, QStringLiteral("RUECKTRITT")).toBool());
        } else if (control_ == "CHKNACHTERMIN" || control_ == "RUECKTRITT") {
            // Unticked: the status follows the marks again.
            EXPECT_EQ(status, passed ? 1 : 2);
            EXPECT_FALSE(stored(recno, QStringLiteral("RUECKTRITT")).toBool());
        }
    }
}

// French as elective (9211) at school type "2": the mark the result page
// asks for is typed on the annual marks page, reached by Tab, and stored
// with the whole mark and the result that follow from it.
TEST_F(StoredResultsTest, FrenchAsElectiveTakesItsMarkAtSchoolTypeTwo)
{
    const QString who = QStringLiteral("Özdemir");
    quint32 recno = 0;
    {
        // The record is prepared in the file before the window opens: school type "2" and a French
        // mark of 0.0, with which the result page is expected to show its notice. The server is
        // closed again before the window reads the file.
        dbf::DBSERVER server(candidatesFile());
        for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
            if (server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed() != who)
                continue;
            recno = server.RECNO();
            ASSERT_EQ(server.FIELDGET(QStringLiteral("PROFIL_ID")).toInt(), 9211);
            server.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("2"));
            server.FIELDPUT(QStringLiteral("FRZ"), 0.0);
        }
        ASSERT_TRUE(server.CLOSE());
    }
    // Records count from 1, so 0 means that the candidate was not found.
    ASSERT_NE(recno, 0u);
    const auto resultPageSays = [this](const QString &text) {
        for (QLabel *label : window()->page(5)->findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(window()->page(5)))
                return true;
        return false;
    };
    const QString noFrenchMark = QStringLiteral("Keine WPF-Frz-Note !");

    openOn(who);
    toPage(5);
    EXPECT_TRUE(resultPageSays(noFrenchMark));
    toPage(1);
    QWidget *french = window()->pageControl(1, QStringLiteral("FRZ"));
    // The field is reached by Tab and not by setFocus, because being reachable is part of what is
    // tested. The limit of 40 stops the loop if Tab never gets there.
    for (int i = 0; i < 40 && QApplication::focusWidget() != french; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), french) << "Tab reaches the French mark";
    // Home, then the mark types over the "0,0" the field shows.
    press(Qt::Key_Home);
    QTest::keyClicks(focus(), QStringLiteral("2"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(french)->text(), QStringLiteral("2,0"));
    press(Qt::Key_F7);
    // Moving on is what writes the record, so the stored values are read after this.
    ASSERT_NE(window()->server().RECNO(), recno);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("FRZ")).toDouble(), 2.0);
    // The typed 2,0 is stored as 2.0 in FRZ and gives the whole mark "2" in HWP.
    EXPECT_EQ(stored(recno, QStringLiteral("HWP")).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(unfollowed(candidatesFile(), recno).join(QStringLiteral(", ")).toStdString(), "");

    // F6 undoes the step of F7. Back on the same candidate, the notice must be gone now that the
    // mark is there.
    press(Qt::Key_F6);
    ASSERT_EQ(window()->server().RECNO(), recno);
    toPage(5);
    EXPECT_FALSE(resultPageSays(noFrenchMark));
}
