// Work tables rebuilt for every use: nothing of an earlier table, or of a
// build a crash cut short, is taken for the new one.
#include "dbftestsupport.h"

#include "platform/dbf/worktable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dbf;

namespace {

const Structure kFields = {{"NAME", 'C', 20, 0}, {"TEXT", 'M', 10, 0}};
const QList<TagSpec> kTags = {TagSpec{QStringLiteral("NAME"), QStringLiteral("NAME")}};

void fill(const QString &path, int records)
{
    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    for (int i = 0; i < records; ++i) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", QStringLiteral("Name %1").arg(i));
        server.FIELDPUT("TEXT", QStringLiteral("Text %1").arg(i));
    }
    ASSERT_TRUE(server.CLOSE());
}

} // namespace

// The index cut to 0 bytes (a kill in the middle of its build), an index of
// another table under the name, a memo file of an earlier layout: the next
// build gives an empty table whose tag works.
TEST(WorkTable, IsRebuiltWhateverAnEarlierBuildLeft)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("Arbeit.dbf"));
    const struct {
        const char *left;
        std::function<void()> leave;
    } cases[] = {
        {"an index cut to 0 bytes", [&] { ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("Arbeit.cdx")), 0)); }},
        {"an index of other tags", [&] {
             ASSERT_TRUE(recreateWorkTable(table, kFields, {TagSpec{QStringLiteral("ANDERS"), QStringLiteral("NAME")}}).ok());
         }},
        {"a table without memo fields before", [&] {
             ASSERT_TRUE(recreateWorkTable(table, {{"NAME", 'C', 20, 0}}).ok());
             QFile memo(dir.filePath(QStringLiteral("ARBEIT.FPT")));
             ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
             memo.write("kaputt");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        ASSERT_TRUE(recreateWorkTable(table, kFields, kTags).ok());
        fill(table, 5);
        c.leave();
        const Status rebuilt = recreateWorkTable(table, kFields, kTags);
        ASSERT_TRUE(rebuilt.ok()) << qPrintable(describe(rebuilt.error()));
        fill(table, 3);
        DBSERVER check(table, true, true);
        ASSERT_TRUE(check.USED());
        EXPECT_FALSE(check.lastError()) << dbftest::errorText(check);
        EXPECT_EQ(check.RECCOUNT(), 3u);
        EXPECT_TRUE(check.SETORDER(QStringLiteral("NAME")));
        EXPECT_FALSE(check.SETORDER(QStringLiteral("ANDERS")));
        EXPECT_TRUE(check.CHECKINDEX());
        ASSERT_TRUE(check.GOTOP());
        EXPECT_EQ(check.FIELDGET("TEXT").toString(), QStringLiteral("Text 0"));
    }
}

// While somebody has the work table open, it is left as it is.
TEST(WorkTable, ATableInUseIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("Arbeit.dbf"));
    ASSERT_TRUE(recreateWorkTable(table, kFields, kTags).ok());
    fill(table, 2);
    DBSERVER other(table);
    ASSERT_TRUE(other.USED());
    const Status refused = recreateWorkTable(table, kFields, kTags);
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.error().kind, ErrorKind::InUse);
    EXPECT_EQ(other.RECCOUNT(), 2u);
    EXPECT_TRUE(other.SETORDER(QStringLiteral("NAME")));
}
