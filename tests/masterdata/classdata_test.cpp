/*
 * Checks the operations that change many candidates at once: renumbering or clearing exam numbers,
 * spreading a class teacher over a class, and deleting everything. Each test fills real tables in
 * a temporary folder, queues the user's answer in a RecordingUserInterface, runs the operation and
 * then reads the files and the recorded messages. With no answer queued, the question counts as
 * declined. Where the result must be seen in the file itself, a separate server reads it, which
 * leaves the position and order of the tested server alone.
 */
#include "masterdata/classdata.h"

#include "candidatetables.h"
#include "domain/candidateorder.h"
#include "maintenance/errorhandler.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using masterdata::ExamNumberMode;

// Classes of 20, 22 and 18 candidates, appended out of order with both sexes.
class ExamNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.create(data::qvpwHsSchema()));
        dbf::DBSERVER fill(mFolder.candidates());
        const struct {
            const char *klasse;
            // Class 9c takes records 1 to 18, 9a 19 to 38 and 9b 39 to 60, so record order differs
            // from class order.
            int size;
        } classes[] = {{"9c", 18}, {"9a", 20}, {"9b", 22}};
        for (const auto &c : classes) {
            for (int i = 0; i < c.size; ++i) {
                EXPECT_TRUE(fill.APPEND());
                fill.FIELDPUT(QStringLiteral("KLASSE"), QString::fromLatin1(c.klasse));
                // Surnames run against the sexes so that the two orders differ.
                fill.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("N%1").arg(99 - i, 2, 10, QLatin1Char('0')));
                fill.FIELDPUT(QStringLiteral("GESCHLECHT"), i % 2 ? QStringLiteral("w") : QStringLiteral("m"));
                // Every candidate starts with 5, which makes an untouched file easy to tell from a
                // renumbered or a cleared one.
                fill.FIELDPUT(QStringLiteral("PRNR"), 5);
            }
        }
        fill.CLOSE();
        mServer = std::make_unique<dbf::DBSERVER>(mFolder.candidates());
        // Record 30 is the twelfth candidate of 9a, well away from either end of the file.
        ASSERT_TRUE(mServer->GOTO(30));
    }

    // The exam numbers in the given list order.
    QList<int> numbersInOrder(const char *tag)
    {
        QList<int> numbers;
        // A server of its own does the reading, so mServer keeps its current record and its order.
        dbf::DBSERVER reader(mFolder.candidates(), true, true);
        reader.SETORDER(QString::fromLatin1(tag));
        for (bool ok = reader.GOTOP(); ok && !reader.ISEOF(); ok = reader.SKIP(1))
            numbers.append(reader.FIELDGET(QStringLiteral("PRNR")).toInt());
        return numbers;
    }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
};

TEST_F(ExamNumbers, RenumberFollowsTheListOrderAcrossClasses)
{
    QList<int> oneToSixty;
    for (int i = 1; i <= 60; ++i)
        oneToSixty.append(i);
    // The order of the two passes matters: "1" comes last and leaves the numbers following KLASSE,
    // which is why the ALPHA reading after the loop must no longer run from 1 to 60.
    for (const char *datsort : {"2", "1"}) {
        ASSERT_TRUE(domain::selectCandidateOrder(*mServer, QString::fromLatin1(datsort)));
        // Moves off the start of the list, so that finding number 1 under the server afterwards
        // shows that the renumbering moved it there.
        ASSERT_TRUE(mServer->GOTO(30));
        // Set anew in each pass, because each call asks its question again.
        mUi.answers = {UserInterface::Answer::Yes};
        EXPECT_EQ(masterdata::changeExamNumbers(*mServer, ExamNumberMode::Renumber, QString::fromLatin1(datsort)), 60);
        const char *tag = QByteArray(datsort) == "2" ? "ALPHA" : "KLASSE";
        EXPECT_EQ(numbersInOrder(tag), oneToSixty) << tag;
        EXPECT_EQ(mServer->FIELDGET(QStringLiteral("PRNR")).toInt(), 1);  // the first of the list is current
        EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Sollen die Prüfungsnummer neu vergeben werden?"));
    }
    // The two orders give different numbers within a class.
    EXPECT_NE(numbersInOrder("ALPHA"), oneToSixty);
}

TEST_F(ExamNumbers, ClearAnswerNoAndModeZero)
{
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_EQ(masterdata::changeExamNumbers(*mServer, ExamNumberMode::Clear, QStringLiteral("1")), 0);
    // All 60 numbers are still 5: declining writes nothing, and the current record stays at 30.
    EXPECT_EQ(numbersInOrder("KLASSE"), QList<int>(60, 5));
    EXPECT_EQ(mServer->RECNO(), 30u);
    EXPECT_EQ(masterdata::changeExamNumbers(*mServer, ExamNumberMode::None, QStringLiteral("1")), 0);
    // Still the single message from the declined call, so mode None returns without asking.
    EXPECT_EQ(mUi.messages.size(), 1);
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_EQ(masterdata::changeExamNumbers(*mServer, ExamNumberMode::Clear, QStringLiteral("1")), 60);
    EXPECT_EQ(numbersInOrder("KLASSE"), QList<int>(60, 0));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Sollen die Prüfungsnummer gelöscht werden?"));
}

TEST(ExamNumbersLimit, AThousandCandidatesAreRefusedWithNothingWritten)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    ASSERT_TRUE(folder.create(data::qvpwHsSchema()));
    {
        dbf::DBSERVER fill(folder.candidates());
        for (int i = 0; i < 1000; ++i) {
            EXPECT_TRUE(fill.APPEND());
            fill.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9a"));
            fill.FIELDPUT(QStringLiteral("PRNR"), 7);
        }
        fill.CLOSE();
    }
    dbf::DBSERVER server(folder.candidates());
    // Yes is queued so that the result 0 comes from the limit and not from a declined question.
    ui.answers = {UserInterface::Answer::Yes};
    EXPECT_EQ(masterdata::changeExamNumbers(server, ExamNumberMode::Renumber, QStringLiteral("1")), 0);
    EXPECT_EQ(ui.messages.last().kind, QStringLiteral("warning"));
    EXPECT_EQ(ui.messages.last().text, masterdata::tooManyCandidatesMessage(1000));
    // All 1000 records still hold 7, so the refusal leaves no partly renumbered list behind.
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "PRNR"), QStringList(1000, QStringLiteral("7")));
}

TEST(ClassTeacher, ReachesTheClassAndItsEntryInKlassen)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    // The class names test the comparison: "9a" and "9a " are the same class once trailing blanks
    // are ignored, while "9ab" and "9" only share a beginning with it.
    ASSERT_TRUE(folder.candidatesWith({{"9a", "A", "a"}, {"9ab", "B", "b"}, {"9a ", "C", "c"}, {"9", "D", "d"}}));
    ASSERT_TRUE(folder.classesWith({{"9a ", 1}, {"9ab", 2}, {"9", 3}}));
    dbf::DBSERVER server(folder.candidates());
    ASSERT_TRUE(server.GOTO(3));
    const QString teacher = QStringLiteral("Frau Özdemir-Weiß, Dr. Johanna Maria Theresia");  // 46: cut to 30
    // Only the current record, number 3, gets the name here; spreading it to the others is the job
    // of the call below.
    server.FIELDPUT(QStringLiteral("KL_LEHRER"), teacher);
    // The count is 2 for records 1 and 3, so the record that supplied the name is included.
    EXPECT_EQ(masterdata::spreadClassTeacher(server, folder.folder()), 2);
    // The first 30 characters are "Frau Özdemir-Weiß, Dr. Johanna", and this shortened form is
    // expected in both tables and in the message.
    const QString stored = teacher.left(30);
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "KL_LEHRER"),
              QStringList({stored.trimmed(), QString(), stored.trimmed(), QString()}));
    EXPECT_EQ(folder.column(QStringLiteral("Klassen.dbf"), "KL_LEHRER1"), QStringList({stored.trimmed(), "", ""}));
    // classesWith gives each class the teacher id 77; the entry that receives a new name has its
    // id set to 0, the others keep theirs.
    EXPECT_EQ(folder.column(QStringLiteral("Klassen.dbf"), "LEHRER1_ID"), QStringList({"0", "77", "77"}));
    EXPECT_EQ(server.RECNO(), 3u);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Info"));
    EXPECT_EQ(ui.messages[0].text, stored.trimmed() + QStringLiteral(" wurde als Klassenlehrer/in eingetragen."));
}

TEST(ClassTeacher, AClassMissingFromKlassenStillReachesItsCandidates)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    // The apostrophe makes this a different class from the "9a" in Klassen.dbf, and it must not
    // upset the comparison of class names.
    ASSERT_TRUE(folder.candidatesWith({{"9'a", "A", "a"}, {"9'a", "B", "b"}}));
    ASSERT_TRUE(folder.classesWith({{"9a", 1}}));
    dbf::DBSERVER server(folder.candidates());
    server.FIELDPUT(QStringLiteral("KL_LEHRER"), QStringLiteral("Herr Jäger"));
    // Both candidates are reached although no class entry matches; the entry for 9a stays without
    // a teacher and the message still appears once.
    EXPECT_EQ(masterdata::spreadClassTeacher(server, folder.folder()), 2);
    EXPECT_EQ(folder.column(QStringLiteral("Klassen.dbf"), "KL_LEHRER1"), QStringList({""}));
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST(DeleteAll, NoIsTheDefaultAndKeepsEveryCandidate)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "A", "a"}, {"9b", "B", "b"}}));
    dbf::DBSERVER server(folder.candidates());
    // No answer has been queued at this point, so the question falls back to its default.
    EXPECT_FALSE(masterdata::DATENLOESCHEN(server));  // the default answer
    EXPECT_EQ(server.visibleCount(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Wollen Sie die vorhandenen Daten tatsächlich löschen?"));
    ui.answers = {UserInterface::Answer::Yes};
    EXPECT_TRUE(masterdata::DATENLOESCHEN(server));
    EXPECT_EQ(server.visibleCount(), 0u);
}

// A candidates file that can only be read (a share that became read-only):
// the deletion, once confirmed, is refused and said through the error
// handler's box, and every candidate stays.
TEST(DeleteAll, ARefusedDeletionIsSaid)
{
    class Presenter : public ErrorPresenter {
    public:
        unsigned showErrorDialog(const QString &text, const QStringList &, const QString &, bool, bool, bool) override
        {
            // Keeps the text for the checks below, where the box would otherwise wait for a user.
            texts << text;
            return 1;  // "Ignorieren"
        }
        void warningSound() override {}
        QStringList texts;
    } presenter;
    QTemporaryDir logs;
    ErrorHandler::setLogFolder(logs.path());
    ErrorHandler::setPresenter(&presenter);
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "A", "a"}, {"9b", "B", "b"}}));
    {
        // The same arguments as the reading servers use elsewhere: the file is opened for reading
        // only, so the deletion fails after the Yes.
        dbf::DBSERVER server(folder.candidates(), true, true);
        ui.answers = {UserInterface::Answer::Yes};
        EXPECT_FALSE(masterdata::DATENLOESCHEN(server));
    }
    // The presenter is a local object, so the handler must let go of it before the test ends; this
    // stands ahead of the ASSERT below, which can leave the function early.
    ErrorHandler::setPresenter(nullptr);
    ErrorHandler::setLogFolder(QString());
    ASSERT_EQ(presenter.texts.size(), 1);
    EXPECT_TRUE(presenter.texts[0].contains(QStringLiteral("Die vorhandenen Daten wurden NICHT gelöscht.")))
        << presenter.texts[0].toStdString();
    // Opens the file afresh, so the count comes from the disk and not from the server that was
    // refused.
    EXPECT_EQ(dbf::DBSERVER(folder.candidates(), true, true).visibleCount(), 2u);
}

} // namespace
