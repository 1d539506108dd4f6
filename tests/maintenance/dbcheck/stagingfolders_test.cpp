#include "base/globalstore.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/stagingfolders.h"
#include "recordinguserinterface.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

namespace {

class StagingFolders : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(mData.isValid() && mOutside.isValid()); }
    QString folder(const char *name) const { return mData.filePath(QString::fromLatin1(name)); }
    // A staging folder with a file in it, as an import leaves it.
    void make(const char *name, bool withMarker)
    {
        ASSERT_TRUE(QDir().mkpath(folder(name)));
        QFile table(folder(name) + QStringLiteral("/QVPW_HS.dbf"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("staged");
        table.close();
        if (withMarker) {
            // Taken and let go: the import that held it is gone.
            ASSERT_NE(dbcheck::StagingFolderLock::take(folder(name)), nullptr);
        }
    }
    void age(const char *name, int seconds)
    {
        const timespec then{::time(nullptr) - seconds, 0};
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder(name)).constData(), times, 0), 0);
    }

    QTemporaryDir mData, mOutside;
    RecordingUserInterface mUi;
};

TEST_F(StagingFolders, OnlyFoldersNoRunningImportHoldsAreRemoved)
{
    make(".Einlesen-killed", true);
    make(".Einlesen-crashed", true);
    auto running = dbcheck::StagingFolderLock::take(folder(".Einlesen-held"));
    EXPECT_EQ(running, nullptr) << "no folder yet";
    make(".Einlesen-held", false);
    running = dbcheck::StagingFolderLock::take(folder(".Einlesen-held"));
    ASSERT_NE(running, nullptr);
    make(".Einlesen-fresh", false);
    make(".Einlesen-old", false);
    age(".Einlesen-old", 3600);
    make("Einlesen-notstaging", true);

    // A link named like a staging folder, and a link inside an abandoned one,
    // both to a folder of their own: neither target is touched.
    QFile precious(mOutside.filePath(QStringLiteral("precious.dbf")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();
    ASSERT_TRUE(QFile::link(mOutside.path(), folder(".Einlesen-link")));
    ASSERT_TRUE(QFile::link(mOutside.path(), folder(".Einlesen-killed") + QStringLiteral("/outside")));

    EXPECT_EQ(dbcheck::removeAbandonedStagingFolders(mData.path()), 3);
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-killed")));
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-crashed")));
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-old")));
    EXPECT_TRUE(QFileInfo::exists(folder(".Einlesen-held") + QStringLiteral("/QVPW_HS.dbf")));
    EXPECT_TRUE(QFileInfo::exists(folder(".Einlesen-fresh") + QStringLiteral("/QVPW_HS.dbf")));
    EXPECT_TRUE(QFileInfo::exists(folder("Einlesen-notstaging")));
    EXPECT_TRUE(QFileInfo(folder(".Einlesen-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(mOutside.filePath(QStringLiteral("precious.dbf"))));

    running.reset();
    EXPECT_EQ(dbcheck::removeAbandonedStagingFolders(mData.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-held")));
}

TEST_F(StagingFolders, NothingGoesWhileASwapJournalWaitsForItsRecovery)
{
    make(".Einlesen-killed", true);
    QFile journal(mData.filePath(QStringLiteral("QVPW_HS.dbf.swap")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    EXPECT_EQ(dbcheck::removeAbandonedStagingFolders(mData.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(folder(".Einlesen-killed") + QStringLiteral("/QVPW_HS.dbf")));
}

// The pending journal of a killed migration ("~<table>_<hex>.swap") is a
// temporary file, not a swap waiting for its recovery: the journal of a
// table is matched by its exact name, and the check removes both.
TEST_F(StagingFolders, ALeftOverPendingJournalNoLongerKeepsAbandonedFolders)
{
    make(".Einlesen-killed", true);
    QFile pending(mData.filePath(QStringLiteral("~QVPW_HS_1a2b3c.swap")));
    ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
    pending.close();
    EXPECT_EQ(dbcheck::removeAbandonedStagingFolders(mData.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-killed")));

    make(".Einlesen-killed", true);
    SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
    dbcheck::checkAllTables();
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    EXPECT_FALSE(QFileInfo::exists(pending.fileName()));
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-killed")));
}

TEST_F(StagingFolders, TheDatabaseCheckRemovesTheFolderOfAnImportKilledMidway)
{
    // A process that made its staging folder, holds it and dies.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString path = mData.filePath(QStringLiteral(".Einlesen-child"));
        QDir().mkpath(path);
        const bool held = dbcheck::StagingFolderLock::take(path) != nullptr;
        // Killed: no destructor of the import runs.
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(folder(".Einlesen-child") + QStringLiteral("/.in-use")));

    SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
    dbcheck::checkAllTables();
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    EXPECT_FALSE(QFileInfo::exists(folder(".Einlesen-child")));
}

} // namespace
