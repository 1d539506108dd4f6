/*
 * Exercises the data check in a temporary folder, once as a menu command through the shell and
 * once as the direct call used at startup, and then the rebuilding of the merge data file. The
 * check finds its folder through the global CDATPFAD, which the fixture sets and clears around
 * each test. The merge file test passes its own folder instead.
 */
#include "base/globalstore.h"
#include "app/windows/datacheckcommands.h"
#include "app/windows/winshell.h"
#include "data/mergedatalayout.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "recordinguserinterface.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DataCheckCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
    }
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QVariant()); }

    RecordingUserInterface mUi;
    QTemporaryDir mData;
};

TEST_F(DataCheckCommandsTest, MenuCheckCreatesEveryMissingTableAndSaysItIsDone)
{
    WINSHELL shell{QString()};
    // The shell knows FILECHECKMENU only once the commands are installed, so this precedes
    // handleCommand.
    installDataCheckCommands(shell);
    ASSERT_TRUE(shell.handleCommand(QStringLiteral("FILECHECKMENU")));

    for (const QString name : {"QVPW_HS.dbf", "Klassen.dbf", "Lehrer.dbf", "QVHSUser.dbf", "Barcode.dbf"})
        EXPECT_TRUE(pathresolver::exists(mData.path() + QLatin1Char('/') + name)) << name.toStdString();
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Datenbanken wurden überprüft."));
}

TEST_F(DataCheckCommandsTest, StartCheckSaysNothingWhenAllIsWell)
{
    ASSERT_TRUE(runDataCheck(false));
    // The first run starts from an empty folder and has tables to create. Whatever it reported is
    // dropped, so only the second run, which finds them in place, is judged.
    mUi.messages.clear();
    ASSERT_TRUE(runDataCheck(false));
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(DataCheckCommandsTest, MergeDataFileIsMadeAnewEmpty)
{
    QTemporaryDir user;
    const QString name = QString::fromLatin1(data::kMergeDataName);
    ASSERT_TRUE(recreateMergeDataFile(user.path(), name));
    {
        dbf::DBSERVER merge(user.path() + QLatin1Char('/') + name + QStringLiteral(".dbf"));
        ASSERT_TRUE(merge.USED());
        ASSERT_TRUE(merge.APPEND());
        // The file is closed before it is made anew. The appended record is what tells a rebuilt
        // file, with a count of 0, from one that was merely kept.
        merge.CLOSE();
    }
    ASSERT_TRUE(recreateMergeDataFile(user.path(), name));
    dbf::DBSERVER merge(user.path() + QLatin1Char('/') + name + QStringLiteral(".dbf"));
    ASSERT_TRUE(merge.USED());
    EXPECT_EQ(merge.RECCOUNT(), 0u);
    EXPECT_EQ(merge.FCOUNT(), data::GETSTRUCTURE(name).size());
}

} // namespace
