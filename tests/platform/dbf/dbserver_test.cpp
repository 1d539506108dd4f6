/*
 * Checks the table cursor DBSERVER against real files in temporary folders. The fixture creates an
 * empty table, its fill method appends names through a cursor of its own, and the tests then open
 * one or more cursors on the same path. A changed value stays in its cursor until a move, COMMIT,
 * CLOSE or the end of the cursor writes it, so a second cursor or the raw bytes show what reached
 * the file. The default directory, lock timeout, listeners and index opener are shared by the
 * whole process, so tests that set them also set them back.
 */
#include "dbftestsupport.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filelock.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dbf;
using dbftest::createTable;
using dbftest::errorText;

namespace {

// Tests rely on the order and the widths: NOTE is field 2 and GEBDAT field 3, and NOTE, 3 wide
// with one decimal, takes 9.9 but not 10.0. The memo field makes the table need its Leute.fpt.
Structure people()
{
    return {{"NAME", 'C', 20, 0}, {"NOTE", 'N', 3, 1}, {"GEBDAT", 'D', 8, 0},
            {"AKTIV", 'L', 1, 0}, {"ANZAHL", 'N', 5, 0}, {"TEXT", 'M', 10, 0}};
}

// Each test gets a folder and a table of its own. Cursors are locals of the test body, so they are
// closed before the fixture removes the folder.
class DbServerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The mixed case of the file name
    // matters to the test that opens it as LEUTE.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = createTable(dir, "Leute.dbf", people());
    }

    // Appends records named by names, committing each.
    void fill(const QStringList &names)
    {
        // No COMMIT is needed: each APPEND writes the record before it, and CLOSE writes the last
        // one. The cursor is gone when the method returns, so a later exclusive open is not
        // blocked by it.
        DBSERVER server(path);
        ASSERT_TRUE(server.USED()) << errorText(server);
        for (const QString &name : names) {
            ASSERT_TRUE(server.APPEND()) << errorText(server);
            server.FIELDPUT("NAME", name);
        }
        ASSERT_TRUE(server.CLOSE());
    }

    // Takes the records as the cursor shows them, so deleted marks, the filter and the order all
    // have their effect on the list. The names are trimmed because they come padded to 20
    // characters. Afterwards the cursor stands at the end of the table.
    QStringList walk(DBSERVER &server)
    {
        QStringList names;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            names << server.FIELDGET("NAME").toString().trimmed();
        return names;
    }

    QTemporaryDir dir;
    QString path;
};

// Keeps only the kinds of notification, in the order they arrive. The cursor gets a plain pointer
// to it, so it has to be detached before it goes away.
class RecordingObserver : public ServerObserver {
public:
    void notify(DBSERVER &, Notification what, quint32) override { seen.append(what); }
    QList<Notification> seen;
};

} // namespace

// Without records the cursor is at both ends at once, and reading a field there is no error.
TEST_F(DbServerTest, NewTableIsEmptyAndAtEndOfFile)
{
    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << errorText(server);
    EXPECT_EQ(server.RECCOUNT(), 0u);
    EXPECT_TRUE(server.ISEOF());
    EXPECT_TRUE(server.BOF());
    EXPECT_EQ(server.FCOUNT(), 6);
    EXPECT_EQ(server.DBSTRUCT(), people());
    // Blank values at end of file.
    EXPECT_EQ(server.FIELDGET("NAME"), QVariant(QString(20, ' ')));
    // Blank numbers, dates and logicals are invalid variants, while blank text is 20 spaces and a
    // blank memo an empty string.
    EXPECT_EQ(server.FIELDGET("NOTE"), QVariant());
    EXPECT_EQ(server.FIELDGET("GEBDAT"), QVariant());
    EXPECT_EQ(server.FIELDGET("AKTIV"), QVariant());
    EXPECT_EQ(server.FIELDGET("TEXT"), QVariant(QString()));
    EXPECT_FALSE(server.lastError().has_value());
    // The file itself: header, terminator and the end-of-file marker.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0xF5);
    // 32 bytes of header, 6 field descriptors of 32 bytes, the terminator and the end marker: 226
    // bytes in all.
    EXPECT_EQ(bytes.size(), 32 + 6 * 32 + 1 + 1);
    EXPECT_EQ(bytes.back(), '\x1a');
    EXPECT_TRUE(QFile::exists(dir.filePath("Leute.fpt")));
}

TEST_F(DbServerTest, ValuesAreReadBackAtOnceAndWrittenOnMove)
{
    DBSERVER server(path);
    ASSERT_TRUE(server.APPEND());
    EXPECT_EQ(server.RECCOUNT(), 1u);
    // Field names match in any case. FIELDPUT returns the value as the field holds it, here the
    // first 20 characters, with each umlaut counting as one.
    EXPECT_EQ(server.FIELDPUT("name", QString::fromUtf8("Müller, Jürgen und noch viel mehr Text")),
              QVariant(QString::fromUtf8("Müller, Jürgen und n")));
    // The double nearest to 2.55 lies slightly below it, so formatting it with one decimal as
    // printf does would give 2.5. The field has to round to 2.6.
    EXPECT_EQ(server.FIELDPUT("NOTE", 2.55), QVariant(2.6));
    server.FIELDPUT("GEBDAT", QDate(2009, 7, 1));
    server.FIELDPUT("AKTIV", true);
    server.FIELDPUT("ANZAHL", 0);
    server.FIELDPUT("TEXT", QString::fromUtf8("Bemerkung mit ß und €"));
    EXPECT_EQ(server.FIELDGET("TEXT"), QVariant(QString::fromUtf8("Bemerkung mit ß und €")));

    // Another cursor sees nothing before the move.
    DBSERVER other(path);
    EXPECT_EQ(other.FIELDGET("NOTE"), QVariant());

    // The move writes the pending record even though the cursor already stands on record 1. The
    // other cursor has to move as well before it reads the new values.
    ASSERT_TRUE(server.GOTOP());
    other.GOTOP();
    EXPECT_EQ(other.FIELDGET("NAME").toString(), QString::fromUtf8("Müller, Jürgen und n"));
    EXPECT_EQ(other.FIELDGET("NOTE"), QVariant(2.6));
    EXPECT_EQ(other.FIELDGET("GEBDAT"), QVariant(QDate(2009, 7, 1)));
    EXPECT_EQ(other.FIELDGET("AKTIV"), QVariant(true));
    // A stored zero is the number 0.0 and not the invalid variant of a blank field. The int that
    // was put comes back as a double.
    EXPECT_EQ(other.FIELDGET("ANZAHL"), QVariant(0.0));
    EXPECT_EQ(other.FIELDGET("TEXT"), QVariant(QString::fromUtf8("Bemerkung mit ß und €")));
}

// A refused value leaves the record usable: the old value stays in the cursor and can still be
// committed.
TEST_F(DbServerTest, NumberThatDoesNotFitIsRefusedAndOldValueKept)
{
    DBSERVER server(path);
    EXPECT_TRUE(server.APPEND());
    server.FIELDPUT("NOTE", 5.0);
    // 10.0 needs four characters and NOTE has three, so the invalid variant comes back in place of
    // a stored value.
    EXPECT_EQ(server.FIELDPUT("NOTE", 10.0), QVariant());
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::InvalidValue);
    EXPECT_EQ(server.lastError()->field, "NOTE");
    EXPECT_EQ(server.FIELDGET("NOTE"), QVariant(5.0));
    EXPECT_TRUE(server.COMMIT());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No row of asterisks may reach the file in place of the number that was too wide.
    EXPECT_FALSE(file.readAll().contains("*.*"));
}

// An unknown name and a position out of range are handled alike: an invalid variant, or an empty
// name from FIELDNAME. The caller learns the reason from lastError.
TEST_F(DbServerTest, UnknownFieldIsAnErrorNotACrash)
{
    DBSERVER server(path);
    EXPECT_TRUE(server.APPEND());
    EXPECT_EQ(server.FIELDGET("GIBTSNICHT"), QVariant());
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::InvalidArgument);
    EXPECT_EQ(server.FIELDPUT(99, 1), QVariant());
    EXPECT_EQ(server.FIELDNAME(99), QString());
    EXPECT_EQ(server.FIELDNAME(1), "NAME");
    // Positions count from 1, and the name is found in any case.
    EXPECT_EQ(server.FIELDPOS("gebdat"), 3);
    EXPECT_EQ(server.FIELDINFO(DBS_TYPE, 2), QVariant("N"));
    EXPECT_EQ(server.FIELDINFO(DBS_LEN, 2), QVariant(3));
    EXPECT_EQ(server.FIELDINFO(DBS_DEC, 2), QVariant(1));
}

// Deleting only marks a record. RECCOUNT still includes it, while walks and visibleCount leave it
// out.
TEST_F(DbServerTest, DeletedRecordsAreHiddenButCounted)
{
    fill({"A", "B", "C", "D"});
    DBSERVER server(path);
    server.GOTO(2);
    EXPECT_TRUE(server.DELETE());
    EXPECT_TRUE(server.DELETED());
    // Leaving record 2 writes its deletion mark.
    server.GOTO(4);
    EXPECT_TRUE(server.DELETE());
    EXPECT_EQ(walk(server), QStringList({"A", "C"}));
    EXPECT_EQ(server.RECCOUNT(), 4u);
    EXPECT_EQ(server.visibleCount(), 2u);
    // Record 4 is deleted, so the bottom is record 3. One step back passes over the deleted record
    // 2 to record 1, and the next step sets BOF but stays on record 1.
    server.GOBOTTOM();
    EXPECT_EQ(server.RECNO(), 3u);
    server.SKIP(-1);
    EXPECT_EQ(server.RECNO(), 1u);
    server.SKIP(-1);
    EXPECT_TRUE(server.BOF());
    EXPECT_EQ(server.RECNO(), 1u);
    // GOTO reaches a deleted record; RECALL brings it back.
    server.GOTO(2);
    EXPECT_TRUE(server.DELETED());
    EXPECT_TRUE(server.RECALL());
    EXPECT_EQ(walk(server), QStringList({"A", "B", "C"}));
}

// The end of the table is a position of its own, one past the last record: with two records RECNO
// is 3 there, however far SKIP was asked to go. One step back from it reaches record 2 again.
TEST_F(DbServerTest, SkipPastTheEndAndBack)
{
    fill({"A", "B"});
    DBSERVER server(path);
    server.GOTOP();
    server.SKIP(5);
    EXPECT_TRUE(server.ISEOF());
    EXPECT_EQ(server.RECNO(), 3u);
    EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), QString());
    server.SKIP(-1);
    EXPECT_FALSE(server.ISEOF());
    EXPECT_EQ(server.RECNO(), 2u);
    // There is no record 0, and asking for it puts the cursor at the end.
    server.GOTO(0);
    EXPECT_TRUE(server.ISEOF());
}

// The predicate gets the cursor itself, standing on the record in question, and reads the fields
// from it.
TEST_F(DbServerTest, FilterPredicateAndConditionalDelete)
{
    fill({"Anna", "Bert", "Berta", "Carl"});
    DBSERVER server(path);
    server.SETFILTER([](const DBSERVER &s) { return s.FIELDGET("NAME").toString().startsWith("B"); });
    EXPECT_EQ(walk(server), QStringList({"Bert", "Berta"}));
    server.CLEARFILTER();
    // Marks every record that matches, here Bert and Berta. The records stay in the file, so
    // RECCOUNT is still 4.
    EXPECT_TRUE(server.DELETE([](const DBSERVER &s) { return s.FIELDGET("NAME").toString().startsWith("Ber"); }));
    EXPECT_EQ(walk(server), QStringList({"Anna", "Carl"}));
    EXPECT_EQ(server.RECCOUNT(), 4u);
}

// When nothing matches, the cursor is at both ends, just as in an empty table, although the table
// has a record.
TEST_F(DbServerTest, FilterWithNoMatchGivesEofAtOnce)
{
    fill({"A"});
    DBSERVER server(path);
    server.SETFILTER([](const DBSERVER &) { return false; });
    server.GOTOP();
    EXPECT_TRUE(server.ISEOF());
    EXPECT_TRUE(server.BOF());
}

TEST_F(DbServerTest, ZapAndPackNeedExclusiveUse)
{
    fill({"A", "B", "C"});
    {
        DBSERVER shared(path);
        // ZAP and PACK are refused on a shared open, and the records are left as they were.
        EXPECT_FALSE(shared.ZAP());
        EXPECT_EQ(shared.lastError()->kind, ErrorKind::NeedsExclusive);
        EXPECT_FALSE(shared.PACK());
        EXPECT_EQ(shared.RECCOUNT(), 3u);
        shared.GOTO(2);
        // The mark is written when this cursor ends with the block. That also frees the table for
        // the exclusive open that follows.
        EXPECT_TRUE(shared.DELETE());
    }
    {
        DBSERVER exclusive(path, false);
        ASSERT_TRUE(exclusive.USED()) << errorText(exclusive);
        // PACK removes record 2 for good, so A and C become records 1 and 2.
        ASSERT_TRUE(exclusive.PACK()) << errorText(exclusive);
        EXPECT_EQ(exclusive.RECCOUNT(), 2u);
        EXPECT_EQ(walk(exclusive), QStringList({"A", "C"}));
    }
    {
        DBSERVER reopened(path);
        EXPECT_EQ(walk(reopened), QStringList({"A", "C"}));
    }
    {
        DBSERVER exclusive(path, false);
        ASSERT_TRUE(exclusive.ZAP()) << errorText(exclusive);
        EXPECT_EQ(exclusive.RECCOUNT(), 0u);
        EXPECT_TRUE(exclusive.ISEOF());
        // The emptied table and its memo file take new records at once, without being opened
        // again.
        ASSERT_TRUE(exclusive.APPEND());
        exclusive.FIELDPUT("TEXT", "neu");
    }
    // Opening puts the cursor on the first record, so the field can be read without GOTOP.
    DBSERVER reopened(path);
    EXPECT_EQ(reopened.RECCOUNT(), 1u);
    EXPECT_EQ(reopened.FIELDGET("TEXT"), QVariant("neu"));
}

TEST_F(DbServerTest, ExclusiveOpenAndSharedOpenExcludeEachOther)
{
    DBSERVER shared(path);
    ASSERT_TRUE(shared.USED());
    // A failed open throws nothing. The cursor is merely not in use, holds the error, and can try
    // again with OPEN.
    DBSERVER exclusive(path, false);
    EXPECT_FALSE(exclusive.USED());
    ASSERT_TRUE(exclusive.lastError().has_value());
    EXPECT_EQ(exclusive.lastError()->kind, ErrorKind::InUse);
    // osCode tells a table in use (32) from a missing one (2, in the next test).
    EXPECT_EQ(exclusive.lastError()->osCode, 32);
    EXPECT_EQ(exclusive.lastError()->genCode, 21);
    shared.CLOSE();
    // Once the shared cursor is closed the exclusive open works, and from then on it is the one
    // that keeps shared opens out.
    ASSERT_TRUE(exclusive.OPEN(path, false));
    DBSERVER second(path);
    EXPECT_FALSE(second.USED());
    EXPECT_EQ(second.lastError()->osCode, 32);
}

TEST_F(DbServerTest, MissingTableAndMissingMemoAreDistinct)
{
    DBSERVER missing(dir.filePath("gibtsnicht.dbf"));
    EXPECT_FALSE(missing.USED());
    EXPECT_EQ(missing.lastError()->kind, ErrorKind::MissingTable);
    EXPECT_EQ(missing.lastError()->osCode, 2);

    // The table has a memo field, so it does not open without its memo file.
    ASSERT_TRUE(QFile::remove(dir.filePath("Leute.fpt")));
    DBSERVER noMemo(path);
    EXPECT_FALSE(noMemo.USED());
    EXPECT_EQ(noMemo.lastError()->kind, ErrorKind::MissingMemo);
    EXPECT_EQ(noMemo.lastError()->subCode, 2035);
    // With osCode 2 a missing memo file would look like a missing table to a caller that goes by
    // that number.
    EXPECT_NE(noMemo.lastError()->osCode, 2);
}

TEST_F(DbServerTest, NamesResolveInAnyCaseAndWithoutExtension)
{
    fill({"A"});
    DBSERVER::setDefaultDirectory(dir.path());
    // The file is called Leute.dbf, so both the case and the extension have to be found. The
    // default directory is needed only during the open and is set back before the ASSERT could
    // leave the test.
    DBSERVER server("LEUTE");
    DBSERVER::setDefaultDirectory(QString());
    ASSERT_TRUE(server.USED()) << errorText(server);
    EXPECT_EQ(server.RECCOUNT(), 1u);
    EXPECT_EQ(server.ALIAS(), "LEUTE");
}

// A changed memo never overwrites the blocks the record still points at:
// it goes to new blocks, also when it would fit into the old ones.
TEST_F(DbServerTest, ChangedMemosGoToNewBlocks)
{
    DBSERVER server(path);
    EXPECT_TRUE(server.APPEND());
    server.FIELDPUT("TEXT", QString(100, 'a'));
    EXPECT_TRUE(server.COMMIT());
    const qint64 sizeAfterFirst = QFileInfo(dir.filePath("Leute.fpt")).size();
    server.FIELDPUT("TEXT", QString(50, 'b'));
    EXPECT_TRUE(server.COMMIT());
    // 50 characters and the 8 bytes of a memo header make 58 bytes, one block of 64. The first
    // text needed 108 bytes, so reusing its blocks would have left the file size unchanged.
    EXPECT_EQ(QFileInfo(dir.filePath("Leute.fpt")).size(), sizeAfterFirst + 64);
    EXPECT_EQ(server.FIELDGET("TEXT"), QVariant(QString(50, 'b')));
    server.FIELDPUT("TEXT", QString(1000, 'c'));
    EXPECT_TRUE(server.COMMIT());
    EXPECT_GT(QFileInfo(dir.filePath("Leute.fpt")).size(), sizeAfterFirst);
    // An emptied memo reads back as an empty string, and the field takes text again afterwards.
    server.FIELDPUT("TEXT", QString());
    EXPECT_TRUE(server.COMMIT());
    server.GOTOP();
    EXPECT_EQ(server.FIELDGET("TEXT"), QVariant(QString()));
    server.FIELDPUT("TEXT", "wieder");
    server.CLOSE();
    DBSERVER reopened(path);
    EXPECT_EQ(reopened.FIELDGET("TEXT"), QVariant("wieder"));
}

// Three memo fields in one record are written by one COMMIT, and each field must end up pointing
// at its own text.
TEST(DbServerMemos, SeveralMemosOfOneWriteEachKeepTheirText)
{
    QTemporaryDir dir;
    const QString path = createTable(
        dir, "Memos.dbf", {{"NR", 'N', 3, 0}, {"EINS", 'M', 10, 0}, {"ZWEI", 'M', 10, 0}, {"DREI", 'M', 10, 0}});
    // Two opens of the table write in turns: neither hands out blocks the other used.
    DBSERVER first(path);
    DBSERVER second(path);
    struct Row {
        QString eins, zwei, drei;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 12; ++i) {
        // Even rows go through the first cursor and odd rows through the second, so each has to
        // notice how far the other has filled the memo file.
        DBSERVER &server = i % 2 ? second : first;
        // The lengths vary so that texts end at different places in their blocks: EINS grows from
        // 1 to 408 characters, and DREI repeats its words 1 to 56 times. ZWEI is empty except in
        // rows 0, 3, 6 and 9, so empty memos lie between filled ones.
        const Row row{QString(1 + i * 37, QChar(u'a' + i)), i % 3 ? QString() : QStringLiteral("kurz %1").arg(i),
                      QStringLiteral("Über %1 ").repeated(1 + i * 5).arg(i)};
        ASSERT_TRUE(server.APPEND()) << errorText(server);
        server.FIELDPUT("NR", i + 1);
        server.FIELDPUT("EINS", row.eins);
        server.FIELDPUT("ZWEI", row.zwei);
        server.FIELDPUT("DREI", row.drei);
        ASSERT_TRUE(server.COMMIT()) << errorText(server);
        rows.push_back(row);
    }
    first.CLOSE();
    second.CLOSE();
    DBSERVER reopened(path);
    ASSERT_EQ(reopened.RECCOUNT(), rows.size());
    // Record n holds rows[n - 1].
    for (quint32 recno = 1; recno <= rows.size(); ++recno) {
        reopened.GOTO(recno);
        EXPECT_EQ(reopened.FIELDGET("EINS").toString(), rows[recno - 1].eins) << recno;
        EXPECT_EQ(reopened.FIELDGET("ZWEI").toString(), rows[recno - 1].zwei) << recno;
        EXPECT_EQ(reopened.FIELDGET("DREI").toString(), rows[recno - 1].drei) << recno;
    }
}

// Only the field names link the two tables. The target has them in another order, name in lower
// case, and a field that the source lacks.
TEST_F(DbServerTest, AppendFromMatchesFieldsByNameAndSkipsDeleted)
{
    fill({"A", "B", "C"});
    {
        DBSERVER source(path);
        source.GOTO(1);
        source.FIELDPUT("NOTE", 1.5);
        source.FIELDPUT("TEXT", "Memo A");
        // The move writes the changes of record 1; the end of the block writes the deletion of
        // record 2.
        source.GOTO(2);
        EXPECT_TRUE(source.DELETE());
    }
    const QString targetPath = createTable(
        dir, "Ziel.dbf", {{"ZUSATZ", 'C', 5, 0}, {"name", 'C', 10, 0}, {"NOTE", 'N', 4, 1}, {"TEXT", 'M', 10, 0}});
    DBSERVER source(path);
    DBSERVER target(targetPath);
    // Three source records with one deleted give two new ones, A and C. The memo text is carried
    // over into the target's own memo file.
    ASSERT_TRUE(target.APPENDDB(source)) << errorText(target);
    EXPECT_EQ(target.RECCOUNT(), 2u);
    target.GOTOP();
    EXPECT_EQ(target.FIELDGET("NAME"), QVariant(QString("A").leftJustified(10)));
    EXPECT_EQ(target.FIELDGET("NOTE"), QVariant(1.5));
    EXPECT_EQ(target.FIELDGET("TEXT"), QVariant("Memo A"));
    // A field without a partner in the source stays blank.
    EXPECT_EQ(target.FIELDGET("ZUSATZ"), QVariant(QString(5, ' ')));
    target.SKIP();
    EXPECT_EQ(target.FIELDGET("NAME").toString().trimmed(), "C");
}

// 12345 fits the 5 digits of the source but not the 2 of the target. APPENDDB reports this and
// names the field instead of storing something shorter.
TEST_F(DbServerTest, AppendFromStopsAtAValueThatDoesNotFit)
{
    fill({"A"});
    {
        DBSERVER source(path);
        source.FIELDPUT("ANZAHL", 12345);
    }
    const QString targetPath = createTable(dir, "Klein.dbf", {{"ANZAHL", 'N', 2, 0}});
    DBSERVER source(path);
    DBSERVER target(targetPath);
    EXPECT_FALSE(target.APPENDDB(source));
    ASSERT_TRUE(target.lastError().has_value());
    EXPECT_EQ(target.lastError()->field, "ANZAHL");
}

// Notifications arrive in the order of the actions, here one for the move and one for the changed
// field.
TEST_F(DbServerTest, ObserversHearMovesUnlessSuspended)
{
    fill({"A", "B"});
    DBSERVER server(path);
    RecordingObserver observer;
    server.attach(&observer);
    server.SKIP();
    server.FIELDPUT("NAME", "X");
    EXPECT_EQ(observer.seen, QList<Notification>({Notification::RecordMoved, Notification::FieldChanged}));
    observer.seen.clear();
    server.SUSPENDNOTIFICATION();
    server.GOTOP();
    server.SKIP();
    EXPECT_TRUE(observer.seen.isEmpty());
    // Moves made during the suspension are not told later one by one. A single Reset stands for
    // all of them, so an observer has to read everything anew.
    server.RESETNOTIFICATION();
    EXPECT_EQ(observer.seen, QList<Notification>({Notification::Reset}));
    // The observer was declared after the cursor and is destroyed first, so it has to be detached
    // before the test ends.
    server.detach(&observer);
}

TEST_F(DbServerTest, AnotherCursorsAppendsBecomeVisible)
{
    fill({"A"});
    DBSERVER reader(path);
    reader.GOTOP();
    DBSERVER writer(path);
    EXPECT_TRUE(writer.APPEND());
    writer.FIELDPUT("NAME", "B");
    EXPECT_TRUE(writer.COMMIT());
    // The reader stood on what was the last record when it arrived there. SKIP has to take the
    // grown file into account, or it would stop at the end of the table.
    reader.SKIP();
    EXPECT_FALSE(reader.ISEOF());
    EXPECT_EQ(reader.FIELDGET("NAME").toString().trimmed(), "B");
    EXPECT_EQ(reader.RECCOUNT(), 2u);
}

// Both cursors hold record 1 as it was before either of them wrote.
TEST_F(DbServerTest, TwoCursorsChangingDifferentFieldsKeepBoth)
{
    fill({"A"});
    DBSERVER first(path);
    DBSERVER second(path);
    first.FIELDPUT("NOTE", 2.0);
    second.FIELDPUT("ANZAHL", 7);
    ASSERT_TRUE(first.COMMIT());
    // Only the field changed by this cursor may be written. Writing its whole copy of the record
    // would make NOTE blank again.
    ASSERT_TRUE(second.COMMIT());
    DBSERVER check(path);
    EXPECT_EQ(check.FIELDGET("NOTE"), QVariant(2.0));
    EXPECT_EQ(check.FIELDGET("ANZAHL"), QVariant(7.0));
    EXPECT_EQ(check.FIELDGET("NAME").toString().trimmed(), "A");
}

TEST_F(DbServerTest, ReadOnlyRefusesWrites)
{
    fill({"A"});
    // The second argument asks for shared use, the third for read-only use.
    DBSERVER server(path, true, true);
    ASSERT_TRUE(server.USED());
    EXPECT_EQ(server.FIELDPUT("NAME", "B"), QVariant());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::ReadOnly);
    EXPECT_FALSE(server.APPEND());
    EXPECT_FALSE(server.DELETE());
}

// A width of 1000 does not fit into a single byte, so the test also checks that the width is read
// back in full from the header.
TEST(DbServerLongText, TextFieldsWiderThan255RoundTrip)
{
    QTemporaryDir dir;
    const QString path = createTable(dir, "lang.dbf", {{"KURZ", 'C', 3, 0}, {"LANG", 'C', 1000, 0}});
    // 999 umlauts and the z fill the 1000 characters exactly. The text added in FIELDPUT has to
    // fall away, and the z shows that nothing before it was lost.
    const QString text = QString::fromUtf8("Ä").repeated(999) + "z";
    {
        DBSERVER server(path);
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT("LANG", text + "abgeschnitten");
        server.FIELDPUT("KURZ", "xyz");
    }
    DBSERVER server(path);
    EXPECT_EQ(server.DBSTRUCT().at(1).width, 1000);
    EXPECT_EQ(server.FIELDGET("LANG"), QVariant(text));
    EXPECT_EQ(server.FIELDGET("KURZ"), QVariant("xyz"));
}

TEST(DbServerCreate, CreateRefusesBadStructureAndTablesInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dbf");
    // A field name with a space is refused before any file is made, as the check of the path below
    // shows.
    Status bad = TableFile::create(path, {{"A B", 'C', 3, 0}});
    ASSERT_TRUE(bad.failed());
    EXPECT_EQ(bad.error().kind, ErrorKind::InvalidArgument);
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_FALSE(TableFile::create(path, {{"A", 'C', 3, 0}}).failed());
    DBSERVER open(path);
    // recreate may replace a table, but not while a cursor has it open. That cursor goes on with
    // the old structure.
    Status inUse = TableFile::recreate(path, {{"B", 'C', 3, 0}});
    ASSERT_TRUE(inUse.failed());
    EXPECT_EQ(inUse.error().kind, ErrorKind::InUse);
    EXPECT_EQ(open.DBSTRUCT().first().name, "A");
    open.CLOSE();
    ASSERT_FALSE(TableFile::recreate(path, {{"B", 'C', 3, 0}}).failed());
    EXPECT_EQ(DBSERVER(path).DBSTRUCT().first().name, "B");
}

// Creating a missing table never replaces a file that is there, in any
// spelling, nor the memo file another process left or just moved in; no
// temporary file stays behind.
TEST(DbServerCreate, CreateNeverReplacesAFileThatIsThere)
{
    QTemporaryDir dir;
    const Structure withMemo = {{"NAME", 'C', 10, 0}, {"TEXT", 'M', 10, 0}};
    // The second case differs only in its letters' case, which a file system that tells cases
    // apart would accept as a new file.
    const struct {
        const char *present;   // file that exists before the create
        const char *created;   // name given to create
        bool refused;
    } cases[] = {
        {"T1.DBF", "T1.DBF", true},
        {"t2.dbf", "T2.DBF", true},
        {"T3.FPT", "T3.DBF", false},  // a memo without table is kept, the table created
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.created);
        const QString present = dir.filePath(QString::fromLatin1(c.present));
        {
            QFile f(present);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The content is no valid table and begins with the file's own name, so a file
            // replaced by a new one would show in the comparison of the bytes.
            f.write(QByteArray::fromStdString(std::string(c.present)) + QByteArray(600, 'x'));
        }
        const QByteArray before = [&] {
            QFile f(present);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const Status status = TableFile::create(dir.filePath(QString::fromLatin1(c.created)), withMemo);
        EXPECT_EQ(status.failed(), c.refused);
        if (status.failed()) {
            EXPECT_EQ(status.error().kind, ErrorKind::Exists);
        }
        QFile f(present);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("T3.DBF")));
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QStringLiteral(".tmp"))) << name.toStdString();
    // DBCREATE replaces, as work files expect.
    ASSERT_FALSE(DBCREATE(dir.filePath("T1.DBF"), withMemo).failed());
    // The old T1.DBF held only filler text; that it now opens with 0 records shows that DBCREATE
    // replaced it.
    DBSERVER replaced(dir.filePath("T1.DBF"));
    ASSERT_TRUE(replaced.USED());
    EXPECT_EQ(replaced.RECCOUNT(), 0u);
}

TEST_F(DbServerTest, FilterTextAndConditionText)
{
    fill({"Anna", "Bert", "Berta", "Carl"});
    {
        // Gives Bert the note 2.5 and Carl 1.0. Anna and Berta keep a blank note, which the
        // conditions below treat as 0.
        DBSERVER server(path);
        server.GOTO(2);
        server.FIELDPUT("NOTE", 2.5);
        server.GOTO(4);
        server.FIELDPUT("NOTE", 1.0);
    }
    DBSERVER server(path);
    struct Case {
        const char *filter;
        QStringList expected;
    };
    // Text is compared only as far as the right side goes, so "Ber" finds Bert and Berta. NOTE < 2
    // alone would include the blank notes of Anna and Berta, and Note <> 0 takes them out, leaving
    // Carl. Names and operators are accepted in any case, and an empty text shows all records.
    const Case cases[] = {
        {".T.=.T.", {"Anna", "Bert", "Berta", "Carl"}},
        {"name = \"Ber\"", {"Bert", "Berta"}},
        {"NOTE < 2 .and. Note <> 0", {"Carl"}},
        {"note = 0 .or. NAME = \"Carl\"", {"Anna", "Berta", "Carl"}},
        {"", {"Anna", "Bert", "Berta", "Carl"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(server.SETFILTER(QString(c.filter))) << c.filter << errorText(server);
        EXPECT_EQ(walk(server), c.expected) << c.filter;
    }
    // A filter that cannot be used is refused, and the one set before stays in force.
    server.SETFILTER(QString("NAME = \"B\""));
    EXPECT_FALSE(server.SETFILTER(QString("GIBTSNICHT = 1")));
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::InvalidArgument);
    EXPECT_EQ(server.filterText(), "NAME = \"B\"");
    // A text field alone is no condition, although the name exists.
    EXPECT_FALSE(server.SETFILTER(QString("NAME")));
    server.CLEARFILTER();

    // Deletes Anna and Berta, whose blank notes count as 0.
    EXPECT_TRUE(server.DELETE(QString("NOTE = 0")));
    EXPECT_EQ(walk(server), QStringList({"Bert", "Carl"}));
    // An incomplete condition must delete nothing, so the same two names are still shown.
    EXPECT_FALSE(server.DELETE(QString("NOTE = ")));
    EXPECT_EQ(walk(server), QStringList({"Bert", "Carl"}));
}

namespace {

// Records what the index layer would be told.
class RecordingMaintainer : public IndexMaintainer {
public:
    Status recordAppended(quint32 recno, QByteArrayView) override
    {
        events << QStringLiteral("append %1").arg(recno);
        return {};
    }
    // Byte 0 of a record is its deletion mark, an asterisk when deleted. The fields follow, so
    // bytes 1 to 4 are the start of NAME, and a blank name is trimmed to nothing: "change 1
    // ->Anna".
    Status recordChanged(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord) override
    {
        events << QStringLiteral("change %1 %2->%3")
                      .arg(recno)
                      .arg(QString::fromLatin1(oldRecord.sliced(1, 4).toByteArray()).trimmed())
                      .arg(QString::fromLatin1(newRecord.sliced(1, 4).toByteArray()).trimmed())
               + (newRecord.at(0) == '*' ? " deleted" : "");
        return {};
    }
    // Called when the whole table was rewritten and single record numbers no longer help, as after
    // PACK and ZAP.
    Status tableRebuilt() override
    {
        events << "rebuilt";
        return {};
    }
    QStringList events;
};

// Walks record numbers backwards, as an index order would walk its keys.
class ReverseOrder : public Order {
public:
    // Record number 0 means that there is no further record. With 4 records the walk begins at 4,
    // next(4) gives 3 and next(1) gives 0, while previous(4) gives 0. The order does not look at
    // deletion marks; passing over deleted records is left to the cursor.
    explicit ReverseOrder(DBSERVER &server) : mServer(server) {}
    quint32 first() override { return mServer.tableFile()->knownCount(); }
    quint32 last() override { return mServer.tableFile()->knownCount() ? 1 : 0; }
    quint32 next(quint32 recno, QByteArrayView) override { return recno > 1 ? recno - 1 : 0; }
    quint32 previous(quint32 recno, QByteArrayView) override
    {
        return recno < mServer.tableFile()->knownCount() ? recno + 1 : 0;
    }

private:
    DBSERVER &mServer;
};

} // namespace

TEST_F(DbServerTest, IndexLayerHearsOfEveryWrite)
{
    // Shared, because the events are read after the cursor is gone.
    auto maintainer = std::make_shared<RecordingMaintainer>();
    {
        // Opened exclusively, as PACK and ZAP need it.
        DBSERVER server(path, false);
        server.addIndexMaintainer(maintainer);
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", "Anna");
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", "Bert");
        server.GOTOP();
        EXPECT_TRUE(server.DELETE());
        EXPECT_TRUE(server.PACK());
        EXPECT_TRUE(server.ZAP());
    }
    // An append is told with the still blank record, and its values follow as a change once the
    // record is written. That is why the change of record 1 comes before the append of record 2:
    // the second APPEND writes the first record. The deletion is told before PACK rebuilds the
    // table.
    EXPECT_EQ(maintainer->events, QStringList({"append 1", "change 1 ->Anna", "append 2", "change 2 ->Bert",
                                               "change 1 Anna->Anna deleted", "rebuilt", "rebuilt"}));
}

TEST_F(DbServerTest, NavigationFollowsThePluggedOrder)
{
    fill({"A", "B", "C", "D"});
    DBSERVER server(path);
    server.GOTO(3);
    EXPECT_TRUE(server.DELETE());
    // The cursor owns the order, and the order refers back to the cursor.
    server.setOrder(std::make_unique<ReverseOrder>(server));
    // The order gives 4, 3, 2, 1, and the cursor leaves out the deleted record 3.
    EXPECT_EQ(walk(server), QStringList({"D", "B", "A"}));
    // Bottom and backward steps follow the order too: the last record is number 1, and one step
    // back goes to number 2.
    server.GOBOTTOM();
    EXPECT_EQ(server.RECNO(), 1u);
    server.SKIP(-1);
    EXPECT_EQ(server.RECNO(), 2u);
    // Without an order the records come by their numbers again.
    server.setOrder(nullptr);
    EXPECT_EQ(walk(server), QStringList({"A", "B", "D"}));
}

TEST_F(DbServerTest, ProductionIndexOpenerRunsOnEveryOpen)
{
    QStringList opened;
    // The opener is called during the open, when the alias is already known. It refers to the
    // local list, so it is taken away right after the constructor.
    DBSERVER::setProductionIndexOpener([&opened](DBSERVER &server) -> Status {
        opened << server.ALIAS();
        return {};
    });
    DBSERVER server(path);
    DBSERVER::setProductionIndexOpener(nullptr);
    EXPECT_EQ(opened, QStringList({"LEUTE"}));
}

TEST(DbCreate, CreatesInTheDefaultDirectoryAndReportsErrors)
{
    QTemporaryDir dir;
    // The listener captures nothing and can reach the list only because it is static. It is
    // cleared so that a repeated run does not find old entries.
    static QList<Error> reported;
    reported.clear();
    const ErrorListener old = setErrorListener([](const Error &e) { reported.append(e); });
    DBSERVER::setDefaultDirectory(dir.path());
    EXPECT_FALSE(DBCREATE("Klassen", {{"KLASSE", 'C', 14, 0}}).failed());
    EXPECT_TRUE(DBCREATE("Kaputt", {{"KLASSE", 'X', 14, 0}}).failed());
    // Directory and listener are set back before the ASSERT, which could leave the test early.
    DBSERVER::setDefaultDirectory(QString());
    setErrorListener(old);
    EXPECT_TRUE(QFile::exists(dir.filePath("Klassen.dbf")));
    // Only the refused structure with the unknown type X was reported; the successful create adds
    // no error.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().kind, ErrorKind::InvalidArgument);
}

TEST(DbaseThreeMemo, MemosOfADbtFileAreReadAndWritten)
{
    QTemporaryDir dir;
    for (const char *ext : {".dbf", ".dbt"}) {
        const QString name = QString("hand_db3memo") + ext;
        ASSERT_TRUE(QFile::copy(qvtest::fixturesFolder() + "/dbf/" + name, dir.filePath(name)));
        // The copy takes over the permissions of the fixture, which may be read-only.
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    {
        DBSERVER server(dir.filePath("hand_db3memo.dbf"));
        ASSERT_TRUE(server.USED()) << errorText(server);
        server.GOTO(2);
        server.FIELDPUT("NOTIZ", QString::fromUtf8("neu geschrieben ä"));
        // Leaving record 2 writes it, and the end of the block writes record 1. The memos are thus
        // written in the opposite order of their records.
        server.GOTO(1);
        server.FIELDPUT("NOTIZ", QString::fromUtf8("geändert"));
    }
    DBSERVER server(dir.filePath("hand_db3memo.dbf"));
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant(QString::fromUtf8("geändert")));
    server.GOTO(2);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant(QString::fromUtf8("neu geschrieben ä")));
    server.GOTO(3);
    // Record 3 was not changed. Its 750 characters show that writing the other two memos did not
    // run into a longer one.
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant(QString("lang ").repeated(150)));
}

// Source and target are the same file, so every appended record also lengthens the source. The
// copy has to end with the records that were there at the start, two of them, or it would go on
// without end.
TEST_F(DbServerTest, AppendFromItselfDoublesOnce)
{
    fill({"A", "B"});
    DBSERVER source(path);
    DBSERVER target(path);
    ASSERT_TRUE(target.APPENDDB(source)) << errorText(target);
    EXPECT_EQ(walk(target), QStringList({"A", "B", "A", "B"}));
}

TEST_F(DbServerTest, ExplicitLocksExcludeEachOther)
{
    fill({"A", "B"});
    const int timeout = filelock::timeoutMs();
    // A refused lock waits for the whole timeout, so a short one keeps the test quick. It holds
    // for the whole process and is set back at the end.
    filelock::setTimeoutMs(50);
    DBSERVER first(path);
    DBSERVER second(path);
    ASSERT_TRUE(first.RLOCK(1));
    EXPECT_TRUE(second.RLOCK(2));
    // The lock of the second cursor on record 2 stands in the way. The first cursor's own lock on
    // record 1 does not, as the FLOCK after the UNLOCK shows.
    EXPECT_FALSE(first.FLOCK());
    ASSERT_TRUE(first.lastError().has_value());
    EXPECT_EQ(first.lastError()->kind, ErrorKind::Locked);
    EXPECT_EQ(first.lastError()->genCode, 41);
    second.UNLOCK();
    EXPECT_TRUE(first.FLOCK());
    // A file lock covers every record, so even a single one is refused to the other cursor.
    EXPECT_FALSE(second.RLOCK(1));
    // The engine's own writes are not held up by explicit locks.
    second.FIELDPUT("NAME", "X");
    EXPECT_TRUE(second.COMMIT()) << errorText(second);
    // Closing gives up the locks of the cursor.
    first.CLOSE();
    EXPECT_TRUE(second.RLOCK(1));
    // The table has only two records, so record 7 cannot be locked even though nobody holds it.
    EXPECT_FALSE(second.RLOCK(7));
    filelock::setTimeoutMs(timeout);
}

// A wait for a lock held elsewhere is told before and after it, with the
// table; a lock got at once is not. A handler put back is told again.
TEST_F(DbServerTest, TheLockWaitHandlerHearsOfEveryWaitBeforeAndAfter)
{
    fill({"A", "B"});
    const int timeout = filelock::timeoutMs();
    filelock::setTimeoutMs(50);
    QStringList heard;
    // Refers to the local list, so the handler has to be removed before the test ends.
    const LockWaitHandler before = setLockWaitHandler([&heard](const QString &table, bool waiting) {
        heard << QFileInfo(table).fileName() + (waiting ? QStringLiteral(" wartet") : QStringLiteral(" fertig"));
    });
    EXPECT_FALSE(before);
    DBSERVER first(path);
    DBSERVER second(path);
    ASSERT_TRUE(first.RLOCK(1));
    EXPECT_TRUE(second.RLOCK(2));
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join(", "));
    // Both attempts run into the first cursor's lock on record 1 and fail after the timeout. The
    // handler is told of the end of a wait even when the lock was not obtained, so there are two
    // full pairs.
    EXPECT_FALSE(second.FLOCK());
    EXPECT_FALSE(second.RLOCK(1));
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(heard, QStringList({name + " wartet", name + " fertig", name + " wartet", name + " fertig"}));
    heard.clear();
    first.UNLOCK();
    EXPECT_TRUE(second.FLOCK());
    EXPECT_TRUE(heard.isEmpty());

    // Setting a handler returns the one before, which lets a caller switch it off for a while and
    // put it back.
    const LockWaitHandler ours = setLockWaitHandler(nullptr);
    EXPECT_FALSE(first.FLOCK());
    EXPECT_TRUE(heard.isEmpty()) << "nobody is told";
    setLockWaitHandler(ours);
    EXPECT_FALSE(first.FLOCK());
    EXPECT_EQ(heard.size(), 2);
    setLockWaitHandler(nullptr);
    filelock::setTimeoutMs(timeout);
}

TEST_F(DbServerTest, StructuralIndexFlagIsWrittenIntoTheHeader)
{
    {
        DBSERVER server(path);
        // Goes to the table file directly, past the cursor and its pending changes.
        ASSERT_FALSE(server.tableFile()->setStructuralIndexFlag(true).failed());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Offset 28 of the header holds the flag, and no other bit of that byte may be set.
    EXPECT_EQ(static_cast<unsigned char>(file.readAll().at(28)), 0x01);
}

TEST(VisualFoxPro, NullFlagsStayHiddenAndNewRecordsHaveThemCleared)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nullable.dbf");
    ASSERT_TRUE(QFile::copy(qvtest::fixturesFolder() + "/dbf/hand_vfp_nullable.dbf", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED()) << errorText(server);
        // The file has a third, internal field for the null flags. It is neither counted nor found
        // by its name.
        EXPECT_EQ(server.FCOUNT(), 2);
        EXPECT_EQ(server.FIELDPOS("_NULLFLAGS"), 0);
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("ZAHL", 7.5);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The flags are the last byte of the record and must be 0, since the space used for blank
    // fields would have a bit set and mark a null. The length is given because the text begins
    // with a zero byte.
    EXPECT_EQ(bytes.right(2), QByteArray("\0\x1a", 2));
    DBSERVER server(path);
    server.GOTO(3);
    EXPECT_EQ(server.FIELDGET("ZAHL"), QVariant(7.5));
}

TEST(DbaseThreeMemo, ZapKeepsTheDbtFormat)
{
    QTemporaryDir dir;
    for (const char *ext : {".dbf", ".dbt"}) {
        const QString name = QString("hand_db3memo") + ext;
        ASSERT_TRUE(QFile::copy(qvtest::fixturesFolder() + "/dbf/" + name, dir.filePath(name)));
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    {
        // ZAP needs the exclusive open.
        DBSERVER server(dir.filePath("hand_db3memo.dbf"), false);
        ASSERT_TRUE(server.ZAP()) << errorText(server);
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NOTIZ", "nach dem Leeren");
    }
    DBSERVER server(dir.filePath("hand_db3memo.dbf"));
    EXPECT_EQ(server.RECCOUNT(), 1u);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant("nach dem Leeren"));
    // One block of 512 bytes for the header and one for the new text, so the old memos are gone
    // and the dbt layout is kept.
    EXPECT_EQ(QFileInfo(dir.filePath("hand_db3memo.dbt")).size(), 1024);
}

// A write that could not be made leaves its changes in the cursor; they are
// dropped, the record is read anew, and the cursor moves again.
TEST_F(DbServerTest, DiscardingChangesRereadsTheRecord)
{
    // Changed fields and the deletion mark are pending together, and discardChanges has to drop
    // both.
    fill({"Anna", "Ben"});
    DBSERVER server(path);
    ASSERT_TRUE(server.GOTOP());
    server.FIELDPUT("NAME", QStringLiteral("Berta"));
    ASSERT_TRUE(server.DELETE());
    EXPECT_TRUE(server.discardChanges());
    EXPECT_EQ(server.FIELDGET("NAME").toString().trimmed(), QStringLiteral("Anna"));
    EXPECT_FALSE(server.DELETED());
    // A move and a COMMIT would write anything still pending. The second cursor then checks in the
    // file that neither the new name nor the deletion got there.
    ASSERT_TRUE(server.GOTO(2));
    ASSERT_TRUE(server.COMMIT());
    DBSERVER other(path);
    EXPECT_EQ(walk(other), QStringList({"Anna", "Ben"}));
}
