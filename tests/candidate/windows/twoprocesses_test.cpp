// Two workstations on one candidate: another process writes another field
// of the candidate shown while the window edits a mark, and both arrive; or
// it holds the record while the window wants to write it, and the window
// reports that and keeps what was typed.
#include "windowfixture.h"

#include "platform/dbf/filelock.h"

#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace windowtest;

namespace {

class TwoProcesses : public CandidateWindowTest {};

} // namespace

TEST_F(TwoProcesses, AnotherWorkstationsFieldAndTheTypedMarkBothArrive)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 recno = window->server().RECNO();
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    deuj->setFocus();
    deuj->selectAll();
    QTest::keyClicks(deuj, "1,5");

    // The other workstation writes the class teacher while the mark is typed.
    QProcess other;
    other.start(QStringLiteral(FIELD_WRITER),
                {candidatesFile(), QString::number(recno), QStringLiteral("KL_LEHRER"), QStringLiteral("Herr Winter")});
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();

    // The window leaves the candidate: its mark and the other field are in the file.
    window->SKIPNEXT();
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), 1.5);
    EXPECT_EQ(stored(recno, QStringLiteral("KL_LEHRER")).toString().trimmed(), QStringLiteral("Herr Winter"));
    // Back on the candidate, the window shows both.
    window->SKIPPREVIOUS();
    EXPECT_EQ(qobject_cast<QLineEdit *>(window->control(QStringLiteral("KL_LEHRER")))->text().trimmed(),
              QStringLiteral("Herr Winter"));
    EXPECT_EQ(deuj->text(), QStringLiteral("1,5"));
}

// Another workstation is in the middle of writing the candidate shown (it
// holds the record's write lock) while a mark is typed and the field is
// left. The window's write waits for the lock, then gives up with a message
// naming the candidate: the window stays on the candidate with the typed mark
// in the field, and the file keeps the old mark. Closing is refused the same
// way. Once the lock is free, the next move writes the mark.
TEST_F(TwoProcesses, ALockHeldElsewhereKeepsTheOldMarkInTheFile)
{
    const int timeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(300);
    struct Restore {
        int timeout;
        ~Restore() { dbf::filelock::setTimeoutMs(timeout); }
    } restore{timeout};

    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 recno = window->server().RECNO();
    const QString surname = window->server().FIELDGET("ZUNAME_S").toString().trimmed();
    const QVariant before = stored(recno, QStringLiteral("DEUJ"));
    const QString beforeKlLehrer = stored(recno, QStringLiteral("KL_LEHRER")).toString();

    QProcess other;
    other.start(QStringLiteral(FIELD_WRITER), {candidatesFile(), QString::number(recno), QStringLiteral("--hold")});
    ASSERT_TRUE(other.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor([&other] { return other.canReadLine() || other.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked")) << other.readAllStandardError().constData();

    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    deuj->setFocus();
    deuj->selectAll();
    QTest::keyClicks(deuj, before.toDouble() == 2.5 ? "3,5" : "2,5");
    const QString typed = deuj->text();
    QTest::keyClick(deuj, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), deuj);

    // F7: the write waits for the lock, then fails.
    mUi.messages.clear();
    QElapsedTimer waited;
    waited.start();
    window->SKIPNEXT();
    EXPECT_GE(waited.elapsed(), 300);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("error"));
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Die Eingaben beim Prüfling %1,").arg(surname)))
        << mUi.messages.last().text.toStdString();
    EXPECT_EQ(window->server().RECNO(), recno);
    EXPECT_EQ(window->server().FIELDGET("ZUNAME_S").toString().trimmed(), surname);
    EXPECT_EQ(deuj->text(), typed);
    EXPECT_EQ(stored(recno, QStringLiteral("DEUJ")), before);
    EXPECT_EQ(stored(recno, QStringLiteral("KL_LEHRER")).toString(), beforeKlLehrer);

    // A click on another candidate of the list, the jump to the next class
    // and a search keystroke wait and fail the same way; the list stays on
    // the candidate shown.
    BBROWSER *list = window->list();
    const int row = list->serverModel()->rowOf(recno);
    const int otherRow = row == 0 ? 1 : 0;
    mUi.messages.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(otherRow, 1)).center());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages.last().text.contains(surname));
    EXPECT_EQ(window->server().RECNO(), recno);
    EXPECT_EQ(list->currentIndex().row(), row);
    EXPECT_EQ(deuj->text(), typed);
    mUi.messages.clear();
    window->SLEBUTTONUP(window->control(QStringLiteral("KLASSE")), false);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(window->server().RECNO(), recno);
    mUi.messages.clear();
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    search->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(search, Qt::Key_Z);
    ASSERT_FALSE(mUi.messages.isEmpty());
    for (const auto &message : mUi.messages)
        EXPECT_TRUE(message.text.contains(surname));
    EXPECT_EQ(window->server().RECNO(), recno);
    EXPECT_EQ(deuj->text(), typed);
    EXPECT_EQ(stored(recno, QStringLiteral("DEUJ")), before);

    // Closing cannot write either: the window stays open with the mark.
    mUi.messages.clear();
    EXPECT_FALSE(window->close());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages.last().text.contains(surname));
    EXPECT_TRUE(window->server().USED());
    EXPECT_EQ(deuj->text(), typed);
    EXPECT_EQ(stored(recno, QStringLiteral("DEUJ")), before);

    // The other workstation is done: the next move writes the mark.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0);
    mUi.messages.clear();
    window->SKIPNEXT();
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_NE(window->server().RECNO(), recno);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), QString(typed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
}
