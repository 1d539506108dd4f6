/*
 * Tests candidate lists on a real table file, then the captions and column steps of mark entry.
 * The fixture writes six candidates to a temporary folder and closes the table; the list tests
 * open servers of their own on it, set an order or a filter and compare what walk visits. Expected
 * lists hold record numbers, which follow the order of appending, so moving a fixture row changes
 * them.
 */
#include "domain/candidateorder.h"
#include "domain/markentrylist.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace domain;

namespace {

// Candidates: class, surname, sex, status, profile.
class ListedCandidates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_FALSE(dbf::TableFile::create(path(), data::qvpwHsSchema().structure()).failed());
        dbf::DBSERVER server(path());
        // Appended as records 1 to 6. Classes sort as text, so 10a comes before 9a. Records 3 and
        // 5 carry status 3 and 4, which the filter must keep out.
        const struct {
            const char *klasse;
            const char *name;
            const char *sex;
            int status;
            int profile;
        } rows[] = {{"9b", "Zander", "m", 0, 9793}, {"9a", "Özdemir", "w", 1, 26585}, {"9a", "Paul", "m", 3, 210001},
                    {"9a", "Ozan", "w", 2, 210001}, {"10a", "Abel", "m", 4, 9793},   {"9a", "Adler", "m", 0, 9211}};
        for (const auto &r : rows) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("KLASSE", QString::fromUtf8(r.klasse));
            server.FIELDPUT("ZUNAME_S", QString::fromUtf8(r.name));
            server.FIELDPUT("GESCHLECHT", QString::fromUtf8(r.sex));
            server.FIELDPUT("RANGSTATUS", double(r.status));
            server.FIELDPUT("PROFIL_ID", double(r.profile));
        }
        ASSERT_TRUE(server.CLOSE());
    }
    QString path() const { return mDir.filePath(QStringLiteral("QVPW_HS.DBF")); }
    // Follows the server's current order and filter, and gives an empty list when there is no
    // first record. It moves the record pointer, so a test that checks RECNO must do so before the
    // walk or position the server again.
    static QList<quint32> walk(dbf::DBSERVER &server)
    {
        QList<quint32> records;
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1))
            records.append(server.RECNO());
        return records;
    }

    // Deletes the folder when the fixture goes, after the servers local to the test bodies have
    // been destroyed.
    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};

TEST_F(ListedCandidates, OrderByTheSortSetting)
{
    // Within 9a, KLASSE puts m before w: Adler 6, Paul 3, Ozan 4, Özdemir 2. ALPHA ignores sex, so
    // Paul moves to the end: 6, 4, 2, 3. An empty setting falls back to KLASSE.
    const struct {
        const char *datsort;
        const char *tag;
        QList<quint32> records;
    } cases[] = {
        // KLASSE: class, sex, surname.
        {"1", "KLASSE", {5, 6, 3, 4, 2, 1}},
        {"", "KLASSE", {5, 6, 3, 4, 2, 1}},
        // ALPHA: class, surname ("Ozan" < "Özdemir" < "Paul").
        {"2", "ALPHA", {5, 6, 4, 2, 3, 1}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(candidateOrderTag(QString::fromLatin1(c.datsort)), QString::fromLatin1(c.tag));
        dbf::DBSERVER server(path());
        ASSERT_TRUE(selectCandidateOrder(server, QString::fromLatin1(c.datsort)));
        // Selecting an order must also place the server on its first record; this is checked
        // before walk moves it.
        EXPECT_EQ(server.RECNO(), c.records.first());
        EXPECT_EQ(walk(server), c.records) << c.datsort;
        server.GOBOTTOM();
        EXPECT_EQ(server.RECNO(), c.records.last());
    }
}

TEST_F(ListedCandidates, OrderFromTheProductionIndex)
{
    {
        // Builds the schema's tags and closes the server, so that the servers opened below find
        // the index already there.
        dbf::DBSERVER server(path());
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key)) << qPrintable(tag.name);
        ASSERT_TRUE(server.CLOSE());
    }
    // By class and surname Zorn follows Abel, so the second case expects position 1.
    const struct {
        const char *datsort;
        QList<quint32> records;
        int newPosition; // Zorn of 10a without sex comes before Abel (m) by class and sex
    } cases[] = {{"1", {5, 6, 3, 4, 2, 1}, 0}, {"2", {5, 6, 4, 2, 3, 1}, 1}};
    for (const auto &c : cases) {
        dbf::DBSERVER server(path());
        ASSERT_TRUE(selectCandidateOrder(server, QString::fromLatin1(c.datsort)));
        EXPECT_EQ(server.ORDERNAME(), candidateOrderTag(QString::fromLatin1(c.datsort)));
        EXPECT_EQ(walk(server), c.records) << c.datsort;
        // The index follows a new candidate at once.
        ASSERT_TRUE(server.APPEND());
        const quint32 added = server.RECNO();
        server.FIELDPUT("KLASSE", QStringLiteral("10a"));
        server.FIELDPUT("ZUNAME_S", QStringLiteral("Zorn"));
        EXPECT_TRUE(server.COMMIT());
        EXPECT_EQ(walk(server).at(c.newPosition), added);
        // The walk has moved the record pointer, so it must return to the new record before
        // deleting. Without the deletion the next case would find seven candidates instead of its
        // six.
        server.GOTO(added);
        EXPECT_TRUE(server.DELETE());
        server.CLOSE();
    }
}

TEST_F(ListedCandidates, FilterKeepsStatusThreeAndFourOut)
{
    // Status outweighs a matching profile: record 3 has profile 210001 and record 5 has 9793, yet
    // neither is listed.
    const struct {
        const char *filter;
        QList<quint32> records; // record order
    } cases[] = {
        {".T.=.T.", {1, 2, 4, 6}},
        {"", {1, 2, 4, 6}},
        {"Profil_ID=210001 .or. Profil_ID=26585", {2, 4}},
        {"Profil_ID=9793", {1}},
        {"Profil_ID=1", {}},
    };
    for (const auto &c : cases) {
        dbf::DBSERVER server(path());
        ASSERT_TRUE(setListedFilter(server, QString::fromLatin1(c.filter))) << c.filter;
        EXPECT_EQ(walk(server), c.records) << c.filter;
        // The count is given only the folder, not this server with its filter, and still has to
        // agree with the walk.
        EXPECT_EQ(countListedCandidates(mDir.path(), QString::fromLatin1(c.filter)), int(c.records.size()));
    }
}

TEST_F(ListedCandidates, InvalidFilterIsRefusedAndLeavesTheOldOne)
{
    dbf::DBSERVER server(path());
    ASSERT_TRUE(setListedFilter(server, QStringLiteral("Profil_ID=9793")));
    // An unknown field, a number instead of a condition, a missing right-hand side, and brackets
    // that balance only inside a larger expression. A filter has to be valid on its own.
    for (const char *bad : {"NOSUCH=1", "Profil_ID", "Profil_ID=", "RangStatus<3) .or. (.T."}) {
        QString error;
        EXPECT_FALSE(setListedFilter(server, QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // Record 1 is the only listed candidate with profile 9793, so the first filter is still in
    // force after the refusals.
    EXPECT_EQ(walk(server), (QList<quint32>{1}));
    EXPECT_FALSE(countListedCandidates(mDir.path(), QStringLiteral("NOSUCH=1")).has_value());
    // A failed count gives no value, which a caller can tell from the 0 of a filter that matches
    // nobody.
    EXPECT_FALSE(countListedCandidates(mDir.filePath(QStringLiteral("fehlt")), QString()).has_value());
}

TEST_F(ListedCandidates, RecalculationRunsOnEveryListedRecordWithProgress)
{
    dbf::DBSERVER server(path());
    // Records 1 and 3 get the same marks and differ in status, so the filter decides which of them
    // is recalculated.
    server.GOTO(1);
    server.FIELDPUT("DEUJ", 2.0);
    server.FIELDPUT("DEUS", 3.0);
    server.GOTO(3);
    server.FIELDPUT("DEUJ", 2.0);
    server.FIELDPUT("DEUS", 3.0);
    ASSERT_TRUE(setListedFilter(server, QString()));
    MemoryIniValues settings;
    EXPECT_TRUE(recalculateListed(server, settings));
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
    EXPECT_FALSE(mUi.progressOpen);
    EXPECT_EQ(mUi.lastPercent, 100);
    EXPECT_EQ(server.RECNO(), 1u);
    server.CLOSE();
    // Opened after the first server is closed, so the values come from the table and not from that
    // server's state. Record 1 shows the mean of 2.0 and 3.0.
    dbf::DBSERVER check(path());
    check.GOTO(1);
    EXPECT_DOUBLE_EQ(check.FIELDGET("DEUD").toDouble(), 2.5);
    check.GOTO(3); // status 3: not listed, not recalculated
    EXPECT_DOUBLE_EQ(check.FIELDGET("DEUD").toDouble(), 0.0);
}

TEST(MarkEntryCaptions, YearMarks)
{
    EXPECT_EQ(yearMarkCaption(QStringLiteral("Deutsch"), 57), QStringLiteral("Jahresleistung: Deutsch (57)"));
}

TEST(MarkEntryCaptions, ExamMarkEntries)
{
    // The answer S or M selects the written or oral field and caption. Oral entries also filter on
    // a flag such as PDeu, while written ones use a condition that is always true. Position 4
    // works with an empty answer, and its caption begins with a blank.
    const struct {
        int position;
        const char *text;
        const char *answer;
        const char *field;
        const char *filter;
        const char *caption;
    } cases[] = {
        {1, "Deutsch", "S", "DEUS", ".T.=.T.", "Deutsch (schriftlich)"},
        {1, "Deutsch", "M", "DeuM", "PDeu=.T.", "Deutsch (mündlich)"},
        {2, "Englisch", "M", "EngM", "PEngM2=.T.", "Englisch (mündlich)"},
        {3, "Mathematik", "S", "MATS", ".T.=.T.", "Mathematik (schriftlich)"},
        {3, "Mathematik", "M", "MatM", "PMat=.T.", "Mathematik (mündlich)"},
        {4, "Kommunikationsprüfung", "", "DEZ_ENGL", ".T.=.T.", " Kommunikationsprüfung"},
    };
    for (const auto &c : cases) {
        const auto entry = examMarkEntry(c.position, QString::fromUtf8(c.text), QString::fromLatin1(c.answer));
        ASSERT_TRUE(entry.has_value()) << c.caption;
        // This comparison minds case, so spellings such as DeuM beside DEUS are part of what is
        // expected.
        EXPECT_EQ(entry->row.field, QString::fromLatin1(c.field));
        EXPECT_EQ(entry->row.filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(entry->caption, QString::fromUtf8(c.caption));
    }
    // An answer other than S or M gives no entry for a subject, nor does a position outside 1 to
    // 4.
    EXPECT_FALSE(examMarkEntry(1, QStringLiteral("Deutsch"), QStringLiteral("X")).has_value());
    EXPECT_FALSE(examMarkEntry(0, QString(), QStringLiteral("S")).has_value());
    EXPECT_FALSE(examMarkEntry(5, QString(), QStringLiteral("S")).has_value());
}

TEST(QuickEntryTab, DeutschMatheNextRow)
{
    // From the Deutsch column the step goes to Mathe, from Mathe back to Deutsch in the next row,
    // and from elsewhere to Deutsch in the same row. The column numbers are arguments: 5 is
    // Deutsch in the first case but Mathe in the last.
    const struct {
        int column;
        int deutsch;
        int mathe;
        int to;
        bool nextRow;
    } cases[] = {{5, 5, 6, 6, false}, {6, 5, 6, 5, true}, {1, 5, 6, 5, false},
                 {3, 5, 6, 5, false}, {4, 4, 5, 5, false}, {5, 4, 5, 4, true}};
    for (const auto &c : cases) {
        const QuickEntryStep step = quickEntryTab(c.column, c.deutsch, c.mathe);
        EXPECT_EQ(step.column, c.to);
        EXPECT_EQ(step.nextRow, c.nextRow);
    }
}

} // namespace
