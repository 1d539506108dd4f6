/*
 * Checks the test for a writable folder. It must accept an existing folder with or without a
 * closing slash and leave its contents as they were, and must refuse a missing path, an empty one
 * and a path that names a file.
 */
#include "platform/system/qvpathcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QvPathCheck, WritableFolderWithOrWithoutSeparatorLeavesNothingBehind)
{
    QTemporaryDir dir;
    QFile keep(dir.filePath(QStringLiteral("1112")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("behalten");
    keep.close();
    EXPECT_TRUE(CHECKQVPFAD(dir.path()));
    EXPECT_TRUE(CHECKQVPFAD(dir.path() + QLatin1Char('/')));
    // Only the user's own file is still there, unchanged.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1112")});
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("behalten"));
}

TEST(QvPathCheck, MissingFolderOrFileIsNoWritableFolder)
{
    QTemporaryDir dir;
    EXPECT_FALSE(CHECKQVPFAD(dir.filePath(QStringLiteral("fehlt"))));
    EXPECT_FALSE(CHECKQVPFAD(QString()));
    QFile file(dir.filePath(QStringLiteral("datei")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(CHECKQVPFAD(file.fileName()));
}

} // namespace
