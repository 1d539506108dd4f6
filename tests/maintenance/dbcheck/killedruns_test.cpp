// Migration, index rebuild and pack killed with SIGKILL before each of their
// file-changing calls (killbeforecall.cpp preloaded into killed_run_helper):
// the next database check finds the candidates table in its old or its new
// state, with an index that agrees with it, and leaves no temporary file
// behind (nothing that could hold the candidates in clear beside an
// encrypted folder or go into a backup).
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "maintenance/dbcheck/cdxindexservice.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/indexcheck.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/datafoldernames.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kCandidates = QStringLiteral("QVPW_HS.dbf");
constexpr int kMostKillPoints = 24;

// Every record with its deletion mark and every field as text, memos included.
QStringList recordsOf(const QString &table)
{
    QStringList records;
    dbf::DBSERVER server(table, true, true);
    if (!server.USED())
        return {QStringLiteral("<cannot open>")};
    for (quint32 recno = 1; recno <= server.RECCOUNT(); ++recno) {
        server.GOTO(recno);
        QStringList fields{server.DELETED() ? QStringLiteral("*") : QStringLiteral(" ")};
        for (const QString &name : {QStringLiteral("ZUNAME_S"), QStringLiteral("KLASSE"), QStringLiteral("DEUJ"),
                                    QStringLiteral("BEMERKZEIL"), QStringLiteral("PRO_VERBAL")})
            fields.append(server.FIELDGET(name).toString().trimmed());
        records.append(fields.join(QLatin1Char('|')));
    }
    return records;
}

// Files of folder that a finished run must not leave.
QStringList leftovers(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (datafoldernames::isTemporaryName(name) || name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('.'))
            || name.contains(QStringLiteral(".tmp"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral(".swap"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive))
            found.append(name);
    }
    return found;
}

bool copyFolder(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

struct Operation {
    const char *name;
    bool olderStructure;  // the table lacks a field of the class: the check migrates it
    bool deleteSome;      // every third record deleted: the pack removes them
};

class KilledRuns : public ::testing::TestWithParam<Operation> {
public:
    void SetUp() override { ASSERT_TRUE(mTemplate.isValid()); }
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    // The candidates table of the operation, with memos and its production index.
    void prepareTemplate(const Operation &op)
    {
        dbf::Structure structure;
        for (dbf::FieldSpec spec : data::qvpwHsSchema().structure()) {
            if (op.olderStructure && spec.name == QLatin1String("GEBURTSORT"))
                continue;
            if (op.olderStructure && spec.name == QLatin1String("ZUNAME_S"))
                spec.width = 20;
            structure.append(spec);
        }
        const QString table = QDir(mTemplate.path()).filePath(kCandidates);
        ASSERT_FALSE(dbf::TableFile::create(table, structure).failed());
        {
            dbf::DBSERVER server(table, false, false);
            for (int i = 0; i < 40; ++i) {
                ASSERT_TRUE(server.APPEND());
                server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(QChar(u'a' + i % 3)));
                server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Müller-%1").arg(40 - i));
                server.FIELDPUT(QStringLiteral("DEUJ"), 1.5 + i % 4);
                server.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("Bemerkung %1\r\nzweite Zeile").arg(i));
                server.FIELDPUT(QStringLiteral("PRO_VERBAL"), QString(300 + i, QChar(u'x')));
                if (op.deleteSome && i % 3 == 0) {
                    ASSERT_TRUE(server.DELETE());
                }
            }
            ASSERT_TRUE(server.CLOSE());
        }
        const QList<dbf::TagSpec> tags = dbcheck::tagsToCreate(dbcheck::indexListOf(data::qvpwHsSchema()));
        ASSERT_FALSE(mIndexes.build(table, tags, {}).failed());
    }

    // Runs the helper on folder; killAt 0 runs it whole. The number of
    // counted calls when countFile is given.
    QProcess::ExitStatus runHelper(const char *operation, const QString &folder, int killAt,
                                   const QString &countFile = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_CALL));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QV_KILL_FOLDER"), QDir(folder).canonicalPath());
        env.insert(QStringLiteral("QV_KILL_AT"), QString::number(killAt));
        if (!countFile.isEmpty())
            env.insert(QStringLiteral("QV_KILL_COUNT"), countFile);
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(KILLED_RUN_HELPER), {QString::fromLatin1(operation), folder});
        EXPECT_TRUE(helper.waitForFinished(120000));
        mExitCode = helper.exitCode();
        return helper.exitStatus();
    }

    QTemporaryDir mTemplate;
    dbcheck::CdxIndexService mIndexes;
    RecordingUserInterface mUi;
    int mExitCode = 0;
};

TEST_P(KilledRuns, TheNextCheckFindsTheOldOrTheNewTableAndNoTemporaryFile)
{
    const Operation op = GetParam();
    prepareTemplate(op);
    const QStringList before = recordsOf(QDir(mTemplate.path()).filePath(kCandidates));

    // One whole run: the new state and the number of calls to kill before.
    QTemporaryDir whole;
    ASSERT_TRUE(copyFolder(mTemplate.path(), whole.path()));
    const QString countFile = whole.filePath(QStringLiteral("../") + QDir(whole.path()).dirName() + QStringLiteral(".count"));
    ASSERT_EQ(runHelper(op.name, whole.path(), 0, countFile), QProcess::NormalExit);
    ASSERT_EQ(mExitCode, 0);
    const QStringList after = recordsOf(whole.filePath(kCandidates));
    if (op.deleteSome) {
        EXPECT_LT(after.size(), before.size());
    }
    EXPECT_TRUE(leftovers(whole.path()).isEmpty()) << leftovers(whole.path()).join(' ').toStdString();
    QFile counted(countFile);
    ASSERT_TRUE(counted.open(QIODevice::ReadOnly));
    const int calls = counted.readAll().trimmed().toInt();
    counted.close();
    QFile::remove(countFile);
    ASSERT_GT(calls, 3);

    QList<int> killPoints;
    for (int i = 0; i < kMostKillPoints && i < calls; ++i)
        killPoints.append(1 + int(qint64(i) * (calls - 1) / std::max(1, std::min(kMostKillPoints, calls) - 1)));
    for (const int killAt : killPoints) {
        SCOPED_TRACE(killAt);
        QTemporaryDir data;
        ASSERT_TRUE(copyFolder(mTemplate.path(), data.path()));
        EXPECT_EQ(runHelper(op.name, data.path(), killAt), QProcess::CrashExit);

        // The next start's database check.
        SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
        mUi.messages.clear();
        const dbcheck::CheckReport report = dbcheck::checkAllTables();
        EXPECT_FALSE(report.failed);
        EXPECT_TRUE(leftovers(data.path()).isEmpty()) << leftovers(data.path()).join(' ').toStdString();
        const QString table = data.filePath(kCandidates);
        const QStringList now = recordsOf(table);
        EXPECT_TRUE(now == before || now == after) << now.join('\n').toStdString();
        EXPECT_FALSE(mIndexes.compareWithTable(table).failed());
        dbf::DBSERVER server(table, true, true);
        EXPECT_TRUE(server.CHECKINDEX());
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, KilledRuns,
                         ::testing::Values(Operation{"migrate", true, false}, Operation{"reindex", false, false},
                                           Operation{"pack", false, true}),
                         [](const ::testing::TestParamInfo<Operation> &info) { return std::string(info.param.name); });

// The leftovers of a killed run go only when their owner holds no lock: a
// run still going on, here or on another workstation, keeps its files. A
// swap journal is matched by its table's exact name, so that a left-over
// pending journal does not keep abandoned import staging folders forever.
TEST(TemporaryFiles, OnlyTheFilesOfRunsNobodyHoldsAreRemoved)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(kCandidates);
    std::unique_ptr<dbf::TemporarySet> running = dbf::TemporarySet::claim(table);
    ASSERT_TRUE(running);
    QFile mine(running->path(QStringLiteral(".dbf")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    EXPECT_TRUE(datafoldernames::isTemporaryName(QFileInfo(mine).fileName()));

    // A killed run: its journal unlocked, or gone with only its files left.
    std::unique_ptr<dbf::TemporarySet> killed = dbf::TemporarySet::claim(table);
    ASSERT_TRUE(killed);
    for (const char *ext : {".dbf", ".fpt", ".swap"}) {
        QFile file(killed->path(QLatin1String(ext)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString killedBase = killed->base();
    killed->abandon();
    QFile orphan(dir.filePath(QStringLiteral("~QVPW_HS_00abcd.cdx")));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    QFile table2(table);
    ASSERT_TRUE(table2.open(QIODevice::WriteOnly));
    table2.close();

    const QStringList removed = dbf::removeAbandoned(dir.path());
    EXPECT_EQ(removed.size(), 5) << removed.join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(mine.fileName()));
    EXPECT_TRUE(QFile::exists(running->path(QStringLiteral(".jrn"))));
    EXPECT_FALSE(QFile::exists(killedBase + QStringLiteral(".dbf")));
    EXPECT_FALSE(QFile::exists(killedBase + QStringLiteral(".jrn")));
    EXPECT_FALSE(QFile::exists(orphan.fileName()));
    EXPECT_TRUE(QFile::exists(table));
    EXPECT_FALSE(datafoldernames::isTemporaryName(kCandidates));
    EXPECT_FALSE(datafoldernames::isTemporaryName(QStringLiteral("~QVPW_HS.dbf.bak")));

    running.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kCandidates});
}

} // namespace
