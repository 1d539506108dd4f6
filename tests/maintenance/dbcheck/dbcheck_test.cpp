/*
 * Exercises the maintenance check that creates missing tables, migrates tables of an older
 * structure and rebuilds outdated indexes. A typical test puts a table into the data folder
 * through the fixture, spoils one thing about it, runs DBCHECK and compares the report, the
 * records, the files on disk and the messages shown. The fixture's mUi and mIndex keep what the
 * check displayed and which indexes it built, so a test that checks twice clears them in between.
 * The FIXEDFILES global and the migration fault hook live outside the check as well and are set
 * before it runs. Later tests cover interrupted swaps, planted journals, unwritable folders and
 * truncated tables.
 */
#include "maintenance/dbcheck/dbcheck.h"

#include "dbchecktest.h"
#include "maintenance/dbcheck/indexcheck.h"
#include "maintenance/dbcheck/restorelock.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "maintenance/dbcheck/tablemigration.h"
#include "unprivileged.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <unistd.h>

using dbcheck::DBCHECK;
using dbchecktest::DbCheckTest;
using dbchecktest::OtherWorkstation;
using dbchecktest::RecordImage;

namespace {

// The tests write the index, memo and journal names belonging to these tables by hand, such as
// Klassen.fakecdx, QVPW_HS.fpt and QVPW_HS.dbf.swap. A name changed here must be changed there
// too.
const QString kKlassen = QStringLiteral("Klassen.dbf");
const QString kCandidates = QStringLiteral("QVPW_HS.dbf");

// The candidates file as an older program version left it: GEBURTSORT
// missing, ZUNAME_S narrower than the class wants, and a field the class
// no longer has.
dbf::Structure olderCandidatesStructure()
{
    // Built from the current schema instead of a fixed list, so the table differs from the class
    // in just the three ways named above, even when the schema gains fields.
    dbf::Structure rows;
    for (dbf::FieldSpec spec : data::qvpwHsSchema().structure()) {
        if (spec.name == QLatin1String("GEBURTSORT"))
            continue;
        // Twenty characters still hold the longest name the tests write: "Müller-4" has eight. No
        // value is cut before the migration begins, so a difference afterwards comes from the
        // migration.
        if (spec.name == QLatin1String("ZUNAME_S"))
            spec.width = 20;
        rows.append(spec);
    }
    rows.append(dbf::FieldSpec{QStringLiteral("ALT_FELD"), 'C', 10, 0});
    return rows;
}

// Writes neither ALT_FELD nor GEBURTSORT, so it suits the older structure as well as the current
// one. Tests that start from the current schema call it directly.
void fillCandidateWithoutOldField(dbf::DBSERVER &s, int i)
{
    // The class name cycles through 9a, 9b and 9c; record 4 gets 9b, since 4 % 3 is 1.
    s.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(QChar(u'a' + i % 3)));
    s.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Müller-%1").arg(i));
    s.FIELDPUT(QStringLiteral("VORNAME_S"), QStringLiteral("Jörg"));
    s.FIELDPUT(QStringLiteral("KL_NR"), 9);
    // Day and month both derive from i: record 4 is born on 5 May 2010. The day stays within 1 to
    // 28, so the date is valid in whichever month comes up.
    s.FIELDPUT(QStringLiteral("GEB_DATUM"), QDate(2010, 1 + i % 12, 1 + i % 28));
    s.FIELDPUT(QStringLiteral("DEUJ"), 2.5);
    s.FIELDPUT(QStringLiteral("BESTANDEN"), i % 2 == 0);
    // The line break, the umlaut and the ß show whether text passes through the copy without being
    // re-encoded or cut at the first line.
    s.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("Bemerkung %1\r\nzweite Zeile mit Ä und ß").arg(i));
    // The number stands behind 600 equal characters, so a text cut short loses it and the
    // comparison fails; it also tells the records apart.
    s.FIELDPUT(QStringLiteral("PRO_VERBAL"), QString(600, QChar(u'x')) + QString::number(i));
}

// For tables of olderCandidatesStructure, which has ALT_FELD. The value "weg" has to disappear
// together with its field in the migration.
void fillCandidate(dbf::DBSERVER &s, int i)
{
    fillCandidateWithoutOldField(s, i);
    s.FIELDPUT(QStringLiteral("ALT_FELD"), QStringLiteral("weg"));
}

// The values a record must keep through the migration.
QMap<QString, QString> keptValues(const RecordImage &image)
{
    // Holds the fields that exist both before and after the migration. ALT_FELD and GEBURTSORT are
    // left out because each exists on one side only. A listed field that got lost reads as an
    // empty string here and so differs from the filled value it had.
    QMap<QString, QString> kept;
    for (const char *name : {"KLASSE", "ZUNAME_S", "VORNAME_S", "KL_NR", "GEB_DATUM", "DEUJ", "BESTANDEN",
                             "BEMERKZEIL", "PRO_VERBAL"})
        kept.insert(QString::fromLatin1(name), image.values.value(QString::fromLatin1(name)));
    return kept;
}

// Leaves out deleted records, because the migration does not carry them over: five records with
// the third deleted give four entries. The list keeps the file order, so comparing two of them
// also finds records that changed places.
QList<QMap<QString, QString>> keptOfVisible(const QList<RecordImage> &images)
{
    QList<QMap<QString, QString>> kept;
    for (const RecordImage &image : images)
        if (!image.deleted)
            kept.append(keptValues(image));
    return kept;
}

// Supplies two starting points: a candidates table that needs a migration, and a Klassen table
// that is already as the check wants it. A test that needs another fault alters one of these or
// builds its own structure.
class DbCheck : public DbCheckTest {
protected:
    // The candidates file in its older form with records (the third deleted).
    void createOlderCandidates(int count = 5)
    {
        createTable(kCandidates, olderCandidatesStructure());
        appendRecords(kCandidates, count, [](dbf::DBSERVER &s, int i) {
            fillCandidate(s, i);
            // The index i counts from 0, so 2 is the third record. One deleted record among
            // visible ones lets the tests see that it is dropped and that its neighbours on both
            // sides stay.
            if (i == 2) {
                EXPECT_TRUE(s.DELETE());
            }
        });
        // The index is there so that a failed migration has something to preserve:
        // InterruptedMigrationLeavesTheOriginalTableReadableAndComplete compares its bytes before
        // and after.
        FakeIndexService::write(path(QStringLiteral("QVPW_HS.fakecdx")), data::qvpwHsSchema().indexFiles.first().tags);
    }

    // Klassen.dbf as the class wants it, with a few records and its index.
    void createKlassen(int count = 3)
    {
        createTable(kKlassen, data::klassenSchema().structure());
        appendRecords(kKlassen, count, [](dbf::DBSERVER &s, int i) {
            s.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(i));
            s.FIELDPUT(QStringLiteral("ID_KLASSE"), 100 + i);
        });
        // These are the same tags the check would build, so a check directly afterwards changes
        // nothing. Index tests overwrite this file with altered tags to make it outdated.
        writeKlassenIndex(klassenTags());
    }

    // Takes the expected tags from the functions that the check's own index list comes from, so
    // the tests follow the schema when a tag is added or changed.
    static QList<dbf::TagSpec> klassenTags() { return dbcheck::tagsToCreate(dbcheck::indexListOf(data::klassenSchema())); }
    void writeKlassenIndex(const QList<dbf::TagSpec> &tags) { FakeIndexService::write(path(QStringLiteral("Klassen.fakecdx")), tags); }

    dbcheck::CheckReport checkKlassen() { return DBCHECK(path(kKlassen), QStringLiteral("DBKLASSEN")); }
    dbcheck::CheckReport checkCandidates() { return DBCHECK(path(kCandidates), QStringLiteral("DBQVPW_HS")); }

    // Finds what a swap may leave behind: temporary files and backups beginning with "~", and
    // anything ending in ".bak". The swap journal ends in ".swap" and is not found here, so tests
    // that care about it look for it separately.
    QStringList leftovers() const
    {
        QStringList found;
        for (const QString &name : files())
            if (name.startsWith(QLatin1Char('~')) || name.endsWith(QLatin1String(".bak")))
                found.append(name);
        return found;
    }
};

// Klassen.dbf does not exist at this point, and with its right class the second call would create
// it. The empty folder shows that the unknown class name stops the check before that.
TEST_F(DbCheck, BlankFileNameOrUnknownClassDoesNothing)
{
    EXPECT_FALSE(DBCHECK(QStringLiteral("   "), QStringLiteral("DBKLASSEN")).changed());
    EXPECT_FALSE(DBCHECK(path(kKlassen), QStringLiteral("DBGIBTESNICHT")).changed());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DbCheck, MissingTableIsCreatedWithEveryTagAndTheNextCheckChangesNothing)
{
    // An empty list is put in place first, because a migration enters its table there. That it is
    // still empty below shows that creating a table does not count as fixing one.
    SETGLOBAL(QStringLiteral("FIXEDFILES"), QStringList());
    const dbcheck::CheckReport first = checkKlassen();
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(first.migrated);
    EXPECT_EQ(structureOf(path(kKlassen)), data::klassenSchema().structure());
    EXPECT_EQ(mIndex.lastTags, klassenTags());
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("FIXEDFILES")).toStringList().isEmpty());
    EXPECT_TRUE(mUi.messages.isEmpty()) << qPrintable(messageTexts().join(QLatin1Char('\n')));
    EXPECT_TRUE(dbchecktest::handedOnErrors().empty());

    const QStringList before = files();
    // The first check built an index and left its record here. Without clearing it, the second
    // check could not be shown to have built none.
    mIndex.builtTables.clear();
    const dbcheck::CheckReport second = checkKlassen();
    EXPECT_FALSE(second.changed());
    EXPECT_TRUE(mIndex.builtTables.isEmpty());
    EXPECT_EQ(files(), before);
}

TEST_F(DbCheck, MigrationKeepsEveryVisibleRecordAndMemoAndTheNextCheckChangesNothing)
{
    createOlderCandidates();
    const QList<RecordImage> before = readAll(path(kCandidates));
    // readAll also returns the deleted record, marked as such, hence five here. After the
    // migration four are left and none of them is the deleted one.
    ASSERT_EQ(before.size(), 5);
    SETGLOBAL(QStringLiteral("FIXEDFILES"), QStringList());

    const dbcheck::CheckReport report = checkCandidates();
    EXPECT_TRUE(report.migrated);
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(GETGLOBAL(QStringLiteral("FIXEDFILES")).toStringList(), QStringList{QStringLiteral("QVPW_HS")});

    EXPECT_EQ(structureOf(path(kCandidates)), data::qvpwHsSchema().structure());
    const QList<RecordImage> after = readAll(path(kCandidates));
    EXPECT_EQ(after.size(), 4);
    EXPECT_EQ(keptOfVisible(after), keptOfVisible(before));
    for (const RecordImage &image : after) {
        EXPECT_TRUE(image.values.value(QStringLiteral("GEBURTSORT")).isEmpty());
        EXPECT_FALSE(image.values.contains(QStringLiteral("ALT_FELD")));
    }
    EXPECT_EQ(mIndex.lastTags, dbcheck::tagsToCreate(dbcheck::indexListOf(data::qvpwHsSchema())));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
    EXPECT_TRUE(mUi.messages.isEmpty()) << qPrintable(messageTexts().join(QLatin1Char('\n')));

    mIndex.builtTables.clear();
    const QList<RecordImage> migrated = readAll(path(kCandidates));
    const dbcheck::CheckReport second = checkCandidates();
    EXPECT_FALSE(second.changed());
    EXPECT_TRUE(mIndex.builtTables.isEmpty());
    EXPECT_EQ(readAll(path(kCandidates)), migrated);
    // Still one entry after two checks: the second found nothing to migrate and did not add the
    // name again.
    EXPECT_EQ(GETGLOBAL(QStringLiteral("FIXEDFILES")).toStringList(), QStringList{QStringLiteral("QVPW_HS")});
}

TEST_F(DbCheck, FieldOfAnotherTypeStartsEmptyAndTheOthersKeepTheirValues)
{
    dbf::Structure rows = data::klassenSchema().structure();
    // Turns ID_KLASSE into a text field of eight characters, while the class declares another
    // type. The table then needs a migration in which this field cannot be copied across.
    for (dbf::FieldSpec &spec : rows)
        if (spec.name == QLatin1String("ID_KLASSE"))
            spec = dbf::FieldSpec{spec.name, 'C', 8, 0};
    createTable(kKlassen, rows);
    appendRecords(kKlassen, 3, [](dbf::DBSERVER &s, int i) {
        s.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(i));
        s.FIELDPUT(QStringLiteral("ID_KLASSE"), QStringLiteral("X%1").arg(i));
    });

    EXPECT_TRUE(checkKlassen().migrated);
    const QList<RecordImage> after = readAll(path(kKlassen));
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].values.value(QStringLiteral("KLASSE")), QStringLiteral("9%1").arg(i));
        // Values such as "X1" are dropped instead of converted, and the migration still counts as
        // successful. KLASSE in the same record has to survive, so one field of another type does
        // not cost the whole record.
        EXPECT_TRUE(after[i].values.value(QStringLiteral("ID_KLASSE")).isEmpty());
    }
}

TEST_F(DbCheck, FieldNamesDifferingOnlyInCaseNeedNoMigration)
{
    createKlassen();
    SETGLOBAL(QStringLiteral("FIXEDFILES"), QStringList());
    const QList<RecordImage> before = readAll(path(kKlassen));
    EXPECT_FALSE(checkKlassen().changed());
    EXPECT_EQ(readAll(path(kKlassen)), before);
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("FIXEDFILES")).toStringList().isEmpty());
}

TEST_F(DbCheck, WithoutFixedFilesListTheMigrationRecordsNothing)
{
    createOlderCandidates();
    EXPECT_TRUE(checkCandidates().migrated);
    // No test code sets the global here, so it is invalid at the start. The migration fills an
    // existing list but must not create one, as an invalid value tells that no list is being kept.
    EXPECT_FALSE(GETGLOBAL(QStringLiteral("FIXEDFILES")).isValid());
}

TEST_F(DbCheck, InterruptedMigrationLeavesTheOriginalTableReadableAndComplete)
{
    // These are the steps at which a fault is reported and undone within the same run. The two
    // DieAfter steps, which leave the undoing to the next check, belong to
    // SwapCutShortByACrashIsUndoneByTheNextCheck.
    const dbcheck::MigrationStep steps[] = {
        dbcheck::MigrationStep::CreateTable, dbcheck::MigrationStep::CopyRecords,
        dbcheck::MigrationStep::VerifyCount, dbcheck::MigrationStep::BuildIndex,
        dbcheck::MigrationStep::MoveOldAside, dbcheck::MigrationStep::MoveNewIn,
    };
    for (const dbcheck::MigrationStep step : steps) {
        SCOPED_TRACE(int(step));
        // Each round must start from an empty folder; the previous round ended with a successful
        // migration, so its table would already have the new structure.
        for (const QString &name : files())
            QFile::remove(path(name));
        mUi.messages.clear();
        createOlderCandidates();
        const QList<RecordImage> before = readAll(path(kCandidates));
        const QStringList filesBefore = files();
        QFile cdx(path(QStringLiteral("QVPW_HS.fakecdx")));
        ASSERT_TRUE(cdx.open(QIODevice::ReadOnly));
        const QByteArray indexBefore = cdx.readAll();
        cdx.close();

        // The hook is asked about a step and answers true for the one under test, which makes that
        // step fail. It outlives the call, so it is taken out right after the check; otherwise the
        // repeat at the end of the round would fail in the same place.
        dbcheck::setMigrationFaultHook([step](dbcheck::MigrationStep s) { return s == step; });
        const dbcheck::CheckReport report = checkCandidates();
        dbcheck::setMigrationFaultHook(nullptr);

        EXPECT_FALSE(report.migrated);
        EXPECT_TRUE(report.failed);
        EXPECT_EQ(structureOf(path(kCandidates)), olderCandidatesStructure());
        EXPECT_EQ(readAll(path(kCandidates)), before);
        // Equal file lists mean that the temporary table, the backups and the journal are gone
        // whichever step failed, including the late ones where files had already been moved.
        EXPECT_EQ(files(), filesBefore);
        // Opens the file now standing under the index name, which may be one moved aside and back.
        // Its bytes must equal the old index, so a newly built one left in its place would be
        // noticed.
        ASSERT_TRUE(cdx.open(QIODevice::ReadOnly));
        EXPECT_EQ(cdx.readAll(), indexBefore);
        cdx.close();
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Datenbankstruktur ändern"));
        EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("bleibt unverändert")))
            << qPrintable(mUi.messages[0].text);

        // Once the fault is gone, the next check migrates.
        EXPECT_TRUE(checkCandidates().migrated);
        EXPECT_EQ(keptOfVisible(readAll(path(kCandidates))), keptOfVisible(before));
    }
}

TEST_F(DbCheck, NumberTooWideForItsNewFieldStopsTheMigrationWithTheTableUnchanged)
{
    dbf::Structure rows = data::klassenSchema().structure();
    // Widens ID_KLASSE by six places over the class. The migration must then narrow it, and the
    // large number below no longer fits.
    for (dbf::FieldSpec &spec : rows)
        if (spec.name == QLatin1String("ID_KLASSE"))
            spec.width += 6;
    createTable(kKlassen, rows);
    appendRecords(kKlassen, 2, [](dbf::DBSERVER &s, int i) {
        s.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(i));
        // The first record's 7 fits the narrower field; the second record's number of 14 digits
        // does not. The message counts records from 1, so i = 1 appears in it as "Datensatz 2".
        s.FIELDPUT(QStringLiteral("ID_KLASSE"), i == 1 ? 12345678901234.0 : 7.0);
    });
    const QList<RecordImage> before = readAll(path(kKlassen));

    const dbcheck::CheckReport report = checkKlassen();
    EXPECT_FALSE(report.migrated);
    EXPECT_TRUE(report.failed);
    // One value that does not fit stops the whole migration: the first record could have been
    // copied, yet the table stays as it was instead of being partly converted or holding a
    // shortened number.
    EXPECT_EQ(readAll(path(kKlassen)), before);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("ID_KLASSE"))) << qPrintable(mUi.messages[0].text);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("Datensatz 2"))) << qPrintable(mUi.messages[0].text);
}

TEST_F(DbCheck, TableAnotherWorkstationHoldsOpenIsNotRewritten)
{
    createOlderCandidates();
    const QList<RecordImage> before = readAll(path(kCandidates));
    QFile table(path(kCandidates));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // The raw bytes are kept besides the records, because a table rewritten with equal records
    // would pass a comparison of values alone.
    const QByteArray bytesBefore = table.readAll();
    table.close();

    OtherWorkstation other(path(kCandidates), folder());
    // Without this the test could pass for the wrong reason: if the other side had not really
    // opened the table, the check below would meet no obstacle.
    ASSERT_TRUE(other.holding());
    const dbcheck::CheckReport report = checkCandidates();
    other.release();

    EXPECT_FALSE(report.migrated);
    EXPECT_TRUE(report.inUse);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), bytesBefore);
    table.close();
    EXPECT_EQ(readAll(path(kCandidates)), before);
    EXPECT_TRUE(leftovers().isEmpty());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Datenbankstruktur ändern"));
    // The message is compared word for word, path and line breaks included, so changing the
    // wording in the check means changing it here.
    EXPECT_EQ(mUi.messages[0].text,
              QStringLiteral("Umbenennen der Datei ") + path(kCandidates)
                  + QStringLiteral(" nicht möglich!\r\nDie Datei wird wahrscheinlich anderweitig gerade benutzt.\r\n"
                                   "Bitte wiederholen Sie die Prüfung der Datenbanken, wenn die anderen "
                                   "Arbeitsplätze das Programm beendet haben."));

    // When the other workstation has gone, the check migrates.
    EXPECT_TRUE(checkCandidates().migrated);
}

TEST_F(DbCheck, IndexIsNotRebuiltWhileAnotherWorkstationUsesTheTable)
{
    createKlassen();
    // An index without tags is outdated for sure, so the check would rebuild it if nobody else had
    // the table open. The last line proves this once the other workstation has let go.
    writeKlassenIndex({});
    OtherWorkstation other(path(kKlassen), folder());
    ASSERT_TRUE(other.holding());
    const dbcheck::CheckReport report = checkKlassen();
    other.release();
    EXPECT_FALSE(report.reindexed);
    EXPECT_TRUE(report.inUse);
    EXPECT_TRUE(mIndex.builtTables.isEmpty());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("wiederholen"))) << qPrintable(mUi.messages[0].text);
    EXPECT_TRUE(checkKlassen().reindexed);
}

// One way an existing index can differ from the wanted one. The function change alters a correct
// tag list before it is written to disk, and rebuilt says whether the check has to replace the
// resulting index.
struct IndexCase {
    const char *what;
    std::function<void(QList<dbf::TagSpec> &)> change;
    bool rebuilt;
};

TEST_F(DbCheck, IndexIsRebuiltWhenATagIsMissingOrDiffers)
{
    // The cases fix what counts as a difference. Letter case in a key and additional tags are
    // tolerated, while a single extra blank in a key is not. Several cases alter t[1], so the
    // Klassen schema needs at least two tags.
    const IndexCase cases[] = {
        {"equal", [](QList<dbf::TagSpec> &) {}, false},
        {"key in other case", [](QList<dbf::TagSpec> &t) { t[1].key = t[1].key.toLower(); }, false},
        {"extra tag", [](QList<dbf::TagSpec> &t) { t.append(dbf::TagSpec{QStringLiteral("FREMD"), QStringLiteral("KLASSE"), {}, false, false}); }, false},
        {"changed key", [](QList<dbf::TagSpec> &t) { t[1].key += QStringLiteral("+STUFE"); }, true},
        {"extra blank in key", [](QList<dbf::TagSpec> &t) { t[1].key += QLatin1Char(' '); }, true},
        {"missing tag", [](QList<dbf::TagSpec> &t) { t.removeLast(); }, true},
        {"unique where duplicates are allowed", [](QList<dbf::TagSpec> &t) { t[1].unique = true; }, true},
        {"descending", [](QList<dbf::TagSpec> &t) { t[1].descending = true; }, true},
        {"condition", [](QList<dbf::TagSpec> &t) { t[1].forCondition = QStringLiteral("STUFE > 8"); }, true},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : files())
            QFile::remove(path(name));
        createKlassen();
        QList<dbf::TagSpec> tags = klassenTags();
        c.change(tags);
        writeKlassenIndex(tags);
        mIndex.builtTables.clear();
        EXPECT_EQ(checkKlassen().reindexed, c.rebuilt);
        EXPECT_EQ(mIndex.builtTables.size(), c.rebuilt ? 1 : 0);
        if (c.rebuilt) {
            // The rebuilt index carries exactly the wanted tags, so the second check finds nothing
            // to do. If building and comparing disagreed on a detail, the index would be rebuilt
            // at each check.
            EXPECT_EQ(mIndex.readTags(path(kKlassen)).tags, klassenTags());
            mIndex.builtTables.clear();
            EXPECT_FALSE(checkKlassen().changed());
            EXPECT_TRUE(mIndex.builtTables.isEmpty());
        }
        EXPECT_EQ(readAll(path(kKlassen)).size(), 3);
    }
}

TEST_F(DbCheck, DamagedOrMissingIndexIsRebuilt)
{
    createKlassen();
    QFile damaged(path(QStringLiteral("Klassen.fakecdx")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwrites the index with 700 bytes that form no tag list. The check has to treat an index
    // it cannot read like an outdated one, and the missing file further down likewise.
    damaged.write(QByteArray(700, '\xff'));
    damaged.close();
    EXPECT_TRUE(checkKlassen().reindexed);
    EXPECT_EQ(mIndex.readTags(path(kKlassen)).tags, klassenTags());

    QFile::remove(path(QStringLiteral("Klassen.fakecdx")));
    EXPECT_TRUE(checkKlassen().reindexed);
    EXPECT_FALSE(checkKlassen().changed());
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(DbCheck, FailedIndexBuildSaysSoAndKeepsTheOldIndex)
{
    createKlassen();
    writeKlassenIndex({});
    // Makes the index service refuse to build. The empty tag list written before is what brings
    // the check to try at all.
    mIndex.failBuild = true;
    const dbcheck::CheckReport report = checkKlassen();
    EXPECT_TRUE(report.failed);
    EXPECT_FALSE(report.reindexed);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("bisherige Index"))) << qPrintable(mUi.messages[0].text);
}

TEST_F(DbCheck, LargeRebuildShowsItsOwnProgressWindow)
{
    struct Case {
        int records;
        bool window;
    };
    // The window appears above 1000 records: 1000 still rebuild without one, 1001 open it. Both
    // rounds have to rebuild, so the difference lies in the window alone.
    for (const Case c : {Case{1000, false}, Case{1001, true}}) {
        for (const QString &name : files())
            QFile::remove(path(name));
        createKlassen(c.records);
        writeKlassenIndex({});
        mUi.progressCaptions.clear();
        // Set to a value that is no percentage, so the 100 expected below must have been reported
        // in this round.
        mUi.lastPercent = -1;
        EXPECT_TRUE(checkKlassen().reindexed);
        EXPECT_EQ(mUi.progressCaptions.size(), c.window ? 1 : 0) << c.records;
        EXPECT_FALSE(mUi.progressOpen);
        if (c.window) {
            EXPECT_EQ(mUi.progressCaptions[0], QStringLiteral("Datenbank überprüfen"));
            EXPECT_EQ(mUi.lastPercent, 100);
        }
    }
}

TEST_F(DbCheck, LargeMigrationShowsItsOwnProgressWindow)
{
    struct Case {
        int records;
        bool window;
    };
    // For a migration the limit is lower than for a rebuild: 100 records run without a window, 101
    // open one.
    for (const Case c : {Case{100, false}, Case{101, true}}) {
        for (const QString &name : files())
            QFile::remove(path(name));
        dbf::Structure rows = data::klassenSchema().structure();
        // A table lacking the last field of the class is the simplest one that needs a migration.
        // ID_KLASSE, filled below, must therefore not be the last field of the schema.
        rows.removeLast();
        createTable(kKlassen, rows);
        appendRecords(kKlassen, c.records, [](dbf::DBSERVER &s, int i) { s.FIELDPUT(QStringLiteral("ID_KLASSE"), i); });
        mUi.progressCaptions.clear();
        EXPECT_TRUE(checkKlassen().migrated);
        EXPECT_EQ(mUi.progressCaptions.size(), c.window ? 1 : 0) << c.records;
        EXPECT_FALSE(mUi.progressOpen);
        EXPECT_EQ(readAll(path(kKlassen)).size(), c.records);
    }
}

TEST_F(DbCheck, ProgressWindowOfTheCallerIsUsedAndLeftOpen)
{
    dbf::Structure rows = data::klassenSchema().structure();
    rows.removeLast();
    createTable(kKlassen, rows);
    appendRecords(kKlassen, 5, [](dbf::DBSERVER &s, int i) { s.FIELDPUT(QStringLiteral("ID_KLASSE"), i); });
    mUi.progressOpen = true; // the caller's window
    // The third argument says that the caller already shows a progress window. The check then
    // reports its percentage there, opens none of its own although it migrates, and leaves closing
    // to the caller.
    EXPECT_TRUE(DBCHECK(path(kKlassen), QStringLiteral("DBKLASSEN"), true).migrated);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
    EXPECT_TRUE(mUi.progressOpen);
    EXPECT_EQ(mUi.lastPercent, 100);
}

TEST_F(DbCheck, MissingMemoFileIsReportedOnceWithoutLoop)
{
    struct Case {
        UserInterface::Answer answer;
        bool endProgram;
    };
    for (const Case c : {Case{UserInterface::Answer::No, false}, Case{UserInterface::Answer::Yes, true}}) {
        for (const QString &name : files())
            QFile::remove(path(name));
        createTable(kCandidates, data::qvpwHsSchema().structure());
        appendRecords(kCandidates, 2, fillCandidateWithoutOldField);
        // The table has the current structure and its memo file alone is gone, so the question
        // about the FPT file is the one thing the check can raise.
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("QVPW_HS.fpt"))));
        const QStringList before = files();
        mUi.messages.clear();
        // The prepared answer decides whether the program is to end: No goes on, Yes sets
        // endProgram. In both cases nothing is repaired, and exactly one message shows that the
        // question is not asked again.
        mUi.answers = {c.answer};

        const dbcheck::CheckReport report = checkCandidates();
        EXPECT_EQ(report.endProgram, c.endProgram);
        EXPECT_FALSE(report.changed());
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Ernster Fehler!"));
        EXPECT_TRUE(mUi.messages[0].text.startsWith(QStringLiteral("Eine FPT-Datei fehlt!")));
        EXPECT_EQ(files(), before);
    }

    // Ending the program stops the check of the other tables.
    mUi.answers = {UserInterface::Answer::Yes};
    // The folder is as the round answering Yes left it, with QVPW_HS.dbf lacking its memo file.
    // That QVHSUser.dbf is absent afterwards shows that the run over the tables ended early.
    const dbcheck::CheckReport all = dbcheck::checkAllTables();
    EXPECT_TRUE(all.endProgram);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("QVHSUser.dbf"))));
}

TEST_F(DbCheck, MissingTableBesideItsEncryptedFormIsNotCreated)
{
    QFile encrypted(path(QStringLiteral("QVPW_HS.QVA")));
    ASSERT_TRUE(encrypted.open(QIODevice::WriteOnly));
    // Plain text is enough, as the check goes by the presence of the QVA file and not by its
    // content. Creating an empty table beside it would hide that the data still exists in the
    // other form.
    encrypted.write("verschlüsselt");
    encrypted.close();
    const dbcheck::CheckReport report = checkCandidates();
    EXPECT_FALSE(report.created);
    EXPECT_FALSE(QFile::exists(path(kCandidates)));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("QVPW_HS.QVA")));
}

TEST_F(DbCheck, SwapCutShortByACrashIsUndoneByTheNextCheck)
{
    for (const dbcheck::MigrationStep step :
         {dbcheck::MigrationStep::DieAfterMoveOldAside, dbcheck::MigrationStep::DieAfterMoveNewIn}) {
        SCOPED_TRACE(int(step));
        for (const QString &name : files())
            QFile::remove(path(name));
        createOlderCandidates();
        const QList<RecordImage> before = readAll(path(kCandidates));
        dbcheck::setMigrationFaultHook([step](dbcheck::MigrationStep s) { return s == step; });
        // The result is of no interest here, because this call stands for a run that died. The
        // assertion below makes sure that it left its journal, without which the next check would
        // have nothing to undo.
        checkCandidates();
        dbcheck::setMigrationFaultHook(nullptr);
        ASSERT_TRUE(QFile::exists(path(QStringLiteral("QVPW_HS.dbf.swap"))));
        mUi.messages.clear();

        const dbcheck::CheckReport report = checkCandidates();
        EXPECT_FALSE(report.created);
        // The second check does two things in one run: it puts the old table back according to the
        // journal, then migrates it. Had it not restored first, the round that dies after moving
        // the old table aside would find no table and create an empty one.
        EXPECT_TRUE(report.migrated);
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("wiederhergestellt"))) << qPrintable(mUi.messages[0].text);
        EXPECT_EQ(keptOfVisible(readAll(path(kCandidates))), keptOfVisible(before));
        EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("QVPW_HS.dbf.swap"))));
    }
}

TEST_F(DbCheck, TableWhoseSwapRunsElsewhereIsLeftAlone)
{
    createOlderCandidates();
    const QList<RecordImage> before = readAll(path(kCandidates));
    // A swap journal held by "another workstation".
    std::unique_ptr<dbcheck::SwapJournal> running =
        dbcheck::SwapJournal::begin(path(kCandidates), path(QStringLiteral("~QVPW_HS_fremd")), {});
    ASSERT_TRUE(running);
    // The object running still holds the journal, which tells a swap in progress from one cut
    // short by a crash. The check must therefore report the table as in use and not undo anything.
    const dbcheck::CheckReport report = checkCandidates();
    EXPECT_TRUE(report.inUse);
    EXPECT_FALSE(report.changed());
    EXPECT_EQ(readAll(path(kCandidates)), before);
    EXPECT_TRUE(running->commit());
}

// Every file of folder with its bytes (links as their targets' names).
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden entries are included so that nothing escapes the comparison. QDir::System brings in
    // links whose target does not exist, which Qt does not list as ordinary files.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Reading through a link would give the bytes of its target, and a link replaced by a copy
        // would look unchanged. Recording the target's name makes such an exchange visible.
        if (info.isSymLink()) {
            contents.insert(info.fileName(), "-> " + info.symLinkTarget().toUtf8());
            continue;
        }
        QFile f(info.absoluteFilePath());
        // The question mark keeps a file that cannot be opened apart from an empty one.
        contents.insert(info.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return contents;
}

// A swap journal in the shared folder is outside input: one that names
// anything but a table's own files of its folder (full paths elsewhere,
// "..", links, other files) is reported as damaged and followed in no part.
// The first case is the journal a hostile backup or user would plant: it
// would delete a document beside the data folder and the files of a
// "temporary" base there.
TEST_F(DbCheck, PlantedSwapJournalTouchesNothingAndIsReportedDamaged)
{
    QTemporaryDir besideDir;
    const QString beside = besideDir.path();
    // Leads from the data folder to its neighbour: for a folder /tmp/x it gives "../x". It reaches
    // that folder as long as both temporary folders have the same parent.
    const QString up = QStringLiteral("../") + QFileInfo(beside).fileName();
    const auto put = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    struct Case {
        const char *what;
        QByteArray journal;
        // Links the case plants in the data folder: name and target.
        QList<QPair<QString, QString>> links{};
        bool journalIsLink = false;
    };
    const QByteArray b = beside.toUtf8();
    const QByteArray data = mDir.path().toUtf8();
    // Journals starting with QVSWAP 1 carry full paths, those with QVSWAP 2 bare names, and both
    // kinds appear here. In a FILE line the cases use 1 where a backup "~name.bak" would be put
    // back and 0 where there is none. Each journal breaks one rule, so a failure points to the
    // rule no longer enforced.
    const Case cases[] = {
        {"full paths elsewhere", "QVSWAP 1\nTEMP\t" + b + "/Noten\nFILE\t0\t" + b + "/canary.docx\n"},
        {"full path elsewhere, current version", "QVSWAP 2\nFILE\t0\t" + b + "/canary.dbf\n"},
        {"dot-dot", "QVSWAP 2\nFILE\t0\t" + up.toUtf8() + "/canary.dbf\n"},
        {"dot-dot through the data folder", "QVSWAP 1\nFILE\t0\t" + data + "/../" + QFileInfo(beside).fileName().toUtf8()
                                                + "/canary.dbf\n"},
        {"backslash", "QVSWAP 2\nFILE\t0\t..\\canary.dbf\n"},
        {"a link where the file would be", "QVSWAP 2\nFILE\t0\tNoten.dbf\n",
         {{QStringLiteral("Noten.dbf"), beside + QStringLiteral("/canary.dbf")}}},
        {"a link as the backup put back", "QVSWAP 2\nFILE\t1\tQVPW_HS.dbf\n",
         {{QStringLiteral("~QVPW_HS.dbf.bak"), beside + QStringLiteral("/canary.dbf")}}},
        {"a file no swap exchanges", "QVSWAP 2\nFILE\t0\tBrief.docx\n"},
        {"the table's own name as temporary base", "QVSWAP 2\nTEMP\tQVPW_HS\n"},
        {"a line of no kind", "QVSWAP 2\nREMOVE\t" + b + "/canary.dbf\n"},
        {"the journal a link", "QVSWAP 2\nFILE\t0\tBrief.docx\n", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Lists hidden and system entries too, so links from the previous case go as well, even
        // those pointing nowhere. Removing a link leaves its target alone, and the files next door
        // are written anew in each round.
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(path(name));
        createOlderCandidates();
        put(path(QStringLiteral("Brief.docx")), "Brief im Datenverzeichnis");
        put(beside + QStringLiteral("/canary.docx"), "Dokument nebenan");
        put(beside + QStringLiteral("/canary.dbf"), "Tabelle nebenan");
        put(beside + QStringLiteral("/Noten.pdf"), "Noten nebenan");
        put(beside + QStringLiteral("/journal"), c.journal);
        const QString journal = path(QStringLiteral("QVPW_HS.dbf.swap"));
        // The bytes have been written next door in each case. Here they are either reached through
        // a link under the journal's name or written to the data folder as a normal file.
        if (c.journalIsLink)
            ASSERT_TRUE(QFile::link(beside + QStringLiteral("/journal"), journal));
        else
            put(journal, c.journal);
        for (const auto &[name, target] : c.links)
            ASSERT_TRUE(QFile::link(target, path(name)));
        // Taken after planting, so the journal and the links are part of the picture. Recovery may
        // therefore not even remove the damaged journal, which the check further down needs to
        // find again.
        const QMap<QString, QByteArray> dataBefore = contentsOf(mDir.path());
        const QMap<QString, QByteArray> besideBefore = contentsOf(beside);

        // Recovery is called directly first, to see its verdict without the rest of the check, and
        // then once more through checkCandidates, which has to turn that verdict into a message.
        EXPECT_EQ(dbcheck::SwapJournal::recover(path(kCandidates)), dbcheck::SwapJournal::Recovery::Damaged);
        EXPECT_EQ(contentsOf(mDir.path()), dataBefore);
        EXPECT_EQ(contentsOf(beside), besideBefore);

        // The check says so and leaves the table as it is.
        mUi.messages.clear();
        const dbcheck::CheckReport report = checkCandidates();
        EXPECT_TRUE(report.failed);
        EXPECT_FALSE(report.changed());
        ASSERT_EQ(mUi.messages.size(), 1) << qPrintable(messageTexts().join(QLatin1Char('\n')));
        EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("QVPW_HS.dbf.swap")));
        EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("ist beschädigt"))) << qPrintable(mUi.messages[0].text);
        // A message claiming a restored table would be wrong, as nothing was put back.
        EXPECT_FALSE(mUi.messages[0].text.contains(QStringLiteral("wiederhergestellt")));
        EXPECT_EQ(contentsOf(mDir.path()), dataBefore);
        EXPECT_EQ(contentsOf(beside), besideBefore);
    }
}

// A journal of the first version names the table's files by their full
// paths; where those lie in the journal's own folder it is still followed.
TEST_F(DbCheck, SwapJournalOfTheFirstVersionIsStillUndone)
{
    createOlderCandidates();
    const QMap<QString, QByteArray> before = contentsOf(mDir.path());
    // Cut short after the old table went aside and the new one came in.
    ASSERT_TRUE(QFile::copy(path(kCandidates), path(QStringLiteral("~QVPW_HS.dbf.bak"))));
    QFile fresh(path(kCandidates));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three bytes that are no table stand for the half-finished new one. If recovery left them in
    // place, the comparison at the end would fail.
    fresh.write("neu");
    fresh.close();
    QFile journal(path(QStringLiteral("QVPW_HS.dbf.swap")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // The table is entered with 1, since its backup "~QVPW_HS.dbf.bak" exists. The cdx file is
    // entered with 0 and does not exist at all, which recovery has to accept without failing.
    journal.write("QVSWAP 1\nTEMP\t" + path(QStringLiteral("~QVPW_HS_0a1b2c")).toUtf8() + "\nFILE\t1\t"
                  + path(kCandidates).toUtf8() + "\nFILE\t0\t" + path(QStringLiteral("QVPW_HS.cdx")).toUtf8() + "\n");
    journal.close();
    // Begins with the base named in the TEMP line, so recovery must remove it along with the
    // journal.
    QFile temporary(path(QStringLiteral("~QVPW_HS_0a1b2c.fpt")));
    ASSERT_TRUE(temporary.open(QIODevice::WriteOnly));
    temporary.close();

    EXPECT_EQ(dbcheck::SwapJournal::recover(path(kCandidates)), dbcheck::SwapJournal::Recovery::Restored);
    // The picture was taken before the backup, the journal and the temporary file were made.
    // Equality thus means that the old bytes are back and that all three are gone.
    EXPECT_EQ(contentsOf(mDir.path()), before);
}

// While a restore exchanges the folder's files, a table missing for the
// moment is not created: the restore is about to move it in.
TEST_F(DbCheck, MissingTableIsNotCreatedWhileARestoreRuns)
{
    const std::unique_ptr<dbcheck::RestoreLock> restoring =
        dbcheck::RestoreLock::take(QFileInfo(path(kKlassen)).absolutePath(), 0, nullptr);
    ASSERT_TRUE(restoring);
    // Listed after the lock was taken, so a file the lock itself may put into the folder does not
    // count as a change. The lock lasts until the end of the test and so covers the check.
    const QStringList before = files();
    const dbcheck::CheckReport report = checkKlassen();
    EXPECT_TRUE(report.inUse);
    EXPECT_FALSE(report.created);
    EXPECT_EQ(files(), before);
}

TEST_F(DbCheck, BackupsLeftByACompletedSwapAreRemoved)
{
    createKlassen();
    QFile stale(path(QStringLiteral("~Klassen.dbf.bak")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // A copy the user made is no backup of ours.
    QFile own(path(QStringLiteral("Klassen.dbf.bak")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // Clearing away the stale backup does not count as a change of the table, so the report stays
    // unchanged although a file disappears. The leading "~" separates the two files: the user's
    // copy lacks it and stays.
    EXPECT_FALSE(checkKlassen().changed());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("~Klassen.dbf.bak"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Klassen.dbf.bak"))));
}

TEST_F(DbCheck, MissingDataFolderCreatesNothingAndHandsTheErrorOn)
{
    SETGLOBAL(QStringLiteral("CDATPFAD"), folder() + QStringLiteral("fehlt/"));
    const dbcheck::CheckReport report = DBCHECK(folder() + QStringLiteral("fehlt/Klassen.dbf"), QStringLiteral("DBKLASSEN"));
    EXPECT_FALSE(report.created);
    EXPECT_TRUE(report.failed);
    // The check must not make up for the missing folder by creating it: a mistyped or unreachable
    // path would then turn into a new, empty data folder.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("fehlt")));
    ASSERT_EQ(dbchecktest::handedOnErrors().size(), 1u);
    EXPECT_EQ(dbchecktest::handedOnErrors()[0].osCode, 3);
}

TEST_F(DbCheck, ReadOnlyDataFolderLeavesTablesAsTheyAreAndSaysSo)
{
    createOlderCandidates();
    const QList<RecordImage> before = readAll(path(kCandidates));
    // Takes away the right to create, rename or delete files in the folder, which both a migration
    // and a creation need. The tables in it stay readable, so the records can still be compared.
    QFile::setPermissions(mDir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Permissions do not bind the superuser: as root the check runs as "nobody".
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({mDir.path()}, [&] {
        // Both ways of writing are tried: the candidates table exists and needs a migration, while
        // Klassen.dbf is missing and would have to be created.
        const dbcheck::CheckReport candidates = checkCandidates();
        const dbcheck::CheckReport klassen = checkKlassen();
        EXPECT_FALSE(candidates.migrated);
        EXPECT_TRUE(candidates.failed);
        EXPECT_EQ(readAll(path(kCandidates)), before);
        EXPECT_FALSE(klassen.created);
        EXPECT_TRUE(klassen.failed);
        EXPECT_FALSE(dbchecktest::handedOnErrors().empty());
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Datenbankstruktur ändern"));
    });
    // Comes before the skip and the last comparisons, because the temporary folder could not be
    // emptied at the end of the test without the right to write.
    QFile::setPermissions(mDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(readAll(path(kCandidates)), before);
    EXPECT_FALSE(QFile::exists(path(kKlassen)));
}

TEST_F(DbCheck, TableThatCannotBeCreatedIsHandedToTheErrorHandler)
{
    // A folder where the memo file would go makes the creation fail.
    ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("QVPW_HS.fpt")));
    const dbcheck::CheckReport report = checkCandidates();
    EXPECT_FALSE(report.created);
    EXPECT_TRUE(report.failed);
    // The creation fails as a whole: no table file may remain without its memo file, or the next
    // check would take it for an existing table.
    EXPECT_FALSE(QFile::exists(path(kCandidates)));
    ASSERT_EQ(dbchecktest::handedOnErrors().size(), 1u);
    EXPECT_EQ(dbchecktest::handedOnErrors()[0].operation, QStringLiteral("DBCREATE"));
}

// A candidates table shorter than its header says (a full disk, a copy
// broken off): the check names it as damaged with the records present and
// claimed, tells the user to restore a backup, and changes nothing: neither
// the table nor its index is rebuilt from the records left.
TEST_F(DbCheck, ATableCutShortIsNamedAsDamagedAndLeftAsItIs)
{
    // Creates the tables with their indexes in the current form. The damage done below is then the
    // one thing the later check can find, and one message is enough to prove it.
    ASSERT_FALSE(dbcheck::checkAllTables().failed);
    appendRecords(kCandidates, 5, [](dbf::DBSERVER &s, int i) { fillCandidateWithoutOldField(s, i); });
    qint64 recordLength = 0;
    {
        // The inner block closes the table again before the file is cut, so no open server holds
        // it or writes to it.
        dbf::DBSERVER server(path(kCandidates), true, true);
        recordLength = server.tableFile()->recordLength();
    }
    QFile table(path(kCandidates));
    // Five records and the end mark lose 1 byte and one and a half records, which leaves three and
    // a half. With a record length of 101, 1 + 101 + 50 bytes go and 51 bytes of the fourth record
    // stay. The header still says five, hence "nur 3 der 5 Datensätze" in the message.
    ASSERT_TRUE(table.resize(table.size() - 1 - recordLength - recordLength / 2)); // the EOF mark and 1.5 records
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray before = table.readAll();
    table.close();
    const QStringList filesBefore = files();
    mUi.messages.clear();
    mIndex.builtTables.clear();

    const dbcheck::CheckReport report = dbcheck::checkAllTables();
    EXPECT_TRUE(report.damaged);
    EXPECT_TRUE(report.failed);
    EXPECT_FALSE(report.changed());
    ASSERT_EQ(mUi.messages.size(), 1) << qPrintable(messageTexts().join('\n'));
    const QString text = mUi.messages[0].text;
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(text.contains(QStringLiteral("QVPW_HS.dbf"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("beschädigt"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("nur 3 der 5 Datensätze"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Datensicherung ein"))) << qPrintable(text);
    // Building an index over the three records left would make the table look sound, so none may
    // have been built.
    EXPECT_TRUE(mIndex.builtTables.isEmpty());
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), before);
    EXPECT_EQ(files(), filesBefore);
}

TEST_F(DbCheck, CheckOfAllTablesCreatesAFreshDataFolderAndThenChangesNothing)
{
    // The entry stands for the result of an earlier run. The check of all tables has to empty the
    // list at some point, and creating tables adds nothing to it, so it ends up empty.
    SETGLOBAL(QStringLiteral("FIXEDFILES"), QStringList{QStringLiteral("ALT")});
    const dbcheck::CheckReport first = dbcheck::checkAllTables();
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(first.failed);
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("FIXEDFILES")).toStringList().isEmpty());
    // Goes through the schemas themselves, so a table added to the program is covered here without
    // changing the test.
    for (const data::TableSchema *schema : data::allSchemas())
        EXPECT_EQ(structureOf(path(schema->openedName)), schema->structure()) << qPrintable(schema->openedName);

    const QStringList before = files();
    mIndex.builtTables.clear();
    const dbcheck::CheckReport second = dbcheck::checkAllTables();
    EXPECT_FALSE(second.changed());
    EXPECT_TRUE(mIndex.builtTables.isEmpty());
    // Together with the empty build list this shows that what the check creates satisfies its own
    // comparison for each schema, and that it leaves no extra files behind.
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

} // namespace
