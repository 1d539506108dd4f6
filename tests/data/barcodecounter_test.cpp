/*
 * Tests the counter that hands out barcode numbers: the plain number rules first, then draws,
 * resets and raises against real tables in a temporary folder. Each fixture test starts with a
 * Barcode.dbf without records, plants a counter value or people's barcodes, calls the counter
 * functions and reads record 1 back. BARNR holds the last number used, so a plain draw gives BARNR
 * + 1. The last test lets two helper processes draw from one folder at the same time.
 */
#include "data/barcodecounter.h"

#include "datafoldertest.h"
#include "platform/dbf/filelock.h"
#include "platform/dbf/tablefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(BarcodeCounterRules, NextNumber)
{
    EXPECT_EQ(data::nextBarcodeNumber(0), 1);
    EXPECT_EQ(data::nextBarcodeNumber(41), 42);
    EXPECT_EQ(data::nextBarcodeNumber(9999998), 9999999);
    // Seven digits are the limit, so after 9999999 there is no next number rather than a wrap to 0
    // or an eighth digit.
    EXPECT_EQ(data::nextBarcodeNumber(9999999), std::nullopt);
    EXPECT_EQ(data::nextBarcodeNumber(-3), 1);
}

TEST(BarcodeCounterRules, ResetNeverLowersTheCounter)
{
    // The result is the greater of counter and top, held between 0 and 9999999: 0 and 1234 give
    // 1234, 1500 and 1234 give 1500, 5 and 12345678 give 9999999, and -1 with -1 gives 0.
    struct Case {
        qint64 barnr;
        qint64 top;
        int expected;
    } cases[] = {
        {0, 0, 0},           {0, 1234, 1234},           {1500, 1234, 1500},
        {1234, 1234, 1234},  {5, 12345678, 9999999},    {-1, -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::counterAfterReset(c.barnr, c.top), c.expected) << c.barnr << " " << c.top;
}

// ---- the counter table --------------------------------------------------------

class BarcodeCounter : public datatest::DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        create(data::barcodeSchema());
    }

    struct Counter {
        QVariant barnr;
        QString barcode;
        QString mark;
        quint32 records = 0;
    };
    // Opens the table anew on each call, so a test sees what is in the file. The barcode is not
    // trimmed; a test that expects a blank one trims it itself.
    Counter counter()
    {
        dbf::DBSERVER server(path("Barcode.dbf"));
        EXPECT_TRUE(server.USED()) << errorText(server);
        Counter c;
        c.records = server.RECCOUNT();
        server.GOTO(1);
        c.barnr = server.FIELDGET("BARNR");
        c.barcode = server.FIELDGET("BARCODE").toString();
        c.mark = server.FIELDGET("ZUNAME_S").toString().trimmed();
        return c;
    }
    // Writes BARNR and ZUNAME_S but not BARCODE, so a barcode text found later comes from the
    // counter functions. The server closes on return, before a draw opens the table.
    void setCounter(double barnr, const QString &mark = QString())
    {
        dbf::DBSERVER server(path("Barcode.dbf"));
        // A record is added only to an empty table; a second one would break the tests that expect
        // one counter record.
        if (server.RECCOUNT() == 0) {
            ASSERT_TRUE(server.APPEND());
        }
        server.GOTO(1);
        server.FIELDPUT("BARNR", barnr);
        server.FIELDPUT("ZUNAME_S", mark);
    }
    // Adds people with these barcodes; a leading "-" marks the record as deleted.
    void addPeople(const data::TableSchema &schema, const QStringList &barcodes)
    {
        if (!QFile::exists(path(schema.openedName)))
            create(schema);
        dbf::DBSERVER server(path(schema.openedName));
        ASSERT_TRUE(server.USED()) << errorText(server);
        for (QString barcode : barcodes) {
            const bool deleted = barcode.startsWith(u'-');
            if (deleted)
                barcode.remove(0, 1);
            ASSERT_TRUE(server.APPEND());
            ASSERT_TRUE(server.FIELDPUT("BARCODE", barcode).isValid()) << errorText(server);
            if (deleted) {
                ASSERT_TRUE(server.DELETE());
            }
        }
    }
};

TEST_F(BarcodeCounter, FirstDrawOnAnEmptyTableCreatesTheCounterRecord)
{
    EXPECT_EQ(data::drawBarcode(folder()), 1);
    const Counter c = counter();
    EXPECT_EQ(c.records, 1u);
    EXPECT_EQ(c.barnr, QVariant(1.0));
    // After a draw the two fields differ: BARNR is the number just issued, BARCODE the seven-digit
    // text of the next one, here 1 and "0000002".
    EXPECT_EQ(c.barcode, "0000002");
    EXPECT_EQ(c.mark, "Duzaz2EZ");
}

TEST_F(BarcodeCounter, DrawsConsecutiveNumbersWithTheCallersMark)
{
    setCounter(41);
    // Takes no folder: it uses the one in CDATPFAD, and so reaches the same counter as the draw
    // that follows and gets 43.
    EXPECT_EQ(data::GETBARCODE(), 42);
    EXPECT_EQ(data::drawBarcode(folder(), QString::fromLatin1(data::kBarcodeMarkAsvImport)), 43);
    const Counter c = counter();
    EXPECT_EQ(c.records, 1u);
    EXPECT_EQ(c.barnr, QVariant(43.0));
    EXPECT_EQ(c.barcode, "0000044");
    EXPECT_EQ(c.mark, "VED2IV");
}

TEST_F(BarcodeCounter, RefusesToPassTheLargestSevenDigitBarcode)
{
    setCounter(9999998);
    EXPECT_EQ(data::drawBarcode(folder()), 9999999);
    // No seven-digit number follows 9999999, so the text of the next barcode is left blank.
    EXPECT_EQ(counter().barcode.trimmed(), "");
    EXPECT_EQ(data::drawBarcode(folder()), std::nullopt);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, "Hinweis");
    EXPECT_TRUE(mUi.messages[0].text.contains("9999999"));
    EXPECT_EQ(counter().barnr, QVariant(9999999.0));
}

TEST_F(BarcodeCounter, CounterHeldElsewhereIssuesNothingAndSaysSo)
{
    setCounter(10);
    dbf::DBSERVER other(path("Barcode.dbf"));
    ASSERT_TRUE(other.FLOCK()) << errorText(other);
    // The timeout is not tied to one server object. It is cut to 50 ms so that the two refused
    // calls fail quickly, and put back before the next ASSERT, which could leave the test early.
    const int oldTimeout = dbf::filelock::timeoutMs();
    dbf::filelock::setTimeoutMs(50);
    EXPECT_EQ(data::drawBarcode(folder()), std::nullopt);
    EXPECT_FALSE(data::resetBarcodeCounter(folder()));
    dbf::filelock::setTimeoutMs(oldTimeout);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, "Hinweis");
    EXPECT_TRUE(mUi.messages[0].text.contains("anderen Arbeitsplatz"));
    other.UNLOCK();
    EXPECT_EQ(counter().barnr, QVariant(10.0));
    EXPECT_EQ(data::drawBarcode(folder()), 11);
}

TEST_F(BarcodeCounter, MissingTableOrDataFolderIssuesNothing)
{
    QFile::remove(path("Barcode.dbf"));
    EXPECT_EQ(data::drawBarcode(folder()), std::nullopt);
    ASSERT_FALSE(datatest::reportedErrors().empty());
    EXPECT_EQ(datatest::reportedErrors().back().kind, dbf::ErrorKind::MissingTable);
    // The draw must not create the table, because a new one would start counting at 1 again.
    EXPECT_FALSE(QFile::exists(path("Barcode.dbf")));

    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    EXPECT_EQ(data::GETBARCODE(), std::nullopt);
    EXPECT_EQ(datatest::reportedErrors().back().osCode, 3);
}

TEST_F(BarcodeCounter, ResetTakesTheGreatestBarcodeInUse)
{
    setCounter(7, "Duzaz2EZ");
    addPeople(data::qvpwHsSchema(), {"0000120", "0001234", "0000999"});
    addPeople(data::lehrerSchema(), {"0000456"});
    EXPECT_TRUE(data::resetBarcodeCounter(folder()));
    Counter c = counter();
    EXPECT_EQ(c.barnr, QVariant(1234.0));
    // A reset writes the same number to BARNR and BARCODE; the draw below puts BARCODE one ahead
    // again, 1235 and "0001236".
    EXPECT_EQ(c.barcode, "0001234");
    EXPECT_EQ(c.mark, "Duzaz2EZ");
    EXPECT_EQ(data::drawBarcode(folder()), 1235);
    EXPECT_EQ(counter().barcode, "0001236");
}

// A counter left behind the barcodes in use (an import ended before it
// raised the counter, barcodes given by hand) never makes a draw hand out a
// barcode somebody holds: the draw jumps past the greatest one, with or
// without the tables' Barcode order, deleted people included.
TEST_F(BarcodeCounter, ADrawNeverIssuesABarcodeInUse)
{
    // The counter stands at 10 in each case, so 11 is tried first. If somebody holds 11, the draw
    // goes to the greatest barcode plus one: 11 and 30 give 31. If 11 is free it is issued,
    // although 12 and 100 are taken.
    struct Case {
        const char *name;
        QStringList candidates;
        QStringList teachers;
        bool indexed;
        int expected;
    } cases[] = {
        {"candidate", {"0000011", "0000030"}, {}, false, 31},
        {"teacher", {}, {"0000011", "0000040"}, false, 41},
        {"deleted candidate", {"-0000011", "0000020"}, {}, false, 21},
        {"candidate, indexed", {"0000011", "0000030"}, {"0000002"}, true, 31},
        {"teacher, indexed", {"0000001"}, {"0000011", "0000040"}, true, 41},
        {"free number, indexed", {"0000009", "0000100"}, {"0000012"}, true, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are rebuilt for each case, together with their index and memo files, so that
        // no order left by an indexed case is met by new records.
        QFile::remove(path("QVPW_HS.dbf"));
        QFile::remove(path("QVPW_HS.fpt"));
        QFile::remove(path("QVPW_HS.cdx"));
        QFile::remove(path("Lehrer.dbf"));
        QFile::remove(path("Lehrer.cdx"));
        setCounter(10);
        addPeople(data::qvpwHsSchema(), c.candidates);
        addPeople(data::lehrerSchema(), c.teachers);
        if (c.indexed) {
            for (const data::TableSchema *schema : {&data::qvpwHsSchema(), &data::lehrerSchema()}) {
                dbf::DBSERVER server(path(schema->openedName), false);
                ASSERT_TRUE(server.CREATEORDER(QStringLiteral("BARCODE"), QString(), QStringLiteral("BARCODE")))
                    << errorText(server);
            }
        }
        EXPECT_EQ(data::drawBarcode(folder()), c.expected);
        EXPECT_EQ(counter().barnr, QVariant(double(c.expected)));
    }
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// Before an import's swap the counter passes the staged tables' barcodes;
// a counter already past them leaves the counter table untouched.
TEST_F(BarcodeCounter, RaisingForStagedTablesOnlyEverGoesUp)
{
    QTemporaryDir staging;
    const QString staged = QDir(staging.path()).filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_FALSE(dbf::TableFile::create(staged, data::qvpwHsSchema().structure()).failed());
    {
        dbf::DBSERVER server(staged, false);
        // The greater barcode comes first, so taking the last record's number would give 650 and
        // fail.
        for (const char *barcode : {"0000700", "0000650"}) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("BARCODE", QString::fromLatin1(barcode));
        }
    }
    setCounter(10);
    addPeople(data::qvpwHsSchema(), {"0000900"}); // live: not asked
    EXPECT_TRUE(data::raiseBarcodeCounter(folder(), {staged}));
    EXPECT_EQ(counter().barnr, QVariant(700.0));

    setCounter(800);
    QFile table(path("Barcode.dbf"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // Comparing the whole file also catches a changed BARCODE, mark or header, which BARNR alone
    // would not show.
    const QByteArray before = table.readAll();
    table.close();
    EXPECT_TRUE(data::raiseBarcodeCounter(folder(), {staged}));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), before);
    EXPECT_EQ(counter().barnr, QVariant(800.0));

    // No counter table: nothing to raise, and none is created.
    table.close();
    QFile::remove(path("Barcode.dbf"));
    EXPECT_TRUE(data::raiseBarcodeCounter(folder(), {staged}));
    EXPECT_FALSE(QFile::exists(path("Barcode.dbf")));
}

TEST_F(BarcodeCounter, ResetAfterAnImportNeverLowersTheCounter)
{
    setCounter(1500);
    addPeople(data::qvpwHsSchema(), {"0001234"});
    addPeople(data::lehrerSchema(), {"0000456"});
    EXPECT_TRUE(data::resetBarcodeCounter(folder()));
    EXPECT_EQ(counter().barnr, QVariant(1500.0));
    EXPECT_EQ(data::drawBarcode(folder()), 1501);
}

TEST_F(BarcodeCounter, ResetComparesNumbersNotTexts)
{
    // Imported barcodes that are not padded or not numbers: text order would
    // put "123" and "A9999" last.
    addPeople(data::qvpwHsSchema(), {"0000200", "123", "A9999", "", "-0000900"});
    addPeople(data::lehrerSchema(), {"0000150"});
    // "A9999" and the empty text hold no number and are passed over; of 200, 123, 150 and 900 the
    // greatest counts.
    EXPECT_TRUE(data::resetBarcodeCounter(folder()));
    // The deleted candidate's number stays taken.
    EXPECT_EQ(counter().barnr, QVariant(900.0));
}

TEST_F(BarcodeCounter, ResetOnAnEmptyCounterTableCreatesTheRecord)
{
    addPeople(data::qvpwHsSchema(), {"0000077"});
    // A missing people table counts as one without barcodes, while one that cannot be read makes
    // the reset fail.
    EXPECT_TRUE(data::resetBarcodeCounter(folder()));  // no teachers file at all
    const Counter c = counter();
    EXPECT_EQ(c.records, 1u);
    EXPECT_EQ(c.barnr, QVariant(77.0));
    EXPECT_EQ(c.barcode, "0000077");
    EXPECT_EQ(data::drawBarcode(folder()), 78);
}

TEST_F(BarcodeCounter, ResetWithBarcodesBeyondSevenDigitsStopsTheCounter)
{
    addPeople(data::qvpwHsSchema(), {"12345678"});
    data::CHECKBARCODES();
    EXPECT_EQ(counter().barnr, QVariant(9999999.0));
    EXPECT_EQ(data::drawBarcode(folder()), std::nullopt);
}

TEST_F(BarcodeCounter, ResetWithoutCandidatesAndTeachersKeepsTheCounter)
{
    create(data::qvpwHsSchema());
    create(data::lehrerSchema());
    setCounter(5);
    EXPECT_TRUE(data::resetBarcodeCounter(folder()));
    EXPECT_EQ(counter().barnr, QVariant(5.0));
    // BARNR stays at 5, but BARCODE is filled in by the reset, as setCounter left it empty.
    EXPECT_EQ(counter().barcode, "0000005");
}

TEST_F(BarcodeCounter, ResetRefusesWhenACandidatesFileCannotBeRead)
{
    setCounter(3);
    QFile bad(path("QVPW_HS.dbf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("kein dBASE");
    bad.close();
    EXPECT_FALSE(data::resetBarcodeCounter(folder()));
    // Nothing is written when a table's barcodes are unknown, since one of them could lie above
    // the counter.
    EXPECT_EQ(counter().barnr, QVariant(3.0));
}

// Two workstations drawing at once never get the same number.
TEST_F(BarcodeCounter, TwoProcessesDrawingAThousandEachGetTwoThousandNumbers)
{
    // Names a file that does not exist yet. Both helpers wait for it, so neither draws before the
    // other process has started.
    const QString barrier = path("los");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DATA_HELPER_BARRIER", barrier);
    QProcess first;
    QProcess second;
    first.setProcessEnvironment(environment);
    second.setProcessEnvironment(environment);
    first.start(QStringLiteral(DATA_TEST_HELPER), {"draw", folder(), "1000"});
    second.start(QStringLiteral(DATA_TEST_HELPER), {"draw", folder(), "1000"});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(second.waitForStarted());
    {
        QFile start(barrier);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(first.waitForFinished(600000));
    ASSERT_TRUE(second.waitForFinished(600000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    QSet<int> numbers;
    int lines = 0;
    for (QProcess *process : {&first, &second}) {
        for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
            // The output ends in a line break, so the split leaves an empty last piece that would
            // count as a line.
            if (line.trimmed().isEmpty())
                continue;
            ++lines;
            numbers.insert(line.trimmed().toInt());
        }
    }
    // 2000 lines with 2000 different numbers mean no duplicate, and with 1 and 2000 as the ends no
    // number was left out.
    EXPECT_EQ(lines, 2000);
    EXPECT_EQ(numbers.size(), 2000);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 2000);
    const Counter c = counter();
    // Both helpers met an empty table; had both created the first record, there would be two.
    EXPECT_EQ(c.records, 1u);
    EXPECT_EQ(c.barnr, QVariant(2000.0));
}

} // namespace
