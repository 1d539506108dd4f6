// Tables created with the tags of their schema: the compound index reopens
// with exactly those tags, the thin classes select their default order, and
// the orders sort the records as the program expects.
#include "data/barcodecounter.h"
#include "data/serverclasses.h"

#include "datafoldertest.h"

#include <QDate>
#include <QFileInfo>

namespace {

// Supplies the test parameters as pointers; the schemas themselves are not copied.
std::vector<const data::TableSchema *> allSchemasVector()
{
    const QList<const data::TableSchema *> schemas = data::allSchemas();
    return std::vector<const data::TableSchema *>(schemas.begin(), schemas.end());
}

// Builds tables with real index tags for the tests. The helpers open the table in a local server
// that closes on return, so the class under test opens a finished file. An ASSERT in a helper
// leaves only that helper, which is why the tests check USED() again themselves.
class TableIndexes : public datatest::DataFolderTest {
protected:
    // Creates the table and, in its production index, every tag of the schema.
    void createWithTags(const data::TableSchema &schema)
    {
        ASSERT_FALSE(dbf::DBCREATE(path(schema.openedName), schema.structure()).failed());
        // Opened for exclusive use while the tags are built.
        dbf::DBSERVER table(path(schema.openedName), false, false);
        ASSERT_TRUE(table.USED()) << errorText(table);
        // value(0) yields an empty entry when the schema lists no index file, and the loop then
        // does nothing. Reading the member directly keeps the temporary alive for the whole loop.
        for (const dbf::TagSpec &tag : schema.indexFiles.value(0).tags) {
            // Condition and direction apply to the order created next, so they are set before each
            // CREATEORDER, also when the condition is empty.
            ASSERT_TRUE(table.SETORDERCONDITION(tag.forCondition, {}, 0, tag.descending)) << errorText(table);
            ASSERT_TRUE(table.CREATEORDER(tag.name, QString(), tag.key, tag.unique))
                << tag.name.toStdString() << ": " << errorText(table);
        }
    }

    // Appends records with the given field values.
    void append(const data::TableSchema &schema, const QList<QVariantMap> &records)
    {
        // No index is opened by name: the production index comes with the table, so the tags
        // receive the keys of the new records.
        dbf::DBSERVER table(path(schema.openedName));
        ASSERT_TRUE(table.USED()) << errorText(table);
        for (const QVariantMap &record : records) {
            ASSERT_TRUE(table.APPEND()) << errorText(table);
            // The map runs through its fields by name, not in the order written in the test.
            // Fields that are not named stay blank.
            for (auto it = record.begin(); it != record.end(); ++it)
                ASSERT_TRUE(table.FIELDPUT(it.key(), it.value()).isValid()) << it.key().toStdString();
        }
    }

    // One field, trimmed, of every record in the walk of order tag.
    static QStringList walk(dbf::DBSERVER &server, const QString &tag, const QString &field)
    {
        QStringList values;
        // EXPECT instead of ASSERT, because a fatal assertion may only stand in a function
        // returning void. Afterwards the server is at the end of the file with this tag still
        // current.
        EXPECT_TRUE(server.SETORDER(tag)) << tag.toStdString();
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            values << server.FIELDGET(field).toString().trimmed();
        return values;
    }
};

class TableIndexesPerTable : public TableIndexes, public ::testing::WithParamInterface<const data::TableSchema *> {};

TEST_P(TableIndexesPerTable, ReopensWithExactlyTheTagsOfItsSchema)
{
    const data::TableSchema &schema = *GetParam();
    createWithTags(schema);
    std::unique_ptr<data::SchemaServer> server = data::createThinServer(schema.thinClassName);
    ASSERT_TRUE(server && server->USED()) << (server ? errorText(*server) : std::string());
    EXPECT_EQ(server->DBSTRUCT(), schema.structure());
    const QList<dbf::TagSpec> &tags = schema.indexFiles.value(0).tags;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const dbf::TagSpec &tag = tags[i];
        const std::string name = tag.name.toStdString();
        // Orders count from 1 in the order of their creation, so the tag at index 0 is order 1.
        ASSERT_TRUE(server->SETORDER(int(i + 1))) << name;
        EXPECT_EQ(server->ORDERNAME().toUpper(), tag.name) << name;
        // Case is ignored here because the index may spell the key expression differently from the
        // schema; the condition must match exactly.
        EXPECT_EQ(server->ORDERINFO(dbf::DBOI_EXPRESSION).toString().compare(tag.key, Qt::CaseInsensitive), 0)
            << name << ": " << server->ORDERINFO(dbf::DBOI_EXPRESSION).toString().toStdString();
        EXPECT_EQ(server->ORDERINFO(dbf::DBOI_CONDITION).toString(), tag.forCondition) << name;
        EXPECT_EQ(server->ORDERISUNIQUE(), tag.unique) << name;
        EXPECT_EQ(server->ORDERDESCEND(), tag.descending) << name;
    }
    // One past the last tag must be refused, which proves that the index holds no further ones.
    EXPECT_FALSE(server->SETORDER(int(tags.size() + 1)));
}

INSTANTIATE_TEST_SUITE_P(Table, TableIndexesPerTable, ::testing::ValuesIn(allSchemasVector()),
                         [](const ::testing::TestParamInfo<const data::TableSchema *> &info) {
                             return info.param->thinClassName.toStdString();
                         });

TEST_F(TableIndexes, ThinClassesSelectTheirDefaultOrder)
{
    struct Case {
        const data::TableSchema &(*schema)();
        const char *order;  // "" when the class's index list names no file of the folder
    } cases[] = {
        {data::qvpwHsSchema, "KLASSE"}, {data::qvhsSchema, "USER"},   {data::klassenSchema, "KLASSE"},
        {data::barcodeSchema, "BARCODE"}, {data::lehrerSchema, "LEHRER"}, {data::projektSchema, ""},
        {data::pruefAusdruckSchema, ""},
    };
    for (const Case &c : cases) {
        createWithTags(c.schema());
        std::unique_ptr<data::SchemaServer> server = data::createThinServer(c.schema().thinClassName);
        ASSERT_TRUE(server && server->USED());
        // An empty expected name means that no order is current after the open.
        EXPECT_EQ(server->ORDERNAME().toUpper(), QLatin1String(c.order)) << c.schema().thinClassName.toStdString();
    }
}

TEST_F(TableIndexes, ClassDefinitionsShowInTheOrderOfTheirNamesAsText)
{
    createWithTags(data::klassenSchema());
    // 9a and 9b share id 1, and 9a is appended first. Both facts matter for the unique tag checked
    // below.
    append(data::klassenSchema(), {{{"KLASSE", "9a"}, {"ID_KLASSE", 1}, {"ART", "2"}, {"STUFE", 9}},
                                   {{"KLASSE", "10a"}, {"ID_KLASSE", 2}, {"ART", "3"}, {"STUFE", 10}},
                                   {{"KLASSE", "9b"}, {"ID_KLASSE", 1}, {"ART", "2"}, {"STUFE", 9}}});
    data::DBKLASSEN classes;
    ASSERT_TRUE(classes.USED()) << errorText(classes);
    QStringList names;
    // No order is set and no GOTOP made: the class must have selected its default order and stand
    // on the first record. As text, 10a comes before 9a because 1 sorts before 9.
    for (; !classes.ISEOF(); classes.SKIP())
        names << classes.value("KLASSE").toString().trimmed();
    EXPECT_EQ(names, QStringList({"10a", "9a", "9b"}));
    // The unique tag holds the first record of an id that two classes share.
    EXPECT_EQ(walk(classes, "ID_Klasse", "KLASSE"), QStringList({"9a", "10a"}));
    // This tag is not unique, so both classes with id 1 appear, followed by the one with id 2.
    EXPECT_EQ(walk(classes, "ID_KLASSE1", "KLASSE"), QStringList({"9a", "9b", "10a"}));
}

TEST_F(TableIndexes, RankOrdersOfTheCandidatesFile)
{
    createWithTags(data::qvpwHsSchema());
    append(data::qvpwHsSchema(),
           {{{"ZUNAME_S", "Failed"}, {"R", "1"}, {"SCHNITT", 2.0}, {"RANGSTATUS", 2}},
            {{"ZUNAME_S", "Second"}, {"R", "0"}, {"SCHNITT", 3.1}, {"RANGSTATUS", 1}},
            {{"ZUNAME_S", "Best"}, {"R", "0"}, {"SCHNITT", 1.4}, {"RANGSTATUS", 1}},
            {{"ZUNAME_S", "Open"}, {"R", "1"}, {"SCHNITT", 0.0}, {"RANGSTATUS", 0}},
            {{"ZUNAME_S", "Withdrawn"}, {"R", "1"}, {"SCHNITT", 1.0}, {"RANGSTATUS", 4}}});
    data::DBQVPW_HS candidates;
    ASSERT_TRUE(candidates.USED()) << errorText(candidates);
    // R comes first, then SCHNITT: 0/1.4, 0/3.1, then 1/0.0, 1/1.0 and 1/2.0. So the open
    // candidate with 0.0 leads the second group.
    EXPECT_EQ(walk(candidates, "RANG", "ZUNAME_S"), QStringList({"Best", "Second", "Open", "Withdrawn", "Failed"}));
    // Status runs 0, 1, 1, 2, 4. Best and Second share status 1, and 1.4 goes before 3.1 although
    // Second was appended earlier.
    EXPECT_EQ(walk(candidates, "RANGSTATUS", "ZUNAME_S"),
              QStringList({"Open", "Best", "Second", "Failed", "Withdrawn"}));
}

TEST_F(TableIndexes, TeachersWithoutBirthDateComeFirstByBirthday)
{
    createWithTags(data::lehrerSchema());
    append(data::lehrerSchema(), {{{"ZUNAME", "Winter"}, {"GEB_DATUM", QDate(1970, 12, 1)}},
                                  {{"ZUNAME", "Ohne"}},
                                  {{"ZUNAME", "Fruehling"}, {"GEB_DATUM", QDate(1985, 3, 24)}}});
    data::DBLEHRER teachers;
    ASSERT_TRUE(teachers.USED()) << errorText(teachers);
    // Month and day decide, not the year: 24 March 1985 comes before 1 December 1970. An empty
    // date gives the lowest key.
    EXPECT_EQ(walk(teachers, "GEBTAG", "ZUNAME"), QStringList({"Ohne", "Fruehling", "Winter"}));
}

TEST_F(TableIndexes, BarcodesKeepTheirTagCurrentThroughDrawsAndResets)
{
    createWithTags(data::barcodeSchema());
    createWithTags(data::qvpwHsSchema());
    // The highest barcode in use is 40, so the reset counter must hand out 41 next.
    append(data::qvpwHsSchema(), {{{"BARCODE", "0000040"}}});
    ASSERT_TRUE(data::resetBarcodeCounter(folder()));
    EXPECT_EQ(data::drawBarcode(folder()), 41);
    data::DBBARCODE counter;
    ASSERT_TRUE(counter.USED()) << errorText(counter);
    EXPECT_TRUE(counter.CHECKINDEX()) << errorText(counter);
    // The draw returned 41 and left the next number in the table. A single entry in the walk shows
    // that the old key was replaced and not left behind.
    EXPECT_EQ(walk(counter, "BARCODE", "BARCODE"), QStringList({"0000042"}));
}

} // namespace
