// The database check over real compound index files: ours and those other
// programs wrote (tests/fixtures/foreign/cdx).
#include "maintenance/dbcheck/cdxindexservice.h"

#include "base/globalstore.h"
#include "data/mergedatalayout.h"
#include "data/schemaregistry.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "maintenance/dbcheck/indexcheck.h"
#include "maintenance/dbcheck/mailmergecheck.h"
#include "platform/dbf/cdxfile.h"
#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "dbchecktest.h"
#include "fixturesets.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Brings tag lists into one form for comparison: names in upper case and sorted by them. Lists
// that differ just in order or in the case of their names become equal, while key, condition and
// flags still count. It works on its own copy, so the caller's list stays as it was.
QList<dbf::TagSpec> byName(QList<dbf::TagSpec> tags)
{
    std::sort(tags.begin(), tags.end(), [](const dbf::TagSpec &a, const dbf::TagSpec &b) {
        return a.name.toUpper() < b.name.toUpper();
    });
    for (dbf::TagSpec &t : tags)
        t.name = t.name.toUpper();
    return tags;
}

// Returns an empty array when the file cannot be opened. Two missing files would therefore compare
// equal, so a caller has to make sure that its first reading is not empty where that matters.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces bytes in the middle of a file. ReadWrite keeps the rest of the content, where WriteOnly
// alone would truncate it. The file is flushed and closed when the object goes out of scope.
void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    f.write(bytes);
}

// The record numbers a walk of tag visits.
QList<int> walk(const QString &table, const QString &tag)
{
    QList<int> order;
    dbf::DBSERVER server(table, true, true);
    // Failures come back as lists that no real walk can produce, because record numbers start at
    // 1: {-1} when the table, tag or first record cannot be reached, {-2} when a step fails on the
    // way. A comparison then fails with a hint at the cause.
    if (!server.USED() || !server.SETORDER(tag) || !server.GOTOP())
        return {-1};
    while (!server.ISEOF()) {
        order.append(int(server.RECNO()));
        if (!server.SKIP())
            return {-2};
    }
    return order;
}

// One table with its index files, and the content of the JSON file that states the tags and record
// orders to expect.
struct ForeignSet {
    QString folder;
    QString name;
    QJsonObject expected;
};

// Works on copies in a temporary folder, so the fixtures themselves are never written to.
class ForeignIndexes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.isValid());
    }

    // Finds the sets by their JSON files, so a table without one is not tested. Files that cannot
    // be opened are skipped silently, which is why a test should check that the list is not empty.
    QList<ForeignSet> sets() const
    {
        QList<ForeignSet> found;
        for (const QString &folder : qvtest::fixtureSetFolders(QStringLiteral("foreign/cdx"), "QVPRUEF_EXTRA_CDX")) {
            const QDir dir(folder);
            for (const QString &json : dir.entryList({QStringLiteral("*.orders.json")}, QDir::Files)) {
                QFile file(dir.filePath(json));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                // Cuts off ".orders.json", which is 12 characters long: "namen.orders.json" has 17
                // and leaves "namen", the base name shared by the set's files.
                found.append({folder, json.left(json.size() - 12), QJsonDocument::fromJson(file.readAll()).object()});
            }
        }
        return found;
    }

    // Copies the set's files into the temporary folder; returns the table path.
    QString copy(const ForeignSet &set)
    {
        const QString &name = set.name;
        const QDir source(set.folder);
        // The pattern takes along whatever shares the base name, so index and memo files arrive
        // next to the table.
        for (const QString &file : source.entryList({name + QStringLiteral(".*")}, QDir::Files)) {
            const QString to = mTemp.filePath(file);
            // QFile::copy does not overwrite, so a copy left from an earlier call has to be
            // removed first.
            QFile::remove(to);
            QFile::copy(source.filePath(file), to);
            // A copy takes over the permissions of its source. Without this, a read-only fixture
            // could not be rebuilt or damaged.
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        return mTemp.filePath(name + QStringLiteral(".dbf"));
    }

    // Reads the tag definitions from the "_info" object, whose keys are the tag names. A missing
    // condition becomes an empty string and a missing flag false, so the JSON may leave them out.
    static QList<dbf::TagSpec> expectedTags(const QJsonObject &expected)
    {
        QList<dbf::TagSpec> tags;
        const QJsonObject info = expected.value(QStringLiteral("_info")).toObject();
        for (auto it = info.begin(); it != info.end(); ++it) {
            const QJsonObject t = it.value().toObject();
            tags.append(dbf::TagSpec{it.key(), t.value(QStringLiteral("key")).toString(),
                                     t.value(QStringLiteral("for")).toString(), t.value(QStringLiteral("unique")).toBool(),
                                     t.value(QStringLiteral("descending")).toBool()});
        }
        return byName(tags);
    }

    // The record numbers stand in an array under the tag's name. An unknown name gives an empty
    // list and not an error, so spelling and case must match the JSON.
    static QList<int> expectedOrder(const QJsonObject &expected, const QString &tag)
    {
        QList<int> order;
        for (const QJsonValue &v : expected.value(tag).toArray())
            order.append(v.toInt());
        return order;
    }

    QTemporaryDir mTemp;
    dbcheck::CdxIndexService mService;
};

// Compares the tags read from the untouched files with the definitions in the JSON.
TEST_F(ForeignIndexes, TagsAreReadAsTheOtherProgramWroteThem)
{
    // Without this the loop would run over nothing and the test would pass when no fixtures are
    // found.
    ASSERT_FALSE(sets().isEmpty());
    for (const ForeignSet &set : sets()) {
        SCOPED_TRACE(set.name.toStdString());
        const dbcheck::StoredIndex stored = mService.readTags(copy(set));
        ASSERT_EQ(stored.state, dbcheck::StoredIndex::State::Read) << stored.detail.toStdString();
        EXPECT_EQ(byName(stored.tags), expectedTags(set.expected));
    }
}

// Builds the index from the tags it has just read, then checks both the definitions and the order
// in which the records are visited. The definitions alone would not show keys that are sorted
// wrongly.
TEST_F(ForeignIndexes, RebuildGivesEveryTagItsOrderAgain)
{
    for (const ForeignSet &set : sets()) {
        SCOPED_TRACE(set.name.toStdString());
        const QString table = copy(set);
        const QList<dbf::TagSpec> tags = mService.readTags(table).tags;
        const dbf::Status status = mService.build(table, tags, {});
        // Fatal, since reading or walking an index that failed to build would merely bury the
        // cause under further errors.
        ASSERT_FALSE(status.failed()) << dbf::describe(status.error()).toStdString();
        EXPECT_EQ(byName(mService.readTags(table).tags), expectedTags(set.expected));
        for (const dbf::TagSpec &tag : tags)
            EXPECT_EQ(walk(table, tag.name), expectedOrder(set.expected, tag.name)) << tag.name.toStdString();
    }
}

// Destroys part of the index and checks that this is noticed, explained and repaired.
TEST_F(ForeignIndexes, DamagedIndexIsUnreadableAndRebuilt)
{
    for (const ForeignSet &set : sets()) {
        SCOPED_TRACE(set.name.toStdString());
        const QString table = copy(set);
        // Read before the damage, because the rebuild needs the definitions and the damaged file
        // can no longer supply them.
        const QList<dbf::TagSpec> tags = mService.readTags(table).tags;
        const QString cdx = mService.indexFileFor(table);
        // Fills bytes 1024 to 2047 with 0xff and leaves the first 1024 bytes intact, so the file
        // still begins like a proper index and the damage lies behind that.
        overwrite(cdx, 1024, QByteArray(1024, '\xff'));
        const dbcheck::StoredIndex damaged = mService.readTags(table);
        EXPECT_EQ(damaged.state, dbcheck::StoredIndex::State::Unreadable);
        EXPECT_FALSE(damaged.detail.isEmpty());

        const dbf::Status status = mService.build(table, tags, {});
        ASSERT_FALSE(status.failed()) << dbf::describe(status.error()).toStdString();
        EXPECT_EQ(byName(mService.readTags(table).tags), expectedTags(set.expected));
        for (const dbf::TagSpec &tag : tags)
            EXPECT_EQ(walk(table, tag.name), expectedOrder(set.expected, tag.name)) << tag.name.toStdString();
    }
}

// Indexes over which walks used to go round for ever (found by fuzzing,
// tests/fixtures/cdx/damaged): the check finds each of them damaged and
// builds it anew, and the new one walks in the table's order.
TEST_F(ForeignIndexes, IndexWhoseWalksWentRoundIsFoundDamagedAndRebuilt)
{
    // The macro is a string literal, which the compiler joins with "/cdx" into one path.
    const QString fixtures = QStringLiteral(QV_TEST_FIXTURES "/cdx");
    QFile json(fixtures + QStringLiteral("/own_namen.orders.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(json.readAll()).object();
    const QStringList damaged = QDir(fixtures + QStringLiteral("/damaged")).entryList({QStringLiteral("*.cdx")}, QDir::Files);
    // Fails when the folder is missing or empty, as the loop would otherwise check nothing.
    ASSERT_FALSE(damaged.isEmpty());
    for (const QString &name : damaged) {
        SCOPED_TRACE(name.toStdString());
        const QString table = copy(ForeignSet{fixtures, QStringLiteral("own_namen"), expected});
        const QString cdx = mService.indexFileFor(table);
        // The sound index that came with the table must go first, because the copy of the damaged
        // one would not replace it.
        QFile::remove(cdx);
        ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/damaged/") + name, cdx));
        QFile(cdx).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        const dbcheck::StoredIndex stored = mService.readTags(table);
        EXPECT_EQ(stored.state, dbcheck::StoredIndex::State::Unreadable);
        EXPECT_TRUE(stored.detail.contains(QStringLiteral("beschädigt"))) << stored.detail.toStdString();
        // An index that cannot be read counts as different from the wanted list, and that is what
        // leads the check to rebuild it.
        EXPECT_TRUE(dbcheck::ordersDiffer(dbcheck::indexListOf(data::qvpwHsSchema()), stored));

        // Taken from the JSON, since the damaged file yields no usable definitions.
        const QList<dbf::TagSpec> tags = expectedTags(expected);
        const dbf::Status status = mService.build(table, tags, {});
        ASSERT_FALSE(status.failed()) << dbf::describe(status.error()).toStdString();
        for (const dbf::TagSpec &tag : tags)
            EXPECT_EQ(walk(table, tag.name), expectedOrder(expected, tag.name)) << tag.name.toStdString();
    }
}

// The check of the data folder's tables with the real compound indexes.
class CompoundIndexCheck : public ::testing::Test {
public:
    // Points the global data path at an empty temporary folder, with the trailing slash that lets
    // file names be appended directly. The check of a whole data folder thus works on this folder
    // alone.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), mDir.path() + QLatin1Char('/'));
    }
    // Cleared so that later tests do not look for their tables in a folder that has been deleted.
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    QString path(const QString &name) const { return mDir.filePath(name); }
    QString klassen() const { return path(QStringLiteral("Klassen.dbf")); }
    // The tags the schema asks for, in the form the index service builds. The tests compare files
    // against this list and shorten it to spoil an index.
    static QList<dbf::TagSpec> klassenTags() { return dbcheck::tagsToCreate(dbcheck::indexListOf(data::klassenSchema())); }
    dbcheck::CheckReport checkKlassen() { return dbcheck::DBCHECK(klassen(), QStringLiteral("DBKLASSEN")); }

    // Klassen.dbf created by the check, with records in reverse class order.
    void createKlassen()
    {
        // Requires that the check really creates the table, so the folder must not hold an older
        // Klassen.dbf when this is called.
        ASSERT_TRUE(checkKlassen().created);
        dbf::DBSERVER server(klassen());
        ASSERT_TRUE(server.USED());
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(server.APPEND());
            // Counts the letter down from e: records 1 to 5 get 10e, 10d, 10c, 10b and 10a. In
            // class order they are visited as 5, 4, 3, 2, 1, which cannot be mistaken for the
            // natural order. The IDs fall from 50 to 46 alongside.
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("10%1").arg(QChar(u'e' - i)));
            server.FIELDPUT(QStringLiteral("ID_KLASSE"), 50 - i);
            server.FIELDPUT(QStringLiteral("STUFE"), 10);
        }
        ASSERT_TRUE(server.CLOSE());
    }

    QTemporaryDir mDir;
    // Collects messages of the check, so the tests can demand that repairs happen without
    // bothering the user.
    RecordingUserInterface mUi;
    dbcheck::CdxIndexService mService;
};

// A second check right after creation must leave the index file identical byte for byte.
TEST_F(CompoundIndexCheck, CreatedTableHasEveryTagAndTheNextCheckTouchesNothing)
{
    createKlassen();
    EXPECT_EQ(byName(mService.readTags(klassen()).tags), byName(klassenTags()));
    const QByteArray before = contents(path(QStringLiteral("Klassen.cdx")));
    // Guards the comparison below: contents() returns an empty array for a missing file too, and
    // two empty arrays would look like an unchanged index.
    ASSERT_FALSE(before.isEmpty());
    const dbcheck::CheckReport second = checkKlassen();
    EXPECT_FALSE(second.changed());
    EXPECT_EQ(contents(path(QStringLiteral("Klassen.cdx"))), before);
    EXPECT_EQ(walk(klassen(), QStringLiteral("KLASSE")), (QList<int>{5, 4, 3, 2, 1}));
}

// Spoils a sound index in a different way per case, and expects one check to repair it and the
// next to find nothing left to do.
TEST_F(CompoundIndexCheck, ChangedMissingOrDamagedTagsAreRebuilt)
{
    struct Case {
        const char *what;
        // Receives the fixture as a parameter because the lambdas capture nothing. The fixture's
        // members are public so that they can be reached through this reference.
        std::function<void(CompoundIndexCheck &)> spoil;
    };
    const Case cases[] = {
        {"changed key", [](CompoundIndexCheck &t) {
             dbf::DBSERVER server(t.klassen(), false, false);
             // Replaces the KLASSE tag by one of the same name with another key expression, so
             // comparing names alone would not reveal it.
             ASSERT_TRUE(server.CREATEORDER(QStringLiteral("KLASSE"), QString(), QStringLiteral("STR(ID_KLASSE,8)")));
         }},
        {"missing tag", [](CompoundIndexCheck &t) {
             QList<dbf::TagSpec> tags = klassenTags();
             // The index is rebuilt from the shortened list. It is sound in itself and merely
             // lacks one tag.
             tags.removeFirst();
             ASSERT_FALSE(t.mService.build(t.klassen(), tags, {}).failed());
         }},
        {"unique flag", [](CompoundIndexCheck &t) {
             dbf::DBSERVER server(t.klassen(), false, false);
             // The key stays the same and just the unique flag is switched on, so the flags have
             // to be part of the comparison.
             ASSERT_TRUE(server.CREATEORDER(QStringLiteral("KLASSE"), QString(), QStringLiteral("Klasse"), true));
         }},
        {"damaged file", [](CompoundIndexCheck &t) { overwrite(t.path(QStringLiteral("Klassen.cdx")), 512, QByteArray(1536, '\x7f')); }},
        {"index file missing", [](CompoundIndexCheck &t) { ASSERT_TRUE(QFile::remove(t.path(QStringLiteral("Klassen.cdx")))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, since createKlassen() insists on creating the
        // table anew.
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        createKlassen();
        c.spoil(*this);
        // Makes sure that the damage is visible before the check runs. Otherwise a case that
        // spoiled nothing would go unnoticed here.
        EXPECT_TRUE(dbcheck::ordersDiffer(dbcheck::indexListOf(data::klassenSchema()), mService.readTags(klassen())));

        const dbcheck::CheckReport report = checkKlassen();
        EXPECT_TRUE(report.reindexed);
        EXPECT_FALSE(report.failed);
        EXPECT_EQ(byName(mService.readTags(klassen()).tags), byName(klassenTags()));
        EXPECT_EQ(walk(klassen(), QStringLiteral("KLASSE")), (QList<int>{5, 4, 3, 2, 1}));
        // The repair must be final: a second check that found changes again would mean a rebuild
        // at each run.
        EXPECT_FALSE(checkKlassen().changed());
        EXPECT_TRUE(mUi.messages.isEmpty());
    }
}

// Tags as the class wants them whose entries disagree with the records (a
// writer killed between a record and its keys, another program, a foreign
// case mapping): the check compares keys with records and builds anew.
TEST_F(CompoundIndexCheck, EntriesOutOfStepWithTheRecordsAreRebuilt)
{
    struct Case {
        const char *what;
        std::function<void(CompoundIndexCheck &)> spoil;
    };
    const Case cases[] = {
        {"key changed behind the index", [](CompoundIndexCheck &t) {
             dbf::DBSERVER server(t.klassen());
             // Detaches the index from the server, so the following writes reach the table but not
             // the keys.
             server.removeIndexMaintainer(server.indexes());
             // Record 2 holds 10d and becomes 5a, while the index still lists it under 10d. The
             // number of entries stays right, so counting would not reveal it.
             ASSERT_TRUE(server.GOTO(2));
             server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("5a"));
             ASSERT_TRUE(server.COMMIT());
         }},
        {"record appended behind the index", [](CompoundIndexCheck &t) {
             dbf::DBSERVER server(t.klassen());
             server.removeIndexMaintainer(server.indexes());
             // Adds a sixth record that has no key in the index, which still knows five.
             ASSERT_TRUE(server.APPEND());
             server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("10f"));
             server.FIELDPUT(QStringLiteral("ID_KLASSE"), 51);
             ASSERT_TRUE(server.COMMIT());
         }},
        {"extra entry", [](CompoundIndexCheck &t) {
             auto file = dbf::CdxFile::open(t.path(QStringLiteral("Klassen.cdx")));
             ASSERT_TRUE(file.ok());
             auto tag = (*file)->tag(QStringLiteral("KLASSE"), dbf::CdxKeyType::Character);
             ASSERT_TRUE(tag.ok());
             // Enters a key for record 1, which already has its own under 10e, so there is one
             // entry too many. The text is filled up with blanks because keys in a tag have a
             // fixed length.
             ASSERT_TRUE(tag->insert(QByteArray("zzz").leftJustified(tag->keyLength(), ' '), 1).ok());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        createKlassen();
        // Shows that the comparison accepts the fresh index, so the failure found further down
        // must come from the spoiling.
        EXPECT_FALSE(mService.compareWithTable(klassen()).failed());
        c.spoil(*this);
        // The tag definitions are still as wanted, so comparing them finds nothing. Only the
        // comparison of keys with records can discover these cases.
        EXPECT_FALSE(dbcheck::ordersDiffer(dbcheck::indexListOf(data::klassenSchema()), mService.readTags(klassen())));
        const dbf::Status found = mService.compareWithTable(klassen());
        ASSERT_TRUE(found.failed());
        // The kind matters: out-of-step entries must be reported as damage, not as a table in use
        // or an error in reading.
        EXPECT_EQ(found.error().kind, dbf::ErrorKind::Corrupt);

        const dbcheck::CheckReport report = checkKlassen();
        EXPECT_TRUE(report.reindexed);
        EXPECT_FALSE(report.failed);
        EXPECT_FALSE(mService.compareWithTable(klassen()).failed());
        EXPECT_FALSE(checkKlassen().changed());
        EXPECT_TRUE(mUi.messages.isEmpty());
    }
}

// Lets the check bring a table of an older layout up to date, and verifies that records, memo
// texts and index order survive.
TEST_F(CompoundIndexCheck, MigratedCandidatesFileGetsItsTagsAndKeepsItsRecords)
{
    const data::TableSchema &schema = data::qvpwHsSchema();
    dbf::Structure older;
    // Taken by value so that the width can be changed without touching the schema. The older
    // layout has a ZUNAME_S of 20 characters and no GEBURTSORT.
    for (dbf::FieldSpec spec : schema.structure()) {
        if (spec.name == QLatin1String("ZUNAME_S"))
            spec.width = 20;
        if (spec.name != QLatin1String("GEBURTSORT"))
            older.append(spec);
    }
    const QString table = path(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_FALSE(dbf::TableFile::create(table, older).failed());
    {
        dbf::DBSERVER server(table, false, false);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9a"));
            // Names fall from Name9 to Name6 with the class the same throughout, so the
            // alphabetical walk must visit 4, 3, 2, 1.
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Name%1").arg(9 - i));
            server.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("Memo %1").arg(i));
        }
        ASSERT_TRUE(server.CLOSE());
    }
    const QList<dbf::TagSpec> tags = dbcheck::tagsToCreate(dbcheck::indexListOf(schema));
    // Gives the old table a matching index, which the migration then has to replace along with the
    // table.
    ASSERT_FALSE(mService.build(table, tags, {}).failed());

    const dbcheck::CheckReport report = dbcheck::DBCHECK(table, QStringLiteral("DBQVPW_HS"));
    EXPECT_TRUE(report.migrated);
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(byName(mService.readTags(table).tags), byName(tags));
    EXPECT_EQ(walk(table, QStringLiteral("ALPHA")), (QList<int>{4, 3, 2, 1}));
    {
        dbf::DBSERVER server(table, true, true);
        ASSERT_TRUE(server.CHECKINDEX());
        server.GOTO(2);
        // Record 2 was written with i = 1, hence "Memo 1" and "Name8". Both must still belong to
        // the same record after the fields were copied into the new layout.
        EXPECT_EQ(server.FIELDGET(QStringLiteral("BEMERKZEIL")).toString(), QStringLiteral("Memo 1"));
        EXPECT_EQ(server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Name8"));
    }
    const QByteArray before = contents(path(QStringLiteral("QVPW_HS.cdx")));
    // After the migration the layout counts as current, so a second check must leave table and
    // index alone.
    EXPECT_FALSE(dbcheck::DBCHECK(table, QStringLiteral("DBQVPW_HS")).changed());
    EXPECT_EQ(contents(path(QStringLiteral("QVPW_HS.cdx"))), before);
}

// While another workstation holds the table, neither the service nor the check may touch the
// index; once it is released, the same check repairs it.
TEST_F(CompoundIndexCheck, IndexIsNotReplacedWhileAnotherWorkstationHasTheTableOpen)
{
    createKlassen();
    QList<dbf::TagSpec> fewer = klassenTags();
    // One tag is missing, so the check has a reason to rebuild. With a complete index it would do
    // nothing, and the test would prove nothing.
    fewer.removeFirst();
    ASSERT_FALSE(mService.build(klassen(), fewer, {}).failed());
    // Taken after the shortened build, since this is the state that must survive the refused
    // attempts.
    const QByteArray before = contents(path(QStringLiteral("Klassen.cdx")));

    dbchecktest::OtherWorkstation other(klassen(), mDir.path() + QLatin1Char('/'));
    ASSERT_TRUE(other.holding());
    const dbf::Status status = mService.build(klassen(), klassenTags(), {});
    ASSERT_TRUE(status.failed());
    // The refusal has its own kind, InUse, so that a busy table is not taken for a damaged one.
    EXPECT_EQ(status.error().kind, dbf::ErrorKind::InUse);
    const dbcheck::CheckReport report = checkKlassen();
    // Released before the expectations, as the report already exists by then and the last check
    // needs the table free.
    other.release();
    EXPECT_TRUE(report.inUse);
    EXPECT_FALSE(report.reindexed);
    EXPECT_EQ(contents(path(QStringLiteral("Klassen.cdx"))), before);
    EXPECT_TRUE(checkKlassen().reindexed);
}

// Checks a whole empty folder twice: the first run creates the tables with their tags, the second
// must not change a single byte.
TEST_F(CompoundIndexCheck, FreshDataFolderGetsEveryTableWithItsIndexOnce)
{
    const dbcheck::CheckReport first = dbcheck::checkAllTables();
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(first.failed);
    QMap<QString, QByteArray> files;
    for (const data::TableSchema *schema : data::allSchemas()) {
        SCOPED_TRACE(schema->openedName.toStdString());
        const QString table = path(schema->openedName);
        EXPECT_EQ(byName(mService.readTags(table).tags),
                  byName(dbcheck::tagsToCreate(dbcheck::indexListOf(*schema))));
    }
    // The snapshot is taken after the tags were read, so it would include any change that reading
    // made.
    for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
        files.insert(name, contents(path(name)));

    const dbcheck::CheckReport second = dbcheck::checkAllTables();
    EXPECT_FALSE(second.changed());
    EXPECT_FALSE(second.failed);
    QMap<QString, QByteArray> after;
    for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
        after.insert(name, contents(path(name)));
    // The file names are compared first, so that an added or missing file is reported by name.
    EXPECT_EQ(after.keys(), files.keys());
    // Written with == inside EXPECT_TRUE, so a failure does not print the binary contents of the
    // files.
    EXPECT_TRUE(after == files);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// The merge file has its own check, which takes its structure and tags by name instead of from a
// schema. The tags found in the file are compared with the list for that name.
TEST_F(CompoundIndexCheck, MailMergeFileGetsItsEightTags)
{
    const QString name = QString::fromLatin1(data::kMergeDataName);
    const dbcheck::MailMergeCheckResult result = dbcheck::OWKCHECKDB(mDir.path() + QLatin1Char('/'), name, data::GETSTRUCTURE(name));
    EXPECT_TRUE(result.created);
    EXPECT_TRUE(result.indexed);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(byName(mService.readTags(path(name + QStringLiteral(".dbf"))).tags), byName(data::GETINDEX(name)));
}

} // namespace
