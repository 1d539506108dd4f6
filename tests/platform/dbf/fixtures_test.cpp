// Golden fixtures: tables written by other implementations (and by hand)
// with the values they must read as: our own in tests/fixtures/dbf, other
// programs' in tests/fixtures/foreign/dbf and tests/fixtures/import.
#include "dbftestsupport.h"

#include "fixturesets.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

QStringList fixtureFolders()
{
    return QStringList{qvtest::fixturesFolder() + "/dbf"} + qvtest::fixtureSetFolders("foreign/dbf", "QVPRUEF_EXTRA_DBF")
        + qvtest::importFixtureFolders();
}

// Checks one NAME.expected.json against its table, opened from a copy.
void checkFixture(const QString &folder, const QString &jsonName)
{
    // The suffix has 14 characters, so "hand_cutshort.expected.json" (27) leaves "hand_cutshort",
    // the stem shared by the table and the files beside it.
    const QString base = jsonName.left(jsonName.size() - int(strlen(".expected.json")));
    SCOPED_TRACE((folder + "/" + base).toStdString());
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QDir source(folder);
    // The pattern takes everything with the same stem, so files that belong to the table travel
    // with it; the JSON stays behind.
    for (const QString &file : source.entryList({base + ".*"}, QDir::Files)) {
        if (file.endsWith(".json"))
            continue;
        ASSERT_TRUE(QFile::copy(source.filePath(file), copy.filePath(file)));
        // QFile::copy carries the permissions over, so a write-protected fixture would otherwise
        // give a write-protected copy.
        QFile::setPermissions(copy.filePath(file), QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile json(source.filePath(jsonName));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(json.readAll()).object();
    // Text that does not parse gives an empty object, which stops here instead of being compared
    // as an expectation.
    ASSERT_FALSE(expected.isEmpty());

    // QDir name filters ignore case by default, so a table ending in .DBF is found too and opened
    // under its name on disk.
    const QStringList tables = QDir(copy.path()).entryList({base + ".dbf"}, QDir::Files);
    ASSERT_EQ(tables.size(), 1);
    DBSERVER server(copy.filePath(tables.first()));
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    const QStringList problems = dbftest::differences(server, expected);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

} // namespace

TEST(GoldenFixtures, EveryTableReadsAsExpected)
{
    int checked = 0;
    for (const QString &folder : fixtureFolders()) {
        const QStringList expectations = QDir(folder).entryList({"*.expected.json"}, QDir::Files, QDir::Name);
        for (const QString &name : expectations) {
            checkFixture(folder, name);
            // Counts attempts: a fatal assertion in checkFixture leaves only that function, and
            // the loop goes on to the next fixture.
            ++checked;
        }
    }
    // A missing folder merely lists no files, so without this lower bound the test would pass
    // having checked nothing.
    EXPECT_GE(checked, 5);
}

TEST(GoldenFixtures, CutShortAppendOpensWritableWithTheHeadersCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hand_cutshort.dbf");
    ASSERT_TRUE(QFile::copy(qvtest::fixturesFolder() + "/dbf/hand_cutshort.dbf", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED());
        EXPECT_FALSE(server.isReadOnly());
        EXPECT_EQ(server.RECCOUNT(), 2u);
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", "drei");
        server.FIELDPUT("NR", 3);
    }
    // The first server is gone by now, so the third record has to come from the file.
    DBSERVER server(path);
    EXPECT_EQ(server.RECCOUNT(), 3u);
    server.GOTO(3);
    EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), "drei");
    // Record 2 must survive: the append belongs after the two counted records, not over the last
    // of them.
    server.GOTO(2);
    EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), "zwei");
}
