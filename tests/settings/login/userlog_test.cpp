/*
 * Tests the log of program runs, a table in which record 1 is a header and the records from 2 on
 * hold one run each. The header keeps the next free record number in STZEIT and the capacity in
 * EZEIT. ZUTRITT enters the start of a run, LOGAUS on the same object completes that entry, and
 * LOG_ANL creates the log anew. The tests act through UserLog and then read the table directly to
 * see what was written. A UserLog that is also given a settings file remembers its last run there,
 * and the next start with that file warns if the run has no end.
 */
#include "settings/userlog.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both times carry seconds, so a log that stored or rounded them would be noticed: 08:15:42 has to
// appear as 08:15.
const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 42));
const QDateTime kNoon(QDate(2026, 3, 4), QTime(12, 5, 9));

struct Entry {
    QDate start;
    QString startTime;
    QDate end;
    QString endTime;
    QString user;
};

class UserLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    // Reads one record from the file itself, not through the UserLog under test. Record numbers
    // start at 1, and 1 is the header. Only the user name is trimmed; the times keep their blanks,
    // so a run without an end shows five blanks as its end time.
    Entry entry(quint32 recno)
    {
        dbf::DBSERVER log(UserLog(mFolder.path()).filePath());
        EXPECT_TRUE(log.USED());
        log.GOTO(recno);
        return {log.FIELDGET("SDATUM").toDate(), log.FIELDGET("STZEIT").toString(), log.FIELDGET("EDATUM").toDate(),
                log.FIELDGET("EZEIT").toString(), log.FIELDGET("BENUTZER").toString().trimmed()};
    }
    // Moves the header's next record number, so that a nearly full log can be tested without a
    // hundred starts. The number is right-aligned in five places like the header's own values: 101
    // is written as two blanks and 101.
    void setNext(quint32 next)
    {
        dbf::DBSERVER log(UserLog(mFolder.path()).filePath());
        log.GOTO(1);
        log.FIELDPUT("STZEIT", QStringLiteral("%1").arg(next, 5));
        log.CLOSE();
    }
    QStringList texts() const
    {
        QStringList list;
        for (const auto &m : mUi.messages)
            list.append(m.text);
        return list;
    }

    // The settings file of a workstation that remembers its last run.
    QString workstation(const char *name) const { return mWorkstations.filePath(QString::fromLatin1(name) + ".ini"); }

    QTemporaryDir mFolder;
    // Kept apart from the log folder: the log is shared by the workstations, while each settings
    // file in here stands for one workstation.
    QTemporaryDir mWorkstations;
    RecordingUserInterface mUi;
};

} // namespace

TEST_F(UserLogTest, NewLogHasHeaderAndCapacityBlankRecords)
{
    UserLog log(mFolder.path());
    ASSERT_TRUE(log.LOG_ANL(100));
    dbf::DBSERVER table(log.filePath());
    ASSERT_TRUE(table.USED());
    // A capacity of 100 means 100 records for runs plus the header, hence 101. The header starts
    // out with 2 as the next free record.
    EXPECT_EQ(table.RECCOUNT(), 101u);
    EXPECT_EQ(entry(1).startTime, QStringLiteral("    2"));
    EXPECT_EQ(entry(1).endTime, QStringLiteral("  100"));
    EXPECT_EQ(entry(2).user, QString());
}

TEST_F(UserLogTest, FirstStartWritesRecordTwoAndItsEndCompletesIt)
{
    UserLog log(mFolder.path());
    ASSERT_TRUE(log.ZUTRITT(QStringLiteral("anna"), kMorning));
    EXPECT_TRUE(mUi.messages.isEmpty());
    // The header already moves on when a run starts, not when it ends, so a second start during
    // this run gets record 3.
    EXPECT_EQ(entry(1).startTime, QStringLiteral("    3"));
    Entry started = entry(2);
    EXPECT_EQ(started.start, kMorning.date());
    EXPECT_EQ(started.startTime, QStringLiteral("08:15"));
    EXPECT_EQ(started.endTime, QStringLiteral("     "));
    EXPECT_EQ(started.user, QStringLiteral("anna"));

    ASSERT_TRUE(log.LOGAUS(kNoon));
    Entry ended = entry(2);
    EXPECT_EQ(ended.end, kNoon.date());
    EXPECT_EQ(ended.endTime, QStringLiteral("12:05"));  // never seconds
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(UserLogTest, KilledRunIsReportedAtTheNextStart)
{
    // The temporary UserLog is gone after this statement without a call of LOGAUS, which leaves
    // the same open entry as a killed program. The second start uses the same settings file and
    // therefore finds it.
    UserLog(mFolder.path(), workstation("PC1")).ZUTRITT(QStringLiteral("anna"), kMorning);
    UserLog(mFolder.path(), workstation("PC1")).ZUTRITT(QStringLiteral("anna"), kNoon);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Programm wurde letztes Mal nicht\nkorrekt beendet!")});
}

// Only this workstation's own last run counts: another workstation that is
// still working, or that was killed, is no reason for a warning here.
TEST_F(UserLogTest, OnlyThisWorkstationsOwnLastRunIsChecked)
{
    struct Step {
        const char *workstation;
        bool ends;          // the run writes its end entry
        bool warned;        // its start says the last run did not end
    };
    // The steps build on each other and must stay in this order. Step 4 warns because step 1 left
    // PC1's run open, and step 6 warns because of step 3. The last step is silent, since PC1 ended
    // its run in step 4.
    const Step steps[] = {
        {"PC1", false, false},  // first run of PC1, still going on
        {"PC2", true, false},   // PC2 starts while PC1 works: no warning
        {"PC2", false, false},  // PC2's last run ended
        {"PC1", true, true},    // PC1 was killed
        {"PC3", true, false},   // PC2's open run is not PC3's
        {"PC2", true, true},    // PC2 was killed
        {"PC1", true, false},
    };
    // Each step takes twenty minutes, ten before the end entry and ten after it, so no two runs
    // start at the same time: 08:15, 08:35, 08:55 and so on.
    QDateTime when = kMorning;
    for (const Step &step : steps) {
        mUi.messages.clear();
        UserLog log(mFolder.path(), workstation(step.workstation));
        ASSERT_TRUE(log.ZUTRITT(QString::fromLatin1(step.workstation), when));
        EXPECT_EQ(!texts().isEmpty(), step.warned) << step.workstation << " " << when.toString().toStdString();
        when = when.addSecs(600);
        if (step.ends) {
            ASSERT_TRUE(log.LOGAUS(when));
        }
        when = when.addSecs(600);
    }
}

// A log cleared since the run, or a workstation that remembers nothing, gives no warning.
TEST_F(UserLogTest, AnEntryNoLongerInTheLogIsNoReason)
{
    UserLog(mFolder.path(), workstation("PC1")).ZUTRITT(QStringLiteral("anna"), kMorning);
    // Replaces the log while PC1's settings file still refers to the run entered before. That
    // entry is gone, so the next start has nothing to report.
    ASSERT_TRUE(UserLog(mFolder.path()).LOG_ANL());
    UserLog(mFolder.path(), workstation("PC1")).ZUTRITT(QStringLiteral("anna"), kNoon);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    // PC2 has no settings file yet, and the UserLog after it is given none. Both start silently
    // although earlier runs in the log are still open.
    UserLog(mFolder.path(), workstation("PC2")).ZUTRITT(QStringLiteral("bernd"), kNoon);
    UserLog(mFolder.path()).ZUTRITT(QStringLiteral("bernd"), kNoon);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(UserLogTest, FullLogWarnsAtTheStartAfterTheLastRecordAndAtEveryEnd)
{
    UserLog first(mFolder.path());
    ASSERT_TRUE(first.LOG_ANL(100));
    // With capacity 100 the runs occupy records 2 to 101, so 101 is the last one that can be
    // written.
    setNext(101);  // start number 100, after 99 runs that all ended
    {
        // Gives the record before the last an end time, as a properly finished run would have left
        // it.
        dbf::DBSERVER table(first.filePath());
        table.GOTO(100);
        table.FIELDPUT("EZEIT", QStringLiteral("11:00"));
        table.CLOSE();
    }
    ASSERT_TRUE(first.ZUTRITT(QStringLiteral("anna"), kMorning));
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(entry(101).user, QStringLiteral("anna"));
    first.LOGAUS(kNoon);

    UserLog second(mFolder.path());
    // No record is left for this start. It still returns true, so a full log does not stop the
    // login, but the run is not entered.
    ASSERT_TRUE(second.ZUTRITT(QStringLiteral("bernd"), kMorning));
    const QString full = QStringLiteral("Das Benutzerprotokoll sollte\nausgedruckt und gelöscht werden!");
    // Exactly one message has come up so far, counting the end of the first run and the start of
    // the second together.
    EXPECT_EQ(texts(), QStringList{full});
    EXPECT_EQ(entry(101).user, QStringLiteral("anna"));  // nothing overwritten
    second.LOGAUS(kNoon);
    EXPECT_EQ(texts(), (QStringList{full, full}));
}

TEST_F(UserLogTest, ClearedDuringTheRunMarksTheNextRecord)
{
    UserLog log(mFolder.path());
    log.ZUTRITT(QStringLiteral("anna"), kMorning);
    mUi.answers = {UserInterface::Answer::Yes};
    // Clears the log in the middle of a run, so the following LOGAUS finds no start entry to
    // complete. It writes a marker with the end time into record 2 instead.
    ASSERT_TRUE(log.askToClear());
    ASSERT_TRUE(log.LOGAUS(kNoon));
    EXPECT_EQ(entry(2).user, QStringLiteral("--> Protokoll"));
    EXPECT_EQ(entry(2).endTime, QStringLiteral("12:05"));
    // The next start takes record 2 over.
    UserLog(mFolder.path()).ZUTRITT(QStringLiteral("bernd"), kNoon);
    EXPECT_EQ(entry(2).user, QStringLiteral("bernd"));
}

TEST_F(UserLogTest, NoToTheClearingQuestionKeepsTheLog)
{
    UserLog log(mFolder.path());
    log.ZUTRITT(QStringLiteral("anna"), kMorning);
    mUi.answers = {UserInterface::Answer::No};
    // False tells the caller that the log was left as it was.
    EXPECT_FALSE(log.askToClear());
    EXPECT_EQ(entry(2).user, QStringLiteral("anna"));
}

TEST_F(UserLogTest, TwoWorkstationsKeepTheirOwnEntries)
{
    // Both objects work on one log, and each has to remember its own record, 2 for anna and 3 for
    // bernd. The header cannot tell at the end, because it has moved on by then.
    UserLog anna(mFolder.path());
    UserLog bernd(mFolder.path());
    anna.ZUTRITT(QStringLiteral("anna"), kMorning);
    bernd.ZUTRITT(QStringLiteral("bernd"), kMorning.addSecs(60));
    ASSERT_TRUE(anna.LOGAUS(kNoon));
    EXPECT_EQ(entry(2).endTime, QStringLiteral("12:05"));
    EXPECT_EQ(entry(3).endTime, QStringLiteral("     "));  // bernd's run still lasts
    EXPECT_EQ(entry(3).user, QStringLiteral("bernd"));
    ASSERT_TRUE(bernd.LOGAUS(kNoon.addSecs(600)));
    EXPECT_EQ(entry(3).endTime, QStringLiteral("12:15"));
}

TEST_F(UserLogTest, LongUserNamesAreCutToFifteen)
{
    // The name has 20 characters; the first 15 remain, ending in the middle of the second part.
    UserLog(mFolder.path()).ZUTRITT(QStringLiteral("Maximiliane-Theresia"), kMorning);
    EXPECT_EQ(entry(2).user, QStringLiteral("Maximiliane-The"));
}

TEST_F(UserLogTest, ALogInUseCannotBeCreatedAnewAndSaysWhy)
{
    UserLog log(mFolder.path());
    ASSERT_TRUE(log.LOG_ANL());
    EXPECT_FALSE(log.lastError().has_value());
    // Stays open until the end of the test, so the second LOG_ANL meets a table in use and has to
    // fail.
    dbf::DBSERVER open(log.filePath());  // another workstation prints the log
    ASSERT_TRUE(open.USED());
    EXPECT_FALSE(log.LOG_ANL());
    // Has to be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(log.lastError().has_value());
    EXPECT_EQ(log.lastError()->kind, dbf::ErrorKind::InUse);
}
