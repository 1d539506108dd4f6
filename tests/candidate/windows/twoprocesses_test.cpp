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
