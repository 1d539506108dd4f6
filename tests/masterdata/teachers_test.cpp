/*
 * Checks adding, deleting and discarding teachers through TeacherEntries on a real Lehrer.dbf in a
 * test folder. The fixture writes two teachers, opens the table in its LEHRER order and stands on
 * the first. TeacherEntries is given only the server: it works on that server's current record,
 * and its boxes arrive in mUi, which also supplies the answers. Barcodes come from a counter in
 * the folder that starts at 41.
 */
#include "masterdata/teachers.h"

#include "candidatetables.h"
#include "platform/dbf/filelock.h"
#include "recordinguserinterface.h"
#include "tablelockerprocess.h"

#include <gtest/gtest.h>

namespace {

// Maier is written first and so is record 1, but LEHRER order puts Adler on top. GOTOP therefore
// lands on Adler, and one SKIP leads to Maier.
class TeacherEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.create(data::lehrerSchema()));
        ASSERT_TRUE(mFolder.counterAt(41));
        {
            // Filled through a server of its own that is closed again before mServer opens the
            // same file.
            dbf::DBSERVER fill(mFolder.path(QStringLiteral("Lehrer.dbf")));
            for (const char *name : {"Maier", "Adler"}) {
                fill.APPEND();
                fill.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(name));
                // The trailing blanks are there on purpose: the delete question must show "Eva
                // Maier" with a single blank between the names.
                fill.FIELDPUT(QStringLiteral("VORNAME"), QStringLiteral("Eva  "));
            }
            fill.CLOSE();
        }
        mServer = std::make_unique<dbf::DBSERVER>(mFolder.path(QStringLiteral("Lehrer.dbf")));
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("LEHRER")));
        ASSERT_TRUE(mServer->GOTOP());
    }
    // Reads the record mServer stands on, so the result changes with each move, add or delete.
    QString current(const char *field) const { return mServer->FIELDGET(QString::fromLatin1(field)).toString().trimmed(); }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    // Declared after mFolder and so destroyed before it: the open table goes first, then the
    // folder that holds its file.
    std::unique_ptr<dbf::DBSERVER> mServer;
};

TEST_F(TeacherEntries, AddGivesTheNextBarcodesAtTheTop)
{
    masterdata::TeacherEntries entries(*mServer);
    ASSERT_TRUE(entries.add());
    // Counter 41 plus one, padded with zeros to seven digits. The new record is also the current
    // one afterwards.
    EXPECT_EQ(current("BARCODE"), QStringLiteral("0000042"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Information"));
    EXPECT_EQ(mUi.messages.last().text, masterdata::teacherAddedMessage());
    ASSERT_TRUE(entries.add());
    EXPECT_EQ(current("ZUNAME"), QString());
    EXPECT_EQ(mFolder.counter(), 43);
    // The column is in record order: the two teachers from the fixture keep their empty barcodes,
    // the added ones follow as records 3 and 4.
    EXPECT_EQ(mFolder.column(QStringLiteral("Lehrer.dbf"), "BARCODE"),
              QStringList({"", "", "0000042", "0000043"}));
}

TEST_F(TeacherEntries, DeleteQuestionAndAnswers)
{
    masterdata::TeacherEntries entries(*mServer);
    ASSERT_TRUE(mServer->SKIP(1));  // Maier
    // No answer is queued here, and the question then counts as refused.
    EXPECT_FALSE(entries.removeCurrent());
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Soll die Lehrkraft \r\nEva Maier\r\ntatsächlich gelöscht werden?"));
    EXPECT_EQ(mUi.messages[1].text, QStringLiteral("Lehrkraft wurde NICHT gelöscht!"));
    EXPECT_EQ(current("ZUNAME"), QStringLiteral("Maier"));
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_TRUE(entries.removeCurrent());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Lehrkraft wurde gelöscht!"));
    // After the delete the server must not stay on the removed record; it stands on Adler, the one
    // teacher left.
    EXPECT_EQ(mServer->visibleCount(), 1u);
    EXPECT_EQ(current("ZUNAME"), QStringLiteral("Adler"));
}

// With the record held by another workstation the delete is refused: the box
// names the file, "gelöscht" is not said, the teacher stays. Once free, the
// same delete goes through.
TEST_F(TeacherEntries, ADeleteRefusedElsewhereIsSaidAndKeepsTheTeacher)
{
    // The timeout is set through free functions and not on the server, so the old value is kept
    // here and put back at the end for the tests that follow.
    const int oldTimeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(150);
    masterdata::TeacherEntries entries(*mServer);
    ASSERT_TRUE(mServer->SKIP(1));  // Maier, record 1
    ASSERT_EQ(mServer->RECNO(), 1u);
    {
        // Holds record 1 from a separate process for as long as this block lasts. Leaving the
        // block ends the hold, which the second delete below depends on.
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), mFolder.path(QStringLiteral("Lehrer.dbf")),
                                 QStringLiteral("1"));
        ASSERT_TRUE(other.holding());
        mUi.answers = {UserInterface::Answer::Yes};
        EXPECT_FALSE(entries.removeCurrent());
        EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("warning"));
        EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Datei Lehrer.dbf wird gerade an einem anderen "
                                                          "Arbeitsplatz bearbeitet.\r\nLehrkraft wurde NICHT gelöscht!"));
        EXPECT_EQ(mServer->visibleCount(), 2u);
        EXPECT_EQ(current("ZUNAME"), QStringLiteral("Maier"));
    }
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_TRUE(entries.removeCurrent());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Lehrkraft wurde gelöscht!"));
    EXPECT_EQ(mServer->visibleCount(), 1u);
    dbf::filelock::setTimeoutMs(oldTimeout);
}

TEST_F(TeacherEntries, EmptyAddedEntriesGoOnClosing)
{
    masterdata::TeacherEntries entries(*mServer);
    ASSERT_TRUE(entries.add());
    ASSERT_TRUE(entries.add());
    mServer->FIELDPUT(QStringLiteral("VORNAME"), QStringLiteral("Neu"));  // the top one gets a name
    // Two entries were added and one got a first name, so one empty entry goes. The two teachers
    // from the fixture and the named entry remain, which makes three.
    EXPECT_EQ(entries.discardEmptyAdded(), 1);
    EXPECT_EQ(mServer->visibleCount(), 3u);
    EXPECT_EQ(mFolder.counter(), 43);  // their numbers are not given again
}

} // namespace
