// Walks and seeks over damaged compound indexes end: every move in either
// direction and every seek gives a record, the end, or the damaged-index
// error naming the index file, and a walk takes no more moves than the
// table has records. The fixtures (tests/fixtures/cdx/damaged) are indexes
// of own_namen.dbf, found by fuzzing, over which GOBOTTOM and backward
// walks (forward ones for descending tags) went round for ever; a run of
// mutations of the sound index adds more of their kind.
#include "cdxtesthelpers.h"
#include "mutator.h"

#include "platform/dbf/dbserver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace dbf;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_FIXTURES "/cdx");
const QStringList kTags{"KLASSE", "ZUNAME", "NAME_D", "KL_U", "AKTIV_F", "PUNKTE_D", "GEBURT", "PKT_NAME",
                        "NAME_UD", "AKTIV"};

// A hanging walk ends the test program instead of the whole test run.
class Watchdog {
public:
    Watchdog() { ::alarm(120); }
    ~Watchdog() { ::alarm(0); }
};

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table of the fixtures beside index bytes of any kind.
class DamagedIndex {
public:
    explicit DamagedIndex(const QByteArray &index)
    {
        const QString table = mDir.filePath(QStringLiteral("own_namen.dbf"));
        QFile::copy(kFixtures + QStringLiteral("/own_namen.dbf"), table);
        QFile(table).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile cdx(indexPath());
        if (cdx.open(QIODevice::WriteOnly))
            cdx.write(index);
    }
    QString tablePath() const { return mDir.filePath(QStringLiteral("own_namen.dbf")); }
    QString indexPath() const { return mDir.filePath(QStringLiteral("own_namen.cdx")); }

private:
    QTemporaryDir mDir;
};

// What the moves over one index came to.
struct Outcome {
    int damagedErrors = 0;  // moves or seeks that ended with the damaged-index error
    QStringList faults;     // what went wrong otherwise
};

// A failed move must have failed for the damaged index, naming its file.
void expectDamagedIndexError(const DBSERVER &server, const DamagedIndex &index, const QString &what, Outcome &out)
{
    const std::optional<Error> &error = server.lastError();
    if (!error) {
        out.faults << what + QStringLiteral(": failed without an error");
        return;
    }
    if (error->kind != ErrorKind::Corrupt || error->fileName != index.indexPath()
        || !error->message.contains(QDir::toNativeSeparators(index.indexPath())))
        out.faults << what + QStringLiteral(": ") + describe(*error);
    else
        ++out.damagedErrors;
}

// Walks from one end to the other with single moves; at most one move more
// than the table has records.
void walk(DBSERVER &server, bool forward, const DamagedIndex &index, const QString &tag, Outcome &out)
{
    const QString what = tag + (forward ? QStringLiteral(" forward") : QStringLiteral(" backward"));
    const int bound = int(server.RECCOUNT()) + 1;
    if (!(forward ? server.GOTOP() : server.GOBOTTOM())) {
        expectDamagedIndexError(server, index, what, out);
        return;
    }
    // Backwards the walk ends on the first record, with BOF set.
    for (int moves = 0; !server.ISEOF() && !(!forward && moves > 0 && server.BOF()); ++moves) {
        if (moves > bound) {
            out.faults << what + QStringLiteral(": more moves than records");
            return;
        }
        if (!server.SKIP(forward ? 1 : -1)) {
            expectDamagedIndexError(server, index, what, out);
            return;
        }
    }
}

void seekAround(DBSERVER &server, const DamagedIndex &index, const QString &tag, Outcome &out)
{
    const QVariant values[] = {QStringLiteral("M"), QStringLiteral("Z"), QStringLiteral("9"), QStringLiteral(" "),
                               3.0, -1.0, QDate(2009, 5, 1), true};
    for (const QVariant &value : values) {
        for (const bool last : {false, true}) {
            const QString what = tag + QStringLiteral(" seek ") + value.toString() + (last ? QStringLiteral(" last") : QString());
            server.SEEK(value, true, last);
            const std::optional<Error> error = server.lastError();
            if (error && error->kind == ErrorKind::InvalidArgument)
                continue; // a value of another type than the tag's keys
            if (error) {
                expectDamagedIndexError(server, index, what, out);
                continue;
            }
            // A few moves on from wherever the seek landed.
            for (const int step : {-1, -1, 1, 1, 1}) {
                if (!server.SKIP(step)) {
                    expectDamagedIndexError(server, index, what + QStringLiteral(" then skip"), out);
                    break;
                }
            }
        }
    }
}

Outcome movesOver(const QByteArray &indexBytes)
{
    Outcome out;
    DamagedIndex index(indexBytes);
    DBSERVER server(index.tablePath(), true, true);
    if (!server.USED()) {
        out.faults << QStringLiteral("the table did not open");
        return out;
    }
    for (const QString &tag : kTags) {
        if (!server.SETORDER(tag))
            continue; // the tag is gone or unusable: nothing walks it
        walk(server, true, index, tag, out);
        walk(server, false, index, tag, out);
        seekAround(server, index, tag, out);
    }
    return out;
}

} // namespace

TEST(DamagedIndexWalk, EveryMoveAndSeekOverTheFoundIndexesEnds)
{
    const Watchdog watchdog;
    const QStringList names = QDir(kFixtures + QStringLiteral("/damaged")).entryList({QStringLiteral("*.cdx")}, QDir::Files);
    ASSERT_GE(names.size(), 5);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const Outcome out = movesOver(contents(kFixtures + QStringLiteral("/damaged/") + name));
        EXPECT_TRUE(out.faults.isEmpty()) << out.faults.join(QLatin1Char('\n')).toStdString();
        // Each of them made a walk go round before: now it is the error.
        EXPECT_GT(out.damagedErrors, 0);
    }
    // The sound index gives no error at all.
    const Outcome sound = movesOver(contents(kFixtures + QStringLiteral("/own_namen.cdx")));
    EXPECT_TRUE(sound.faults.isEmpty()) << sound.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sound.damagedErrors, 0);
}

// The same indexes with the mark of a change cut short (an odd change
// counter): the open compares them with the table, says that they do not
// match, and no order walks them.
TEST(DamagedIndexWalk, AnIndexTheOpenFindsOutOfStepIsNotWalked)
{
    const Watchdog watchdog;
    for (const QString &name : QDir(kFixtures + QStringLiteral("/damaged")).entryList({QStringLiteral("*.cdx")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QByteArray bytes = contents(kFixtures + QStringLiteral("/damaged/") + name);
        ASSERT_GT(bytes.size(), 12);
        bytes[8] = char(bytes[8] | 1);
        DamagedIndex index(bytes);
        DBSERVER server(index.tablePath(), true, true);
        ASSERT_TRUE(server.USED());
        ASSERT_TRUE(server.lastError().has_value());
        EXPECT_TRUE(server.lastError()->message.contains(QStringLiteral("stimmt nicht mit der Tabelle überein")));
        for (const QString &tag : kTags) {
            EXPECT_FALSE(server.SETORDER(tag)) << tag.toStdString();
            ASSERT_TRUE(server.lastError().has_value());
            EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
            EXPECT_EQ(server.lastError()->fileName, index.indexPath());
        }
        // The table is still read, in record order.
        QList<quint32> walked, visible;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            walked << server.RECNO();
        const std::vector<bool> deleted = cdxtest::deletedFlags(index.tablePath());
        for (size_t i = 0; i < deleted.size(); ++i)
            if (!deleted[i])
                visible << quint32(i + 1);
        EXPECT_EQ(walked, visible);
    }
}

TEST(DamagedIndexWalk, EveryMoveAndSeekOverMutatedIndexesEnds)
{
    const Watchdog watchdog;
    const QByteArray seed = contents(kFixtures + QStringLiteral("/own_namen.cdx"));
    ASSERT_FALSE(seed.isEmpty());
    qvtest::Mutator mutator(46);
    int made = 0;
    for (; mutator.more(made, 8000, 400); ++made) {
        // Mostly small changes in place, as a damaged sector or a broken
        // copy leaves them: the file keeps its size and its pages.
        QByteArray bytes = seed;
        for (int n = 1 + mutator.below(3); n > 0; --n)
            bytes[mutator.below(int(bytes.size()))] = char(mutator.below(256));
        if (made % 4 == 3)
            bytes = mutator.mutate(seed);
        const Outcome out = movesOver(bytes);
        ASSERT_TRUE(out.faults.isEmpty()) << "input " << made << ":\n" << out.faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(made, 20);
}
