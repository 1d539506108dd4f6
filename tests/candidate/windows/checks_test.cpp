// The candidate window's "&Überprüfen" and "&Musische Fächer", driven as a
// user would, offscreen, over the fixture candidates.
#include "windowfixture.h"

#include "platform/dbf/filelock.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace windowtest;

namespace {

// Reads a field of the window's current record. Trimming removes the blanks that pad dBASE
// character fields, so callers can compare with plain literals.
QString current(DTAFENSTER &window, const char *field)
{
    return window.server().FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

// Moves with F7 from the first candidate to the one with the surname.
bool goTo(DTAFENSTER &window, const char *surname)
{
    // Starting at the top makes the search independent of the record the window happens to stand
    // on.
    window.GOTOP();
    // The bound equals the 15 candidates of the fixture, so a surname that does not occur ends in
    // false instead of an endless loop.
    for (int i = 0; i < 15; ++i) {
        if (current(window, "ZUNAME_S") == QString::fromUtf8(surname))
            return true;
        window.SKIPNEXT();
    }
    return false;
}

void selectPage(DTAFENSTER &window, int page)
{
    // Goes through the page's widget, so callers use the window's page numbers, which start at 1,
    // and not tab indexes.
    window.tabs()->setCurrentWidget(window.page(page));
}

// Gives null when the name is unknown or belongs to something other than a push button; callers
// click the result without checking, so the name must match exactly.
QPushButton *button(DTAFENSTER &window, const char *name)
{
    return qobject_cast<QPushButton *>(window.control(QString::fromLatin1(name)));
}

void replaceText(QLineEdit *edit, const QString &text)
{
    // Real focus and key events make the edit count as user input, which setText() would not. The
    // first key replaces the selected old text.
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Prepares the candidates file, then judges a run by its message boxes, the window's server and
// the file. change() and completeAnnualMarks() belong before open(), because they write through a
// server of their own. A failed ASSERT inside a helper leaves only that helper, not the test that
// called it.
class CheckTest : public CandidateWindowTest {
protected:
    // Changes fields of records in the file before the window opens.
    void change(quint32 recno, const QHash<QString, QVariant> &fields)
    {
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(recno));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ASSERT_TRUE(server.FIELDPUT(it.key(), it.value()).isValid()) << it.key().toStdString();
        // Closing is asserted as well, so that a failed write shows up here and not later as a
        // puzzling result in the window.
        ASSERT_TRUE(server.CLOSE());
    }
    // Gives every candidate an elective mark, so that the annual marks of
    // the fixture are complete.
    void completeAnnualMarks()
    {
        // Records 1 to 4 and 7 are left out and keep the elective mark they have.
        for (quint32 recno : {5u, 6u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
            change(recno, {{QStringLiteral("TE"), 2.0}});
    }
    // What the window's server must look like after every run.
    void expectServerAsBefore(DTAFENSTER &window)
    {
        // A run may filter or reorder while it works, but must leave no trace: a filter left
        // behind would also show in the list as fewer than 15 rows.
        EXPECT_FALSE(window.server().hasFilter());
        EXPECT_EQ(window.server().ORDERNAME(), QStringLiteral("KLASSE"));
        EXPECT_TRUE(GETGLOBAL(QStringLiteral("LFOCUS")).toBool());
        EXPECT_EQ(window.list()->serverModel()->rowCount(), 15);
    }
    // Flattens each message to "kind|title|text", for example "information|Hinweis|Keine Fehler
    // gefunden!", so that one comparison covers wording, number and order. Status messages are
    // dropped, since they are not boxes the user has to answer.
    QStringList boxes() const
    {
        QStringList list;
        for (const auto &m : mUi.messages) {
            if (m.kind != QLatin1String("status"))
                list.append(m.kind + QLatin1Char('|') + m.title + QLatin1Char('|') + m.text);
        }
        return list;
    }
};

TEST_F(CheckTest, FirstAnnualGapBecomesCurrentOnItsPage)
{
    // A mark of 0 counts as missing. The elective mark is filled in so that geography is Kern's
    // only gap; other candidates still lack theirs, which the second run below relies on.
    change(9, {{QStringLiteral("TE"), 2.0}, {QStringLiteral("GEO"), 0.0}});  // Kern
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 2);
    const quint32 start = window->server().RECNO();
    // Drops what was recorded so far, so that boxes() holds only what the click causes.
    mUi.messages.clear();
    button(*window, "PSHCHECK")->click();
    // In class order 10a comes first: Kern lacks the geography mark.
    EXPECT_EQ(boxes(), QStringList{"error|Fehler|Noten im Fach GEOGRAPHIE unvollständig!"});
    EXPECT_EQ(window->server().RECNO(), start);  // Kern is the first in class order
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Kern"));
    // The run began on page 2, but the geography mark belongs to page 1, so the window has to
    // change pages by itself.
    EXPECT_EQ(window->pageNumber(), 1);
    EXPECT_EQ(window->tabs()->currentWidget(), window->page(1));
    expectServerAsBefore(*window);

    // The mark typed just before the button is stored and counted: the next
    // run stops at the next candidate without one.
    auto *geo = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("GEO")));
    ASSERT_NE(geo, nullptr);
    ASSERT_TRUE(geo->isEnabled());
    // The field keeps the focus here, because click() does not move it. The mark is therefore
    // still a pending edit when the check starts, and the check has to store it first.
    replaceText(geo, QStringLiteral("2"));
    // Remembered now because the next run moves the window on to another record.
    const quint32 kern = window->server().RECNO();
    mUi.messages.clear();
    button(*window, "PSHCHECK")->click();
    // With Kern complete, the first gap in class order is Nagel's missing elective mark.
    EXPECT_EQ(boxes(), QStringList{"error|Fehler|Noten im WAHLPFLICHTFACH unvollständig!"});
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));  // next in class order
    EXPECT_DOUBLE_EQ(stored(kern, QStringLiteral("GEO")).toDouble(), 2.0);
    expectServerAsBefore(*window);
}

TEST_F(CheckTest, ExamMarksOnlyFromTheExamMarksPage)
{
    completeAnnualMarks();
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        selectPage(*window, page);
        // Starting on the second candidate tells a real return to the start from a run that merely
        // ends at the top of the file.
        window->GOTOP();
        window->SKIPNEXT();
        const quint32 start = window->server().RECNO();
        mUi.messages.clear();
        button(*window, "PSHCHECK")->click();
        // Exam marks are missing at this point, as the run from page 3 below shows, yet from pages
        // 1 and 2 they are not reported.
        EXPECT_EQ(boxes(), QStringList{"information|Hinweis|Keine Fehler gefunden!"});
        EXPECT_EQ(window->server().RECNO(), start);
        EXPECT_EQ(window->pageNumber(), page);
        expectServerAsBefore(*window);
    }
    selectPage(*window, 3);
    mUi.messages.clear();
    button(*window, "PSHCHECK")->click();
    // The same data now gives an error: only the page from which the button is pressed has
    // changed.
    EXPECT_EQ(boxes(), QStringList{"error|Fehler|Noten im Fach DEUTSCH (schriftlich) unvollständig!"});
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Lang"));
    EXPECT_EQ(window->pageNumber(), 3);
    EXPECT_EQ(window->tabs()->currentWidget(), window->page(3));
    expectServerAsBefore(*window);
}

TEST_F(CheckTest, AnAnnualGapOfALaterCandidateComesBeforeAnExamGap)
{
    completeAnnualMarks();
    // Lang, who comes earlier, still lacks an exam mark. Adler can therefore be reported only if
    // the annual marks of all candidates are gone through before any exam mark.
    change(15, {{QStringLiteral("CH"), 0.0}});  // Adler, last in class order
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 3);
    mUi.messages.clear();
    button(*window, "PSHCHECK")->click();
    EXPECT_EQ(boxes(), QStringList{"error|Fehler|Noten im Fach CHEMIE unvollständig!"});
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Adler"));
    // The run started on page 3; the kind of gap decides the page, not the place where the button
    // was pressed.
    EXPECT_EQ(window->pageNumber(), 1);
    expectServerAsBefore(*window);
}

// The candidates file is replaced by a damaged one while the window is open
// (the window keeps the file it opened): the run cannot read it and ends
// with a message naming the file; the window stays on its start candidate
// with its server as before.
TEST_F(CheckTest, AReadErrorEndsTheRunOnTheStartCandidate)
{
    completeAnnualMarks();
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    selectPage(*window, 3);
    // One step away from the top, so that ending on the first candidate would not pass for staying
    // on the start candidate.
    window->SKIPNEXT();
    const quint32 start = window->server().RECNO();
    ASSERT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));
    // Removing the file and creating a new one under its name leaves the content the window has
    // open untouched; overwriting in place would damage that too.
    ASSERT_TRUE(QFile::remove(candidatesFile()));
    {
        // The inner scope closes the file, so the damaged content is written out before the run
        // begins.
        QFile damaged(candidatesFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("kein dBASE");
    }
    mUi.messages.clear();
    button(*window, "PSHCHECK")->click();
    const QStringList shown = boxes();
    // Has to stop the test when it fails, because shown[0] is read next; the boxes are printed to
    // show what came instead.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("error|Fehler|Die Datei "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("QVPW_HS"), Qt::CaseInsensitive)) << shown[0].toStdString();
    EXPECT_EQ(window->server().RECNO(), start);
    EXPECT_EQ(current(*window, "ZUNAME_S"), QStringLiteral("Nagel"));
    EXPECT_EQ(window->pageNumber(), 3);
    // The same state that expectServerAsBefore() asks for, without the row count of the list.
    EXPECT_FALSE(window->server().hasFilter());
    EXPECT_EQ(window->server().ORDERNAME(), QStringLiteral("KLASSE"));
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("LFOCUS")).toBool());
}

TEST_F(CheckTest, CheckIsDisabledOnTheOtherPages)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    for (int page : {1, 2, 3, 4, 5}) {
        selectPage(*window, page);
        EXPECT_EQ(button(*window, "PSHCHECK")->isEnabled(), page <= 3) << page;
        // isVisibleTo() tells whether the button would be seen if the window were shown, so the
        // answer does not depend on the window itself being visible.
        EXPECT_EQ(button(*window, "PSHMUSISCH")->isVisibleTo(window), page == 5) << page;
    }
    // Called anyway on the overview: nothing happens.
    selectPage(*window, 4);
    mUi.messages.clear();
    // click() does nothing on a disabled button, so the method is called directly: it has to hold
    // back by itself on a page without a check.
    window->PSHCHECK();
    EXPECT_TRUE(boxes().isEmpty());
}

// Abel with only the music subjects bad: Musik, Sport and BK 6, all else 3.
QHash<QString, QVariant> failedByMusic()
{
    QHash<QString, QVariant> f;
    for (const char *field : {"DEUJ", "MATJ", "ENGJ", "TE", "TE_PRAKT"})
        f.insert(QString::fromLatin1(field), 3.0);
    for (const char *field : {"MUS", "BK", "SPO"})
        f.insert(QString::fromLatin1(field), 6.0);
    // The blanks around the word show whether the remark was rewritten: a successful run trims it,
    // a run that fails to save must leave them.
    f.insert(QStringLiteral("BEMERKZEIL"), QStringLiteral(" Wort "));
    return f;
}

TEST_F(CheckTest, MusicRulePassesAndWritesTheOutcomeInOneGo)
{
    change(1, failedByMusic());
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(goTo(*window, "Abel"));
    selectPage(*window, 5);
    // A precondition: for a candidate who has already passed, the rule only reports that no check
    // is needed.
    ASSERT_FALSE(window->server().FIELDGET("BESTANDEN").toBool());
    auto *hint = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTMUSISCH")));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüfen!"));
    mUi.messages.clear();
    // The answer must be in place before the click, because click() returns only after the whole
    // run, question included.
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    const QString line =
        QStringLiteral("Feststellung des Prüfungsergebnisses ohne die Fächer Musik und Sport (HSAPO §13, Abs.5)");
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("question|Abfrage|Es besteht nun")));
    EXPECT_EQ(boxes()[1], QStringLiteral("information|Info|Damit ist die Prüfung BESTANDEN!"));
    // Read back from the file.
    EXPECT_TRUE(stored(1, QStringLiteral("BESTANDEN")).toBool());
    EXPECT_TRUE(stored(1, QStringLiteral("OHNE_MUS")).toBool());
    EXPECT_TRUE(stored(1, QStringLiteral("OHNE_SPO")).toBool());
    // BK is a 6 as well, but leaving out Musik and Sport is enough to pass, so BK still counts and
    // the remark names two subjects only.
    EXPECT_FALSE(stored(1, QStringLiteral("OHNE_BK")).toBool());
    // Status 3 goes with the hint "bestanden"; a check that was carried out but still failed is
    // stored as 2.
    EXPECT_EQ(stored(1, QStringLiteral("STAT_MUS")).toInt(), 3);
    // " Wort " is trimmed and the line follows after a line break, giving "Wort\r\n" and then the
    // sentence.
    EXPECT_EQ(stored(1, QStringLiteral("BEMERKZEIL")).toString(), QStringLiteral("Wort\r\n") + line);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüft -> bestanden!"));
    auto *remarks = qobject_cast<QPlainTextEdit *>(window->pageControl(5, QStringLiteral("BEMERKZEIL")));
    // The text on the page is compared only if the control is a plain text edit; the file has been
    // checked above in either case.
    if (remarks) {
        EXPECT_TRUE(remarks->toPlainText().contains(QStringLiteral("ohne die Fächer Musik und Sport")));
    }
    EXPECT_EQ(window->pageNumber(), 5);

    // Passed now: the rule says so and writes nothing.
    mUi.messages.clear();
    button(*window, "PSHMUSISCH")->click();
    EXPECT_EQ(boxes(), QStringList{"information|Hinweis|Überprüfung nicht notwendig.\r\nPrüfung ist bestanden!"});
}

// Another workstation holds Abel's record while the outcome is written:
// a message names the candidate, and flags, status and remarks stay as they
// were in the file and on the page. Once the record is free, the rule runs
// and writes its outcome.
TEST_F(CheckTest, MusicRuleOnARecordHeldElsewhereWritesNothing)
{
    const int timeout = dbf::filelock::timeoutMs();
    // A short wait of 300 ms lets the attempt on the held record give up soon.
    dbf::filelock::setTimeoutMs(300);
    // The destructor puts the old timeout back on every way out, including a failed ASSERT, which
    // returns from the test early; later tests would otherwise run with the short one.
    struct Restore {
        int timeout;
        ~Restore() { dbf::filelock::setTimeoutMs(timeout); }
    } restore{timeout};
    change(1, failedByMusic());
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(goTo(*window, "Abel"));
    selectPage(*window, 5);
    const int statusBefore = stored(1, QStringLiteral("STAT_MUS")).toInt();

    QProcess other;
    // A second process takes record 1, reports "locked" on its output and keeps the record until
    // its input is closed.
    other.start(QStringLiteral(FIELD_WRITER), {candidatesFile(), QStringLiteral("1"), QStringLiteral("--hold")});
    ASSERT_TRUE(other.waitForStarted(30000));
    // Also ends when the helper has stopped, so that a failed start is reported at once by the
    // next line instead of after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&other] { return other.canReadLine() || other.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked")) << other.readAllStandardError().constData();

    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    const QStringList shown = boxes();
    // The question still comes first: the held record is noticed only when the outcome is to be
    // written.
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("question|Abfrage|Es besteht nun")));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("error|Fehler|Das Ergebnis der Überprüfung beim Prüfling Abel, Anna "
                                                   "konnte nicht gespeichert werden.")))
        << shown[1].toStdString();
    // File and window are both looked at: a partial write would show in the first, values set but
    // never saved in the second.
    for (const char *flag : {"OHNE_MUS", "OHNE_SPO", "OHNE_BK"}) {
        EXPECT_FALSE(stored(1, QString::fromLatin1(flag)).toBool()) << flag;
        EXPECT_FALSE(window->server().FIELDGET(QString::fromLatin1(flag)).toBool()) << flag;
    }
    EXPECT_EQ(stored(1, QStringLiteral("STAT_MUS")).toInt(), statusBefore);
    // The blanks are still there, so not even the trimming of the remark reached the file.
    EXPECT_EQ(stored(1, QStringLiteral("BEMERKZEIL")).toString(), QStringLiteral(" Wort "));
    auto *hint = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTMUSISCH")));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüfen!"));
    EXPECT_FALSE(window->server().FIELDGET("BESTANDEN").toBool());

    // Closing the input lets the helper end and give up the record. Waiting for its end keeps the
    // second run from meeting the lock again.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    // value(1) yields an empty string when there are fewer than two boxes, so the comparison fails
    // without reading past the end.
    EXPECT_EQ(boxes().value(1), QStringLiteral("information|Info|Damit ist die Prüfung BESTANDEN!"));
    EXPECT_TRUE(stored(1, QStringLiteral("OHNE_MUS")).toBool());
    EXPECT_EQ(stored(1, QStringLiteral("STAT_MUS")).toInt(), 3);
}

TEST_F(CheckTest, MusicRuleStillFailedRecordsTheCheckAndResetClearsIt)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(goTo(*window, "Mürz"));
    const quint32 recno = window->server().RECNO();
    selectPage(*window, 5);
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    ASSERT_EQ(boxes().size(), 2);
    // The fixture marks are used unchanged: leaving subjects out does not help here. No subject
    // flag is set, but status 2 records that the check took place.
    EXPECT_EQ(boxes()[1], QStringLiteral("information|Info|Auch damit ist die Prüfung NICHT BESTANDEN!"));
    EXPECT_FALSE(stored(recno, QStringLiteral("BESTANDEN")).toBool());
    EXPECT_FALSE(stored(recno, QStringLiteral("OHNE_MUS")).toBool());
    EXPECT_FALSE(stored(recno, QStringLiteral("OHNE_SPO")).toBool());
    EXPECT_FALSE(stored(recno, QStringLiteral("OHNE_BK")).toBool());
    EXPECT_EQ(stored(recno, QStringLiteral("STAT_MUS")).toInt(), 2);
    auto *hint = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTMUSISCH")));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüft -> NICHT bestanden!"));

    // Once more: already carried out; the reset clears the status.
    mUi.messages.clear();
    // The one Yes is for the question about the reset; the boxes before and after it are mere
    // notes.
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    EXPECT_EQ(boxes(), (QStringList{"information|Hinweis|Überprüfung wurde bereits durchgeführt.",
                                    "question|Abfrage|Soll die Überprüfung zurückgesetzt werden, damit diese noch "
                                    "einmal durchgeführt werden kann?",
                                    "information|Info|Sie können nun die Überprüfung noch einmal durchführen."}));
    // Reset and recomputed on the result page: the check is due again.
    EXPECT_LE(stored(recno, QStringLiteral("STAT_MUS")).toInt(), 1);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüfen!"));

    // No to the question leaves the record as it was.
    QFile file(candidatesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole file byte by byte also catches changes to other fields, other records or
    // the header.
    const QByteArray before = file.readAll();
    file.close();
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::No};
    button(*window, "PSHMUSISCH")->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("question|Abfrage|")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(CheckTest, RemarksTypedJustBeforeTheMusicRuleAreKept)
{
    change(1, failedByMusic());
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(goTo(*window, "Abel"));
    selectPage(*window, 5);
    auto *remarks = window->pageControl(5, QStringLiteral("BEMERKZEIL"));
    ASSERT_NE(remarks, nullptr);
    // The typed text is still pending when the button is clicked, since click() leaves the focus
    // in the remarks. It has to be stored before the rule adds its line, or one of the two would
    // be lost.
    remarks->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(remarks, QStringLiteral("Neu"));
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    button(*window, "PSHMUSISCH")->click();
    ASSERT_EQ(boxes().size(), 2);
    const QString stored1 = stored(1, QStringLiteral("BEMERKZEIL")).toString();
    // Only "contains", because the cursor position decides where "Neu" lands; the rule's sentence,
    // however, must stand at the very end.
    EXPECT_TRUE(stored1.contains(QStringLiteral("Neu"))) << stored1.toStdString();
    EXPECT_TRUE(stored1.endsWith(QStringLiteral("(HSAPO §13, Abs.5)"))) << stored1.toStdString();
}

} // namespace
