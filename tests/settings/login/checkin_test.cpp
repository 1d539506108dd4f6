/*
 * Tests the sign-on and sign-off of a workstation against a real QVHSUser.dbf in a temporary
 * folder. Tests that need the table write their starting records with createTable, let CheckIn or
 * ABMELDUNG work on the file, then read it back through rows, so they judge what was stored and
 * not what an object remembers. For the sign-off, FakeExit supplies the settings and counts the
 * backup and encryption steps, while mUi supplies the answers and records the questions.
 */
#include "data/checkin.h"
#include "settings/checkin.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One record of the table, filled by position in the tests: {"PC07_anna", false, true} is a
// checked-out entry marked deleted. Leaving out the third value gives a live record.
struct Row {
    QString user;
    bool checkedIn;
    bool deleted = false;
};

class CheckInTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    QString table() const { return QDir(mFolder.path()).filePath(QStringLiteral("QVHSUser.dbf")); }
    // Records are appended in list order, so list index 0 becomes record 1. The table is closed at
    // the end, before the code under test opens it by its path. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void createTable(const QList<Row> &rows)
    {
        ASSERT_FALSE(dbf::TableFile::create(table(), {{QStringLiteral("USER"), 'C', 100, 0},
                                                      {QStringLiteral("CHECKED_IN"), 'L', 1, 0}})
                         .failed());
        dbf::DBSERVER server(table());
        for (const Row &row : rows) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT("USER", row.user);
            server.FIELDPUT("CHECKED_IN", row.checkedIn);
            if (row.deleted) {
                EXPECT_TRUE(server.DELETE());
            }
        }
        server.CLOSE();
    }
    // Opens the table anew on each call and walks it by record number, so deleted records are
    // listed too, with their mark. Names come back without their padding blanks.
    QList<Row> rows()
    {
        QList<Row> list;
        dbf::DBSERVER server(table());
        for (quint32 r = 1; r <= server.RECCOUNT(); ++r) {
            server.GOTO(r);
            list.append({server.FIELDGET("USER").toString().trimmed(), server.FIELDGET("CHECKED_IN").toBool(),
                         server.DELETED()});
        }
        return list;
    }

    QTemporaryDir mFolder;
    // ABMELDUNG isn't handed this object, yet its questions arrive here.
    RecordingUserInterface mUi;
};

// Stands in for the program's exit steps. With the defaults a backup can be made, setting 0 lets
// the question appear, and encryption is off; each test changes only what it is about.
class FakeExit : public ExitSteps {
public:
    bool backupAvailable() override { return available; }
    int backupSetting() override { return backup; }
    void runBackup() override { ++backups; }
    bool available = true;
    bool encryptionSwitchedOn() override { return encryption; }
    void encryptDataFiles() override { ++encryptions; }
    int backup = 0;
    bool encryption = false;
    int backups = 0;
    int encryptions = 0;
};

} // namespace

TEST_F(CheckInTest, FirstStartAppendsOneEntry)
{
    createTable({{"PC01_bernd", true}});
    ASSERT_TRUE(CheckIn(mFolder.path(), QStringLiteral("PC07_anna")).ANMELDUNG());
    const QList<Row> list = rows();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].user, QStringLiteral("PC07_anna"));
    EXPECT_TRUE(list[1].checkedIn);
    // value_or(-1) keeps a count that could not be made apart from a real count of 0.
    EXPECT_EQ(data::countCheckedIn(mFolder.path()).value_or(-1), 2);
}

TEST_F(CheckInTest, DuplicatesAndTrailingBlanksMatch)
{
    // Records 1 and 3 name the same workstation, so sign-on and sign-off must change both and
    // leave record 2 alone.
    createTable({{"PC07_anna   ", false}, {"PC01_bernd", false}, {"PC07_anna", false}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    ASSERT_TRUE(checkIn.ANMELDUNG());
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(rows()[0].checkedIn);
    EXPECT_FALSE(rows()[1].checkedIn);
    EXPECT_TRUE(rows()[2].checkedIn);
    EXPECT_EQ(checkIn.checkOut(), 0);
    EXPECT_FALSE(rows()[0].checkedIn);
    EXPECT_FALSE(rows()[2].checkedIn);
}

TEST_F(CheckInTest, OwnDeletedEntryIsReplacedAndCounted)
{
    createTable({{"PC07_anna", false, true}});
    ASSERT_TRUE(CheckIn(mFolder.path(), QStringLiteral("PC07_anna")).ANMELDUNG());
    const QList<Row> list = rows();
    ASSERT_EQ(list.size(), 2);
    // The deleted record stays deleted and a new one is appended behind it, so two records exist
    // but only one counts.
    EXPECT_TRUE(list[0].deleted);
    EXPECT_FALSE(list[1].deleted);
    EXPECT_TRUE(list[1].checkedIn);
    // Backup and restore see this workstation alone.
    EXPECT_EQ(data::countCheckedIn(mFolder.path()).value_or(-1), 1);
}

TEST_F(CheckInTest, DeletedCheckedInEntriesOfOthersDoNotCount)
{
    createTable({{"PC01_bernd", true, true}, {"PC07_anna", true}});
    EXPECT_EQ(data::countCheckedIn(mFolder.path()).value_or(-1), 1);
}

TEST_F(CheckInTest, MissingTableCountsZeroAndCheckInReportsTheError)
{
    // No table is created here: counting takes that as nobody checked in, while signing on fails
    // and keeps the reason.
    EXPECT_EQ(data::countCheckedIn(mFolder.path()).value_or(-1), 0);
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    EXPECT_FALSE(checkIn.ANMELDUNG());
    ASSERT_TRUE(checkIn.lastError().has_value());
    EXPECT_EQ(checkIn.lastError()->kind, dbf::ErrorKind::MissingTable);
}

TEST_F(CheckInTest, AloneAtTheEndOffersBackupAndEncrypts)
{
    createTable({{"PC07_anna", true}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    FakeExit exit;
    exit.encryption = true;
    mUi.answers = {UserInterface::Answer::Yes};
    ABMELDUNG(checkIn, exit);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Abfrage"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Wollen Sie eine Sicherheitskopie anlegen?\r\nTipp: empfehlenswert!"));
    EXPECT_EQ(exit.backups, 1);
    EXPECT_EQ(exit.encryptions, 1);
    EXPECT_FALSE(rows()[0].checkedIn);
}

TEST_F(CheckInTest, OtherWorkstationCheckedInMeansNoQuestionNoEncryption)
{
    createTable({{"PC07_anna", true}, {"PC01_bernd", true}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    FakeExit exit;
    exit.encryption = true;
    ABMELDUNG(checkIn, exit);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(exit.encryptions, 0);
    EXPECT_FALSE(rows()[0].checkedIn);
}

TEST_F(CheckInTest, BackupSettingSuppressesTheQuestionButNotTheEncryption)
{
    createTable({{"PC07_anna", true}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    FakeExit exit;
    exit.backup = 1;
    exit.encryption = true;
    ABMELDUNG(checkIn, exit);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(exit.encryptions, 1);
}

// A program that cannot write a backup yet does not offer one.
TEST_F(CheckInTest, NoBackupOfferedWhileThereIsNone)
{
    createTable({{"PC07_anna", true}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    FakeExit exit;
    exit.available = false;
    exit.encryption = true;
    // A Yes lies ready, so a question asked by mistake would show up as a backup too.
    mUi.answers = {UserInterface::Answer::Yes};
    ABMELDUNG(checkIn, exit);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(exit.backups, 0);
    EXPECT_EQ(exit.encryptions, 1);
}

TEST_F(CheckInTest, NoToTheBackupStillEncryptsWhenSwitchedOn)
{
    createTable({{"PC07_anna", true}});
    CheckIn checkIn(mFolder.path(), QStringLiteral("PC07_anna"));
    FakeExit exit;
    mUi.answers = {UserInterface::Answer::No};
    ABMELDUNG(checkIn, exit);
    EXPECT_EQ(exit.backups, 0);
    EXPECT_EQ(exit.encryptions, 0);
    exit.encryption = true;
    // The first sign-off cleared the entry, so the workstation signs on again before the second
    // round, now with encryption on.
    CheckIn(mFolder.path(), QStringLiteral("PC07_anna")).ANMELDUNG();
    mUi.answers = {UserInterface::Answer::No};
    ABMELDUNG(checkIn, exit);
    EXPECT_EQ(exit.encryptions, 1);
}
