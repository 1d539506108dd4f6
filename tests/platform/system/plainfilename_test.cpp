/*
 * Checks which names count as bare file names and how such a name is joined to a folder. The first
 * test runs a table of names through isPlainFileName; the second sets up a real file and a
 * symbolic link and expects pathInFolder to return a path or nothing.
 */
#include "platform/system/plainfilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PlainFileName, OnlyBareNamesPass)
{
    // Only "." and ".." are special among names made of dots, so "..." passes. Backslash and colon
    // are refused although Linux allows them in a name, as are a line break and a zero character,
    // at which a C string would end early.
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("QVPW_HS.dbf"), true},
        {QStringLiteral("~x.bak"), true},
        {QStringLiteral("Prüfung 2026.pdf"), true},
        {QStringLiteral("..."), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("../Noten.pdf"), false},
        {QStringLiteral("sub/file"), false},
        {QStringLiteral("..\\file"), false},
        {QStringLiteral("C:file"), false},
        {QStringLiteral("a\nb"), false},
        {QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(plainfilename::isPlainFileName(c.name), c.plain);
    }
}

TEST(PlainFileName, PathInFolderRefusesLinksAndForeignNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    QFile file(QDir(folder).filePath(QStringLiteral("real.dbf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // "link.dbf" is a bare name, so only a look at the folder entry itself can refuse it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), QDir(folder).filePath(QStringLiteral("link.dbf"))));

    EXPECT_EQ(plainfilename::pathInFolder(folder, QStringLiteral("real.dbf")),
              QDir(folder).filePath(QStringLiteral("real.dbf")));
    // A file that does not exist yet is accepted, so the path can also serve to create one.
    EXPECT_EQ(plainfilename::pathInFolder(folder, QStringLiteral("new.dbf")),
              QDir(folder).filePath(QStringLiteral("new.dbf")));
    EXPECT_FALSE(plainfilename::pathInFolder(folder, QStringLiteral("link.dbf")));
    EXPECT_FALSE(plainfilename::pathInFolder(folder, QStringLiteral("../real.dbf")));
    EXPECT_FALSE(plainfilename::pathInFolder(folder, QStringLiteral("/tmp")));
}

} // namespace
