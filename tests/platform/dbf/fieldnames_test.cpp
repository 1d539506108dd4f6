// Field names that begin with a digit or are a single letter belong to
// existing table formats (the certificate work file has 1FS, 2FS, D, M): the
// engine creates, reads and writes them, and names that fill the whole
// eleven bytes of the name field (LTOP_NIVEAU); a leading underscore stays refused.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tableformat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DbfFieldNames, DigitFirstAndSingleLetterNamesWork)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("names.dbf"));
    const dbf::Structure s = {{QStringLiteral("1FS"), 'C', 20, 0},
                              {QStringLiteral("D"), 'C', 20, 0},
                              {QStringLiteral("2FS_NIVEAU"), 'C', 1, 0},
                              {QStringLiteral("M"), 'M', 10, 0},
                              {QStringLiteral("LTOP_NIVEAU"), 'C', 1, 0}};
    ASSERT_FALSE(dbf::DBCREATE(file, s).failed());
    {
        dbf::DBSERVER server(file);
        ASSERT_TRUE(server.USED());
        EXPECT_EQ(server.DBSTRUCT(), s);
        ASSERT_TRUE(server.APPEND());
        EXPECT_TRUE(server.FIELDPUT(QStringLiteral("1fs"), QStringLiteral("gut")).isValid());
        EXPECT_TRUE(server.FIELDPUT(QStringLiteral("D"), QStringLiteral("sehr gut")).isValid());
        EXPECT_TRUE(server.FIELDPUT(QStringLiteral("2FS_NIVEAU"), QStringLiteral("G")).isValid());
        EXPECT_TRUE(server.FIELDPUT(QStringLiteral("M"), QStringLiteral("Text")).isValid());
        ASSERT_TRUE(server.CLOSE());
    }
    dbf::DBSERVER server(file);
    EXPECT_EQ(server.FIELDPOS(QStringLiteral("1FS")), 1);
    EXPECT_EQ(server.FIELDGET(QStringLiteral("1FS")).toString().trimmed(), QStringLiteral("gut"));
    EXPECT_EQ(server.FIELDGET(QStringLiteral("d")).toString().trimmed(), QStringLiteral("sehr gut"));
    EXPECT_EQ(server.FIELDGET(QStringLiteral("2FS_NIVEAU")).toString(), QStringLiteral("G"));
    EXPECT_EQ(server.FIELDGET(QStringLiteral("M")).toString(), QStringLiteral("Text"));
    EXPECT_EQ(server.FIELDNAME(5), QStringLiteral("LTOP_NIVEAU"));
}

TEST(DbfFieldNames, BadNamesStayRefused)
{
    for (const char *name : {"_X", "", "ÄFS", "A-B", "ZU_LANGERNAME"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(dbf::checkStructure({{QString::fromUtf8(name), 'C', 5, 0}}).has_value());
    }
}
