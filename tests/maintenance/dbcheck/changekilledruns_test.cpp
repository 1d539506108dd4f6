// The changes of several records that the windows make (plan changes, class
// deletion, "Daten löschen", the CSV and ASV-BW imports adding or replacing)
// killed with SIGKILL before their file-changing calls (killbeforecall.cpp
// preloaded into change_killed_run_helper), and the start's rollback killed
// again: after the next start (its rollback step and the database check) the
// data folder holds the old state or the new one, its indexes agree with the
// tables, and no journal or temporary file is left. The barcode counter may
// stay advanced. Another workstation that writes during the change and after
// the kill keeps what it wrote and never reads a half change afterwards.
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "domain/startuprepairs.h"
#include "maintenance/dbcheck/cdxindexservice.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "platform/dbf/changejournal.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/datafoldernames.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Kill points of one run: all of them up to this many, else the first and
// the last 20 and an even spread between.
constexpr int kEveryCallUpTo = 50;
constexpr int kEndPoints = 20;
constexpr int kSpread = 10;

// Every record a walk of the table shows, each field as text (memos included).
QStringList visibleRecords(const QString &table)
{
    dbf::DBSERVER server(table, true, true);
    if (!server.USED())
        return {QStringLiteral("<cannot open>")};
    QStringList rows;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
        QStringList fields{QString::number(server.RECNO())};
        for (int i = 1; i <= server.FCOUNT(); ++i)
            fields << server.FIELDGET(i).toString().trimmed();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The tables of the data folder but the barcode counter (DECISIONS 9: it
// never goes down), and whether each index agrees with its table.
QStringList folderState(const QString &folder)
{
    QStringList state;
    dbcheck::CdxIndexService indexes;
    for (const data::TableSchema *schema : data::allSchemas()) {
        if (schema == &data::barcodeSchema())
            continue;
        const QString table = QDir(folder).filePath(schema->openedName);
        state << QStringLiteral("== ") + schema->openedName;
        state << visibleRecords(table);
        if (dbf::Status s = indexes.compareWithTable(table); s.failed())
            state << QStringLiteral("<index> ") + s.error().message;
    }
    return state;
}

QStringList leftovers(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (datafoldernames::isTemporaryName(name) || dbf::changejournal::isJournalName(name) || name.startsWith(QLatin1Char('~'))
            || name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral(".tmp"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral(".swap"), Qt::CaseInsensitive))
            found << name;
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

QList<int> killPoints(int calls)
{
    QList<int> points;
    for (int call = 1; call <= calls; ++call) {
        const bool end = call <= kEndPoints || call > calls - kEndPoints;
        const int stride = std::max(1, (calls - 2 * kEndPoints) / kSpread);
        if (calls <= kEveryCallUpTo || end || (call - kEndPoints) % stride == 0)
            points << call;
    }
    return points;
}

class KilledChanges : public ::testing::TestWithParam<const char *> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(mTemplate.isValid() && mWork.isValid());
        ASSERT_EQ(runHelper("prepare", mTemplate.path(), -1), QProcess::NormalExit);
        ASSERT_EQ(mExitCode, 0);
        nextStart(mTemplate.path());
        mBefore = folderState(mTemplate.path());
    }
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    // killAt: 0 runs whole (counting into countFile when given), -1 runs
    // without the preloaded library; pauseAt stops the helper there.
    QProcess::ExitStatus runHelper(const QString &operation, const QString &folder, int killAt,
                                   const QString &countFile = QString())
    {
        QProcess helper;
        start(helper, operation, folder, killAt, countFile);
        EXPECT_TRUE(helper.waitForFinished(120000));
        mExitCode = helper.exitCode();
        return helper.exitStatus();
    }

    void start(QProcess &helper, const QString &operation, const QString &folder, int killAt,
               const QString &countFile = QString(), int pauseAt = 0, const char *pauseMatch = nullptr)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (killAt >= 0) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_CALL));
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                           + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
            env.insert(QStringLiteral("QV_KILL_FOLDER"), QDir(folder).canonicalPath());
            env.insert(QStringLiteral("QV_KILL_AT"), QString::number(killAt));
            if (!countFile.isEmpty())
                env.insert(QStringLiteral("QV_KILL_COUNT"), countFile);
            if (pauseAt > 0) {
                env.insert(QStringLiteral("QV_PAUSE_AT"), QString::number(pauseAt));
                env.insert(QStringLiteral("QV_PAUSE_FILE"), pauseFile());
                if (pauseMatch)
                    env.insert(QStringLiteral("QV_PAUSE_MATCH"), QString::fromLatin1(pauseMatch));
            }
        }
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(CHANGE_KILLED_RUN_HELPER), {operation, folder, mWork.path()});
        EXPECT_TRUE(helper.waitForStarted());
    }

    QString pauseFile() const { return mWork.filePath(QStringLiteral("paused")); }

    int countCalls(const QString &operation, const QString &folder)
    {
        const QString countFile = mWork.filePath(QStringLiteral("calls.count"));
        EXPECT_EQ(runHelper(operation, folder, 0, countFile), QProcess::NormalExit);
        EXPECT_EQ(mExitCode, 0) << operation.toStdString();
        QFile counted(countFile);
        EXPECT_TRUE(counted.open(QIODevice::ReadOnly));
        const int calls = counted.readAll().trimmed().toInt();
        counted.remove();
        return calls;
    }

    // The start of the program, as far as the data folder goes: the
    // rollback of changes cut short, the database check, and the repair of
    // the candidates' class ids (which the CSV import also runs after its
    // change, and which a kill may cut short too).
    void nextStart(const QString &folder)
    {
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder + QLatin1Char('/'));
        mUi.messages.clear();
        const dbcheck::CheckReport rolledBack = dbcheck::settleCutShortChanges(folder);
        const dbcheck::CheckReport checked = dbcheck::checkAllTables();
        EXPECT_FALSE(rolledBack.failed || checked.failed)
            << (mUi.messages.isEmpty() ? std::string() : mUi.messages.last().text.toStdString());
        EXPECT_TRUE(domain::CHECKKLASSENID(folder));
    }

    void expectOldOrNew(const QString &folder, const QStringList &after)
    {
        EXPECT_TRUE(leftovers(folder).isEmpty()) << leftovers(folder).join(' ').toStdString();
        const QStringList now = folderState(folder);
        EXPECT_TRUE(now == mBefore || now == after) << now.join('\n').toStdString();
    }

    QTemporaryDir mTemplate;
    QTemporaryDir mWork;
    RecordingUserInterface mUi;
    QStringList mBefore;
    int mExitCode = 0;
};

TEST_P(KilledChanges, TheNextStartFindsTheOldOrTheNewState)
{
    const QString operation = QString::fromLatin1(GetParam());
    QTemporaryDir whole;
    ASSERT_TRUE(copyFolder(mTemplate.path(), whole.path()));
    const int calls = countCalls(operation, whole.path());
    ASSERT_GT(calls, 3);
    nextStart(whole.path());
    const QStringList after = folderState(whole.path());
    ASSERT_NE(after, mBefore) << "the change changes something";
    EXPECT_TRUE(leftovers(whole.path()).isEmpty()) << leftovers(whole.path()).join(' ').toStdString();

    int cutShort = 0;
    for (const int killAt : killPoints(calls)) {
        SCOPED_TRACE(killAt);
        QTemporaryDir data;
        ASSERT_TRUE(copyFolder(mTemplate.path(), data.path()));
        ASSERT_EQ(runHelper(operation, data.path(), killAt), QProcess::CrashExit);
        const bool journalLeft = !leftovers(data.path()).filter(QStringLiteral(".chg")).isEmpty();
        cutShort += leftovers(data.path()).isEmpty() ? 0 : 1;
        if (journalLeft && cutShort % 10 == 5) {
            // The start's rollback killed too, before some of its calls.
            QTemporaryDir counting;
            ASSERT_TRUE(copyFolder(data.path(), counting.path()));
            const int rollbackCalls = countCalls(QStringLiteral("restart"), counting.path());
            for (int again = 1; again <= rollbackCalls; again += std::max(1, rollbackCalls / 4)) {
                SCOPED_TRACE(again);
                QTemporaryDir twice;
                ASSERT_TRUE(copyFolder(data.path(), twice.path()));
                ASSERT_EQ(runHelper(QStringLiteral("restart"), twice.path(), again), QProcess::CrashExit);
                nextStart(twice.path());
                expectOldOrNew(twice.path(), after);
            }
        }
        nextStart(data.path());
        expectOldOrNew(data.path(), after);
    }
    EXPECT_GT(cutShort, 0) << "some kills leave a change to take back";
}

INSTANTIATE_TEST_SUITE_P(Operations, KilledChanges,
                         ::testing::Values("plan-move", "plan-delete-commission", "plan-delete-day", "plan-auto",
                                           "killklasse", "datenloeschen", "csv-add", "csv-replace", "asv-add",
                                           "asv-replace"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).remove(QLatin1Char('-')).toStdString();
                         });

// Another workstation (this process) keeps the tables open while the
// change runs in the helper: it writes while the change is stopped half-way,
// the change is killed there, and it writes again. Its writes stay; the
// change is gone whole; nothing of it is read after the rollback.
struct Meanwhile {
    const char *operation;
    // The helper stops before its pauseAt-th call on a file whose path holds
    // pauseMatch: half-way through, holding no lock of the table written here.
    const char *pauseMatch;
    int pauseAt;
    const char *table;     // where this workstation writes
    quint32 recno;         // a record the change leaves alone
    const char *field;     // the field of it this workstation writes during the change
    const char *appended;  // the field of a record it appends then (nullptr: none)
};

class WritesMeanwhile : public KilledChanges {};

TEST_F(WritesMeanwhile, AnotherWorkstationKeepsWhatItWroteAroundAKilledChange)
{
    const Meanwhile cases[] = {
        // At the sixth barcode drawn (the counter's file).
        {"csv-add", "Barcode", 6, "QVPW_HS.dbf", 1, "DEUJ", "ZUNAME_S"},
        {"asv-add", "Barcode", 6, "QVPW_HS.dbf", 2, "DEUJ", "ZUNAME_S"},
        // At the second entry of the journal (the journal's creation is two
        // calls); the maths exam is left by the German run.
        {"plan-auto", "PruefSchueler.dbf.chg", 4, "PruefSchueler.dbf", 5, "VORNAME", nullptr},
    };
    for (const Meanwhile &c : cases) {
        SCOPED_TRACE(c.operation);
        QTemporaryDir data;
        ASSERT_TRUE(copyFolder(mTemplate.path(), data.path()));
        const QString table = data.filePath(QString::fromLatin1(c.table));
        dbf::DBSERVER mine(table);
        ASSERT_TRUE(mine.USED());
        QFile::remove(pauseFile());
        QProcess helper;
        start(helper, QString::fromLatin1(c.operation), data.path(), 0, QString(), c.pauseAt, c.pauseMatch);
        // No event loop runs here meanwhile.
        for (int i = 0; i < 6000 && !QFile::exists(pauseFile()) && helper.state() == QProcess::Running; ++i)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(pauseFile()));
        ASSERT_FALSE(leftovers(data.path()).filter(QStringLiteral(".chg")).isEmpty()) << "the change is under way";

        // During the change: a field of a record, and a record of its own.
        const quint32 written = c.recno;
        ASSERT_TRUE(mine.GOTO(written));
        const QVariant value = QString::fromLatin1(c.field) == QLatin1String("VORNAME") ? QVariant(QStringLiteral("Anderswo"))
                                                                                        : QVariant(2.5);
        mine.FIELDPUT(QString::fromLatin1(c.field), value);
        ASSERT_TRUE(mine.COMMIT()) << (mine.lastError() ? mine.lastError()->message.toStdString() : "");
        quint32 own = 0;
        if (c.appended) {
            ASSERT_TRUE(mine.APPEND());
            mine.FIELDPUT(QString::fromLatin1(c.appended), QStringLiteral("Anderswo angefügt"));
            ASSERT_TRUE(mine.COMMIT());
            own = mine.RECNO();
        }
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(30000));
        ASSERT_FALSE(leftovers(data.path()).filter(QStringLiteral(".chg")).isEmpty()) << "the change was cut short";

        // After the kill: the next write takes the change back first.
        ASSERT_TRUE(mine.GOTO(written));
        mine.FIELDPUT(QString::fromLatin1(c.field), value);
        ASSERT_TRUE(mine.COMMIT());
        EXPECT_TRUE(leftovers(data.path()).isEmpty()) << leftovers(data.path()).join(' ').toStdString();
        // What this workstation reads now, through the server it kept open, is whole.
        QStringList walked;
        for (mine.GOTOP(); !mine.ISEOF(); mine.SKIP())
            walked << QString::number(mine.RECNO());
        mine.CLOSE();

        nextStart(data.path());
        QStringList expected = mBefore;
        const QString header = QStringLiteral("== ") + QString::fromLatin1(c.table);
        const qsizetype at = expected.indexOf(header);
        ASSERT_GE(at, 0);
        dbf::DBSERVER reader(table, true, true);
        ASSERT_TRUE(reader.GOTO(written));
        QStringList fields{QString::number(written)};
        for (int i = 1; i <= reader.FCOUNT(); ++i)
            fields << reader.FIELDGET(i).toString().trimmed();
        EXPECT_EQ(reader.FIELDGET(QString::fromLatin1(c.field)).toString().trimmed(), value.toString());
        qsizetype row = at + 1;
        while (row < expected.size() && !expected[row].startsWith(QStringLiteral("%1|").arg(written)))
            ++row;
        ASSERT_LT(row, expected.size());
        expected[row] = fields.join(QLatin1Char('|'));
        if (own) {
            ASSERT_TRUE(reader.GOTO(own));
            EXPECT_FALSE(reader.DELETED());
            EXPECT_EQ(reader.FIELDGET(QString::fromLatin1(c.appended)).toString().trimmed(),
                      QStringLiteral("Anderswo angefügt"));
            QStringList ownFields{QString::number(own)};
            for (int i = 1; i <= reader.FCOUNT(); ++i)
                ownFields << reader.FIELDGET(i).toString().trimmed();
            qsizetype end = at + 1;
            while (end < expected.size() && !expected[end].startsWith(QStringLiteral("== ")))
                ++end;
            expected.insert(end, ownFields.join(QLatin1Char('|')));
        }
        reader.CLOSE();
        EXPECT_EQ(folderState(data.path()), expected);
        QStringList recnos;
        for (const QString &line : visibleRecords(table))
            recnos << line.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(walked, recnos);
    }
}

} // namespace
