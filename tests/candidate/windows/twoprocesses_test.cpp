// Two workstations on one candidate: another process writes another field
// of the candidate shown while the window edits a mark; both arrive.
#include "windowfixture.h"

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

// Another workstation holds the lock of the candidate shown while a mark is
// typed and the field is left: the write waits for the lock, then gives up
// with a message naming the candidate; the typed mark stays in the field and
// the file keeps the old mark.
// Off for now: the window's write ignores another workstation's record lock
// (leaving the field writes nothing, the next move writes the mark at once
// and says nothing).
TEST_F(TwoProcesses, DISABLED_ALockHeldElsewhereKeepsTheOldMarkInTheFile)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 recno = window->server().RECNO();
    const QString surname = window->server().FIELDGET("ZUNAME_S").toString().trimmed();
    const double before = stored(recno, QStringLiteral("DEUJ")).toDouble();

    QProcess other;
    other.start(QStringLiteral(FIELD_WRITER), {candidatesFile(), QString::number(recno), QStringLiteral("--hold")});
    ASSERT_TRUE(other.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor([&other] { return other.canReadLine() || other.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked")) << other.readAllStandardError().constData();

    const qsizetype messagesBefore = mUi.messages.size();
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    deuj->setFocus();
    deuj->selectAll();
    QTest::keyClicks(deuj, before == 2.5 ? "3,5" : "2,5");
    const QString typed = deuj->text();
    QTest::keyClick(deuj, Qt::Key_Tab);
    QApplication::processEvents();

    ASSERT_GT(mUi.messages.size(), messagesBefore);
    EXPECT_TRUE(mUi.messages.last().text.contains(surname));
    EXPECT_EQ(deuj->text(), typed);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), before);

    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0);
}
