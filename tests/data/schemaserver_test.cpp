/*
 * Runs SchemaServer and DataFolderServer on a real table in a temporary folder and checks what
 * they open, which index work they ask for and which values they hand back. The fixture creates
 * Test.dbf from a small schema, installs hooks that record index calls, and then names the folder
 * as data folder. A test builds a server, which does its opening in the constructor, and reads the
 * result from USED(), lastError() and the log. Hooks and data folder are static settings shared by
 * the tests, so each test ends by clearing them.
 */
#include "data/schemaserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace data;

namespace {

// Hand-written schema with the field types C, N, D and L. Tests rely on its exact widths, its
// field positions and the spelling of its names.
TableSchema smallSchema()
{
    TableSchema schema;
    schema.className = "DBTEST_VO";
    schema.thinClassName = "DBTEST";
    // The two file names differ in case so that a test can tell which one was used: the thin class
    // reports Test.dbf, while a generated class given only a folder reports TEST.DBF.
    schema.defaultName = "TEST.DBF";
    schema.openedName = "Test.dbf";
    schema.label = "dbTest_vo";
    schema.defaultOrder = 2;
    // The widths decide later results: SCHNITT (3.1) holds at most 9.9 because the point takes a
    // place, and BARNR with ten digits can exceed an int, so it reads as a double.
    schema.fields = {
        {{"NAME", 'C', 20, 0}, "Name", "dbTest_vo_NAME", {}},
        {{"KL_NR", 'N', 2, 0}, "Kl Nr", "dbTest_vo_KL_NR", {}},
        {{"SCHNITT", 'N', 3, 1}, "Schnitt", "dbTest_vo_SCHNITT", {}},
        {{"BARNR", 'N', 10, 0}, "Barnr", "dbTest_vo_BARNR", {}},
        {{"GEBDAT", 'D', 8, 0}, "Gebdat", "dbTest_vo_GEBDAT", {}},
        {{"AKTIV", 'L', 1, 0}, "Aktiv", "dbTest_vo_AKTIV", {}},
        {{"ZEIT", 'C', 5, 0}, "Zeit", "dbTest_vo_ZEIT", "99:99"},
    };
    // The fourth value of a tag marks it unique. INDEXLIST shows this turned round, as
    // duplicatesAllowed: true for NAME, false for ID.
    schema.indexFiles = {{"TEST", "", {{"NAME", "NAME", "", false, false}, {"ID", "KL_NR", "", true, false}}}};
    return schema;
}

// Records the index hooks' calls.
struct HookLog {
    // File names without their folder, in call order.
    QStringList opened;
    QList<int> orders;
};

class SchemaServerTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(dbf::TableFile::create(dir.filePath("Test.dbf"), smallSchema().structure()).failed());
        // Both hooks return true, so the server carries on as if the index work had succeeded, and
        // no real index file is needed.
        SchemaServer::setIndexHooks({[this](dbf::DBSERVER &, const QString &path) {
                                         log.opened << QFileInfo(path).fileName();
                                         return true;
                                     },
                                     [this](dbf::DBSERVER &, int order) {
                                         log.orders << order;
                                         return true;
                                     }});
        DataFolderServer::setDataFolder(dir.path());
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and must be gone before it is destroyed.
        SchemaServer::setIndexHooks({});
        DataFolderServer::setDataFolder(QString());
    }

    // Deletes the folder with its files when the fixture goes, after the servers local to the test
    // body have closed.
    QTemporaryDir dir;
    HookLog log;
};

} // namespace

TEST_F(SchemaServerTest, ThinClassOpensTheDataFoldersTableSharedWithItsFieldsBound)
{
    DataFolderServer server(smallSchema());
    ASSERT_TRUE(server.USED()) << (server.lastError() ? qPrintable(server.lastError()->message) : "");
    EXPECT_TRUE(server.isShared());
    EXPECT_FALSE(server.isReadOnly());
    EXPECT_EQ(server.CNAME(), "Test.dbf");
    // Canonical paths are compared because the temporary folder may be reached through a link and
    // may be written with or without a final slash.
    EXPECT_EQ(QDir(server.CDBFPATH()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_FALSE(server.isDefaultFile());
    EXPECT_EQ(server.hyperLabel(), dbf::HYPERLABEL("DBTEST_VO", "dbTest_vo", "", "dbTest_vo"));
    const dbf::DATAFIELD *kl = server.DATAFIELDAT(server.FIELDPOS("KL_NR"));
    ASSERT_NE(kl, nullptr);
    EXPECT_EQ(kl->spec.LABEL().CAPTION(), "Kl Nr");
    EXPECT_EQ(kl->spec.LENGTH(), 2);
    EXPECT_EQ(server.DATAFIELDAT(server.FIELDPOS("ZEIT"))->spec.PICTURE(), "99:99");
    // No index file yet: nothing opened, no order selected.
    EXPECT_TRUE(log.opened.isEmpty());
    EXPECT_TRUE(log.orders.isEmpty());
}

// An empty file is enough, since the hook only logs its name. The schema says TEST, yet the hook
// receives test.CDX: the search ignores case and passes on the spelling found on disk.
TEST_F(SchemaServerTest, ExistingIndexFileIsOpenedAndTheDefaultOrderSelected)
{
    QFile index(dir.filePath("test.CDX"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    DataFolderServer server(smallSchema());
    ASSERT_TRUE(server.USED());
    EXPECT_EQ(log.opened, QStringList({"test.CDX"}));
    EXPECT_EQ(log.orders, QList<int>({2}));
}

TEST_F(SchemaServerTest, ThinClassPassesExclusiveUseOn)
{
    DataFolderServer exclusive(smallSchema(), false);
    ASSERT_TRUE(exclusive.USED());
    EXPECT_FALSE(exclusive.isShared());
    // The first server is still in scope and holds the table, so even a shared open is refused.
    DataFolderServer second(smallSchema());
    EXPECT_FALSE(second.USED());
    EXPECT_EQ(second.lastError()->osCode, 32);
}

TEST_F(SchemaServerTest, ThinClassRefusesWithoutADataFolder)
{
    // An unset folder and one that does not exist give the same code, and a kind other than
    // MissingTable, so callers can tell them from an absent file.
    for (const QString &folder : {QString(), dir.filePath("gibtsnicht")}) {
        DataFolderServer::setDataFolder(folder);
        DataFolderServer server(smallSchema());
        EXPECT_FALSE(server.USED());
        ASSERT_TRUE(server.lastError().has_value());
        EXPECT_EQ(server.lastError()->osCode, 3);
        EXPECT_NE(server.lastError()->kind, dbf::ErrorKind::MissingTable);
    }
    // A relative name, so this checks that no table was created in the current directory instead.
    EXPECT_FALSE(QFile::exists("Test.dbf"));
}

TEST_F(SchemaServerTest, GeneratedClassTakesFolderAndNameFromItsArgument)
{
    struct Case {
        QString argument;
        QString expectedPath;
        QString expectedName;
    };
    ASSERT_FALSE(dbf::TableFile::create(dir.filePath("Proj_Verbal.dbf"), smallSchema().structure()).failed());
    const QString folder = dir.path() + "/";
    // A name without extension opens its .dbf but is reported as given, backslashes come back as
    // slashes, and a bare folder is completed with defaultName, which opens although the file is
    // spelled Test.dbf.
    const Case cases[] = {
        {folder + "Test.dbf", folder, "Test.dbf"},
        {folder + "Proj_Verbal", folder, "Proj_Verbal"},
        {QString(folder).replace('/', '\\') + "Test.dbf", folder, "Test.dbf"},
        {folder, folder, "TEST.DBF"},
    };
    for (const Case &c : cases) {
        SchemaServer server(smallSchema(), c.argument);
        EXPECT_TRUE(server.USED()) << c.argument.toStdString();
        EXPECT_EQ(server.CDBFPATH(), c.expectedPath) << c.argument.toStdString();
        EXPECT_EQ(server.CNAME(), c.expectedName) << c.argument.toStdString();
    }
    // A name without folder is taken in the current directory.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    SchemaServer relative(smallSchema(), QString("Test.dbf"));
    // Restored before the checks: the path must still lead to the temporary folder, so it cannot
    // depend on the current directory of the moment.
    QDir::setCurrent(before);
    EXPECT_TRUE(relative.USED());
    EXPECT_EQ(QDir(relative.CDBFPATH()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(SchemaServerTest, DefaultFileLetsTheIndexFolderApplyAndSelectsTheOrder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QFile::copy("Test.dbf", "TEST.DBF"));
    SchemaServer server(smallSchema(), QDir::currentPath() + "/TEST.DBF");
    // Restored before the next ASSERT, which would leave the function on failure and keep the
    // whole process in the temporary folder.
    QDir::setCurrent(before);
    ASSERT_TRUE(server.USED());
    EXPECT_TRUE(server.isDefaultFile());
    EXPECT_TRUE(log.opened.isEmpty());
    // Order 2 is selected although no index file was opened. For a file that is not the default
    // one, the same lack of an index means no order call.
    EXPECT_EQ(log.orders, QList<int>({2}));
}

TEST_F(SchemaServerTest, FieldDescAndIndexListAreFreshValues)
{
    DataFolderServer server(smallSchema());
    const QList<FieldDescEntry> first = server.FIELDDESC();
    const QList<FieldDescEntry> second = server.FIELDDESC();
    ASSERT_EQ(first.size(), 7);
    // The lists are const, so first() does not detach them; different addresses prove that the two
    // calls share no storage.
    EXPECT_NE(&first.first(), &second.first());
    EXPECT_EQ(first.at(2).symbol, "SCHNITT");
    EXPECT_EQ(first.at(2).spec.VALTYPE(), 'N');
    EXPECT_EQ(first.at(2).spec.DECIMALS(), 1);
    EXPECT_EQ(first.at(2).spec.LABEL().HELPCONTEXT(), "dbTest_vo_SCHNITT");
    const QList<IndexListEntry> indexes = server.INDEXLIST();
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes.first().name, "TEST");
    ASSERT_EQ(indexes.first().tags.size(), 2);
    EXPECT_TRUE(indexes.first().tags.at(0).duplicatesAllowed);
    EXPECT_FALSE(indexes.first().tags.at(1).duplicatesAllowed);
    EXPECT_TRUE(indexes.first().tags.at(1).ascending);
}

TEST_F(SchemaServerTest, TypedAccessGivesProgramTypes)
{
    DataFolderServer server(smallSchema());
    ASSERT_TRUE(server.APPEND());
    // A blank record reads as typed empty values, not as invalid variants.
    EXPECT_EQ(server.value("KL_NR"), QVariant(0));
    EXPECT_EQ(server.value("SCHNITT"), QVariant(0.0));
    EXPECT_EQ(server.value("GEBDAT"), QVariant(QDate()));
    EXPECT_EQ(server.value("AKTIV"), QVariant(false));
    // setValue returns the value as stored, and field names ignore case. So 2.44 comes back as
    // 2.4, and the seven letters of the name are followed by 13 blanks.
    EXPECT_EQ(server.setValue("kl_nr", 9), QVariant(9));
    EXPECT_EQ(server.setValue("SCHNITT", 2.44), QVariant(2.4));
    EXPECT_EQ(server.setValue("BARNR", 1234567), QVariant(1234567.0));
    EXPECT_EQ(server.setValue("AKTIV", true), QVariant(true));
    EXPECT_EQ(server.setValue("NAME", "Özdemir"), QVariant(QString("Özdemir").leftJustified(20)));
    // 10.0 needs four places and SCHNITT has three: an invalid variant signals the refusal, and
    // lastError names the field.
    EXPECT_EQ(server.setValue("SCHNITT", 10.0), QVariant());
    EXPECT_EQ(server.lastError()->field, "SCHNITT");
    EXPECT_EQ(server.value("GIBTSNICHT"), QVariant());
}

TEST_F(SchemaServerTest, DataFolderIsReadAtEachConstruction)
{
    QString current = dir.path() + "\\";
    // The provider refers to the local variable, so changing that variable redirects the next
    // server. It must be removed before the variable goes out of scope.
    DataFolderServer::setDataFolderProvider([&current] { return current; });
    DataFolderServer first(smallSchema());
    EXPECT_TRUE(first.USED());
    current = dir.filePath("anderswo");
    DataFolderServer second(smallSchema());
    EXPECT_FALSE(second.USED());
    DataFolderServer::setDataFolderProvider(nullptr);
}
