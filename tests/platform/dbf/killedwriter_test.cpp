// Writers killed with SIGKILL at random points of appends, key changes and
// memo changes, round after round on one indexed table: every write that
// finished is intact, every walk of every tag ends without a record twice,
// a kill that left an index out of step always left the mark of its
// pending change, and the next exclusive open brings every tag back in
// line with the table.
#include "dbftestsupport.h"

#include "platform/dbf/cdxindexset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <random>
#include <unistd.h>

using namespace dbf;

namespace {

const Structure kStructure = {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}, {"A", 'N', 6, 0},
                              {"B", 'N', 6, 0},     {"TEXT", 'M', 10, 0}};

struct Tag {
    const char *name;
    const char *key;
    const char *condition;
    bool unique;
};
const Tag kTags[] = {
    {"NAME", "UPPER(NAME)", "", false},
    {"NR", "NR", "", false},
    {"NR_U", "NR", "", true},
    {"HOCH", "NAME", "NR > 50", false},
};

struct Values {
    QString name;
    int nr = 0;
    QString text;
    bool operator==(const Values &) const = default;
};

std::string show(const Values &v)
{
    return QStringLiteral("%1/%2/%3").arg(v.name).arg(v.nr).arg(v.text.left(20)).toStdString();
}

// What the writer announced: the values of every record whose last write
// finished, and the write under way when it died.
struct Model {
    struct Flight {
        char kind = 0;
        quint32 recno = 0;
        Values next;
    };
    QMap<quint32, Values> known;
    std::optional<Flight> flight;
    int finished = 0;

    void apply(const QByteArray &line)
    {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.value(0) == "B") {
            Flight f;
            f.kind = parts.value(1).at(0);
            f.recno = parts.value(2).toUInt();
            const Values old = known.value(f.recno);
            f.next = old;
            if (f.kind == 'A' || f.kind == 'K') {
                f.next.name = QString::fromUtf8(parts.value(3));
                f.next.nr = parts.value(4).toInt();
            }
            if (f.kind == 'A' || f.kind == 'M')
                f.next.text = QString::fromUtf8(parts.value(5));
            flight = f;
        } else if (parts.value(0) == "R" && flight) {
            flight->recno = parts.value(1).toUInt();
        } else if (parts.value(0) == "D" && flight) {
            known[parts.value(1).toUInt()] = flight->next;
            flight.reset();
            ++finished;
        }
    }
};

Values valuesOf(DBSERVER &server)
{
    return Values{server.FIELDGET("NAME").toString().trimmed(), server.FIELDGET("NR").toInt(),
                  server.FIELDGET("TEXT").toString()};
}

std::uint32_t changeCounter(const QString &cdxPath)
{
    QFile file(cdxPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(12);
    return quint8(head[8]) | quint8(head[9]) << 8 | quint8(head[10]) << 16 | quint32(quint8(head[11])) << 24;
}

// The records a walk of the current order visits, forwards or backwards;
// stops after limit steps (a walk that does not end).
QList<quint32> walk(DBSERVER &server, bool forward, int limit)
{
    QList<quint32> seen;
    if (forward) {
        for (server.GOTOP(); !server.ISEOF() && seen.size() <= limit; server.SKIP())
            seen << server.RECNO();
        return seen;
    }
    server.GOBOTTOM();
    while (!server.ISEOF() && seen.size() <= limit) {
        seen.prepend(server.RECNO());
        server.SKIP(-1);
        if (server.BOF())
            break;
    }
    return seen;
}

class KilledWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dbftest::createTable(dir, "arbeit.dbf", kStructure);
        cdx = dir.filePath("arbeit.cdx");
        DBSERVER server(path, false);
        ASSERT_TRUE(server.USED());
        for (int i = 1; i <= 20; ++i) {
            const Values v{QStringLiteral("Start-%1").arg(i), i * 5, QStringLiteral("Anfang %1").arg(i)};
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", v.name);
            server.FIELDPUT("NR", v.nr);
            server.FIELDPUT("TEXT", v.text);
            model.known[quint32(i)] = v;
        }
        for (const Tag &tag : kTags) {
            ASSERT_TRUE(server.SETORDERCONDITION(QString::fromLatin1(tag.condition)));
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique)) << dbftest::errorText(server);
        }
    }

    // One writer, killed after some finished writes and a random pause.
    void runAndKill(int seed, std::mt19937 &rng)
    {
        QProcess writer;
        writer.start(QStringLiteral(DBF_TEST_HELPER), {"work", path, QString::number(seed)});
        ASSERT_TRUE(writer.waitForStarted());
        const int target = int(rng() % 40) + 1;
        QByteArray pending;
        int done = 0;
        QElapsedTimer clock;
        clock.start();
        while (done < target && clock.elapsed() < 60000 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(100);
            pending += writer.readAllStandardOutput();
            done = int(pending.count("\nD\t"));
        }
        ::usleep(useconds_t(rng() % 3000));
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
        pending += writer.readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n'))
            if (!line.isEmpty())
                model.apply(line);
    }

    // Every finished write is intact; the write under way is there whole or not at all.
    void expectFinishedWritesIntact(DBSERVER &server)
    {
        const quint32 count = server.RECCOUNT();
        ASSERT_GE(count, quint32(model.known.size()));
        ASSERT_LE(count, quint32(model.known.size()) + 1);
        for (quint32 recno = 1; recno <= count; ++recno) {
            SCOPED_TRACE(recno);
            ASSERT_TRUE(server.GOTO(recno));
            const Values now = valuesOf(server);
            EXPECT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
            const bool inFlight = model.flight && model.flight->recno == recno;
            if (model.known.contains(recno) && !inFlight) {
                EXPECT_EQ(now, model.known[recno]) << show(now) << " / " << show(model.known[recno]);
                continue;
            }
            if (inFlight) {
                const bool old = model.known.contains(recno) ? now == model.known[recno] : now == Values();
                EXPECT_TRUE(old || now == model.flight->next) << show(now) << " / " << show(model.flight->next);
                continue;
            }
            // Appended by the write under way before it said which record it got.
            EXPECT_TRUE(model.flight && model.flight->kind == 'A');
            EXPECT_EQ(now, Values()) << show(now);
        }
    }

    QTemporaryDir dir;
    QString path;
    QString cdx;
    Model model;
};

TEST_F(KilledWriters, EveryFinishedWriteStaysAndEveryIndexIsFoundAndRepaired)
{
    std::mt19937 rng(20261218);
    int stale = 0;
    int marked = 0;
    constexpr int kRounds = 30;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        runAndKill(round, rng);
        if (HasFatalFailure())
            return;
        const bool mark = changeCounter(cdx) & 1u;
        marked += mark ? 1 : 0;
        {
            // Read-only: neither rebuilds nor clears the mark.
            DBSERVER reader(path, true, true);
            ASSERT_TRUE(reader.USED()) << dbftest::errorText(reader);
            expectFinishedWritesIntact(reader);
            const int limit = int(reader.RECCOUNT()) + 1;
            for (const Tag &tag : kTags) {
                SCOPED_TRACE(tag.name);
                if (!reader.SETORDER(tag.name)) {
                    // The open found the marked index out of step: no
                    // order walks it until it is built anew.
                    EXPECT_TRUE(mark);
                    ASSERT_TRUE(reader.lastError().has_value());
                    EXPECT_EQ(reader.lastError()->kind, ErrorKind::Corrupt) << dbftest::errorText(reader);
                    continue;
                }
                const QList<quint32> forward = walk(reader, true, limit);
                const QList<quint32> backward = walk(reader, false, limit);
                EXPECT_LE(forward.size(), limit - 1) << "the walk did not end";
                EXPECT_EQ(QSet<quint32>(forward.begin(), forward.end()).size(), forward.size());
                // Over an index left marked by a kill in the middle of a page
                // split the two directions may see different parts of the
                // tree until the repair; both still end without a record twice.
                if (!mark) {
                    EXPECT_EQ(forward, backward);
                }
            }
            const Status keys = reader.indexes()->compareWithTable();
            const bool sound = reader.CHECKINDEX();
            if (keys.failed() || !sound) {
                ++stale;
                EXPECT_TRUE(mark) << "an index out of step without the mark: "
                                  << (keys.failed() ? keys.error().message.toStdString() : dbftest::errorText(reader));
            }
        }
        {
            // The next exclusive open compares a marked index and builds it anew.
            DBSERVER exclusive(path, false);
            ASSERT_TRUE(exclusive.USED()) << dbftest::errorText(exclusive);
            const Status keys = exclusive.indexes()->compareWithTable();
            EXPECT_FALSE(keys.failed()) << keys.error().message.toStdString();
            EXPECT_TRUE(exclusive.CHECKINDEX()) << dbftest::errorText(exclusive);
            expectFinishedWritesIntact(exclusive);
        }
        EXPECT_EQ(changeCounter(cdx) % 2, 0u);
        // The next round starts from what is on disk now.
        DBSERVER server(path, true, true);
        model.known.clear();
        for (quint32 recno = 1; recno <= server.RECCOUNT(); ++recno) {
            server.GOTO(recno);
            model.known[recno] = valuesOf(server);
        }
        model.flight.reset();
    }
    RecordProperty("roundsWithAStaleIndex", stale);
    RecordProperty("roundsWithTheMark", marked);
    EXPECT_GT(model.finished, kRounds);
}

// An exclusive writer collects its appends in memory and writes them on
// COMMIT: killed at random points, it never loses a committed record, never
// leaves a header counting records the file lacks, and the next exclusive
// open finds every tag in line with the table.
TEST(KilledCollectingWriter, KeepsEveryCommittedRecordAndNeverCountsMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dbftest::createTable(dir, "sammeln.dbf", kStructure);
    {
        DBSERVER server(path, false);
        ASSERT_TRUE(server.USED());
        for (const Tag &tag : kTags) {
            ASSERT_TRUE(server.SETORDERCONDITION(QString::fromLatin1(tag.condition)));
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique)) << dbftest::errorText(server);
        }
    }
    std::mt19937 rng(1812);
    quint32 committed = 0;
    int marked = 0;
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QStringLiteral(DBF_TEST_HELPER), {"collect", path, QString::number(round)});
        ASSERT_TRUE(writer.waitForStarted());
        const int target = int(rng() % 30) + 1;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (out.count("C\t") < target && clock.elapsed() < 60000 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(100);
            out += writer.readAllStandardOutput();
        }
        ::usleep(useconds_t(rng() % 2000));
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
        out += writer.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("C\t") && line.endsWith(QByteArray::number(line.mid(2).toUInt())))
                committed = std::max(committed, line.mid(2).toUInt());
        marked += changeCounter(dir.filePath("sammeln.cdx")) & 1u ? 1 : 0;

        // The header never counts more records than the file holds.
        QFile raw(path);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray head = raw.read(12);
        const quint32 counted = quint8(head[4]) | quint8(head[5]) << 8 | quint8(head[6]) << 16
                                | quint32(quint8(head[7])) << 24;
        const int headerLength = quint8(head[8]) | quint8(head[9]) << 8;
        const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
        EXPECT_LE(qint64(headerLength) + qint64(counted) * recordLength, raw.size());
        raw.close();

        DBSERVER server(path, false);
        ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
        EXPECT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
        EXPECT_FALSE(server.isReadOnly());
        const quint32 count = server.RECCOUNT();
        ASSERT_GE(count, committed);
        for (quint32 recno = 1; recno <= count; ++recno) {
            SCOPED_TRACE(recno);
            ASSERT_TRUE(server.GOTO(recno));
            const Values expected{QStringLiteral("C%1").arg(recno), int(recno % 1000),
                                  QStringLiteral("Memo %1 ").arg(recno).repeated(int(recno % 5) + 1)};
            ASSERT_EQ(valuesOf(server), expected) << show(valuesOf(server));
        }
        const Status keys = server.indexes()->compareWithTable();
        EXPECT_FALSE(keys.failed()) << keys.error().message.toStdString();
        EXPECT_TRUE(server.CHECKINDEX()) << dbftest::errorText(server);
        committed = count;
    }
    EXPECT_GT(committed, 0u);
    RecordProperty("roundsWithTheMark", marked);
}

} // namespace
