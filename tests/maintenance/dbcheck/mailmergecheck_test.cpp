/*
 * Runs the mail merge table check on a table that is missing, equal to the layout or different
 * from it, and looks at what is on disk afterwards. Each test sets up the files, calls check() and
 * compares structure, records and index tags with the layout's own functions, so a change of the
 * layout needs no change here. The index service is a fake that keeps its tags in a file beside
 * the table. A missing or differing table is brought to the layout, while the tags are written
 * anew in each case.
 */
#include "maintenance/dbcheck/mailmergecheck.h"

#include "data/mergedatalayout.h"

#include "dbchecktest.h"

#include <QFile>

using dbchecktest::DbCheckTest;
using dbchecktest::RecordImage;

namespace {

class MailMergeCheck : public DbCheckTest {
protected:
    const QString kName = QString::fromLatin1(data::kMergeDataName);
    QString table() const { return path(kName + QStringLiteral(".dbf")); }
    dbcheck::MailMergeCheckResult check() { return dbcheck::OWKCHECKDB(folder(), kName, data::GETSTRUCTURE(kName)); }

    // Makes a table of the given structure with its records and an index file holding no tags. As
    // that list is empty, tags found after the check can only come from the check.
    void createWith(const dbf::Structure &rows, int records)
    {
        createTable(kName + QStringLiteral(".dbf"), rows);
        appendRecords(kName + QStringLiteral(".dbf"), records, [](dbf::DBSERVER &s, int i) {
            s.FIELDPUT(QStringLiteral("SCHULNAME1"), QStringLiteral("Realschule am See"));
            s.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("10a"));
            // With a one-digit number the surname has 20 characters, just what the case with the
            // 20 wide field can hold, so the comparison afterwards is not upset by a cut value.
            s.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Überlänge-Nachname-%1").arg(i));
            s.FIELDPUT(QStringLiteral("PRO_VERBAL"), QStringLiteral("Projekt %1").arg(i));
        });
        FakeIndexService::write(path(kName + QStringLiteral(".fakecdx")), {});
    }

    // A rebuild must clear up both its working files (leading tilde) and the saved old table
    // (.bak).
    bool anyTemporaryLeft() const
    {
        for (const QString &name : files())
            if (name.startsWith(QLatin1Char('~')) || name.endsWith(QLatin1String(".bak")))
                return true;
        return false;
    }
};

TEST_F(MailMergeCheck, MissingFileIsCreatedEmptyWithItsTags)
{
    const dbcheck::MailMergeCheckResult result = check();
    EXPECT_TRUE(result.created);
    EXPECT_TRUE(result.indexed);
    EXPECT_EQ(structureOf(table()), data::GETSTRUCTURE(kName));
    EXPECT_TRUE(readAll(table()).isEmpty());
    // The layout has memo fields, so a table without its .fpt would be incomplete.
    EXPECT_TRUE(QFile::exists(path(kName + QStringLiteral(".fpt"))));
    EXPECT_EQ(mIndex.readTags(table()).tags, data::GETINDEX(kName));
    EXPECT_FALSE(anyTemporaryLeft());
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(MailMergeCheck, EqualFileKeepsItsRecordsAndGetsItsTagsAnew)
{
    createWith(data::GETSTRUCTURE(kName), 3);
    const QList<RecordImage> before = readAll(table());
    const dbcheck::MailMergeCheckResult result = check();
    // An equal structure spares the records a copy; only the index is renewed.
    EXPECT_FALSE(result.rebuilt);
    EXPECT_TRUE(result.indexed);
    EXPECT_EQ(readAll(table()), before);
    EXPECT_EQ(mIndex.readTags(table()).tags, data::GETINDEX(kName));
}

TEST_F(MailMergeCheck, DifferingFileIsRebuiltWithItsRecords)
{
    struct Case {
        const char *what;
        std::function<void(dbf::Structure &)> change;
        bool rebuilt;
    };
    // Only the layout's own fields decide. A narrower or missing field forces a rebuild, a further
    // field at the end does not.
    const Case cases[] = {
        {"surname 20 wide", [](dbf::Structure &r) { r[13].width = 20; }, true},
        {"fewer fields", [](dbf::Structure &r) { r.removeLast(); }, true},
        {"further fields after the layout", [](dbf::Structure &r) { r.append(dbf::FieldSpec{QStringLiteral("EXTRA"), 'C', 5, 0}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the folder of one test, so the table, memo and index of the case before
        // have to go first.
        for (const QString &name : files())
            QFile::remove(path(name));
        dbf::Structure rows = data::GETSTRUCTURE(kName);
        c.change(rows);
        createWith(rows, 4);
        const QList<RecordImage> before = readAll(table());

        const dbcheck::MailMergeCheckResult result = check();
        EXPECT_EQ(result.rebuilt, c.rebuilt);
        EXPECT_FALSE(result.failed);
        // The table with the further field keeps it: its structure is still the one it was created
        // with, not the layout's.
        EXPECT_EQ(structureOf(table()), c.rebuilt ? data::GETSTRUCTURE(kName) : rows);
        const QList<RecordImage> after = readAll(table());
        // Stops here on a different count, as the loop below reads both lists by the same
        // position.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            for (const char *field : {"SCHULNAME1", "KLASSE", "ZUNAME_S", "PRO_VERBAL"})
                EXPECT_EQ(after[i].values.value(QString::fromLatin1(field)),
                          before[i].values.value(QString::fromLatin1(field)));
        }
        EXPECT_EQ(mIndex.readTags(table()).tags, data::GETINDEX(kName));
        EXPECT_FALSE(anyTemporaryLeft());
    }
}

} // namespace
