// The candidate window driven as a user would, offscreen, over the fixture
// candidates.
#include "platform/dbf/tablefile.h"
#include "windowfixture.h"

#include "candidate/resultpageview.h"
#include "domain/candidatefile.h"
#include "domain/inifilevalues.h"
#include "domain/resultcalculation.h"
#include "ui/ccbuttonsle.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace windowtest;

namespace {

// A widget that is neither a line edit nor a label, and a null pointer too, gives an empty string.
// A comparison with an empty text therefore cannot tell an empty control from a control that was
// not found.
QString text(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return QString();
}

// Reads the field from the window's own server, so the value may not have reached the file yet;
// the tests use stored() where the file itself counts. The trim drops the blanks that pad a
// character field, so names compare without them.
QString current(DTAFENSTER &window, const char *field)
{
    return window.server().FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

void selectPage(DTAFENSTER &window, int page)
{
    // The page number is not a tab index: page 4 is the tab with index 3, and the six tabs use the
    // numbers 1 to 5 and 7. Going through page() keeps the tests independent of the tab positions.
    window.tabs()->setCurrentWidget(window.page(page));
}

// Types text as keys (umlauts included), as the user does.
void keys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // An umlaut does not fit the char that keyClick takes: ü is 252, which turns negative
        // where char is signed. Such letters go out as hand-made press and release events that
        // carry the letter as their text. sendEvent delivers at once, so the events may live on
        // the stack.
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Types text into an edit as the user does (textEdited follows every key).
void type(QWidget *edit, const QString &text)
{
    // The mouse reason matters. Focus given by Tab makes a QLineEdit select its whole content, and
    // the first key typed would then replace what is already there. An edit that has the focus
    // keeps it, so the window sees no second focus change.
    if (!edit->hasFocus())
        edit->setFocus(Qt::MouseFocusReason);
    keys(edit, text);
}

void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // With everything selected, the first key replaces the old text. An empty text has no such
    // key, so Delete has to remove the selection. The window sees each step on the way: "3,5"
    // passes through "3" and "3," first.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        keys(edit, text);
}

} // namespace

// Two kinds of empty file must give the same answer: a table without records, and a table whose
// single record is marked as deleted. Counting records without regard to the deletion mark would
// pass the first turn and fail the second.
TEST_F(CandidateWindowTest, PruefungWithoutCandidatesShowsTheMessageAndOpensNothing)
{
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        QFile::remove(candidatesFile());
        // The index and memo files go together with the table. Otherwise the new empty table would
        // stand beside an index that still lists the fixture's candidates.
        QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.cdx")));
        QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.fpt")));
        ASSERT_FALSE(dbf::TableFile::create(candidatesFile(), data::qvpwHsSchema().structure()).failed());
        if (deleted) {
            dbf::DBSERVER server(candidatesFile());
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT("ZUNAME_S", QStringLiteral("Weg"));
            EXPECT_TRUE(server.DELETE());
            server.CLOSE();
        }
        // The recorder is shared by both turns, so it is emptied first; otherwise the count of
        // exactly one message would fail in the second turn.
        mUi.messages.clear();
        EXPECT_EQ(HAUPTFENSTER(mShell), nullptr);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages.at(0).kind, QStringLiteral("error"));
        EXPECT_EQ(mUi.messages.at(0).title, QStringLiteral("Hinweis"));
        EXPECT_EQ(mUi.messages.at(0).text, QStringLiteral("Es sind noch keine Schülerdaten vorhanden!\r\nBitte zuerst einlesen!"));
        // A refused opening must leave the shell as it was: a hidden toolbar without a window
        // would leave the user with nothing to click.
        EXPECT_TRUE(mShell.toolbarVisible);
        EXPECT_TRUE(mShell.added.isEmpty());
    }
}

// Covers two failures in a row, first no file at all and then a file that is no table. In both the
// command returns null after one message.
TEST_F(CandidateWindowTest, PruefungOnAMissingOrDamagedFileSaysSoAndWritesNothing)
{
    QFile::remove(candidatesFile());
    EXPECT_EQ(HAUPTFENSTER(mShell), nullptr);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages.at(0).text.startsWith(QStringLiteral("Die Schülerdatei QVPW_HS.DBF kann nicht geöffnet werden.")));
    // The attempt to open must not create the table as a side effect; an empty file left behind
    // would change the message at the next attempt.
    EXPECT_FALSE(QFile::exists(candidatesFile()));

    QFile damaged(candidatesFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Ten bytes are fewer than the 32 of a dBASE file header, so there is no structure to read at
    // all. The same ten bytes are expected back at the end, which shows that nothing tried to
    // repair or rewrite them.
    damaged.write("kein dBASE");
    damaged.close();
    mUi.messages.clear();
    EXPECT_EQ(HAUPTFENSTER(mShell), nullptr);
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mShell.toolbarVisible);
    QFile check(candidatesFile());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("kein dBASE"));
}

// A candidates file that cannot be written (made immutable, which holds
// for root too): a clear message, no window, the file as it was. Skipped
// where the file system or the rights do not allow the attribute.
TEST_F(CandidateWindowTest, PruefungOnAFileThatCannotBeWrittenSaysSo)
{
    const QString chattr = QStandardPaths::findExecutable(QStringLiteral("chattr"));
    if (chattr.isEmpty())
        GTEST_SKIP() << "chattr is not installed";
    // execute returns the program's exit code, or a negative value if it could not be started or
    // crashed, so the comparison with 0 covers a refused attribute as well as a failed start.
    if (QProcess::execute(chattr, {QStringLiteral("+i"), candidatesFile()}) != 0)
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    // The destructor takes the attribute off again on every way out of the test, including the
    // return inside a failed ASSERT and the skip below. While it is set, the file can be neither
    // changed nor deleted, so clearing the fixture's folder would fail. It is created after the
    // attribute was set, so the earlier skips have nothing to undo.
    struct Release {
        QString chattr, file;
        ~Release() { QProcess::execute(chattr, {QStringLiteral("-i"), file}); }
    } release{chattr, candidatesFile()};
    QFile probe(candidatesFile());
    // A successful exit code does not prove that the attribute has an effect, so the test tries
    // for itself. Opening with ReadWrite does not truncate, so the probe leaves the content alone
    // even where it succeeds.
    if (probe.open(QIODevice::ReadWrite))
        GTEST_SKIP() << "the file stays writable here";
    QFile before(candidatesFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    EXPECT_EQ(HAUPTFENSTER(mShell), nullptr);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.at(0).kind, QStringLiteral("error"));
    EXPECT_TRUE(mUi.messages.at(0).text.startsWith(QStringLiteral("Die Schülerdatei QVPW_HS.DBF kann nicht geöffnet werden.")))
        << mUi.messages.at(0).text.toStdString();
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_TRUE(mShell.added.isEmpty());
    QFile after(candidatesFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// A candidates file shorter than its header says can only be read: the
// window says so when it opens, and a typed mark is refused with a message
// box (never only a status-bar line); the file stays as it was.
TEST_F(CandidateWindowTest, ACandidatesFileCutShortSaysSoAndRefusesEditsWithAMessageBox)
{
    // The inner block ends the server's life before the file is shortened, so no open handle and
    // no cached header gets in the way. The record length outlives it because the cut is computed
    // from it.
    qint64 recordLength = 0;
    {
        dbf::DBSERVER server(candidatesFile());
        ASSERT_GE(server.RECCOUNT(), 3u);
        recordLength = server.tableFile()->recordLength();
    }
    QFile file(candidatesFile());
    // One byte and half a record go, so the end of the file falls inside the last record. With a
    // record length of 400, for example, 201 bytes are removed. The header still announces the
    // full number of records, and the records before the cut stay readable.
    ASSERT_TRUE(file.resize(file.size() - 1 - recordLength / 2));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("beschädigt"))) << mUi.messages[0].text.toStdString();
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("keine Eingaben gespeichert")));

    mUi.messages.clear();
    const quint32 recno = window->server().RECNO();
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    ASSERT_NE(deuj, nullptr);
    replaceText(deuj, QStringLiteral("3,5"));
    QTest::keyClick(deuj, Qt::Key_F7);
    // The refused mark must not hold the user on the record: F7 still moves on, and the refusal is
    // told in a box.
    EXPECT_NE(window->server().RECNO(), recno);
    ASSERT_FALSE(mUi.messages.isEmpty());
    // Two conditions are gathered in one pass: no message may be a status line, and at least one
    // must be the warning about the refused entry. Further boxes are allowed, so the test does not
    // depend on how many the typing and the move produce.
    bool boxed = false;
    for (const auto &m : mUi.messages) {
        EXPECT_NE(m.kind, QStringLiteral("status")) << m.text.toStdString();
        boxed = boxed || (m.kind == QStringLiteral("warning") && m.text.startsWith(QStringLiteral("Die Eingabe wird nicht gespeichert.")));
    }
    EXPECT_TRUE(boxed);
    window->close();
    // No event loop runs in the test, so a deletion that was posted for later would stay pending.
    // Sending the deferred deletes by hand destroys the closed window here, and the comparison
    // below sees the file after everything the window does on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Goes through the shell's command instead of calling the window directly, so the installation of
// the command is covered as well. The window is then found among those the shell was given.
TEST_F(CandidateWindowTest, PruefungOpensSixTabsOnTheFirstCandidateAndHidesTheToolbar)
{
    installCandidateCommands(mShell);
    mShell.dispatch(QStringLiteral("HAUPTFENSTER"));
    ASSERT_EQ(mShell.added.size(), 1);
    auto *window = qobject_cast<DTAFENSTER *>(mShell.added.first().data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Prüfung"));
    QStringList tabs;
    for (int i = 0; i < window->tabs()->count(); ++i)
        tabs << window->tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Jahresnoten", "Prüfungsfächer", "Prüfungsnoten", "Übersicht", "Ergebnis / Zeugnis",
                                 "Zertifikat Profilfach (GMS)"}));
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->pageNumber(), 1);
    // The first candidate of the class order: class 10a, boys first.
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
    EXPECT_EQ(text(window->control(QStringLiteral("ZUNAME_S"))), QStringLiteral("Kern"));
    EXPECT_TRUE(window->control(QStringLiteral("PSHMUSISCH"))->isHidden());
    EXPECT_TRUE(window->control(QStringLiteral("PSHCHECK"))->isEnabled());
    EXPECT_TRUE(window->control(QStringLiteral("PSHDRUCKEN"))->isEnabled());
    EXPECT_FALSE(mShell.toolbarVisible);
    EXPECT_TRUE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    EXPECT_TRUE(globalFlag(QStringLiteral("LFOCUS")));
    EXPECT_EQ(window->tabs()->tabBar()->tabTextColor(0), QColor(0, 0, 160));
    // The record reached was recomputed: the stale average is gone.
    EXPECT_NE(window->server().FIELDGET("DUGL").toDouble(), 9.9);

    // A second "&Prüfung" brings the same window to the front.
    mShell.dispatch(QStringLiteral("HAUPTFENSTER"));
    EXPECT_EQ(mShell.added.size(), 1);
}

// Kern comes first in both orders, so the first name alone proves little. The second does: by
// ALPHA it is Lang, by class it would be Nagel. DATSORT is set before opening because the window
// picks its order then.
TEST_F(CandidateWindowTest, DatsortTwoOrdersByAlpha)
{
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->server().ORDERNAME().toUpper(), QStringLiteral("ALPHA"));
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));  // 10a Kern before Lang
    window->SKIPNEXT();
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Lang"));
}

// The two ways of moving differ on purpose. SKIPNEXT recomputes on both sides, whereas a click in
// the list saves the record left just as it stands. The value 9.9 serves as a marker: wherever it
// survives, no recomputation took place.
TEST_F(CandidateWindowTest, F7RecomputesTheRecordLeftAndTheOneReachedAListClickOnlyTheOneReached)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 first = window->server().RECNO();
    // Make the current record stale again, as if another program had left it so.
    window->server().FIELDPUT("DUGL", 9.9);
    window->SKIPNEXT();
    const quint32 second = window->server().RECNO();
    EXPECT_NE(first, second);
    EXPECT_NE(stored(first, QStringLiteral("DUGL")).toDouble(), 9.9);
    EXPECT_NE(window->server().FIELDGET("DUGL").toDouble(), 9.9);

    // A list click: the record left keeps what it holds, the one reached is recomputed.
    window->server().FIELDPUT("DUGL", 9.9);
    ServerGridModel *model = window->list()->serverModel();
    // The model translates a record number to its row in the current order. A negative row would
    // mean that record 3 is not listed, and the click below would then hit nothing useful.
    const int target = model->rowOf(3);
    ASSERT_GE(target, 0);
    const QRect cell = window->list()->visualRect(model->index(target, 1));
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window->server().RECNO(), 3u);
    EXPECT_NE(window->server().FIELDGET("DUGL").toDouble(), 9.9);
    // Still 9.9 in the file: the click wrote the changed record but did not recompute it. This is
    // the half of the rule that a recomputation on every move would break.
    EXPECT_DOUBLE_EQ(stored(second, QStringLiteral("DUGL")).toDouble(), 9.9);
}

// On every page a move recomputes the record left and the one reached
// (pages 4 and 5 with the decision), as on the first page. Both records are
// made stale first: the one left in the window, the one reached in the file.
TEST_F(CandidateWindowTest, F7RecomputesBothRecordsOnEveryPage)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ServerGridModel *model = window->list()->serverModel();
    // A second server on the same file plays the part of another program while the window stays
    // open. It closes before the move, so its change is in the file. An ASSERT that fails in here
    // leaves just the lambda, not the test.
    auto makeStale = [this](quint32 recno) {
        dbf::DBSERVER other(candidatesFile());
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.FIELDPUT(QStringLiteral("DUGL"), 9.9).isValid());
        ASSERT_TRUE(other.CLOSE());
    };
    // Page 1 is covered by the test before this one. Each turn ends on the record where it began,
    // so every page works on the same pair of neighbours.
    for (int page : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(page);
        selectPage(*window, page);
        const quint32 left = window->server().RECNO();
        // The neighbour is taken from the list's rows, not from record number plus one, because
        // the class order does not follow the record numbers.
        const quint32 next = model->recordOf(model->rowOf(left) + 1);
        makeStale(next);
        window->server().FIELDPUT("DUGL", 9.9);
        window->SKIPNEXT();
        ASSERT_EQ(window->server().RECNO(), next);
        EXPECT_NE(stored(left, QStringLiteral("DUGL")).toDouble(), 9.9);
        EXPECT_NE(window->server().FIELDGET("DUGL").toDouble(), 9.9);
        if (page == 4 || page == 5) {
            ASSERT_NE(window->lastDecision(), nullptr);
            EXPECT_EQ(window->server().FIELDGET("BESTANDEN").toBool(), window->lastDecision()->passed);
        }
        // The record was recomputed when it was left, so it has to be spoilt again; otherwise the
        // check after the way back could not fail.
        makeStale(left);
        window->SKIPPREVIOUS();
        ASSERT_EQ(window->server().RECNO(), left);
        EXPECT_NE(window->server().FIELDGET("DUGL").toDouble(), 9.9);
        // This record was made stale in the file and recomputed in the window when it was reached.
        // A good value in the file now shows that the result was also saved on leaving.
        EXPECT_NE(stored(next, QStringLiteral("DUGL")).toDouble(), 9.9);
    }
}

// A skip at either end must leave the window where it is. Past the last record a dBASE server
// stands on a blank one with ISEOF true, and the form would show empty fields there; the check of
// the shown surname guards against that.
TEST_F(CandidateWindowTest, MovesStayOnCandidatesAtBothEnds)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 first = window->server().RECNO();
    window->SKIPPREVIOUS();
    EXPECT_EQ(window->server().RECNO(), first);
    EXPECT_FALSE(window->server().ISEOF());
    window->GOBOTTOM();
    const quint32 last = window->server().RECNO();
    window->SKIPNEXT();
    EXPECT_EQ(window->server().RECNO(), last);
    EXPECT_FALSE(window->server().ISEOF());
    EXPECT_FALSE(text(window->control(QStringLiteral("ZUNAME_S"))).isEmpty());
    window->GOTOP();
    EXPECT_EQ(window->server().RECNO(), first);
}

TEST_F(CandidateWindowTest, OverviewRecomputesWithPassOrFailAndDisablesTheCheckPageSevenAlsoPrint)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 recno = window->server().RECNO();
    // Both values are set so that the page has to replace them. "X" is neither of the two results
    // that R can get, so the comparison below cannot succeed by chance. With a passed decision R
    // becomes "0", otherwise "1".
    window->server().FIELDPUT("BESTANDEN", false);
    window->server().FIELDPUT("R", QStringLiteral("X"));
    selectPage(*window, 4);
    EXPECT_EQ(window->pageNumber(), 4);
    EXPECT_EQ(window->server().RECNO(), recno);
    EXPECT_FALSE(window->control(QStringLiteral("PSHCHECK"))->isEnabled());
    EXPECT_TRUE(window->control(QStringLiteral("PSHDRUCKEN"))->isEnabled());
    ASSERT_NE(window->lastDecision(), nullptr);
    EXPECT_EQ(window->server().FIELDGET("BESTANDEN").toBool(), window->lastDecision()->passed);
    EXPECT_EQ(current(*window, "R"), window->lastDecision()->passed ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(window->tabs()->tabBar()->tabTextColor(3), QColor(0, 0, 160));
    // An invalid colour means that the tab bar falls back to its normal one: the tab left behind
    // must lose the blue when another page becomes current.
    EXPECT_FALSE(window->tabs()->tabBar()->tabTextColor(0).isValid());
    selectPage(*window, 7);
    EXPECT_EQ(window->pageNumber(), 7);
    EXPECT_FALSE(window->control(QStringLiteral("PSHCHECK"))->isEnabled());
    EXPECT_FALSE(window->control(QStringLiteral("PSHDRUCKEN"))->isEnabled());
    selectPage(*window, 5);
    EXPECT_TRUE(window->control(QStringLiteral("PSHMUSISCH"))->isVisible());
}

// Shows the refusal at the moment of typing, without leaving the field. The old mark comes back
// fully selected and the focus stays, so the next key replaces it and the user can simply type
// again.
TEST_F(CandidateWindowTest, AnInvalidMarkGivesToneAndMessageAndKeepsTheMarkEnteredBefore)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    ASSERT_NE(deuj, nullptr);
    const QString before = deuj->text();
    const struct {
        const char *typed;
        const char *message;
    } cases[] = {
        {"7", "Ungültige Note: 7,0     Bitte korrekte Noteneingabe!"},
        {"x", "Ungültige Note: x     Bitte korrekte Noteneingabe!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        mUi.messages.clear();
        const int tones = mUi.systemErrorTones;
        replaceText(deuj, QString::fromLatin1(c.typed));
        EXPECT_EQ(mUi.systemErrorTones, tones + 1);
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.first().kind, QStringLiteral("status"));
        EXPECT_EQ(mUi.messages.first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(deuj->text(), before);
        EXPECT_EQ(deuj->selectedText(), before);
        EXPECT_TRUE(deuj->hasFocus());
    }
    // An accepted mark typed and followed at once by F7 is in the file.
    const quint32 recno = window->server().RECNO();
    replaceText(deuj, QStringLiteral("4,5"));
    // The count is still the two tones of the cases above: neither the finished mark nor the
    // unfinished "4" and "4," on the way to it may be refused.
    EXPECT_EQ(mUi.systemErrorTones, 2);
    window->SKIPNEXT();
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), 4.5);
}

// A mark typed and followed at once by any way of leaving the candidate is
// in the file: a click in the list, the search field and a keystroke in it,
// the next-class button, F7, and closing.
TEST_F(CandidateWindowTest, AMarkTypedJustBeforeAnyMoveIsInTheFile)
{
    // The marks also vary in form: with a comma, with a point and as whole numbers. All five
    // values differ, so a mark left over from an earlier turn cannot make a later one pass.
    const struct {
        const char *how;
        const char *typed;
        double stored;
    } cases[] = {
        {"list click", "3,5", 3.5}, {"search key", "2", 2.0}, {"next class", "1.5", 1.5},
        {"F7", "5,5", 5.5},         {"close", "4", 4.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        DTAFENSTER *window = open();
        ASSERT_NE(window, nullptr);
        const quint32 recno = window->server().RECNO();
        auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
        ASSERT_NE(deuj, nullptr);
        replaceText(deuj, QString::fromLatin1(c.typed));
        const QString how = QString::fromLatin1(c.how);
        if (how == QLatin1String("list click")) {
            ServerGridModel *model = window->list()->serverModel();
            // Clicks the first row unless the candidate is already there, and the second row then.
            // Either way the click goes to a different record, which the move needs to happen at
            // all.
            const int row = model->rowOf(recno) == 0 ? 1 : 0;
            const QRect cell = window->list()->visualRect(model->index(row, 1));
            QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_NE(window->server().RECNO(), recno);
        } else if (how == QLatin1String("search key")) {
            QWidget *search = window->control(QStringLiteral("SUCHFELD"));
            QTest::mouseClick(search, Qt::LeftButton);
            search->setFocus(Qt::MouseFocusReason);
            keys(search, QStringLiteral("Z"));
        } else if (how == QLatin1String("next class")) {
            auto *klasse = qobject_cast<CCBUTTONSLE *>(window->control(QStringLiteral("KLASSE")));
            ASSERT_NE(klasse, nullptr);
            const QString before = current(*window, "KLASSE");
            // The button is a part of the class field, so the click has to land inside buttonRect;
            // a click elsewhere in the control would not test the jump to the next class.
            QTest::mouseClick(klasse, Qt::LeftButton, {}, klasse->buttonRect().center());
            EXPECT_NE(current(*window, "KLASSE"), before);
        } else if (how == QLatin1String("F7")) {
            QTest::keyClick(deuj, Qt::Key_F7);
            EXPECT_NE(window->server().RECNO(), recno);
        } else {
            window->close();
        }
        EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), c.stored);
        EXPECT_EQ(mUi.systemErrorTones, 0);
        // Clears up before the next turn opens its own window. The entries are guarded pointers,
        // which turn null when their window is destroyed, hence the test before close. The list
        // itself is emptied last, so that open() starts with a shell that holds no window.
        for (const QPointer<QWidget> &w : mShell.added) {
            if (w)
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mShell.added.clear();
    }
}

// The colour follows the mark while it is typed and in both directions: 5 turns the text red, and
// 4 in the same field turns it black again. Without the second half a colour that is never taken
// back would go unnoticed.
TEST_F(CandidateWindowTest, AnnualMarksTurnRedAboveTheThreshold)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    replaceText(deuj, QStringLiteral("5"));
    EXPECT_EQ(deuj->palette().color(QPalette::Text), QColor(Qt::red));
    replaceText(deuj, QStringLiteral("4"));
    EXPECT_EQ(deuj->palette().color(QPalette::Text), QColor(Qt::black));
}

// The half goes up: 2,5 becomes the whole mark 3. It is written to the record and shown on page 4
// without a move or a change of page in between.
TEST_F(CandidateWindowTest, InformaticsMarkWritesItsWholeMarkAtOnce)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *inf = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("INF")));
    replaceText(inf, QStringLiteral("2,5"));
    EXPECT_EQ(current(*window, "HINF"), QStringLiteral("3"));
    EXPECT_EQ(text(window->pageControl(4, QStringLiteral("HINF"))), QStringLiteral("3"));
}

// For every fixture candidate the result page shows exactly the decision's
// explanation, and the record holds the verdict.
TEST_F(CandidateWindowTest, ResultPageShowsTheDecisionOfEveryCandidate)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 5);
    window->GOTOP();
    QSet<quint32> seen;
    // SKIPNEXT stays on the last candidate, so a record number seen twice marks the end of the
    // list. The limit of 20 stops the loop even if the moves should go astray; the fixture has 15
    // candidates.
    for (int i = 0; i < 20 && !seen.contains(window->server().RECNO()); ++i) {
        const quint32 recno = window->server().RECNO();
        seen.insert(recno);
        SCOPED_TRACE(qPrintable(current(*window, "ZUNAME_S")));
        // The decision anew on a copy of the record as the file holds it.
        domain::MemoryCandidateRecord copy;
        for (const dbf::FieldSpec &spec : domain::candidateResultFields())
            copy.put(spec.name, window->server().FIELDGET(spec.name));
        const domain::PassFailDecision decision =
            domain::decidePassFail(domain::passFailInputFrom(copy, domain::dataFolderSettings()));
        const candidate::ControlStates expected = candidate::resultPageView(decision);
        for (const auto &[name, state] : expected) {
            QWidget *w = window->pageControl(5, name);
            ASSERT_NE(w, nullptr) << qPrintable(name);
            // isVisibleTo asks whether the control would be seen if its page were shown, so the
            // answer depends on the control's own state and not on whether the window is on
            // screen.
            EXPECT_EQ(w->isVisibleTo(window->page(5)), state.visible) << qPrintable(name);
            // The text is optional in the expected state. Where the decision prescribes none, just
            // the visibility is compared.
            if (state.text) {
                EXPECT_EQ(text(w), *state.text) << qPrintable(name);
            }
        }
        EXPECT_EQ(window->server().FIELDGET("BESTANDEN").toBool(), decision.passed);
        // A status of 3 or more is not replaced by the computed one: 3 is the late date and 4 the
        // withdrawal, both set through the boxes. Comparing those with the decision would report a
        // difference that is intended.
        if (decision.status && stored(recno, QStringLiteral("RANGSTATUS")).toInt() < 3) {
            EXPECT_EQ(window->server().FIELDGET("RANGSTATUS").toInt(), *decision.status);
        }
        window->SKIPNEXT();
    }
    // Without this count a loop that stopped early would pass after checking a few candidates.
    EXPECT_EQ(seen.size(), 15);
}

// The two boxes exclude each other and drive RANGSTATUS: late gives 3, withdrawn gives 4, and
// unticking late gives 0. The test follows the status through 3, 4, 3 and 0 and checks the result
// text and the fields along the way.
TEST_F(CandidateWindowTest, LateDateStaysThreeAndATickedBoxOnTheResultPageShowsNotTakenPart)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 5);
    // Zander (9a) takes the late date: status 3 stays 3, the page shows the
    // result so far beside "Nachtermin ausstehend", and BESTANDEN follows it.
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    type(search, QStringLiteral("Zander"));
    ASSERT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Zander"));
    EXPECT_EQ(window->server().FIELDGET("RANGSTATUS").toInt(), 3);
    auto *late = qobject_cast<QCheckBox *>(window->control(QStringLiteral("CHKNACHTERMIN")));
    auto *withdrawn = qobject_cast<QCheckBox *>(window->control(QStringLiteral("RUECKTRITT")));
    EXPECT_TRUE(late->isChecked());
    EXPECT_FALSE(withdrawn->isChecked());
    auto *final = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTENDERGEBNIS")));
    const domain::PassFailDecision *decision = window->lastDecision();
    ASSERT_NE(decision, nullptr);
    EXPECT_NE(decision->verdict, domain::Verdict::Withdrawn);
    EXPECT_TRUE(final->text().startsWith(QStringLiteral("Nachtermin ausstehend – "))) << qPrintable(final->text());
    EXPECT_EQ(final->text(), domain::resulttexts::statusLine(3, decision->verdict));
    EXPECT_EQ(window->server().FIELDGET("BESTANDEN").toBool(), decision->verdict == domain::Verdict::Passed);
    EXPECT_TRUE(window->pageControl(5, QStringLiteral("TXT1"))->isVisibleTo(window->page(5)));

    // Another candidate: tick "withdrawn" on the result page.
    search->clear();
    type(search, QStringLiteral("Abel"));
    ASSERT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Abel"));
    withdrawn->click();
    EXPECT_TRUE(withdrawn->isChecked());
    EXPECT_FALSE(late->isChecked());
    EXPECT_EQ(final->text(), QStringLiteral("An Prüfung NICHT teilgenommen !"));
    EXPECT_TRUE(final->isVisibleTo(window->page(5)));
    EXPECT_FALSE(window->pageControl(5, QStringLiteral("TXT1"))->isVisibleTo(window->page(5)));
    EXPECT_TRUE(window->server().FIELDGET("RUECKTRITT").toBool());
    EXPECT_EQ(window->server().FIELDGET("RANGSTATUS").toInt(), 4);
    EXPECT_FALSE(window->server().FIELDGET("BESTANDEN").toBool());
    // Ticking the other box takes the first one back in the same step: RUECKTRITT is cleared and
    // the status goes from 4 to 3 without passing through an unticked state.
    late->click();
    EXPECT_FALSE(window->server().FIELDGET("RUECKTRITT").toBool());
    EXPECT_EQ(window->server().FIELDGET("RANGSTATUS").toInt(), 3);
    EXPECT_EQ(final->text(), QStringLiteral("Nachtermin ausstehend !"));
    late->click();
    EXPECT_EQ(window->server().FIELDGET("RANGSTATUS").toInt(), 0);
    EXPECT_FALSE(late->isChecked());
}

TEST_F(CandidateWindowTest, EnglishExclusionYesAndNoBothWays)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 2);
    auto *box = qobject_cast<QCheckBox *>(window->pageControl(2, QStringLiteral("NO_ENGLISH")));
    const quint32 recno = window->server().RECNO();
    const double annual = window->server().FIELDGET("ENGJ").toDouble();
    // The test needs a real mark to start from. If it were 0 already, neither the clearing nor the
    // restoring further down could be told from doing nothing.
    ASSERT_NE(annual, 0.0);

    // The answer is laid ready before the click because the question is asked and answered inside
    // it. After No the box must jump back by itself, since the click has already ticked it.
    mUi.answers = {UserInterface::Answer::No};
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->server().FIELDGET("NO_ENGLISH").toBool());
    EXPECT_DOUBLE_EQ(window->server().FIELDGET("ENGJ").toDouble(), annual);

    mUi.answers = {UserInterface::Answer::Yes};
    box->click();
    EXPECT_TRUE(box->isChecked());
    window->SKIPNEXT();
    EXPECT_TRUE(stored(recno, QStringLiteral("NO_ENGLISH")).toBool());
    // The exclusion sets the annual mark to 0 and keeps the old one in ENGJ_BK, from which a later
    // Yes restores it. The file is read after a move, so both values are known to have been saved.
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("ENGJ")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("ENGJ_BK")).toDouble(), annual);
    window->SKIPPREVIOUS();
    ASSERT_EQ(window->server().RECNO(), recno);

    // Recomputed on the way out and back, on every page: no mark was typed,
    // so the restore question warns of nothing.
    for (int page : {1, 3, 4, 5, 2}) {
        selectPage(*window, page);
        window->SKIPNEXT();
        window->SKIPPREVIOUS();
    }
    ASSERT_EQ(window->server().RECNO(), recno);
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::No};
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(window->server().FIELDGET("NO_ENGLISH").toBool());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_FALSE(mUi.messages.at(0).text.contains(QStringLiteral("überschrieben"))) << mUi.messages.at(0).text.toStdString();

    // A mark typed during the exclusion: the question says it will be overwritten.
    window->server().FIELDPUT("ENGS", 2.0);
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    box->click();
    EXPECT_FALSE(box->isChecked());
    // The first message is the question with its warning, the second the note after the marks were
    // restored. The answer No above left it at a single message.
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_TRUE(mUi.messages.at(0).text.contains(QStringLiteral("überschrieben")));
    EXPECT_EQ(mUi.messages.at(1).title, QStringLiteral("Info"));
    window->SKIPNEXT();
    EXPECT_FALSE(stored(recno, QStringLiteral("NO_ENGLISH")).toBool());
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("ENGJ")).toDouble(), annual);
}

// The caption clicked decides which key the search field seeks: surname, exam number or class. A
// caption click also empties the field and gives it the focus, so the tests can type straight
// away.
TEST_F(CandidateWindowTest, CaptionClicksChooseTheSearchModeUntilTheSearchEnds)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *label = qobject_cast<QLabel *>(window->control(QStringLiteral("TXTSUCHFELD")));
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    EXPECT_EQ(label->text(), QStringLiteral("Suchfeld (Zuname)"));

    // The first focus into the search field switches to surnames; "Mü" finds Müller.
    type(search, QStringLiteral("Mü"));
    EXPECT_EQ(window->server().ORDERNAME().toUpper(), QStringLiteral("ZUNAME"));
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Müller"));
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->cursorPosition(), 2);
    search->clear();
    type(search, QStringLiteral("zzz"));
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Zander"));  // past the last key: the last one
    EXPECT_FALSE(window->server().ISEOF());

    window->CAPTIONCLICK(QStringLiteral("PrNr"));
    EXPECT_EQ(label->text(), QStringLiteral("Suchfeld (Prüfungs-Nr)"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->hasFocus());
    type(search, QStringLiteral("12"));
    EXPECT_EQ(window->server().FIELDGET("PRNR").toInt(), 12);
    search->clear();
    // The leading digits count and the rest is ignored, so "12x" still finds 12. A text without
    // any digit, such as "abc", ends on the candidate with number 1.
    type(search, QStringLiteral("12x"));
    EXPECT_EQ(window->server().FIELDGET("PRNR").toInt(), 12);
    search->clear();
    type(search, QStringLiteral("abc"));
    EXPECT_EQ(window->server().FIELDGET("PRNR").toInt(), 1);

    window->CAPTIONCLICK(QStringLiteral("Klasse"));
    EXPECT_EQ(label->text(), QStringLiteral("Suchfeld (Klasse)"));
    type(search, QStringLiteral("9b"));
    // The class order stays chosen: the search seeks classes.
    EXPECT_EQ(window->server().ORDERNAME().toUpper(), QStringLiteral("KLASSE"));
    EXPECT_EQ(current(*window, "KLASSE"), QStringLiteral("9b"));
    const quint32 found = window->server().RECNO();

    // Ending the search resets the caption and the field but keeps the candidate that was found.
    // The order stays KLASSE here, because the search just ended was itself in class order.
    qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHSUCHEBEENDEN")))->click();
    EXPECT_EQ(label->text(), QStringLiteral("Suchfeld (Zuname)"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(window->server().RECNO(), found);
    EXPECT_EQ(window->server().ORDERNAME().toUpper(), QStringLiteral("KLASSE"));
}

// Texts typed into the search field in the surname order, each into an
// emptied field: the soft seek in German order, never the blank record past
// the end, and no message.
TEST_F(CandidateWindowTest, SearchTextsOfEveryKindFindTheNextCandidate)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    const struct {
        QString typed;
        const char *surname;
    } cases[] = {
        {QStringLiteral("Ö"), "Özdemir"},
        {QStringLiteral("Oz"), "Ozan"},
        {QStringLiteral("Ü"), "Ünal"},
        {QStringLiteral("U"), "Ünal"},        // no surname with U: the next one
        {QStringLiteral("Mür"), "Mürz"},
        {QStringLiteral("Weis"), "Weiß"},     // ß sorts after s
        {QStringLiteral(" "), "Abel"},        // a blank sorts before every letter
        {QStringLiteral("Nagel x"), "Ozan"},  // the surname is padded with blanks
        {QString(60, QLatin1Char('M')), "Müller"},
        {QString(60, QLatin1Char('z')), "Zander"},  // past the last key: the last one
        {QStringLiteral("a"), "Zander"},      // case as typed: lower case sorts after the capitals
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search->clear();
        mUi.messages.clear();
        type(search, c.typed);
        EXPECT_EQ(window->server().ORDERNAME().toUpper(), QStringLiteral("ZUNAME"));
        EXPECT_FALSE(window->server().ISEOF());
        EXPECT_EQ(current(*window, "ZUNAME_S"), QString::fromUtf8(c.surname));
        // Record and form are compared separately: the seek could move the server while the
        // controls still show the candidate before.
        EXPECT_EQ(text(window->control(QStringLiteral("ZUNAME_S"))).trimmed(), QString::fromUtf8(c.surname));
        EXPECT_TRUE(search->hasFocus());
        EXPECT_EQ(search->cursorPosition(), int(c.typed.size()));
        EXPECT_TRUE(mUi.messages.isEmpty()) << mUi.messages.value(0).text.toStdString();
    }
}

// The settings as the window reads them: CheckVollstaendigkeit not 0 (as
// a number) switches the requirement off, both for the flag the window sets
// at opening and for the hint of the result page; DATSORT "2" lists by
// ALPHA, every other value by KLASSE.
TEST_F(CandidateWindowTest, SettingsAsTheWindowReadsThem)
{
    const struct {
        // The value is read as a number: "abc" counts as 0 and leaves the requirement on, while
        // "-1" is not 0 and switches it off. Note the sense of the flag below:
        // LCHECKVOLLSTAENDIGKEIT is true when the check is switched off.
        const char *check;  // nullptr: no key
        bool off;
        const char *datsort;
        const char *order;
    } cases[] = {
        {nullptr, false, "", "KLASSE"}, {"0", false, "1", "KLASSE"}, {"1", true, "2", "ALPHA"},
        {"2", true, "3", "KLASSE"},     {"abc", false, "x", "KLASSE"}, {"-1", true, "2", "ALPHA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.check ? c.check : "(missing)");
        // The pointer is converted only in the branch where it is not null; the other branch
        // writes the section without the key.
        writeSettings(c.check ? QStringLiteral("[Setup]\r\nCheckVollstaendigkeit=%1\r\n").arg(QLatin1String(c.check))
                              : QStringLiteral("[Setup]\r\n"));
        // Settings and global are in place before open(), because the window reads them while it
        // opens. This is also why every case gets a new window.
        SETGLOBAL(QStringLiteral("DATSORT"), QString::fromLatin1(c.datsort));
        DTAFENSTER *window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->server().ORDERNAME().toUpper(), QString::fromLatin1(c.order)) << c.datsort;
        EXPECT_EQ(globalFlag(QStringLiteral("LCHECKVOLLSTAENDIGKEIT")), c.off);
        selectPage(*window, 5);
        QWidget *hint = window->pageControl(5, QStringLiteral("TXTCOMPLETE"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->isVisibleTo(window->page(5)), c.off);
        if (c.off) {
            EXPECT_EQ(text(hint), QStringLiteral("Vollständigkeitsprüfung ist deaktiviert !"));
        }
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mShell.added.clear();
    }
}

// A data folder whose index file is missing: the list still comes in class
// order and moves stay on candidates. The search cannot seek without the
// index: the window stays on its candidate and the status bar says why,
// also after a caption click; "Suche beenden" brings back the list.
TEST_F(CandidateWindowTest, WithoutTheIndexFileTheListKeepsItsOrderAndTheSearchSaysWhy)
{
    ASSERT_TRUE(QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.cdx"))));
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
    window->SKIPNEXT();
    // Nagel as the second name proves the class order; by ALPHA it would be Lang. The list
    // therefore sorts by itself here and does not fall back to the order of the records in the
    // file.
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));
    EXPECT_EQ(window->list()->serverModel()->rowCount(), 15);
    ServerGridModel *model = window->list()->serverModel();
    auto firstRow = [&] { return model->value(0, model->columnOf(QStringLiteral("ZUNAME_S"))).toString().trimmed(); };
    EXPECT_EQ(firstRow(), QStringLiteral("Kern"));

    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    // After a search that cannot seek, nothing may have moved: same candidate, same first row, not
    // past the end. The order expected in the message is the one the current search mode needs, so
    // it changes with the caption click.
    const auto searchSaysWhy = [&](const QString &typed, const char *order) {
        SCOPED_TRACE(typed.toStdString());
        mUi.messages.clear();
        type(search, typed);
        EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));
        EXPECT_FALSE(window->server().ISEOF());
        EXPECT_EQ(firstRow(), QStringLiteral("Kern"));
        ASSERT_FALSE(mUi.messages.isEmpty());
        // Every key typed tries its own seek and may report it, so the number of messages is left
        // open. What counts is that each one is the same status line.
        for (const auto &m : mUi.messages) {
            EXPECT_EQ(m.kind, QStringLiteral("status"));
            EXPECT_EQ(m.text, QStringLiteral("Suche nicht möglich: dem Index der Prüflingsdatei fehlt die Ordnung %1.")
                                  .arg(QLatin1String(order)));
        }
    };
    searchSaysWhy(QStringLiteral("Mü"), "ZUNAME");
    window->CAPTIONCLICK(QStringLiteral("PrNr"));
    search->clear();
    searchSaysWhy(QStringLiteral("12"), "PRNR");
    qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHSUCHEBEENDEN")))->click();
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));
    // Going to the top checks that the list can still be walked in its order after the search has
    // ended, and not just that the current candidate was kept.
    window->GOTOP();
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
}

// The exam number column goes for the value "1" and for no other tried here: three columns are
// then open, against four for "2" and "x". The column count is fixed while the window is built, so
// the settings are written first.
TEST_F(CandidateWindowTest, NoPruefNrOneRemovesTheExamNumberColumn)
{
    for (const char *setting : {"1", "2", "x"}) {
        SCOPED_TRACE(setting);
        writeSettings(QStringLiteral("[Setup]\r\nNoPruefNr=%1\r\n").arg(QString::fromLatin1(setting)));
        auto window = std::make_unique<DTAFENSTER>(&mShell, nullptr);
        const int columns = window->list()->COLUMNOPENCOUNT();
        EXPECT_EQ(columns, QByteArray(setting) == "1" ? 3 : 4);
        window->close();
    }
}

// Four presses go once round the four classes. Classes sort as text, so "10a" comes before "9a",
// and after the last class the jump lands on its first candidate again, not merely somewhere in
// 10a.
TEST_F(CandidateWindowTest, NextClassJumpsAndWrapsToTheFirstCandidate)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    QStringList classes{current(*window, "KLASSE")};
    for (int i = 0; i < 4; ++i) {
        window->SLEBUTTONUP(nullptr, false);
        classes << current(*window, "KLASSE");
    }
    EXPECT_EQ(classes, (QStringList{"10a", "10b", "9a", "9b", "10a"}));
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
}

// The window's own button and a close from outside must end the same way: mark saved, toolbar
// back, FENSTEROFFEN off, window destroyed.
TEST_F(CandidateWindowTest, ClosingByButtonOrWindowManagerCommitsAndRestoresTheToolbar)
{
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        DTAFENSTER *window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(mShell.toolbarVisible);
        const quint32 recno = window->server().RECNO();
        auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
        // A different mark for each way, so the second turn cannot pass on what the first one left
        // in the file.
        replaceText(deuj, byButton ? QStringLiteral("1,5") : QStringLiteral("2,5"));
        QPointer<DTAFENSTER> alive(window);
        if (byButton)
            qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHCLOSE")))->click();
        else
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(mShell.toolbarVisible);
        EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
        EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), byButton ? 1.5 : 2.5);
        EXPECT_TRUE(alive.isNull());
        mShell.added.clear();
    }
}

// QPlainTextEdit works with plain line feeds, while the file holds CR LF. The conversion has to
// run both ways without a loss, first for a memo that is merely shown and then for one that is
// extended by a line.
TEST_F(CandidateWindowTest, MemosKeepTheirLineBreaksAndLongTexts)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 5);
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    type(search, QStringLiteral("Adler"));
    ASSERT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Adler"));
    const quint32 recno = window->server().RECNO();
    auto *activities = qobject_cast<QPlainTextEdit *>(window->pageControl(5, QStringLiteral("AGZEIL")));
    EXPECT_EQ(activities->toPlainText(), QString(candidatefixture::kActivities).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    window->SKIPNEXT();
    window->SKIPPREVIOUS();
    EXPECT_EQ(stored(recno, QStringLiteral("AGZEIL")).toString(), candidatefixture::kActivities);

    // Return in a memo inserts a line break, stored as CR LF.
    activities->setFocus();
    activities->moveCursor(QTextCursor::End);
    QTest::keyClick(activities, Qt::Key_Return);
    QTest::keyClicks(activities, "Chor");
    // Leaving the candidate saves the memo; going back makes the same candidate current again, so
    // that the remark typed next belongs to Adler too.
    window->SKIPNEXT();
    window->SKIPPREVIOUS();
    EXPECT_EQ(stored(recno, QStringLiteral("AGZEIL")).toString(), candidatefixture::kActivities + QStringLiteral("\r\nChor"));

    // A long remark typed into the form arrives whole.
    auto *remarks = qobject_cast<QPlainTextEdit *>(window->pageControl(5, QStringLiteral("BEMERKZEIL")));
    const QString longText = QString(20000, QLatin1Char('x'));
    remarks->setFocus();
    // setPlainText sends no key events, so this also shows that the form takes over the control's
    // content and does not rely on single keystrokes.
    remarks->setPlainText(longText);
    window->SKIPNEXT();
    EXPECT_EQ(stored(recno, QStringLiteral("BEMERKZEIL")).toString(), longText);
}

// Memos another program wrote with lone line feeds or carriage returns,
// tabs and trailing blanks stay byte for byte while the user only looks at
// them, on every page.
TEST_F(CandidateWindowTest, MemosNotEditedStayByteForByte)
{
    // This mix cannot survive a trip through the edit control, which would turn every line end
    // into the same one. The memos stay intact only if the form writes back nothing that was not
    // edited.
    const QString odd = QStringLiteral("eins\nzwei\rdrei\r\n\tvier  \r\n\r\n");
    {
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(1));
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("BEMERKZEIL"), odd).isValid());
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("AGZEIL"), odd).isValid());
        // The server is closed before the window opens, so the window reads the prepared memos and
        // the two do not hold the file at the same time.
        ASSERT_TRUE(server.CLOSE());
    }
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    type(search, QStringLiteral("Abel"));
    ASSERT_EQ(window->server().RECNO(), 1u);
    // Page 5 shows both memos, the other two are visited to see that a move from there does not
    // touch them either. Each turn leaves the record and returns, so it is saved and loaded again.
    for (int page : {5, 7, 1}) {
        selectPage(*window, page);
        window->SKIPNEXT();
        window->SKIPPREVIOUS();
        ASSERT_EQ(window->server().RECNO(), 1u);
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mShell.added.clear();
    EXPECT_EQ(stored(1, QStringLiteral("BEMERKZEIL")).toString(), odd);
    EXPECT_EQ(stored(1, QStringLiteral("AGZEIL")).toString(), odd);
}

TEST_F(CandidateWindowTest, HelpPerPageAndThePrintButton)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    for (int page : {1, 2, 3, 4, 5, 7}) {
        selectPage(*window, page);
        window->PSHHILFE();
    }
    // Six pages are visited but five keywords are expected, so one of the help requests adds none.
    EXPECT_EQ(mShell.helpKeywords,
              (QStringList{"Jahresnoten", "Prüfungsfächer", "Noteneingabe", "Übersicht", "Zeugnis"}));

    // The button hands the page to the installed print command and says
    // nothing itself.
    QList<int> printedPages;
    // The command is set for the class, not for one window, and it holds a reference to the local
    // list. It must be taken out again before the test ends, or a later print would write to a
    // list that no longer exists.
    DTAFENSTER::setPrintCommand([&printedPages](DTAFENSTER &, int page) { printedPages.append(page); });
    selectPage(*window, 1);
    const quint32 recno = window->server().RECNO();
    // The wrong average is committed first and must still be in the file after the click. The
    // button thus passes the page on without recomputing or saving a changed record itself.
    window->server().FIELDPUT("DUGL", 9.9);
    EXPECT_TRUE(window->server().COMMIT());
    mUi.messages.clear();
    qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")))->click();
    DTAFENSTER::setPrintCommand({});
    EXPECT_EQ(printedPages, QList<int>{1});
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DUGL")).toDouble(), 9.9);
}

// LFOCUS switches the checking of marks off and on for an open window. While it is off, the 7
// stays in the field without a tone; once it is on, the 8 is refused at once.
TEST_F(CandidateWindowTest, MarksAreCheckedOnlyWhileLfocusIsOn)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *ges = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("GES")));
    SETGLOBAL(QStringLiteral("LFOCUS"), false);
    replaceText(ges, QStringLiteral("7"));
    EXPECT_EQ(mUi.systemErrorTones, 0);
    EXPECT_EQ(ges->text(), QStringLiteral("7"));
    SETGLOBAL(QStringLiteral("LFOCUS"), true);
    replaceText(ges, QStringLiteral("8"));
    EXPECT_EQ(mUi.systemErrorTones, 1);
    EXPECT_EQ(mUi.errorTones, 0);  // the grids' short tone is another one
}

// MIT_INF and OHNE_INF are opposites that one box writes together. Clicking twice covers both
// directions, whatever state the fixture starts from, because each expectation is derived from the
// box itself.
TEST_F(CandidateWindowTest, InformaticsBoxWritesBothFlagsAndAttestSwitchesSportOff)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *withInformatics = qobject_cast<QCheckBox *>(window->pageControl(1, QStringLiteral("MIT_INF")));
    withInformatics->click();
    EXPECT_EQ(window->server().FIELDGET("MIT_INF").toBool(), withInformatics->isChecked());
    EXPECT_EQ(window->server().FIELDGET("OHNE_INF").toBool(), !withInformatics->isChecked());
    withInformatics->click();
    EXPECT_EQ(window->server().FIELDGET("MIT_INF").toBool(), withInformatics->isChecked());
    EXPECT_EQ(window->server().FIELDGET("OHNE_INF").toBool(), !withInformatics->isChecked());

    // Kern has an "Attest": sport stays off; unticking switches it on.
    ASSERT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
    EXPECT_FALSE(window->pageControl(1, QStringLiteral("SPO"))->isEnabled());
    qobject_cast<QCheckBox *>(window->pageControl(1, QStringLiteral("KEIN_SPO")))->click();
    EXPECT_FALSE(window->server().FIELDGET("KEIN_SPO").toBool());
    EXPECT_TRUE(window->pageControl(1, QStringLiteral("SPO"))->isEnabled());
}

// Records no form would produce: shown with defined states, no crash.
TEST_F(CandidateWindowTest, OddRecordsAreShownWithDefinedStates)
{
    {
        dbf::DBSERVER server(candidatesFile());
        // Each entry puts one field outside what the form can produce: codes without a table
        // entry, a mark of "9" or "x", a status of 5 or 9, and a withdrawal whose status is 1.
        // They are written through a server because the form would refuse or adjust them.
        const struct {
            quint32 recno;
            const char *field;
            QVariant value;
        } odd[] = {
            {1, "PROFIL_ID", 12345.0}, {1, "RELUNT_ID", 0.0},        {1, "RANGSTATUS", 9.0},
            {2, "RUECKTRITT", true},   {2, "RANGSTATUS", 1.0},        {3, "STAT_MUS", 7.0},
            {3, "HMUS", "9"},          {3, "HSPO", "x"},              {4, "DUGL", 9.9},
            {4, "PRNR", 0.0},          {5, "RANGSTATUS", 5.0},
        };
        for (const auto &o : odd) {
            server.GOTO(o.recno);
            server.FIELDPUT(QString::fromLatin1(o.field), o.value);
        }
        server.CLOSE();
    }
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    auto *withdrawn = qobject_cast<QCheckBox *>(window->control(QStringLiteral("RUECKTRITT")));
    auto *late = qobject_cast<QCheckBox *>(window->control(QStringLiteral("CHKNACHTERMIN")));
    for (int page : {1, 2, 3, 4, 5, 7}) {
        selectPage(*window, page);
        for (quint32 recno : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " record " << recno);
            // Setting the current cell moves the window through its list, so any record can be
            // reached directly on any page, without walking through the ones between.
            window->list()->setCurrentIndex(
                window->list()->model()->index(window->list()->serverModel()->rowOf(recno), 1));
            ASSERT_EQ(window->server().RECNO(), recno);
            EXPECT_EQ(withdrawn->isChecked(), window->server().FIELDGET("RUECKTRITT").toBool());
            // The late box stands for status 3 alone. The odd statuses 5 and 9 leave it unticked
            // and must not be taken for a late date.
            EXPECT_EQ(late->isChecked(), window->server().FIELDGET("RANGSTATUS").toInt() == 3);
            if (page == 1) {
                // The code outside the table (record 1) switches every elective off.
                const QByteArray on = recno == 2 ? "FRZ" : recno == 3 ? "AES" : recno == 4 ? "WPF_SPORT" : "";
                for (const char *elective : {"TE", "AES", "FRZ", "WPF_SPORT"})
                    EXPECT_EQ(window->pageControl(1, QString::fromLatin1(elective))->isEnabled(), on == elective)
                        << elective;
            }
            if (page == 5) {
                const auto *decision = window->lastDecision();
                ASSERT_NE(decision, nullptr);
                EXPECT_EQ(qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTENDERGEBNIS")))->text(),
                          decision->explanation.finalText);
            }
        }
    }
    // The withdrawn candidate with status 1 keeps the status and is not passed.
    EXPECT_EQ(stored(2, QStringLiteral("RANGSTATUS")).toInt(), 1);
    // All pages have been visited by now, so the records went through the recomputation several
    // times. Status 1 and status 9 must both have come through it unchanged.
    EXPECT_FALSE(stored(2, QStringLiteral("BESTANDEN")).toBool());
    EXPECT_EQ(stored(1, QStringLiteral("RANGSTATUS")).toInt(), 9);
}
