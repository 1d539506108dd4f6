// Changes of several records of two tables under a change journal: taken
// back whole while the process lives, after it was killed before any of its
// file-changing calls (killbeforecall.cpp preloaded into dbf_test_helper),
// and after a rollback that was itself killed; another workstation's writes
// made meanwhile stay; a journal of hostile or damaged content is left alone.
#include "dbftestsupport.h"

#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/changejournal.h"
#include "platform/dbf/filelock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dbf;

namespace {

const Structure kStructure = {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}, {"TEXT", 'M', 10, 0}};

// Every record a walk shows (number, fields, memo), and the index in step with the table.
QStringList visible(const QString &path)
{
    DBSERVER server(path, true, true);
    if (!server.USED())
        return {QStringLiteral("<cannot open> ") + QString::fromStdString(dbftest::errorText(server))};
    QStringList rows;
    if (server.lastError())
        rows << QStringLiteral("<open> ") + server.lastError()->message;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(server.RECNO())
                    .arg(server.FIELDGET("NAME").toString().trimmed())
                    .arg(server.FIELDGET("NR").toInt())
                    .arg(server.FIELDGET("TEXT").toString());
    if (Status s = server.indexes()->compareWithTable(); s.failed())
        rows << QStringLiteral("<index> ") + s.error().message;
    return rows;
}

QStringList changeFiles(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (changejournal::isJournalName(name) || name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('.')))
            found << name;
    return found;
}

// bytes with the CRC-32 of [from, from + length) put after that part, as the journal keeps it.
QByteArray withCrc(QByteArray bytes, qsizetype from, qsizetype length)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = from; i < from + length; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc = ~crc;
    if (bytes.size() < from + length + 4)
        bytes.resize(from + length + 4);
    for (int k = 0; k < 4; ++k)
        bytes[from + length + k] = char((crc >> (8 * k)) & 0xFF);
    return bytes;
}

// The header of a change file: kind 'J' or 'P', the change's id, the name it holds.
QByteArray headerOf(char kind, const QByteArray &id, const QByteArray &name)
{
    QByteArray bytes = "QVCHANGE";
    bytes.append(char(1)).append(kind).append(id);
    bytes.append(char(name.size() & 0xFF)).append(char(name.size() >> 8)).append(name);
    return withCrc(bytes, 0, bytes.size());
}

bool copyFolder(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

class ChangeJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        first = makeTable("erste.dbf", 6);
        second = makeTable("zweite.dbf", 3);
        before = {visible(first), visible(second)};
    }

    QString makeTable(const char *name, int records)
    {
        const QString path = dbftest::createTable(dir, QString::fromLatin1(name), kStructure);
        DBSERVER server(path, false);
        EXPECT_TRUE(server.USED());
        for (int i = 1; i <= records; ++i) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", QStringLiteral("Satz-%1").arg(i));
            server.FIELDPUT("NR", i * 10);
            server.FIELDPUT("TEXT", QStringLiteral("Memo %1").arg(i));
        }
        EXPECT_TRUE(server.CREATEORDER("NAME", QString(), "UPPER(NAME)"));
        EXPECT_TRUE(server.CREATEORDER("NR", QString(), "NR", true));
        return path;
    }

    QList<QStringList> state() { return {visible(first), visible(second)}; }

    // The change of the helper's "journal" job, made here.
    void change(ChangeJournal &journal, DBSERVER &a, DBSERVER &b)
    {
        ASSERT_TRUE(journal.enlist(a)) << dbftest::errorText(a);
        ASSERT_TRUE(a.GOTO(1) && a.DELETE() && a.GOTO(2));
        a.FIELDPUT("NAME", QStringLiteral("Geändert"));
        a.FIELDPUT("TEXT", QStringLiteral("Neuer Memotext"));
        ASSERT_TRUE(a.GOTO(3) && a.DELETE() && a.COMMIT() && a.RECALL() && a.COMMIT());
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(a.APPEND());
            a.FIELDPUT("NAME", QStringLiteral("J-%1").arg(i));
            a.FIELDPUT("NR", 900 + i);
        }
        ASSERT_TRUE(a.COMMIT());
        ASSERT_TRUE(journal.enlist(b)) << dbftest::errorText(b);
        ASSERT_TRUE(b.GOTO(1));
        b.FIELDPUT("NR", 77);
        ASSERT_TRUE(b.APPEND());
        b.FIELDPUT("NAME", QStringLiteral("J-zwei"));
        ASSERT_TRUE(b.COMMIT());
    }

    QProcess::ExitStatus runHelper(const QStringList &arguments, const QString &folder, int killAt,
                                   const QString &countFile = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_CALL));
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                       + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QV_KILL_FOLDER"), QDir(folder).canonicalPath());
        env.insert(QStringLiteral("QV_KILL_AT"), QString::number(killAt));
        if (!countFile.isEmpty())
            env.insert(QStringLiteral("QV_KILL_COUNT"), countFile);
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(DBF_TEST_HELPER), arguments);
        EXPECT_TRUE(helper.waitForFinished(60000));
        exitCode = helper.exitCode();
        return helper.exitStatus();
    }

    int countCalls(const QStringList &arguments, const QString &folder)
    {
        const QString countFile = dir.filePath(QStringLiteral("../") + QDir(dir.path()).dirName() + QStringLiteral(".count"));
        EXPECT_EQ(runHelper(arguments, folder, 0, countFile), QProcess::NormalExit);
        QFile counted(countFile);
        EXPECT_TRUE(counted.open(QIODevice::ReadOnly));
        const int calls = counted.readAll().trimmed().toInt();
        counted.remove();
        return calls;
    }

    QTemporaryDir dir;
    QString first, second;
    QList<QStringList> before;
    int exitCode = 0;
};

TEST_F(ChangeJournalTest, TakenBackWhileTheProcessLivesOrCommitted)
{
    {
        DBSERVER a(first), b(second);
        ChangeJournal journal;
        change(journal, a, b);
        EXPECT_EQ(changeFiles(dir.path()), QStringList({"erste.dbf.chg", "zweite.dbf.chg"}));
        EXPECT_NE(state(), before);
        EXPECT_TRUE(journal.rollBack()) << (journal.error() ? journal.error()->message.toStdString() : "");
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(changeFiles(dir.path()).isEmpty());
        // The cursors stay usable and see the old records.
        EXPECT_TRUE(a.GOTO(2));
        EXPECT_EQ(a.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Satz-2"));
        EXPECT_FALSE(a.changeJournal());
    }
    {
        // A change left open at its end is taken back too.
        DBSERVER a(first), b(second);
        ChangeJournal journal;
        change(journal, a, b);
    }
    EXPECT_EQ(state(), before);
    {
        DBSERVER a(first), b(second);
        ChangeJournal journal;
        change(journal, a, b);
        a.GOTO(4);
        a.FIELDPUT("NR", 444); // pending: the commit writes it
        EXPECT_TRUE(journal.commit());
    }
    const QList<QStringList> after = state();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after[0].contains(QStringLiteral("2|Geändert|20|Neuer Memotext")));
    EXPECT_TRUE(after[0].contains(QStringLiteral("4|Satz-4|444|Memo 4")));
    EXPECT_TRUE(after[1].contains(QStringLiteral("1|Satz-1|77|Memo 1")));
    EXPECT_TRUE(changeFiles(dir.path()).isEmpty());
}

TEST_F(ChangeJournalTest, OneChangeAtATimePerTable)
{
    const int timeout = filelock::timeoutMs();
    filelock::setTimeoutMs(100);
    auto a = std::make_unique<DBSERVER>(first);
    DBSERVER other(first);
    ChangeJournal journal, second;
    ASSERT_TRUE(journal.enlist(*a));
    EXPECT_FALSE(second.enlist(other));
    ASSERT_TRUE(second.error().has_value());
    EXPECT_EQ(second.error()->kind, ErrorKind::Locked);
    EXPECT_EQ(refusalText(*second.error()), QStringLiteral("Die Datei erste.dbf wird gerade an einem anderen Arbeitsplatz bearbeitet."));
    EXPECT_TRUE(journal.commit());
    EXPECT_TRUE(second.enlist(other));
    filelock::setTimeoutMs(timeout);
    // Only shared, writable opens take part.
    other.CLOSE();
    a.reset();
    DBSERVER alone(first, false);
    ASSERT_TRUE(alone.USED()) << dbftest::errorText(alone);
    ChangeJournal third;
    EXPECT_FALSE(third.enlist(alone));
    EXPECT_EQ(third.error()->kind, ErrorKind::InvalidArgument);
}

// The change of another process, stopped before its commit and killed, while
// this process (another workstation) keeps the tables open and writes.
TEST_F(ChangeJournalTest, AnotherWorkstationsWritesStayWhenAKilledChangeIsTakenBack)
{
    DBSERVER mine(first);
    ASSERT_TRUE(mine.USED());
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_CHANGE_WAIT"), QStringLiteral("1"));
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(DBF_TEST_HELPER), {"journal", first, second});
    ASSERT_TRUE(helper.waitForReadyRead(60000));
    ASSERT_EQ(helper.readAllStandardOutput().trimmed(), QByteArray("W"));

    // During the change: a field the change left alone, one it changed, and a record of its own.
    ASSERT_TRUE(mine.GOTO(2));
    mine.FIELDPUT("NR", 222);
    ASSERT_TRUE(mine.GOTO(4));
    mine.FIELDPUT("NAME", QStringLiteral("Mein Name"));
    ASSERT_TRUE(mine.APPEND());
    mine.FIELDPUT("NAME", QStringLiteral("Mein Satz"));
    mine.FIELDPUT("NR", 555);
    ASSERT_TRUE(mine.COMMIT());
    const quint32 myRecord = mine.RECNO();
    helper.kill();
    helper.waitForFinished();

    // After the kill: my next write takes the change back first, then writes.
    ASSERT_TRUE(mine.GOTO(5));
    mine.FIELDPUT("NR", 5555);
    ASSERT_TRUE(mine.COMMIT()) << dbftest::errorText(mine);
    EXPECT_TRUE(changeFiles(dir.path()).isEmpty()) << changeFiles(dir.path()).join(' ').toStdString();
    QStringList expected = before[0];
    expected[1] = QStringLiteral("2|Satz-2|222|Memo 2");
    expected[3] = QStringLiteral("4|Mein Name|40|Memo 4");
    expected[4] = QStringLiteral("5|Satz-5|5555|Memo 5");
    expected << QStringLiteral("%1|Mein Satz|555|").arg(myRecord);
    EXPECT_EQ(visible(first), expected);
    EXPECT_EQ(visible(second), before[1]);
    // The cursor that was open all along reads the old records too.
    QStringList walked;
    for (mine.GOTOP(); !mine.ISEOF(); mine.SKIP())
        walked << mine.FIELDGET("NAME").toString().trimmed();
    EXPECT_FALSE(walked.contains(QStringLiteral("J-1")));
    EXPECT_TRUE(walked.contains(QStringLiteral("Satz-1")));
}

TEST_F(ChangeJournalTest, AFieldWrittenAgainAfterTheChangeKeepsTheLaterValue)
{
    DBSERVER a(first), b(second), other(first);
    ChangeJournal journal;
    change(journal, a, b);
    ASSERT_TRUE(other.GOTO(2));
    other.FIELDPUT("NAME", QStringLiteral("Später"));
    ASSERT_TRUE(other.COMMIT());
    EXPECT_TRUE(journal.rollBack());
    EXPECT_EQ(visible(first).value(1), QStringLiteral("2|Später|20|Memo 2"));
}

// Killed before every file-changing call of the change, and then again
// during the rollback: the next start finds the old or the new state.
TEST_F(ChangeJournalTest, KilledAnywhereTheNextStartFindsTheOldOrTheNewState)
{
    QTemporaryDir whole;
    ASSERT_TRUE(copyFolder(dir.path(), whole.path()));
    const QStringList job{"journal", whole.filePath("erste.dbf"), whole.filePath("zweite.dbf")};
    const int calls = countCalls(job, whole.path());
    ASSERT_EQ(exitCode, 0);
    const QList<QStringList> after{visible(whole.filePath("erste.dbf")), visible(whole.filePath("zweite.dbf"))};
    ASSERT_NE(after, before);
    ASSERT_GT(calls, 10);

    int rolledBack = 0;
    for (int killAt = 1; killAt <= calls; ++killAt) {
        SCOPED_TRACE(killAt);
        QTemporaryDir data;
        ASSERT_TRUE(copyFolder(dir.path(), data.path()));
        const QString a = data.filePath("erste.dbf"), b = data.filePath("zweite.dbf");
        ASSERT_EQ(runHelper({"journal", a, b}, data.path(), killAt), QProcess::CrashExit);
        const bool cutShort = !changeFiles(data.path()).isEmpty();
        if (cutShort && rolledBack++ % 8 == 0) {
            // The rollback of the next start killed too, before each of its calls (a sample).
            QTemporaryDir counting;
            ASSERT_TRUE(copyFolder(data.path(), counting.path()));
            const int rollbackCalls = countCalls({"settle", counting.path()}, counting.path());
            ASSERT_GT(rollbackCalls, 0);
            for (int killAgain = 1; killAgain <= rollbackCalls; killAgain += std::max(1, rollbackCalls / 5)) {
                SCOPED_TRACE(killAgain);
                QTemporaryDir twice;
                ASSERT_TRUE(copyFolder(data.path(), twice.path()));
                ASSERT_EQ(runHelper({"settle", twice.path()}, twice.path(), killAgain), QProcess::CrashExit);
                changejournal::settleFolder(twice.path());
                EXPECT_TRUE(changeFiles(twice.path()).isEmpty());
                const QList<QStringList> again{visible(twice.filePath("erste.dbf")), visible(twice.filePath("zweite.dbf"))};
                EXPECT_TRUE(again == before || again == after) << again[0].join('\n').toStdString();
            }
        }
        for (const changejournal::FolderEntry &e : changejournal::settleFolder(data.path()))
            EXPECT_EQ(e.settled.outcome, changejournal::Outcome::RolledBack) << e.journal.toStdString();
        EXPECT_TRUE(changeFiles(data.path()).isEmpty()) << changeFiles(data.path()).join(' ').toStdString();
        const QList<QStringList> now{visible(a), visible(b)};
        EXPECT_TRUE(now == before || now == after) << now[0].join('\n').toStdString() << "\n--\n"
                                                   << now[1].join('\n').toStdString();
    }
    EXPECT_GT(rolledBack, 5);
}

// What another workstation's file may hold: nothing is taken back from a
// journal that fails a check, the journal stays, and no file outside the
// folder is touched; a journal cut off in its header goes.
TEST_F(ChangeJournalTest, HostileOrDamagedJournalsAreLeftAlone)
{
    // A genuine journal of a change cut short, as the kill leaves it.
    QByteArray genuine;
    {
        DBSERVER a(first), b(second);
        auto journal = std::make_unique<ChangeJournal>();
        change(*journal, a, b);
        QFile file(first + ".chg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        genuine = file.readAll();
        ASSERT_TRUE(journal->rollBack());
    }
    const QByteArray pointer = [&] {
        DBSERVER a(first), b(second);
        ChangeJournal journal;
        change(journal, a, b);
        QFile file(second + ".chg");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    ASSERT_EQ(state(), before);

    const qsizetype headerLength = 28 + 9 + 4; // "erste.dbf"
    // The header names another table than the file's own.
    QByteArray otherName = genuine;
    otherName.replace(28, 9, "zweit.dbf");
    otherName = withCrc(otherName, 0, 28 + 9);
    // The first table entry names a path beside the folder.
    QByteArray climbing = genuine;
    {
        const QByteArray entry = genuine.mid(headerLength, 5 + 12 + 9 + 4);
        QByteArray payload;
        payload.append("\x00\x00", 2).append(entry.mid(7, 8)).append("\x0c\x00", 2).append("../erste.dbf");
        QByteArray framed = QByteArray(1, 'T');
        const quint32 n = quint32(payload.size());
        framed.append(char(n & 0xFF)).append(char(n >> 8)).append('\0').append('\0').append(payload).append(QByteArray(4, '\0'));
        framed = withCrc(framed, 0, 5 + payload.size());
        climbing.replace(headerLength, entry.size(), framed);
    }
    struct Case {
        const char *name;
        QByteArray bytes;
        bool removed; // cut off before its change could write: it goes
    };
    const Case cases[] = {
        {"not a journal at all", QByteArray("Hallo Welt, das ist kein Protokoll."), false},
        {"another table in its header", otherName, false},
        {"a table outside the folder", climbing, false},
        {"an unknown version", withCrc(QByteArray(genuine).replace(8, 1, "\x07"), 0, 28 + 9), false},
        {"cut off in its header", genuine.left(20), true},
        {"empty", QByteArray(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = first + ".chg";
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const changejournal::Settled settled = changejournal::settleTable(first);
        EXPECT_EQ(settled.outcome, c.removed ? changejournal::Outcome::None : changejournal::Outcome::Damaged);
        EXPECT_EQ(QFile::exists(journal), !c.removed);
        EXPECT_EQ(state(), before);
        if (!c.removed) {
            ASSERT_TRUE(settled.error.has_value());
            EXPECT_TRUE(settled.error->message.startsWith(QStringLiteral("Das Änderungsprotokoll "))) << settled.error->message.toStdString();
            // The table is used all the same.
            DBSERVER server(first);
            EXPECT_TRUE(server.USED());
        }
        QFile::remove(journal);
    }

    // A journal that is a link, and one pointing out of its folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), first + ".chg"));
    EXPECT_EQ(changejournal::settleTable(first).outcome, changejournal::Outcome::Damaged);
    QFile::remove(first + ".chg");
    const QByteArray outward = headerOf('P', pointer.mid(10, 16), "../erste.dbf.chg");
    QFile out(second + ".chg");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(outward);
    out.close();
    EXPECT_EQ(changejournal::settleTable(second).outcome, changejournal::Outcome::Damaged);
    EXPECT_TRUE(QFile::exists(second + ".chg"));
    QFile::remove(second + ".chg");

    // A pointer whose journal is gone is the leftover of a finished change.
    QFile left(second + ".chg");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(pointer);
    left.close();
    EXPECT_EQ(changejournal::settleTable(second).outcome, changejournal::Outcome::None);
    EXPECT_FALSE(QFile::exists(second + ".chg"));
    EXPECT_EQ(state(), before);
}

// A genuine journal whose table has changed its layout since (a migration
// by another program): nothing is written into it.
TEST_F(ChangeJournalTest, AJournalThatDoesNotFitItsTableIsDamaged)
{
    QByteArray genuine;
    {
        DBSERVER a(first);
        ChangeJournal journal;
        ASSERT_TRUE(journal.enlist(a));
        ASSERT_TRUE(a.GOTO(1));
        a.FIELDPUT("NR", 1);
        ASSERT_TRUE(a.COMMIT());
        QFile file(first + ".chg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        genuine = file.readAll();
        ASSERT_TRUE(journal.rollBack());
    }
    // A table of another record length, as if migrated meanwhile.
    {
        QTemporaryDir other;
        const QString path = dbftest::createTable(other, "erste.dbf", {{"NAME", 'C', 40, 0}, {"NR", 'N', 6, 0}});
        {
            DBSERVER server(path);
            ASSERT_TRUE(server.APPEND());
        }
        QFile file(path + ".chg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(genuine);
        file.close();
        const changejournal::Settled settled = changejournal::settleTable(path);
        EXPECT_EQ(settled.outcome, changejournal::Outcome::Damaged);
        EXPECT_TRUE(QFile::exists(path + ".chg"));
    }
    EXPECT_EQ(state(), before);
}

} // namespace
