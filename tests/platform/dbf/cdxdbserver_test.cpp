// The data server over compound indexes: the golden sets walked through
// orders, order information, order creation with conditions, the
// production index, seeks and shared use.
#include "cdxtesthelpers.h"
#include "dbftestsupport.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/cp1252.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace dbf;
using dbftest::createTable;
using dbftest::errorText;

namespace {

// The limit of 100000 ends a walk through an order that loops, so the comparison fails instead of
// the test hanging.
QList<int> walkForward(DBSERVER &server)
{
    QList<int> recnos;
    for (server.GOTOP(); !server.ISEOF() && recnos.size() < 100000; server.SKIP())
        recnos << int(server.RECNO());
    return recnos;
}

// Prepending turns the backward walk round, so its result can be compared with the same list as
// walkForward. With an empty order GOBOTTOM leaves the server at end of file and the list stays
// empty.
QList<int> walkBackward(DBSERVER &server)
{
    QList<int> recnos;
    server.GOBOTTOM();
    while (!server.ISEOF() && recnos.size() < 100000) {
        recnos.prepend(int(server.RECNO()));
        server.SKIP(-1);
        // Skipping back from the first record sets BOF and leaves the server on that record.
        // Without this exit it would be listed again.
        if (server.BOF())
            break;
    }
    return recnos;
}

// Each set is a table with its index and a JSON file. The JSON holds the expected record numbers
// under each tag's name, and the key, condition and flags of the tags under "_info".
TEST(CdxDbServer, GoldenSetsWalkInEveryOrderBothWays)
{
    int sets = 0;
    for (const QString &folder : cdxtest::fixtureFolders()) {
        const QDir dir(folder);
        for (const QString &json : dir.entryList({QStringLiteral("*.orders.json")}, QDir::Files)) {
            // Cuts the suffix off to get the base name shared by the set's files:
            // "abc.orders.json" gives "abc".
            const QString name = json.left(json.size() - int(qstrlen(".orders.json")));
            SCOPED_TRACE((folder + QLatin1Char('/') + name).toStdString());
            ++sets;
            QTemporaryDir temp;
            // The test works on a copy, so opening the table can not change the golden files.
            cdxtest::copySet(folder, name, temp.path());
            QFile jsonFile(dir.filePath(json));
            ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
            const QJsonObject expected = QJsonDocument::fromJson(jsonFile.readAll()).object();
            const QJsonObject info = expected.value("_info").toObject();

            DBSERVER server(temp.filePath(name + QStringLiteral(".dbf")));
            ASSERT_TRUE(server.USED()) << errorText(server);
            // USED alone is not enough: a table whose index is damaged still opens, and only
            // lastError tells of it.
            ASSERT_FALSE(server.lastError()) << errorText(server);
            EXPECT_EQ(server.ORDERNAME(), QString());
            EXPECT_FALSE(server.SETORDER(QStringLiteral("NO_SUCH")));
            for (const QString &tag : info.keys()) {
                SCOPED_TRACE(tag.toStdString());
                // The tag is asked for in lower case, yet ORDERNAME must give it back as the file
                // spells it.
                ASSERT_TRUE(server.SETORDER(tag.toLower())) << errorText(server);
                EXPECT_EQ(server.ORDERNAME(), tag);
                const QJsonObject tagInfo = info.value(tag).toObject();
                EXPECT_EQ(server.ORDERINFO(DBOI_EXPRESSION, tag).toString(), tagInfo.value("key").toString());
                EXPECT_EQ(server.ORDERINFO(DBOI_CONDITION, tag).toString(), tagInfo.value("for").toString());
                EXPECT_EQ(server.ORDERISUNIQUE(tag), tagInfo.value("unique").toBool());
                EXPECT_EQ(server.ORDERDESCEND(tag), tagInfo.value("descending").toBool());
                QList<int> want;
                for (const QJsonValue &v : expected.value(tag).toArray())
                    want << v.toInt();
                EXPECT_EQ(walkForward(server), want);
                EXPECT_EQ(walkBackward(server), want);
            }
            EXPECT_TRUE(server.CHECKINDEX()) << errorText(server);
        }
    }
    // Without this a missing fixture folder would let the test pass with nothing compared.
    EXPECT_GT(sets, 0);
}

// One field each of the types logical, date and number besides text, so that tags of different key
// types can be made from one table.
Structure pupils()
{
    return {{"KLASSE", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"PUNKTE", 'N', 6, 1}, {"DATUM", 'D', 8, 0},
            {"AKTIV", 'L', 1, 0}};
}

// Gives each test an empty table in a folder of its own and checks the index files left there
// afterwards.
class CdxServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = createTable(dir, "Schueler.dbf", pupils());
    }
    // Runs after the test body has ended, when the servers declared in it are closed. entryList
    // does not descend, so index files in subfolders are not looked at here.
    void TearDown() override
    {
        for (const QString &file : QDir(dir.path()).entryList({QStringLiteral("*.cdx")}, QDir::Files))
            cdxtest::expectSound(dir.filePath(file));
    }

    // Commits at once, so that the record and its keys are there for other cursors too. A failed
    // ASSERT leaves only this helper, not the test calling it.
    void add(DBSERVER &server, const char *klasse, const char *name, double punkte = 0, bool aktiv = false)
    {
        ASSERT_TRUE(server.APPEND()) << errorText(server);
        server.FIELDPUT("KLASSE", QString::fromUtf8(klasse));
        server.FIELDPUT("NAME", QString::fromUtf8(name));
        server.FIELDPUT("PUNKTE", punkte);
        server.FIELDPUT("AKTIV", aktiv);
        ASSERT_TRUE(server.COMMIT()) << errorText(server);
    }

    // Lists the names in the active order, or in record order when none is set; deleted records do
    // not show up. The server is left at end of file, so callers must move it before they read or
    // change a record.
    QStringList names(DBSERVER &server)
    {
        QStringList out;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            out << server.FIELDGET("NAME").toString().trimmed();
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(CdxServer, CreatedOrdersAreKeptUpToDateAndOpenWithTheTable)
{
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED());
        add(server, "9a", "Özdemir", 10, true);
        add(server, "9a", "Ozan", 20);
        add(server, "9b", "Paul", 30, true);
        int calls = 0;
        // The block is called after every 1 record and returns true to go on. The condition
        // belongs to the next CREATEORDER only.
        ASSERT_TRUE(server.SETORDERCONDITION("AKTIV", [&calls] { ++calls; return true; }, 1, false));
        ASSERT_TRUE(server.CREATEORDER("AKTIV_F", QString(), "NAME", false)) << errorText(server);
        // One call for each of the three records, including Ozan, which the condition leaves out.
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(server.ORDERNAME(), QStringLiteral("AKTIV_F"));
        // Ö sorts with O and not by its byte value, which would put it behind P.
        EXPECT_EQ(names(server), (QStringList{"Özdemir", "Paul"}));
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "UPPER(NAME)", false)) << errorText(server);
        EXPECT_EQ(server.ORDERINFO(DBOI_CONDITION).toString(), QString()); // the condition was used up
        // An empty condition and no block: this call serves just to make the next order
        // descending.
        ASSERT_TRUE(server.SETORDERCONDITION("", {}, 0, true));
        ASSERT_TRUE(server.CREATEORDER("PUNKTE_D", QString(), "PUNKTE", false));
        EXPECT_TRUE(server.ORDERDESCEND());
        EXPECT_EQ(names(server), (QStringList{"Paul", "Ozan", "Özdemir"}));

        ASSERT_TRUE(server.SETORDER("NAME"));
        EXPECT_EQ(names(server), (QStringList{"Ozan", "Özdemir", "Paul"}));
        // The new record is active, so it has to enter AKTIV_F as well as NAME, the order in use.
        add(server, "9a", "Abel", 5, true);
        server.GOTOP();
        EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Abel"));
        // This changes the key of the order the server is standing in. The old key must leave the
        // tag and the new one enter it, or Abel's place would remain behind.
        server.FIELDPUT("NAME", QStringLiteral("Zander"));
        server.FIELDPUT("AKTIV", false);
        server.SKIP(); // writes the change
        EXPECT_EQ(names(server), (QStringList{"Ozan", "Özdemir", "Paul", "Zander"}));
        ASSERT_TRUE(server.SETORDER("AKTIV_F"));
        // Zander is missing because the same change cleared AKTIV: the condition no longer holds,
        // so the record's key had to leave this tag.
        EXPECT_EQ(names(server), (QStringList{"Özdemir", "Paul"}));
    }
    // The table header says it has a production index, and the index opens with it.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The lowest bit of byte 28 of the table header is the mark for a production index.
    EXPECT_EQ(raw.readAll().at(28) & 0x01, 0x01);
    DBSERVER again(path);
    ASSERT_TRUE(again.USED());
    // The index opens with the table, but no order becomes active by itself.
    EXPECT_EQ(again.ORDERNAME(), QString());
    // Of AKTIV_F, NAME and PUNKTE_D, NAME is the second both by creation and by alphabet.
    ASSERT_TRUE(again.SETORDER(2));
    EXPECT_EQ(again.ORDERNAME(), QStringLiteral("NAME"));
    EXPECT_EQ(again.ORDERINFO(DBOI_NUMBER).toInt(), 2);
    EXPECT_EQ(names(again), (QStringList{"Ozan", "Özdemir", "Paul", "Zander"}));
    // Order 0 goes back to record order, where Zander is still record 4.
    ASSERT_TRUE(again.SETORDER(0));
    EXPECT_EQ(names(again), (QStringList{"Özdemir", "Ozan", "Paul", "Zander"}));
    EXPECT_FALSE(again.SETORDER(9));
}

// A second CREATEORDER with the same name must replace key and unique flag together, and not add
// another tag beside the first.
TEST_F(CdxServer, OrderUnderAnExistingNameIsReplaced)
{
    DBSERVER server(path);
    add(server, "9a", "B", 2);
    add(server, "9a", "A", 1);
    ASSERT_TRUE(server.CREATEORDER("X", QString(), "NAME", false));
    ASSERT_TRUE(server.CREATEORDER("X", QString(), "KLASSE", true));
    EXPECT_TRUE(server.ORDERISUNIQUE("x"));
    EXPECT_EQ(server.ORDERINFO(DBOI_EXPRESSION, "X").toString(), QStringLiteral("KLASSE"));
    // Both records are in class 9a, so the unique order keeps only record 1, which is "B".
    EXPECT_EQ(names(server), (QStringList{"B"}));
    // An unknown field is refused when the order is created, a condition that does not parse
    // already when it is set.
    EXPECT_FALSE(server.CREATEORDER("BAD", QString(), "NICHTDA + 1", false));
    EXPECT_FALSE(server.SETORDERCONDITION("NAME +", {}, 0, false));
}

// Gives an empty array for a file that can not be opened. Two missing files would therefore
// compare as equal, so a caller has to check that one side has content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares whole files byte by byte, so page layout and free pages must agree as well, not just
// the keys. The orders built one by one serve as the measure for createOrders.
TEST_F(CdxServer, OrdersCreatedInOnePassGiveTheFileOfOrdersCreatedOneByOne)
{
    // Enough records for trees of three levels; names with umlauts, equal
    // keys, deleted records; tags of every key type, with a FOR condition,
    // unique, descending, and one that replaces a tag of the same name.
    {
        DBSERVER server(path, false);
        ASSERT_TRUE(server.USED()) << errorText(server);
        const QStringList surnames{"Özdemir", "Ozan", "Müller", "Mueller", "Weiß", "Weiss", "Abel", "Ärger"};
        for (int i = 0; i < 6000; ++i) {
            ASSERT_TRUE(server.APPEND());
            // i % 2 gives 9 or 10 and i % 5 a letter from a to e. Together they depend on i % 10,
            // so there are ten classes from 9a to 10e.
            server.FIELDPUT("KLASSE", QStringLiteral("%1%2").arg(9 + i % 2).arg(QChar(u'a' + i % 5)));
            server.FIELDPUT("NAME", surnames[i % surnames.size()] + QString::number(i * 7 % 1000));
            // Runs through 0.0 to 60.0 in steps of a tenth, so many records share the same number.
            server.FIELDPUT("PUNKTE", double(i * 37 % 601) / 10.0);
            // Every third record keeps its blank date, which brings blank keys into the DATUM tag.
            if (i % 3)
                server.FIELDPUT("DATUM", QDate(2008, 1, 1).addDays(i % 900));
            server.FIELDPUT("AKTIV", i % 4 == 0);
            // Deletes records 1, 12, 23 and so on. Deleted records keep their keys in the index
            // and are only passed over when walking.
            if (i % 11 == 0) {
                ASSERT_TRUE(server.DELETE());
            }
        }
        ASSERT_TRUE(server.CLOSE()) << errorText(server);
    }
    const QList<TagSpec> tags{
        {"KLASSE", "KLASSE + NAME", "", false, false}, {"NAME", "UPPER(NAME)", "", false, false},
        {"PUNKTE", "PUNKTE", "", false, true},         {"DATUM", "DATUM", "", false, false},
        {"AKTIV_F", "NAME", "AKTIV", false, false},    {"UNIKAT", "KLASSE", "", true, false},
        {"AKTIV", "AKTIV", "", false, false},           {"ZEILE", "STR(PUNKTE,5,1) + NAME", "", false, true},
    };
    // Both copies start with a NAME tag on KLASSE, so the NAME tag of the list has to replace one
    // in either way of building.
    auto copyInto = [&](const QString &name) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath(QStringLiteral("Schueler.dbf"));
        EXPECT_TRUE(QFile::copy(path, copy));
        DBSERVER server(copy, false);
        EXPECT_TRUE(server.CREATEORDER("NAME", QString(), "KLASSE", false)) << errorText(server);
        return copy;
    };
    const QString oneByOne = copyInto(QStringLiteral("eins"));
    const QString onePass = copyInto(QStringLiteral("alle"));
    {
        DBSERVER server(oneByOne, false);
        for (const TagSpec &tag : tags) {
            // Set anew for each tag, because CREATEORDER uses the condition up. Without the call a
            // descending tag would be built ascending.
            ASSERT_TRUE(server.SETORDERCONDITION(tag.forCondition, {}, 0, tag.descending));
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique)) << errorText(server);
        }
    }
    int calls = 0;
    {
        DBSERVER server(onePass, false);
        // The block returns true each time, so the run goes through; it is there to count the
        // calls made every 100 records.
        ASSERT_TRUE(server.createOrders(tags, QString(), [&calls] { return ++calls > 0; }, 100)) << errorText(server);
        // The last tag of the list is the active order afterwards, as it would be after single
        // CREATEORDER calls.
        EXPECT_EQ(server.ORDERNAME(), QStringLiteral("ZEILE"));
        const quint32 at = server.RECNO();
        ASSERT_TRUE(server.GOTOP());
        EXPECT_EQ(server.RECNO(), at); // it stands on the order's first record
    }
    // 6000 records in steps of 100 are 60 calls per tag, 480 for the eight tags. AKTIV_F counts
    // the same, since records its condition leaves out are read too.
    EXPECT_EQ(calls, int(tags.size()) * 60); // every 100 records of each tag
    const QByteArray built = fileBytes(QDir(QFileInfo(onePass).path()).filePath(QStringLiteral("Schueler.cdx")));
    // Guards the comparison below, as fileBytes also gives an empty array when it can not open a
    // file.
    ASSERT_FALSE(built.isEmpty());
    EXPECT_TRUE(built == fileBytes(QDir(QFileInfo(oneByOne).path()).filePath(QStringLiteral("Schueler.cdx"))));
    EXPECT_TRUE(fileBytes(onePass) == fileBytes(oneByOne));

    // Built anew by REINDEX, and through a shared open, the tags hold what the table gives.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        DBSERVER server(onePass, shared);
        ASSERT_TRUE(server.USED());
        if (!shared)
            ASSERT_TRUE(server.REINDEX()) << errorText(server);
        else
            ASSERT_TRUE(server.createOrders(tags, QString())) << errorText(server);
        // compareWithTable holds the tags against the records, CHECKINDEX checks the index from
        // the server's side; both must agree that it is right.
        EXPECT_TRUE(server.indexes()->compareWithTable().ok()) << errorText(server);
        EXPECT_TRUE(server.CHECKINDEX()) << errorText(server);
        ASSERT_TRUE(server.SETORDER("UNIKAT"));
        // Record 1 is the lowest of class 9a and was deleted with i = 0, which hides that class.
        // The lowest records of the other nine classes are 2 to 10, none of them deleted.
        EXPECT_EQ(names(server).size(), 9); // ten classes, the lowest record of one deleted
    }
}

// Tag A is good in each of the three lists, so it would be left behind if createOrders kept what
// it had finished before the failure.
TEST_F(CdxServer, OrdersCreatedInOnePassAreAllOrNoneWhenRefusedOrStopped)
{
    DBSERVER server(path, false);
    for (int i = 0; i < 50; ++i)
        add(server, "9a", "Name");
    ASSERT_TRUE(server.CREATEORDER("ALT", QString(), "NAME", false));
    const QList<TagSpec> badKey{{"A", "NAME", "", false, false}, {"B", "NICHTDA + 1", "", false, false}};
    EXPECT_FALSE(server.createOrders(badKey, QString()));
    EXPECT_EQ(server.lastError()->kind, ErrorKind::InvalidArgument);
    // PUNKTE is a number and not a logical value, so it can not serve as a condition.
    const QList<TagSpec> badCondition{{"A", "NAME", "", false, false}, {"B", "NAME", "PUNKTE", false, false}};
    EXPECT_FALSE(server.createOrders(badCondition, QString()));
    int calls = 0;
    const QList<TagSpec> good{{"A", "NAME", "", false, false}, {"B", "KLASSE", "", false, false}};
    // The block returns true 29 times and false on the 30th call. Two tags over 50 records would
    // take 100 calls, so the run is stopped midway.
    EXPECT_FALSE(server.createOrders(good, QString(), [&calls] { return ++calls < 30; }, 1));
    EXPECT_EQ(calls, 30);
    // An invalid value means that no tag of this name exists. ALT must have survived and still
    // match the table.
    EXPECT_FALSE(server.ORDERINFO(DBOI_NAME, "A").isValid());
    EXPECT_FALSE(server.ORDERINFO(DBOI_NAME, "B").isValid());
    EXPECT_TRUE(server.ORDERINFO(DBOI_NAME, "ALT").isValid());
    EXPECT_TRUE(server.indexes()->compareWithTable().ok());
}

TEST_F(CdxServer, UniqueOrderKeepsTheLowestRecordWithDeletedOnesIncluded)
{
    DBSERVER server(path);
    add(server, "9a", "Erster");  // 1
    add(server, "9a", "Zweiter"); // 2
    add(server, "9b", "Dritter"); // 3
    ASSERT_TRUE(server.CREATEORDER("KL_U", QString(), "KLASSE", true));
    // Records 1 and 2 share "9a"; the lower one holds the key, so Zweiter does not appear.
    EXPECT_EQ(names(server), (QStringList{"Erster", "Dritter"}));
    // Deleting the holder of "9a" hides the key; it is not handed on.
    server.GOTO(1);
    EXPECT_TRUE(server.DELETE());
    EXPECT_TRUE(server.COMMIT());
    EXPECT_EQ(names(server), (QStringList{"Dritter"}));
    // Moving it to another class hands "9a" to record 2.
    server.GOTO(1);
    EXPECT_TRUE(server.RECALL());
    // The change takes "9a" from record 1, so the index has to find the next lowest record with
    // that class, which is 2, and enter "9c" for record 1.
    server.FIELDPUT("KLASSE", QStringLiteral("9c"));
    EXPECT_TRUE(server.COMMIT());
    EXPECT_EQ(names(server), (QStringList{"Zweiter", "Dritter", "Erster"}));
}

// One seek and where it must end. A soft seek that misses stops at the next higher key but still
// counts as not found; last asks for the last match instead of the first.
struct SeekCase {
    const char *order;
    QVariant value;
    bool soft, last;
    bool found;
    const char *name; // record the server stands on; "" at end of file
};

// By NAME the records stand as Mueller, Muller, Müller, Müller (deleted), Müllerin, Özdemir. Text
// matches by its beginning, so the last "Müller" is Müllerin, while "Müller " with a blank shuts
// Müllerin out.
TEST_F(CdxServer, SeeksExactSoftAndLastSkipDeletedRecords)
{
    DBSERVER server(path);
    add(server, "9a", "Müller", 12.5);  // 1
    add(server, "9a", "Mueller", 7);    // 2
    add(server, "9b", "Muller", 12.5);  // 3
    add(server, "9b", "Özdemir", 3);    // 4
    add(server, "9c", "Müller", 1);     // 5 (deleted below)
    add(server, "9c", "Müllerin", 99);  // 6
    ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "NAME", false));
    ASSERT_TRUE(server.CREATEORDER("PUNKTE", QString(), "PUNKTE", false));
    server.GOTO(5);
    EXPECT_TRUE(server.DELETE());
    EXPECT_TRUE(server.COMMIT());
    // The key 1.0 belongs only to the deleted record 5, so the plain seek misses and the soft one
    // goes on to 3, Özdemir. "O" does not find Özdemir although Ö sorts with O; a soft seek merely
    // stops there.
    const std::vector<SeekCase> cases{
        {"NAME", QStringLiteral("Müller"), false, false, true, "Müller"},
        {"NAME", QStringLiteral("Müller"), false, true, true, "Müllerin"},
        {"NAME", QStringLiteral("Müller "), false, true, true, "Müller"},
        {"NAME", QStringLiteral("Mz"), false, false, false, ""},
        {"NAME", QStringLiteral("Mz"), true, false, false, "Özdemir"},
        {"NAME", QStringLiteral("O"), true, false, false, "Özdemir"},
        {"NAME", QStringLiteral("Ö"), false, false, true, "Özdemir"},
        {"NAME", QStringLiteral("Z"), true, false, false, ""},
        {"NAME", QStringLiteral(""), false, false, true, "Mueller"},
        {"PUNKTE", 12.5, false, false, true, "Müller"},
        {"PUNKTE", 12.5, false, true, true, "Muller"},
        {"PUNKTE", 8.0, false, false, false, ""},
        {"PUNKTE", 8.0, true, false, false, "Müller"},
        {"PUNKTE", 1.0, false, false, false, ""},
        {"PUNKTE", 1.0, true, false, false, "Özdemir"},
    };
    for (const SeekCase &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.value.toString().toStdString() + (c.soft ? " soft" : "")
                     + (c.last ? " last" : ""));
        ASSERT_TRUE(server.SETORDER(QString::fromLatin1(c.order)));
        EXPECT_EQ(server.SEEK(c.value, c.soft, c.last), c.found);
        EXPECT_EQ(server.FOUND(), c.found);
        // At end of file the empty QString equals the "" of the table, as Qt treats a null string
        // and an empty one as equal.
        EXPECT_EQ(server.ISEOF() ? QString() : server.FIELDGET("NAME").toString().trimmed(), QString::fromUtf8(c.name));
    }
    ASSERT_TRUE(server.SETORDER("PUNKTE"));
    // Text can not be a key of a numeric order. This is reported as an error and not as a plain
    // miss.
    EXPECT_FALSE(server.SEEK(QStringLiteral("12")));
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::InvalidArgument);
    // With no order active there is nothing to seek in, so SEEK fails whatever the value.
    server.SETORDER(0);
    EXPECT_FALSE(server.SEEK(QStringLiteral("x")));
}

TEST_F(CdxServer, AnotherCursorSeesTheNewOrderOnItsNextMove)
{
    DBSERVER writer(path);
    add(writer, "9a", "Anna");
    add(writer, "9a", "Carl");
    ASSERT_TRUE(writer.CREATEORDER("NAME", QString(), "NAME", false));
    DBSERVER reader(path);
    ASSERT_TRUE(reader.SETORDER("NAME"));
    reader.GOTOP();
    EXPECT_EQ(reader.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Anna"));
    // Berta falls between Anna, where the reader stands, and Carl. A reader that went on with
    // pages read earlier would skip to Carl.
    add(writer, "9a", "Berta");
    reader.SKIP();
    EXPECT_EQ(reader.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Berta"));
    // The writer renames Carl to Aaron: the reader's next walk starts with him.
    ASSERT_TRUE(writer.SETORDER("NAME"));
    // In the NAME order the last record is Carl, so this picks him without his record number.
    writer.GOBOTTOM();
    writer.FIELDPUT("NAME", QStringLiteral("Aaron"));
    EXPECT_TRUE(writer.COMMIT());
    EXPECT_EQ(names(reader), (QStringList{"Aaron", "Anna", "Berta"}));
}

// PACK gives records new numbers and ZAP removes them, so keys kept from before would point at
// wrong or absent records.
TEST_F(CdxServer, PackZapAndReindexRebuildEveryTag)
{
    {
        DBSERVER server(path);
        add(server, "9a", "Dora");
        add(server, "9a", "Anna");
        add(server, "9a", "Carl");
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "NAME", false));
        // The table is open shared here, and REINDEX needs it exclusively.
        EXPECT_FALSE(server.REINDEX());
        EXPECT_EQ(server.lastError()->kind, ErrorKind::NeedsExclusive);
        // The order just created is active, so the seek goes by NAME and stands on Anna, record 2.
        server.SEEK(QStringLiteral("Anna"));
        EXPECT_TRUE(server.DELETE());
        EXPECT_TRUE(server.COMMIT());
    }
    // Opening exclusively works only because the shared server above is closed at the end of its
    // block.
    DBSERVER server(path, false);
    ASSERT_TRUE(server.USED()) << errorText(server);
    ASSERT_TRUE(server.PACK()) << errorText(server);
    ASSERT_TRUE(server.SETORDER("NAME"));
    EXPECT_EQ(names(server), (QStringList{"Carl", "Dora"}));
    EXPECT_TRUE(server.SEEK(QStringLiteral("Dora")));
    // Packing drops record 2 and moves Carl from 3 to 2; Dora stays record 1. The seek shows that
    // the rebuilt keys carry the new numbers.
    EXPECT_EQ(server.RECNO(), 1u);
    ASSERT_TRUE(server.REINDEX()) << errorText(server);
    EXPECT_EQ(names(server), (QStringList{"Carl", "Dora"}));
    ASSERT_TRUE(server.ZAP());
    EXPECT_TRUE(names(server).isEmpty());
    // After ZAP the tag must still exist and take keys, not just be empty.
    add(server, "9a", "Emil");
    EXPECT_EQ(names(server), (QStringList{"Emil"}));
}

TEST_F(CdxServer, MissingOrDamagedProductionIndex)
{
    {
        DBSERVER server(path);
        add(server, "9a", "Anna");
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "NAME", false));
    }
    const QString cdx = dir.filePath(QStringLiteral("Schueler.cdx"));
    {
        // Another instance removes the index while this one has it open (as the index check does).
        DBSERVER server(path);
        ASSERT_TRUE(QFile::remove(cdx));
        // The table header still announces an index whose file is gone. The table must open
        // without an error and simply have no orders.
        DBSERVER fresh(path);
        ASSERT_TRUE(fresh.USED());
        EXPECT_FALSE(fresh.lastError().has_value());
        EXPECT_FALSE(fresh.SETORDER("NAME"));
        ASSERT_TRUE(fresh.CREATEORDER("NAME", QString(), "NAME", false)) << errorText(fresh);
    }
    QFile file(cdx);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0);
    file.write(QByteArray(4, '\x7F')); // root of the tag directory far outside the file
    file.close();
    DBSERVER damaged(path);
    // A damaged index does not keep the table from opening, but the error is kept and no order can
    // be set.
    ASSERT_TRUE(damaged.USED());
    ASSERT_TRUE(damaged.lastError().has_value());
    EXPECT_EQ(damaged.lastError()->kind, ErrorKind::Corrupt);
    EXPECT_TRUE(damaged.lastError()->message.contains(QStringLiteral("Schueler.cdx")));
    EXPECT_FALSE(damaged.SETORDER("NAME"));
    // Rebuilding it as the index check does puts it right.
    damaged.CLOSE();
    ASSERT_TRUE(QFile::remove(cdx));
    DBSERVER rebuilt(path);
    ASSERT_TRUE(rebuilt.CREATEORDER("NAME", QString(), "NAME", false));
    EXPECT_EQ(names(rebuilt), (QStringList{"Anna"}));
}

TEST_F(CdxServer, AnIndexFileReplacedByAnotherWorkstationIsFollowed)
{
    // This server stays open throughout, so it still holds the first index file when that one is
    // marked and deleted.
    DBSERVER a(path);
    add(a, "9b", "Berta");
    ASSERT_TRUE(a.CREATEORDER("NAME", QString(), "NAME", false));
    // Another workstation marks the index replaced, deletes it and builds a
    // new one, as the index check does.
    ASSERT_TRUE(CdxFile::retire(dir.filePath(QStringLiteral("Schueler.cdx"))).ok());
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Schueler.cdx"))));
    {
        DBSERVER b(path);
        ASSERT_TRUE(b.CREATEORDER("KLASSE", QString(), "KLASSE", false)) << errorText(b);
    }
    // The append has to notice the mark and write its key to the file b built. Otherwise Anna
    // would be missing from the new index.
    add(a, "9a", "Anna");
    // NAME existed only in the old file, so setting it must fail once the server follows the new
    // one.
    EXPECT_FALSE(a.SETORDER("NAME"));
    ASSERT_TRUE(a.SETORDER("KLASSE"));
    EXPECT_EQ(names(a), (QStringList{"Anna", "Berta"}));
    // A server opened now reads the index from disk, which shows that Anna's key was written there
    // and is not just known to the first server.
    DBSERVER c(path);
    ASSERT_TRUE(c.SETORDER("KLASSE"));
    EXPECT_EQ(names(c), (QStringList{"Anna", "Berta"}));
}

TEST_F(CdxServer, SecondaryIndexFilesComeAndGo)
{
    DBSERVER server(path);
    add(server, "9b", "Anna");
    add(server, "9a", "Berta");
    // The second argument names a file of its own; the missing extension is added, giving
    // Extra.cdx.
    ASSERT_TRUE(server.CREATEORDER("KLASSE", QStringLiteral("Extra"), "KLASSE", false)) << errorText(server);
    EXPECT_EQ(server.ORDERINFO(DBOI_BAGNAME).toString(), QStringLiteral("Extra.cdx"));
    // Closes the secondary file without deleting it, so SETINDEX can open it again below.
    ASSERT_TRUE(server.CLEARINDEX());
    EXPECT_FALSE(server.SETORDER("KLASSE"));
    // A missing index file is reported with the same kind of error as a missing table.
    EXPECT_FALSE(server.SETINDEX(QStringLiteral("Fehlt")));
    EXPECT_EQ(server.lastError()->kind, ErrorKind::MissingTable);
    // The file is called Extra.cdx; upper and lower case must not matter, for the file here and
    // for its name in SETORDER below.
    ASSERT_TRUE(server.SETINDEX(QStringLiteral("EXTRA.CDX"))) << errorText(server);
    ASSERT_TRUE(server.SETORDER("KLASSE", QStringLiteral("extra")));
    EXPECT_EQ(names(server), (QStringList{"Berta", "Anna"}));
}

} // namespace

#include <thread>

namespace {

// Two cursors of their own (as two workstations) append and change records
// at the same time; the index lock keeps every tag whole.
TEST(CdxConcurrency, TwoWritersKeepEveryTagWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = createTable(dir, "Parallel.dbf", {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}});
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "NAME", false));
        ASSERT_TRUE(server.CREATEORDER("NR_D", QString(), "NR", false));
        ASSERT_TRUE(server.CREATEORDER("NAME_U", QString(), "NAME", true));
    }
    // Each thread opens a server of its own, so the two share nothing but the files on disk.
    auto writer = [&path](int id) {
        DBSERVER server(path);
        for (int i = 0; i < 150; ++i) {
            EXPECT_TRUE(server.APPEND());
            // 150 records use only 37 names per writer, so each name comes four or five times and
            // the unique tag has duplicates to deal with.
            server.FIELDPUT("NAME", QStringLiteral("W%1-%2").arg(id).arg(i % 37));
            server.FIELDPUT("NR", id * 1000 + i);
            EXPECT_TRUE(server.COMMIT());
            if (i % 10 == 9) {
                // By now this writer has appended at least ten records, so the number is at least
                // 5. The numbers of both writers interleave, so the record may belong to the other
                // one.
                server.GOTO(server.RECNO() - 5);
                // Both writers use the same changed names, so they also compete for the same key
                // in the unique tag.
                server.FIELDPUT("NAME", QStringLiteral("Geändert %1").arg(i));
                EXPECT_TRUE(server.COMMIT());
            }
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();

    DBSERVER check(path);
    // Two writers with 150 appends each; the renames add no records.
    ASSERT_EQ(check.RECCOUNT(), 300u);
    EXPECT_TRUE(check.CHECKINDEX()) << errorText(check);
    for (const char *tag : {"NAME", "NR_D"}) {
        ASSERT_TRUE(check.SETORDER(QString::fromLatin1(tag)));
        QList<int> seen;
        QString previous;
        for (check.GOTOP(); !check.ISEOF(); check.SKIP())
            seen << int(check.RECNO());
        EXPECT_EQ(seen.size(), 300) << tag;
        // Sorting brings a record listed twice side by side. With 300 entries and no double, each
        // record appears exactly once.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << tag;
    }
    // The unique tag holds each name once, with its lowest record.
    ASSERT_TRUE(check.SETORDER("NAME_U"));
    QStringList names;
    for (check.GOTOP(); !check.ISEOF(); check.SKIP()) {
        const QString name = check.FIELDGET("NAME").toString();
        // A new server has no order set and walks by record number, so its first match is the
        // lowest record with the name. 0 can stand for "not found yet" because record numbers
        // start at 1.
        DBSERVER probe(path);
        quint32 lowest = 0;
        for (probe.GOTOP(); !probe.ISEOF() && !lowest; probe.SKIP())
            if (probe.FIELDGET("NAME").toString() == name)
                lowest = probe.RECNO();
        EXPECT_EQ(check.RECNO(), lowest) << name.toStdString();
        names << name;
    }
    QStringList distinct = names;
    // If the unique tag held a name twice, removing duplicates would shorten the copy.
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), names.size());
}

// Keys made of character fields joined are taken from the record bytes as
// they stand; they must be what evaluating the expression gives, for every
// byte of the code page (the five unassigned ones and NUL included).
TEST(CdxDbServer, KeysOfJoinedTextFieldsAreTheEvaluatedKeysForEveryByte)
{
    QTemporaryDir dir;
    const QString path = createTable(dir, "bytes.dbf", {{"A", 'C', 8, 0}, {"B", 'C', 5, 0}, {"N", 'N', 4, 0}});
    DBSERVER server(path, false);
    ASSERT_TRUE(server.USED());
    for (int byte = 0; byte < 256; ++byte) {
        ASSERT_TRUE(server.APPEND());
        QString a;
        QString b;
        // 37 is odd, so over the 256 records each of the eight places runs through every byte
        // value.
        for (int i = 0; i < 8; ++i)
            a += QChar(cp1252::charFor((unsigned char)((byte + i * 37) & 0xFF)));
        for (int i = 0; i < 3; ++i) // two blanks left at the end
            b += QChar(cp1252::charFor((unsigned char)((byte * 7 + i) & 0xFF)));
        server.FIELDPUT("A", a);
        server.FIELDPUT("B", b);
        server.FIELDPUT("N", byte);
    }
    // The same keys, once from the bytes and once evaluated (a constant in
    // the join, even an empty one, makes the expression no plain join).
    ASSERT_TRUE(server.CREATEORDER("JOINED", QString(), "A + B", false)) << errorText(server);
    ASSERT_TRUE(server.CREATEORDER("EVALUATED", QString(), "A + B + ''", false)) << errorText(server);
    ASSERT_TRUE(server.CREATEORDER("SINGLE", QString(), "B", false)) << errorText(server);
    ASSERT_TRUE(server.CREATEORDER("SINGLEEVAL", QString(), "B + ''", false)) << errorText(server);
    // Goes below the server's own calls to reach the key functions of the index set directly.
    CdxIndexSet *set = server.indexes();
    const CdxIndexSet::Tag *joined = set->find("JOINED");
    const CdxIndexSet::Tag *evaluated = set->find("EVALUATED");
    const CdxIndexSet::Tag *single = set->find("SINGLE");
    const CdxIndexSet::Tag *singleEvaluated = set->find("SINGLEEVAL");
    ASSERT_TRUE(joined && evaluated && single && singleEvaluated);
    // 8 characters of A and 5 of B, so B's trailing blanks belong to the key.
    ASSERT_EQ(joined->info.keyLength, 13);
    // The walk below must not depend on one of the orders being tested.
    ASSERT_TRUE(server.SETORDER(0));
    int visited = 0;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
        ++visited;
        const std::optional<QByteArray> fromBytes = set->keyOf(*joined, server.recordBytes(), server.RECNO());
        const std::optional<QByteArray> computed = set->keyOf(*evaluated, server.recordBytes(), server.RECNO());
        ASSERT_TRUE(fromBytes && computed);
        EXPECT_EQ(*fromBytes, *computed) << "record " << server.RECNO();
        // keyIs is a second way to the same answer and is given the evaluated key, so it must
        // agree with the shortcut too.
        EXPECT_TRUE(set->keyIs(*joined, server.recordBytes(), server.RECNO(), *computed));
        EXPECT_EQ(set->keyOf(*single, server.recordBytes(), server.RECNO()),
                  set->keyOf(*singleEvaluated, server.recordBytes(), server.RECNO()));
    }
    // Shows that the comparisons ran for each record and that no byte value ended the walk early.
    EXPECT_EQ(visited, 256);
    // A failed read gives an empty list. Two failures would look equal, which is why the number of
    // entries is checked as well.
    auto entries = [&](const CdxIndexSet::Tag *tag) {
        auto all = const_cast<CdxIndexSet::Tag *>(tag)->handle->entries();
        return all ? *all : std::vector<CdxEntry>();
    };
    EXPECT_EQ(entries(joined), entries(evaluated));
    EXPECT_EQ(entries(joined).size(), 256u);
    EXPECT_EQ(entries(single), entries(singleEvaluated));
}

// Keys of character fields and STR() of number fields joined, and keys of
// one number field, are made from the record bytes; they must be what
// evaluating the expression gives: for blank, negative and rounded numbers,
// numbers too wide for their STR(), STR() without width or decimals, and
// umlauts in the text.
TEST(CdxDbServer, KeysOfJoinedStrAndNumberFieldsAreTheEvaluatedKeys)
{
    QTemporaryDir dir;
    const QString path = createTable(dir, "joined.dbf",
                                     {{"R", 'C', 1, 0}, {"SCHNITT", 'N', 5, 2}, {"STAT", 'N', 2, 0},
                                      {"NAME", 'C', 10, 0}, {"PRNR", 'N', 7, 0}});
    DBSERVER server(path, false);
    ASSERT_TRUE(server.USED());
    // The invalid value leaves the field blank. 2.25, 2.35 and -0.05 have to be rounded to one
    // decimal, and 12.34 becomes "12.3", four characters where STR(...,3,1) has room for three.
    const std::vector<QVariant> marks{QVariant(), 0.0, 2.25, 2.35, -1.5, 9.95, 12.34, -0.05, 99.99};
    const QStringList names{"Müller", "Öz", "", "Weißenbach", "Zoë Ann"};
    int n = 0;
    for (const QVariant &mark : marks) {
        for (const QString &name : names) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("R", n % 3 ? QStringLiteral("0") : QStringLiteral("1"));
            if (mark.isValid())
                server.FIELDPUT("SCHNITT", mark);
            // Gives values from -6 to 6 and leaves every fourth record blank. The negative ones
            // need two characters and do not fit STR(STAT,1,0).
            if (n % 4)
                server.FIELDPUT("STAT", n % 13 - 6);
            server.FIELDPUT("NAME", name);
            // The largest product, 44 * 1234567, still fits an int. n = 1 gives 734567, and other
            // records give negative numbers within the seven places.
            if (n % 5)
                server.FIELDPUT("PRNR", n * 1234567 % 9999999 - 500000);
            ++n;
        }
    }
    // Each expression is paired with one of equal value. Adding '' or 0, or multiplying by 1, is
    // enough to have it evaluated.
    struct Case {
        const char *tag;
        const char *expression;
        const char *evaluated; // the same value, kept from the shortcut
    };
    const std::vector<Case> cases{
        {"RANG", "R + str(schnitt,3,1) + NAME", "R + str(schnitt,3,1) + NAME + ''"},
        {"RANGSTATUS", "Str(STAT,1,0) + str(SCHNITT,3,1) + NAME", "Str(STAT,1,0) + str(SCHNITT,3,1) + NAME + ''"},
        {"PLAIN", "STR(PRNR) + NAME", "STR(PRNR) + NAME + ''"},
        {"NODECIMAL", "NAME + STR(SCHNITT, 6)", "NAME + STR(SCHNITT, 6) + ''"},
        {"NARROW", "STR(SCHNITT, 2, 1) + R", "STR(SCHNITT, 2, 1) + R + ''"},
        {"ALONE", "STR(SCHNITT, 8, 3)", "STR(SCHNITT, 8, 3) + ''"},
        {"PRNR", "PRNR", "PRNR + 0"},
        {"SCHNITT", "SCHNITT", "SCHNITT * 1"},
    };
    CdxIndexSet *set = server.indexes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // Cutting to eight characters leaves room for "_E" within ten, the key length of the tag
        // directory: RANGSTATUS gives RANGSTAT_E.
        const QString twin = QString::fromLatin1(c.tag).left(8) + QStringLiteral("_E");
        ASSERT_TRUE(server.CREATEORDER(c.tag, QString(), c.expression, false)) << errorText(server);
        ASSERT_TRUE(server.CREATEORDER(twin, QString(), c.evaluated, false)) << errorText(server);
        const CdxIndexSet::Tag *shortcut = set->find(c.tag);
        const CdxIndexSet::Tag *evaluated = set->find(twin);
        ASSERT_TRUE(shortcut && evaluated);
        // Makes sure that the first tag really uses the shortcut and its twin does not. Otherwise
        // the comparison would hold one way of making keys against itself and prove nothing.
        EXPECT_TRUE(!shortcut->keyParts.empty() || shortcut->numberField);
        EXPECT_TRUE(evaluated->keyParts.empty() && !evaluated->numberField && evaluated->keyBytes.empty());
        // CREATEORDER left the twin active, so the walk is put back to record order.
        ASSERT_TRUE(server.SETORDER(0));
        for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
            const std::optional<QByteArray> fromBytes = set->keyOf(*shortcut, server.recordBytes(), server.RECNO());
            const std::optional<QByteArray> computed = set->keyOf(*evaluated, server.recordBytes(), server.RECNO());
            ASSERT_TRUE(fromBytes && computed);
            EXPECT_EQ(*fromBytes, *computed) << "record " << server.RECNO();
        }
        auto entries = [&](const CdxIndexSet::Tag *tag) {
            auto all = const_cast<CdxIndexSet::Tag *>(tag)->handle->entries();
            return all ? *all : std::vector<CdxEntry>();
        };
        // keyOf was compared record by record above; this compares what CREATEORDER stored, keys
        // and record numbers together.
        EXPECT_EQ(entries(shortcut), entries(evaluated));
        // n has counted the records, nine marks times five names, so 45 entries are expected and
        // an empty list can not pass.
        EXPECT_EQ(entries(shortcut).size(), size_t(n));
    }
}

} // namespace
