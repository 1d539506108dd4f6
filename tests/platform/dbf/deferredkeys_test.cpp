// A record appended through a shared open in record order gets its keys at
// its first write, not as blank keys at the append: until then other opens
// (other workstations; here a second open of the same process, which the
// locks treat alike) see it in record order only, afterwards in every order
// exactly once. A writer killed in between leaves the mark of a pending
// change, and the next exclusive open puts the record's keys in.
#include "dbftestsupport.h"

#include "platform/dbf/cdxindexset.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;

namespace {

const Structure kStructure = {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}};

std::uint32_t changeCounter(const QString &cdxPath)
{
    QFile file(cdxPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(12);
    return quint8(head[8]) | quint8(head[9]) << 8 | quint8(head[10]) << 16 | quint32(quint8(head[11])) << 24;
}

// Record numbers in the order of tag (0 for record order).
QList<quint32> walk(DBSERVER &server, const char *tag)
{
    if (tag)
        EXPECT_TRUE(server.SETORDER(tag)) << dbftest::errorText(server);
    else
        EXPECT_TRUE(server.SETORDER(0));
    QList<quint32> seen;
    for (server.GOTOP(); !server.ISEOF() && seen.size() < 100; server.SKIP())
        seen << server.RECNO();
    return seen;
}

class DeferredKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dbftest::createTable(dir, "namen.dbf", kStructure);
        cdx = dir.filePath("namen.cdx");
        DBSERVER server(path, false);
        ASSERT_TRUE(server.USED());
        const char *names[] = {"Bert", "Dora", "Fritz"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", QString::fromLatin1(names[i]));
            server.FIELDPUT("NR", (i + 1) * 10);
        }
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "UPPER(NAME)", false)) << dbftest::errorText(server);
        ASSERT_TRUE(server.CREATEORDER("NR", QString(), "NR", false));
        ASSERT_TRUE(server.CREATEORDER("NR_U", QString(), "NR", true));
        ASSERT_TRUE(server.SETORDERCONDITION("NR > 15"));
        ASSERT_TRUE(server.CREATEORDER("HOCH", QString(), "NAME", false));
    }

    // Every tag agrees with the table, as another open finds it.
    void expectInStep()
    {
        DBSERVER reader(path, true, true);
        ASSERT_TRUE(reader.USED());
        EXPECT_FALSE(reader.lastError().has_value()) << dbftest::errorText(reader);
        const Status keys = reader.indexes()->compareWithTable();
        EXPECT_FALSE(keys.failed()) << keys.error().message.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    QString cdx;
};

} // namespace

TEST_F(DeferredKeys, AnotherOpenSeesTheRecordInEveryOrderFromItsFirstWriteOnAndNeverTwice)
{
    DBSERVER writer(path);
    DBSERVER other(path);
    ASSERT_TRUE(writer.USED());
    ASSERT_TRUE(other.USED());

    ASSERT_TRUE(writer.APPEND()) << dbftest::errorText(writer);
    ASSERT_EQ(writer.RECNO(), 4u);
    writer.FIELDPUT("NAME", QStringLiteral("Clara"));
    writer.FIELDPUT("NR", 15);
    EXPECT_EQ(changeCounter(cdx) % 2, 1u) << "the pending keys are marked";

    // Before the first write: in record order (blank), in no tag.
    EXPECT_EQ(walk(other, nullptr), (QList<quint32>{1, 2, 3, 4}));
    for (const char *tag : {"NAME", "NR", "NR_U", "HOCH"}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(walk(other, tag).contains(4u));
    }
    // A further open is not taken in by the mark: nothing to repair, nothing out of step.
    expectInStep();

    ASSERT_TRUE(writer.COMMIT()) << dbftest::errorText(writer);
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    EXPECT_EQ(walk(other, "NAME"), (QList<quint32>{1, 4, 2, 3}));
    EXPECT_EQ(walk(other, "NR"), (QList<quint32>{1, 4, 2, 3}));
    EXPECT_EQ(walk(other, "NR_U"), (QList<quint32>{1, 4, 2, 3}));
    EXPECT_EQ(walk(other, "HOCH"), (QList<quint32>{2, 3}));
    expectInStep();

    // The writer itself, switching to an order, finds its record there.
    EXPECT_EQ(walk(writer, "NAME"), (QList<quint32>{1, 4, 2, 3}));
}

TEST_F(DeferredKeys, MovesAndCloseWriteTheKeysOfAnUntouchedRecord)
{
    {
        DBSERVER writer(path);
        ASSERT_TRUE(writer.APPEND());
        ASSERT_TRUE(writer.GOTOP()); // a move is a write-back
        ASSERT_TRUE(writer.APPEND());
        ASSERT_EQ(writer.RECNO(), 5u);
        // closed with record 5 untouched
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    DBSERVER reader(path, true, true);
    // Blank names sort first.
    EXPECT_EQ(walk(reader, "NAME"), (QList<quint32>{4, 5, 1, 2, 3}));
    EXPECT_EQ(walk(reader, "NR_U"), (QList<quint32>{4, 1, 2, 3})) << "a unique tag keeps the lowest record";
    expectInStep();
}

TEST_F(DeferredKeys, AWriteByAnotherOpenBeforeTheFirstWriteIsKeyedOnceByTheAppender)
{
    DBSERVER writer(path);
    DBSERVER other(path);
    ASSERT_TRUE(writer.APPEND());
    const quint32 recno = writer.RECNO();

    // The other workstation sees the blank record in record order and fills it in.
    ASSERT_TRUE(other.GOTO(recno));
    other.FIELDPUT("NAME", QStringLiteral("Zora"));
    ASSERT_TRUE(other.COMMIT()) << dbftest::errorText(other);
    EXPECT_FALSE(walk(other, "NAME").contains(recno)) << "the appender puts the keys in";

    writer.FIELDPUT("NR", 40);
    ASSERT_TRUE(writer.COMMIT()) << dbftest::errorText(writer);
    EXPECT_EQ(writer.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Zora"));
    EXPECT_EQ(walk(other, "NAME"), (QList<quint32>{1, 2, 3, recno}));
    EXPECT_EQ(walk(other, "NR"), (QList<quint32>{1, 2, 3, recno}));
    expectInStep();
}

TEST_F(DeferredKeys, AnOrderedOpenAppendsWithItsKeysAtOnce)
{
    // A cursor that walks an order must find its new record there at once.
    DBSERVER writer(path);
    ASSERT_TRUE(writer.SETORDER("NAME"));
    ASSERT_TRUE(writer.APPEND());
    EXPECT_EQ(changeCounter(cdx) % 2, 0u) << "nothing left pending";
    ASSERT_TRUE(writer.GOTOP());
    EXPECT_EQ(writer.RECNO(), 4u) << "the blank record at the blank key's place";
}

TEST_F(DeferredKeys, AWriterKilledBeforeTheFirstWriteLeavesTheMarkAndAnExclusiveOpenAddsTheKeys)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER writer(path);
        if (!writer.APPEND())
            ::_exit(1);
        writer.FIELDPUT("NAME", QStringLiteral("Anna"));
        ::_exit(0); // as a kill: nothing written back, no close
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(changeCounter(cdx) % 2, 1u) << "the mark of the pending change";

    {
        // A shared open finds the mark of a dead writer, compares and says
        // so; no order walks the index it found out of step.
        DBSERVER shared(path);
        ASSERT_TRUE(shared.USED());
        ASSERT_TRUE(shared.lastError().has_value());
        EXPECT_EQ(shared.lastError()->kind, ErrorKind::Corrupt);
        EXPECT_EQ(walk(shared, nullptr), (QList<quint32>{1, 2, 3, 4}));
        EXPECT_FALSE(shared.SETORDER("NAME"));
        ASSERT_TRUE(shared.lastError().has_value());
        EXPECT_EQ(shared.lastError()->kind, ErrorKind::Corrupt);
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 1u);
    {
        DBSERVER exclusive(path, false);
        ASSERT_TRUE(exclusive.USED());
        EXPECT_FALSE(exclusive.lastError().has_value()) << dbftest::errorText(exclusive);
        EXPECT_EQ(walk(exclusive, "NAME"), (QList<quint32>{4, 1, 2, 3}));
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    expectInStep();
}

TEST_F(DeferredKeys, AWriterKilledWhileAnotherRecordIsPendingIsStillFound)
{
    // One open keeps a record pending; another writer dies half-way through
    // a key change. The mark must not pass for the live record's alone.
    DBSERVER keeper(path);
    ASSERT_TRUE(keeper.APPEND());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER writer(path);
        struct DieAfterRecord : IndexMaintainer {
            Status recordAppended(quint32, QByteArrayView) override { return {}; }
            Status recordChanged(quint32, QByteArrayView, QByteArrayView) override { ::_exit(0); }
            Status tableRebuilt() override { return {}; }
        };
        // The index set plans and marks, the record is written, and the
        // process dies before the index set puts the keys in.
        std::shared_ptr<IndexMaintainer> indexes = writer.indexes()->shared_from_this();
        writer.removeIndexMaintainer(indexes.get());
        writer.addIndexMaintainer(std::make_shared<DieAfterRecord>());
        writer.addIndexMaintainer(indexes);
        writer.GOTO(2);
        writer.FIELDPUT("NAME", QStringLiteral("Aaron"));
        const bool committed = writer.COMMIT();
        ::_exit(committed ? 1 : 2); // it should have died inside
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not die where it should";

    DBSERVER shared(path);
    ASSERT_TRUE(shared.USED());
    ASSERT_TRUE(shared.lastError().has_value()) << "the cut-off change went unnoticed";
    EXPECT_EQ(shared.lastError()->kind, ErrorKind::Corrupt);
}

TEST_F(DeferredKeys, OpensAppendingInTurnEachKeepTheirSlotAndADeadOneBetweenAppendsLeavesNoMark)
{
    {
        DBSERVER first(path);
        DBSERVER second(path);
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(first.APPEND()) << dbftest::errorText(first);
            ASSERT_TRUE(second.APPEND()) << dbftest::errorText(second);
            first.FIELDPUT("NAME", QStringLiteral("Erste %1").arg(round));
            second.FIELDPUT("NAME", QStringLiteral("Zweite %1").arg(round));
            // Both records pending at once, each in its own slot.
            EXPECT_EQ(changeCounter(cdx) % 2, 1u);
            EXPECT_EQ(walk(first, nullptr).size(), 3 + 2 * (round + 1));
            expectInStep();
        }
        ASSERT_TRUE(first.COMMIT());
        ASSERT_TRUE(second.COMMIT());
        EXPECT_EQ(changeCounter(cdx) % 2, 0u);
        DBSERVER reader(path, true, true);
        EXPECT_EQ(walk(reader, "NAME"), (QList<quint32>{1, 2, 4, 6, 8, 3, 5, 7, 9}));
        expectInStep();
    }
    // A writer that dies after its records were written, its slot kept for a
    // next append, leaves nothing to repair.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER writer(path);
        for (int i = 0; i < 2; ++i) {
            if (!writer.APPEND())
                ::_exit(1);
            writer.FIELDPUT("NAME", QStringLiteral("Gerd"));
        }
        ::_exit(writer.COMMIT() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(changeCounter(cdx) % 2, 0u) << "no mark left";
    DBSERVER shared(path);
    ASSERT_TRUE(shared.USED());
    EXPECT_FALSE(shared.lastError().has_value()) << dbftest::errorText(shared);
    EXPECT_EQ(walk(shared, "NAME").size(), 11);
    // The slot of the dead open is free for the next append.
    DBSERVER appender(path);
    ASSERT_TRUE(appender.APPEND());
    EXPECT_EQ(changeCounter(cdx) % 2, 1u);
    ASSERT_TRUE(appender.COMMIT());
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    expectInStep();
}

TEST_F(DeferredKeys, AWriterKilledBetweenAWriteBackAndTheNextAppendLeavesEveryKeyOfTheWrittenRecord)
{
    // The append after a record's first write keeps the index lock of that
    // write for its own slot: a writer that dies in between has written the
    // record's keys, and the mark it leaves is cleared by the next open.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER writer(path);
        if (!writer.APPEND())
            ::_exit(1);
        writer.FIELDPUT("NAME", QStringLiteral("Vera"));
        writer.FIELDPUT("NR", 25);
        struct DieOnAppend : IndexMaintainer {
            Status prepareAppend(quint32, QByteArrayView) override { ::_exit(0); }
            Status recordAppended(quint32, QByteArrayView) override { return {}; }
            Status recordChanged(quint32, QByteArrayView, QByteArrayView) override { return {}; }
            Status tableRebuilt() override { return {}; }
        };
        std::shared_ptr<IndexMaintainer> indexes = writer.indexes()->shared_from_this();
        writer.removeIndexMaintainer(indexes.get());
        writer.addIndexMaintainer(std::make_shared<DieOnAppend>());
        writer.addIndexMaintainer(indexes);
        (void)writer.APPEND(); // writes Vera back, then dies before the new record
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not die where it should";
    EXPECT_EQ(changeCounter(cdx) % 2, 1u) << "the change under way is marked";

    DBSERVER shared(path);
    ASSERT_TRUE(shared.USED());
    EXPECT_FALSE(shared.lastError().has_value()) << dbftest::errorText(shared);
    EXPECT_EQ(walk(shared, nullptr), (QList<quint32>{1, 2, 3, 4}));
    EXPECT_EQ(walk(shared, "NAME"), (QList<quint32>{1, 2, 3, 4}));
    EXPECT_EQ(walk(shared, "NR"), (QList<quint32>{1, 2, 4, 3}));
    EXPECT_EQ(walk(shared, "HOCH"), (QList<quint32>{2, 3, 4}));
    expectInStep();
}
