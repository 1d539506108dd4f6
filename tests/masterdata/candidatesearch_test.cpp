/*
 * Runs the candidate name search against a small table and checks which record each typed text
 * reaches, what status text comes back, which index order is left set and when the caller gets its
 * old record back. The fixture's tests use one open server that starts on record 3 in KLASSE
 * order, with a counting observer attached. Within a test, position and order carry over from one
 * search to the next, so the sequence of the calls matters. The last test builds its own table
 * without index tags.
 */
#include "masterdata/candidatesearch.h"

#include "candidatetables.h"

#include <gtest/gtest.h>

namespace {

class CountingObserver : public dbf::ServerObserver {
public:
    // The kind of notification and its record number are ignored, so count is the total of
    // whatever the server sends.
    void notify(dbf::DBSERVER &, dbf::Notification, quint32) override { ++count; }
    int count = 0;
};

class CandidateSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zoe is appended before Anna, so only a true name order can put Anna first among the two
        // Müllers.
        ASSERT_TRUE(mFolder.candidatesWith({{"9a", "Müller", "Zoe", "w"},
                                            {"9a", "Müller", "Anna", "w"},
                                            {"9b", "Maier", "Karl"},
                                            {"9a", "Özdemir", "Ali"},
                                            {"9b", "Ozan", "Deniz"},
                                            {"9b", "Abel", "Ben"}}));
        mServer = std::make_unique<dbf::DBSERVER>(mFolder.candidates());
        ASSERT_TRUE(mServer->USED());
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("KLASSE")));
        // GOTO takes a record number, not a place in the KLASSE order: record 3 is the third row
        // above.
        ASSERT_TRUE(mServer->GOTO(3));  // Maier
        mServer->attach(&mObserver);
    }
    void TearDown() override { mServer->detach(&mObserver); }

    QString surname() const { return mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(); }
    QString firstName() const { return mServer->FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed(); }

    // Declared ahead of mServer so that the temporary folder is destroyed after the server that
    // has its files open.
    mdtest::DataFolder mFolder;
    std::unique_ptr<dbf::DBSERVER> mServer;
    CountingObserver mObserver;
};

TEST_F(CandidateSearch, TypingMovesToTheFirstMatchInNameOrder)
{
    // The steps run on one server without a reset, so the names expected after a miss are those of
    // the step before: "m" finds nothing and stays on Özdemir. The last text runs on through the
    // blanks behind the surname into the first name, which is how it picks Zoe over Anna.
    const struct {
        const char *text;
        bool found;
        const char *surname;
        const char *firstName;
    } steps[] = {
        {"M", true, "Maier", "Karl"},
        {"Mü", true, "Müller", "Anna"},      // namesakes in first-name order
        {"Müx", false, "Müller", "Anna"},    // a miss keeps the last hit
        {"Mü", true, "Müller", "Anna"},
        {"O", true, "Ozan", "Deniz"},        // German order: Ozan before Özdemir
        {"Ö", true, "Özdemir", "Ali"},
        {"m", false, "Özdemir", "Ali"},      // case as typed
        {"Müller                        Z", true, "Müller", "Zoe"},
    };
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
    for (const auto &s : steps) {
        SCOPED_TRACE(s.text);
        // The counter is not reset between steps, so each step compares against its own starting
        // value.
        const int before = mObserver.count;
        const masterdata::SearchSeek seek = masterdata::seekCandidateByName(*mServer, QString::fromUtf8(s.text),
                                                                            QStringLiteral("1"));
        EXPECT_EQ(seek.found, s.found);
        EXPECT_EQ(seek.statusText, s.found ? QStringLiteral(".") : QStringLiteral("Schüler nicht gefunden!"));
        EXPECT_EQ(surname(), QString::fromUtf8(s.surname));
        EXPECT_EQ(firstName(), QString::fromUtf8(s.firstName));
        EXPECT_EQ(mObserver.count - before, 1);  // one refresh, no intermediate positions
        // The search goes by name, yet the list must be back in its KLASSE order afterwards.
        EXPECT_EQ(mServer->ORDERNAME().toUpper(), QStringLiteral("KLASSE"));
    }
}

TEST_F(CandidateSearch, ListOrderFollowsDatsortAndFocusFlagIsRestored)
{
    // "x" stands for any unknown setting and must end in KLASSE just as "1" does; only "2" gives
    // ALPHA.
    for (const char *datsort : {"2", "1", "x"}) {
        for (bool focus : {true, false}) {
            // Both start values are tried, because a search that simply left the flag at one fixed
            // value would pass with the other missing.
            SETGLOBAL(QStringLiteral("LFOCUS"), focus);
            masterdata::seekCandidateByName(*mServer, QStringLiteral("A"), QString::fromLatin1(datsort));
            EXPECT_EQ(mServer->ORDERNAME().toUpper(),
                      QString::fromLatin1(QByteArray(datsort) == "2" ? "ALPHA" : "KLASSE"));
            EXPECT_EQ(GETGLOBAL(QStringLiteral("LFOCUS")).toBool(), focus);
        }
    }
}

TEST_F(CandidateSearch, ProtocolGoesBackUnlessFound)
{
    const quint32 start = mServer->RECNO();
    // A hit then a miss: the caller returns to its record.
    EXPECT_FALSE(masterdata::runCandidateSearch(*mServer, [&] {
        // This hit moves the server to Abel, record 6, and the miss that follows stays there; the
        // false result must then bring it back to record 3.
        masterdata::seekCandidateByName(*mServer, QStringLiteral("Ab"), QStringLiteral("1"));
        return masterdata::seekCandidateByName(*mServer, QStringLiteral("Abx"), QStringLiteral("1")).found;
    }));
    EXPECT_EQ(mServer->RECNO(), start);
    // A dialog closed before any change: nothing touched.
    EXPECT_FALSE(masterdata::runCandidateSearch(*mServer, [] { return false; }));
    EXPECT_EQ(mServer->RECNO(), start);
    EXPECT_TRUE(masterdata::runCandidateSearch(*mServer, [&] {
        return masterdata::seekCandidateByName(*mServer, QStringLiteral("Ab"), QStringLiteral("1")).found;
    }));
    EXPECT_EQ(surname(), QStringLiteral("Abel"));
}

TEST_F(CandidateSearch, LongAndEmptyTexts)
{
    // The surname followed by 34 x's makes 40 characters, longer than the surname column and
    // matching no record.
    const QString forty = QStringLiteral("Müller").leftJustified(40, QLatin1Char('x'));
    EXPECT_FALSE(masterdata::seekCandidateByName(*mServer, forty, QStringLiteral("1")).found);
    EXPECT_EQ(mServer->RECNO(), 3u);
    // The empty text: the engine finds the first candidate in NAME order.
    EXPECT_TRUE(masterdata::seekCandidateByName(*mServer, QString(), QStringLiteral("1")).found);
    EXPECT_EQ(surname(), QStringLiteral("Abel"));
}

TEST(CandidateSearchWithoutTag, LeavesTheServerAlone)
{
    mdtest::DataFolder folder;
    // Creating the bare table file, instead of going through DataFolder::create, leaves out the
    // index tags, so there is no NAME order to search in.
    const dbf::Status created = dbf::TableFile::create(folder.candidates(), data::qvpwHsSchema().structure());
    ASSERT_FALSE(created.failed());
    dbf::DBSERVER server(folder.candidates());
    ASSERT_TRUE(server.APPEND());
    server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Abel"));
    ASSERT_TRUE(server.COMMIT());
    // "A" would match Abel if the order existed, so the miss can only come from the absent tag.
    const masterdata::SearchSeek seek = masterdata::seekCandidateByName(server, QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_FALSE(seek.found);
    EXPECT_TRUE(seek.statusText.contains(QStringLiteral("NAME")));
    EXPECT_EQ(server.RECNO(), 1u);
}

} // namespace
