// Two workstations on one candidate: another process writes another field
// of the candidate shown while the window edits a mark, and both arrive; or
// it holds the record while the window wants to write it, and the window
// reports that and keeps what was typed.
#include "windowfixture.h"

#include "domain/inifilevalues.h"
#include "platform/dbf/filelock.h"
#include "storedresults.h"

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

namespace {

// Every field of every record but skip, as the file holds it.
QStringList recordsBut(const QString &table, quint32 skip)
{
    QStringList records;
    dbf::DBSERVER server(table, true, true);
    for (quint32 recno = 1; recno <= server.RECCOUNT(); ++recno) {
        if (recno == skip)
            continue;
        server.GOTO(recno);
        QStringList fields{server.DELETED() ? QStringLiteral("*") : QStringLiteral(" ")};
        for (int i = 1; i <= server.FCOUNT(); ++i)
            fields << server.FIELDGET(i).toString();
        records << fields.join(QLatin1Char('|'));
    }
    return records;
}

void runOther(const QStringList &arguments)
{
    QProcess other;
    other.start(QStringLiteral(FIELD_WRITER), arguments);
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
}

const QString kDeletedElsewhere = QStringLiteral(
    "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die Änderung wurde nicht gespeichert.");

} // namespace

// The other workstation deletes the candidate shown ("Daten löschen", an
// import that replaces the candidates) while a mark is typed. Leaving the
// candidate (F7) and closing the window are refused with the message: the
// deleted record takes nothing, the window goes on, and every other record
// is as it was.
TEST_F(TwoProcesses, ASaveIntoACandidateDeletedElsewhereIsRefusedWithTheMessage)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const QPointer<DTAFENSTER> alive(window);
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    const struct {
        const char *way;
        std::function<void()> leave;
    } ways[] = {
        {"F7", [window] { window->SKIPNEXT(); }},
        {"Schließen", [window] { window->PSHCLOSE(); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        const quint32 recno = window->server().RECNO();
        const QVariant before = stored(recno, QStringLiteral("DEUJ"));
        deuj->setFocus();
        deuj->selectAll();
        QTest::keyClicks(deuj, before.toDouble() == 1.5 ? "2,5" : "1,5");
        QTest::keyClick(deuj, Qt::Key_Tab);
        const QStringList others = recordsBut(candidatesFile(), recno);
        runOther({candidatesFile(), QString::number(recno), QStringLiteral("--delete")});

        mUi.messages.clear();
        w.leave();
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages.last().text, kDeletedElsewhere);
        dbf::DBSERVER check(candidatesFile(), true, true);
        ASSERT_TRUE(check.GOTO(recno));
        EXPECT_TRUE(check.DELETED());
        EXPECT_EQ(check.FIELDGET(QStringLiteral("DEUJ")), before);
        EXPECT_EQ(recordsBut(candidatesFile(), recno), others);
    }
    // The window went on after F7 and closed after "Schließen".
    EXPECT_TRUE(!alive || !alive->server().USED());
}

// The other workstation stores the written German mark of the candidate
// shown while the window's user types the year's mark: both marks arrive,
// and the results stored with them are computed from both, never from the
// written mark the window read first.
TEST_F(TwoProcesses, ResultsAreStoredWithTheMarksTheyComeFrom)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    const quint32 recno = window->server().RECNO();
    auto *deuj = qobject_cast<QLineEdit *>(window->pageControl(1, QStringLiteral("DEUJ")));
    deuj->setFocus();
    deuj->selectAll();
    QTest::keyClicks(deuj, "2,0");
    QTest::keyClick(deuj, Qt::Key_Tab);
    const double written = stored(recno, QStringLiteral("DEUS")).toDouble() == 4.0 ? 1.0 : 4.0;
    runOther({candidatesFile(), QString::number(recno), QStringLiteral("DEUS"), QString::number(written)});

    mUi.messages.clear();
    window->SKIPNEXT();
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_NE(window->server().RECNO(), recno);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUJ")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(stored(recno, QStringLiteral("DEUS")).toDouble(), written);
    EXPECT_EQ(storedresults::disagreeing(candidatesFile(), recno, domain::dataFolderSettings()), "");
}
