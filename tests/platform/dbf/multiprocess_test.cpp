// Several processes on one table at once, as several workstations on the
// shared data folder.
#include "dbftestsupport.h"

#include "platform/dbf/cdxindexset.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace dbf;

namespace {

// The entries give name, type, width and decimals. A and B are separate so that two writers can
// change one record without touching the same field. TEXT is a memo: its 10 bytes in the record
// refer to text kept in the memo file, so a finished record depends on two files being written.
const Structure kStructure = {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}, {"A", 'N', 6, 0},
                              {"B", 'N', 6, 0},     {"TEXT", 'M', 10, 0}};

// The helper's path is set at build time. Its first argument picks the job, such as append, change
// or hold.
QString helper()
{
    return QStringLiteral(DBF_TEST_HELPER);
}

// Starts both helpers and lets them begin at the same moment.
void startTogether(const QTemporaryDir &dir, QProcess &first, const QStringList &firstArguments, QProcess &second,
                   const QStringList &secondArguments)
{
    const QString barrier = dir.filePath("los");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The path must be in the environment before either process starts, since a process gets its
    // environment at its start.
    environment.insert("DBF_HELPER_BARRIER", barrier);
    first.setProcessEnvironment(environment);
    second.setProcessEnvironment(environment);
    first.start(helper(), firstArguments);
    second.start(helper(), secondArguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(second.waitForStarted());
    // The file is created once both processes are running, so the one started first gains no head
    // start. The path lies in the test's own temporary folder, where no earlier run can have left
    // it.
    QFile file(barrier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// The count alone would miss two writers taking the same record number or mixing their fields, so
// the records are also checked one by one.
TEST(MultiProcess, TwoProcessesAppendingAtOnceKeepEveryRecord)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "gemeinsam.dbf", kStructure);
    QProcess first;
    QProcess second;
    startTogether(dir, first, {"append", path, "1000", "X"}, second, {"append", path, "1000", "Y"});
    // The limit is in milliseconds: five minutes for each helper, enough for long waits on the
    // other's locks, while a deadlock still ends the test.
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    EXPECT_EQ(server.RECCOUNT(), 2000u);
    QSet<QString> names;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
        const QString name = server.FIELDGET("NAME").toString().trimmed();
        // The part after the first dash is the writer's own count: "X-17" gives "17", which must
        // equal NR and return in the memo as "Memo X-17". A record put together from both writers
        // would differ here.
        const QString number = name.section('-', 1);
        EXPECT_EQ(server.FIELDGET("NR").toDouble(), number.toDouble()) << name.toStdString();
        EXPECT_EQ(server.FIELDGET("TEXT").toString(), "Memo " + name);
        names.insert(name);
    }
    // With two prefixes and 1000 numbers each, 2000 different names mean that no append replaced
    // another.
    EXPECT_EQ(names.size(), 2000);
    EXPECT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
}

// With the tags open, each append writing the last record back (its keys
// going in then), the two workstations wait for each other's locks in
// turn: every record ends up in every tag exactly once.
TEST(MultiProcess, TwoProcessesAppendingWithTheTagsOpenPutEveryRecordIntoEveryTagOnce)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "gemeinsam.dbf", kStructure);
    {
        // The second argument false opens the table exclusively. The block closes this cursor
        // before the helpers start, as they could not open the table beside it.
        DBSERVER server(path, false);
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "UPPER(NAME)", false)) << dbftest::errorText(server);
        ASSERT_TRUE(server.CREATEORDER("NR", QString(), "NR", false)) << dbftest::errorText(server);
    }
    QProcess first;
    QProcess second;
    startTogether(dir, first, {"appendmoving", path, "400", "X"}, second, {"appendmoving", path, "400", "Y"});
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    EXPECT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
    EXPECT_EQ(server.RECCOUNT(), 800u);
    // This sets the keys against the record values. The walks below then check the same tags
    // through ordinary navigation.
    const Status keys = server.indexes()->compareWithTable();
    EXPECT_FALSE(keys.failed()) << keys.error().message.toStdString();
    for (const char *tag : {"NAME", "NR"}) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(server.SETORDER(tag));
        QSet<quint32> seen;
        for (server.GOTOP(); !server.ISEOF() && seen.size() <= 800; server.SKIP()) {
            EXPECT_FALSE(seen.contains(server.RECNO())) << "record " << server.RECNO() << " twice";
            seen.insert(server.RECNO());
        }
        // Two writers of 400 records give 800. A record without its key would not be reached by
        // the walk and would leave the set smaller.
        EXPECT_EQ(seen.size(), 800);
    }
}

// Each process repeatedly writes its own field of record 1. A writer that put back its whole older
// copy of the record would undo the other's latest value.
TEST(MultiProcess, TwoProcessesChangingDifferentFieldsBothKeepTheirChange)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "satz.dbf", kStructure);
    {
        DBSERVER server(path);
        EXPECT_TRUE(server.APPEND());
        // No COMMIT follows: the test relies on the end of the cursor's scope to store the name
        // before the helpers start.
        server.FIELDPUT("NAME", "Gemeinsam");
    }
    QProcess first;
    QProcess second;
    startTogether(dir, first, {"change", path, "1", "A", "300"}, second, {"change", path, "1", "B", "300"});
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    DBSERVER server(path);
    EXPECT_EQ(server.FIELDGET("A"), QVariant(300.0));
    EXPECT_EQ(server.FIELDGET("B"), QVariant(300.0));
    // Neither helper names this field, so it shows that the rest of the record survives both
    // writers.
    EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), "Gemeinsam");
}

TEST(MultiProcess, KilledWriterLeavesATableThatOpensWithEveryFinishedRecord)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "strom.dbf", kStructure);
    QProcess writer;
    writer.start(helper(), {"stream", path});
    ASSERT_TRUE(writer.waitForStarted());
    // Holds the last record number the writer reported as finished.
    quint32 finished = 0;
    while (finished < 300 && writer.waitForReadyRead(30000)) {
        // Only whole lines are taken. Half a number stays buffered until its line end arrives.
        while (writer.canReadLine())
            finished = writer.readLine().trimmed().toUInt();
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    // Once the process has ended, nothing more can enter the pipe, so the read below gets the
    // final report.
    writer.waitForFinished();
    // Lines printed after the last read may still be in the pipe.
    for (const QByteArray &line : writer.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            finished = line.trimmed().toUInt();
    ASSERT_GE(finished, 300u);

    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    EXPECT_FALSE(server.isReadOnly()) << dbftest::errorText(server);
    EXPECT_GE(server.RECCOUNT(), finished);
    // The kill may fall after a record is appended but before its number is printed. If the last
    // report was 317, the table may hold 317 or 318 records; the loop below checks the contents up
    // to 317.
    EXPECT_LE(server.RECCOUNT(), finished + 1);
    for (quint32 recno = 1; recno <= finished; ++recno) {
        ASSERT_TRUE(server.GOTO(recno));
        const int i = int(recno);
        EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), QStringLiteral("S-%1").arg(i));
        EXPECT_EQ(server.FIELDGET("NR"), QVariant(double(i)));
        // The memo length varies with the record number: record 13 holds 13 % 7 + 1 = 7 copies,
        // record 14 just one. The text is compared untrimmed, as the trailing space belongs to it.
        EXPECT_EQ(server.FIELDGET("TEXT").toString(), QStringLiteral("Memo S-%1 ").arg(i).repeated(i % 7 + 1));
    }
    // The table stays writable.
    EXPECT_TRUE(server.APPEND()) << dbftest::errorText(server);
}

TEST(MultiProcess, ExclusiveUseIsRefusedWhileAnotherProcessHasTheTableOpen)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "belegt.dbf", kStructure);
    QProcess holder;
    holder.start(helper(), {"hold", path});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    // The word arrives once the helper has the table open. Without this wait the exclusive open
    // below could come first and succeed.
    ASSERT_EQ(holder.readLine().trimmed(), "open");
    {
        DBSERVER exclusive(path, false);
        EXPECT_FALSE(exclusive.USED());
        ASSERT_TRUE(exclusive.lastError().has_value());
        EXPECT_EQ(exclusive.lastError()->kind, ErrorKind::InUse);
        EXPECT_EQ(exclusive.lastError()->osCode, 32);
        DBSERVER shared(path);
        EXPECT_TRUE(shared.USED());
        // Opening shared is allowed beside the holder, but PACK is still refused.
        EXPECT_FALSE(shared.PACK());
    }
    // Closing the channel gives the helper the end of its input, on which it is expected to leave
    // by itself with code 0.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    // The holder has ended and both cursors of the block are closed, so the earlier refusal must
    // leave no lasting lock.
    DBSERVER exclusive(path, false);
    EXPECT_TRUE(exclusive.USED()) << dbftest::errorText(exclusive);
}

// The index pages one process keeps between its operations are never used
// after another process changed the index: the other's key change is seen
// by the next seek.
TEST(MultiProcess, CachedIndexPagesGiveWayToAnotherProcessesChange)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "seiten.dbf", kStructure);
    // This one cursor stays open across the other process's change. A cursor opened afterwards
    // would not show whether pages read earlier are given up.
    DBSERVER server(path);
    ASSERT_TRUE(server.USED());
    for (int i = 1; i <= 2000; ++i) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", QStringLiteral("N%1").arg(i));
        // NR equals the record number, so a seek for key n must land on record n.
        server.FIELDPUT("NR", i);
    }
    ASSERT_TRUE(server.CREATEORDER("NR", QString(), "NR", false)) << dbftest::errorText(server);
    // Warm: every page on the way to these keys is held.
    for (int round = 0; round < 3; ++round) {
        // The keys lie near the start, in the middle and near the end of the order, so the seeks
        // reach different parts of the index.
        for (int nr : {5, 1000, 1999}) {
            ASSERT_TRUE(server.SEEK(double(nr)));
            EXPECT_EQ(server.RECNO(), quint32(nr));
        }
    }
    QProcess other;
    other.start(QStringLiteral(DBF_TEST_HELPER), {"change", path, "1000", "NR", "3"});
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    // Record 1000 was the only one with key 1000, so the key must now be gone.
    EXPECT_FALSE(server.SEEK(1000.0)) << "a cached page still holds the old key";
    ASSERT_TRUE(server.SEEK(3.0));
    EXPECT_EQ(server.RECNO(), 3u);
    // Records 3 and 1000 now share key 3. Equal keys follow in record order, so the walk goes 3,
    // 1000, 4.
    ASSERT_TRUE(server.SKIP());
    EXPECT_EQ(server.RECNO(), 1000u) << "record 1000 now follows record 3";
    ASSERT_TRUE(server.SKIP());
    EXPECT_EQ(server.RECNO(), 4u);
    // A key the other process did not touch is still found after the pages were read again.
    ASSERT_TRUE(server.SEEK(1999.0));
    EXPECT_EQ(server.RECNO(), 1999u);
}

// A walk moves within the index page it holds while the index is unchanged;
// another process's change of a key is still seen by the very next move,
// forwards and backwards.
TEST(MultiProcess, WalkWithinAPageSeesAnotherProcessesChangeOnTheNextMove)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "schritte.dbf", kStructure);
    DBSERVER server(path);
    ASSERT_TRUE(server.USED());
    for (int i = 1; i <= 2000; ++i) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", QStringLiteral("N%1").arg(i));
        server.FIELDPUT("NR", i);
    }
    ASSERT_TRUE(server.CREATEORDER("NR", QString(), "NR", false)) << dbftest::errorText(server);
    ASSERT_TRUE(server.SEEK(500.0));
    // The cursor now stands on 501 with 502 as its next neighbour, the very entry the other
    // process moves.
    ASSERT_TRUE(server.SKIP());
    ASSERT_EQ(server.RECNO(), 501u);

    QProcess other;
    other.start(QStringLiteral(DBF_TEST_HELPER), {"change", path, "502", "NR", "3"});
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    ASSERT_TRUE(server.SKIP());
    EXPECT_EQ(server.RECNO(), 503u) << "record 502 left this place of the order";
    // Going back from 503 passes the former place of 502 as well and must reach 501.
    ASSERT_TRUE(server.SKIP(-1));
    EXPECT_EQ(server.RECNO(), 501u);
    ASSERT_TRUE(server.SEEK(3.0));
    ASSERT_TRUE(server.SKIP());
    EXPECT_EQ(server.RECNO(), 502u) << "record 502 now follows record 3";
    // Keys 3, 3 and 4 belong to records 3, 502 and 4, so the moved record appears at its new place
    // without displacing its neighbour.
    ASSERT_TRUE(server.SKIP());
    EXPECT_EQ(server.RECNO(), 4u);
}
