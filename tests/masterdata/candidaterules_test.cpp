/*
 * Tests the rules for single candidates: adding one by hand, coding the sex, keeping the class id
 * in step with the class, jumping between classes and the wording of the delete question. Adding
 * goes through NewCandidate: start() asks and appends a record, the test types into it through the
 * shared server, and save() or discardIfEmpty() settles what becomes of it. Results are mostly
 * read back through the folder, so they show what reached the table. RecordingUserInterface
 * supplies the answers and keeps the messages.
 */
#include "masterdata/candidaterules.h"

#include "candidatetables.h"
#include "data/classlist.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

namespace {

using masterdata::NewCandidate;

class CandidateRules : public ::testing::Test {
protected:
    // Also called by tests at the start of each loop pass, so it begins by releasing what the
    // previous pass left: first the server, then the folder whose table it has open.
    void SetUp() override
    {
        mServer.reset();
        mFolder.reset();
        mFolder = std::make_unique<mdtest::DataFolder>();
        ASSERT_TRUE(mFolder->candidatesWith({{"9a", "Abel", "Anna", "w"},
                                            {"9a", "Berg", "Bert"},
                                            {"9b", "Cem", "Can"},
                                            {"9'a", "Özdemir", "Ayşe", "w"}}));
        // The first class is stored with a trailing blank while the candidates have "9a", so
        // finding id 101 requires ignoring the padding. The apostrophe in 9'a checks that class
        // names with a quote character work as well.
        ASSERT_TRUE(mFolder->classesWith({{"9a ", 101}, {"9b", 102}, {"9'a", 103}}));
        // The next number drawn is 42, which appears as BARCODE 0000042 with leading zeros.
        ASSERT_TRUE(mFolder->counterAt(41));
        mServer = std::make_unique<dbf::DBSERVER>(mFolder->candidates());
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("ALPHA")));
        // The first record in ALPHA order is number 4, Özdemir in 9'a, because the apostrophe
        // sorts before letters.
        ASSERT_TRUE(mServer->GOTOP());
        mClasses = *domain::readClassDefinitions(mFolder->folder());
    }
    QString field(quint32 r, const char *f) const { return mFolder->value(QStringLiteral("QVPW_HS.dbf"), r, f); }

    // Declared before mServer, so the server is destroyed before the folder.
    std::unique_ptr<mdtest::DataFolder> mFolder;
    RecordingUserInterface mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    QList<domain::ClassDefinition> mClasses;
};

// Steps of adding a candidate by hand, each row a script with its outcome.
TEST_F(CandidateRules, AddAndSaveAsStepTable)
{
    // One name is enough to save. Without any name the record is dropped, and after the answer no
    // there is nothing pending to save.
    const struct {
        const char *name;
        bool yes;
        const char *surname;  // typed into the new record (nullptr: nothing)
        const char *firstName;
        bool moveAway;        // the list moves to record 3 before saving
        NewCandidate::SaveOutcome outcome;
        int records;          // visible records afterwards
    } cases[] = {
        {"both names", true, "Neu", "Nina", false, NewCandidate::SaveOutcome::Saved, 5},
        {"moved elsewhere", true, "Neu", "Nina", true, NewCandidate::SaveOutcome::Saved, 5},
        {"only surname", true, "Neu", nullptr, true, NewCandidate::SaveOutcome::Saved, 5},
        {"no names", true, nullptr, nullptr, false, NewCandidate::SaveOutcome::DroppedWithoutName, 4},
        {"answer no", false, nullptr, nullptr, false, NewCandidate::SaveOutcome::NotPending, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        mUi.messages.clear();
        mUi.answers = {c.yes ? UserInterface::Answer::Yes : UserInterface::Answer::No};
        const QByteArray third = mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toByteArray();
        // Record 2 is current when adding starts; the checks further down make sure that the new
        // candidate's data does not land there.
        ASSERT_TRUE(mServer->GOTO(2));  // Berg, 9a
        NewCandidate add(*mServer);
        EXPECT_EQ(add.start(QStringLiteral("9a")), c.yes);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Abfrage"));
        EXPECT_EQ(mUi.messages[0].text,
                  QStringLiteral("Hiermit kann ein Schüler nachträglich zur Klasse 9a hinzugefügt werden.\r\n\r\n"
                                 "Wollen Sie einen neuen Prüfling zur Klasse 9a hinzufügen?"));
        if (c.yes) {
            // The table had four records, so the appended one is number 5. It is now current, and
            // the following writes go into it.
            EXPECT_EQ(mServer->RECNO(), 5u);
            if (c.surname)
                mServer->FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromLatin1(c.surname));
            if (c.firstName)
                mServer->FIELDPUT(QStringLiteral("VORNAME_S"), QString::fromLatin1(c.firstName));
            mServer->FIELDPUT(QStringLiteral("GEB_DATUM"), QDate(2010, 3, 4));
            masterdata::writeSex(*mServer, 2);
            // Saving must find the record that was added, not the one that happens to be current.
            // Here it would otherwise write to record 3, Cem in 9b.
            if (c.moveAway)
                ASSERT_TRUE(mServer->GOTO(3));
        }
        EXPECT_EQ(add.save(mClasses), c.outcome);
        // Nothing stays pending, whichever way the save ended.
        EXPECT_FALSE(add.pending());
        EXPECT_EQ(mServer->visibleCount(), quint32(c.records));
        // The candidate that was current when adding, and the one the list
        // moved to, are untouched.
        for (quint32 r : {2u, 3u}) {
            // BARCODE and NOQV are filled for a saved candidate, so either one showing up here
            // would mean that the wrong record was written.
            EXPECT_EQ(field(r, "BARCODE"), QString());
            EXPECT_NE(field(r, "NOQV"), QStringLiteral("true"));
        }
        EXPECT_EQ(field(3, "KLASSE"), QStringLiteral("9b"));
        if (c.outcome == NewCandidate::SaveOutcome::Saved) {
            EXPECT_EQ(field(5, "KLASSE"), QStringLiteral("9a"));
            EXPECT_EQ(field(5, "ID_KLASSE"), QStringLiteral("101"));  // from Klassen.dbf "9a "
            EXPECT_EQ(field(5, "NOQV"), QStringLiteral("true"));
            EXPECT_EQ(field(5, "BARCODE"), QStringLiteral("0000042"));
            EXPECT_EQ(field(5, "SEX"), QStringLiteral("2"));
            // writeSex() with 2 sets both fields, the number and the matching letter.
            EXPECT_EQ(field(5, "GESCHLECHT"), QStringLiteral("d"));
            // The test only typed GEB_DATUM; the text form, day first, has to follow from it.
            EXPECT_EQ(field(5, "GEBURTSTAG"), QStringLiteral("04.03.2010"));
            EXPECT_EQ(mFolder->counter(), 42);
        } else if (c.outcome == NewCandidate::SaveOutcome::DroppedWithoutName) {
            // The dropped record is marked as deleted and still occupies the fifth place, which is
            // why the visible count is back at 4.
            EXPECT_EQ(mFolder->column(QStringLiteral("QVPW_HS.dbf"), "ZUNAME_S").last(), QStringLiteral("<deleted>"));
            EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Info"));
            EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Ein Datensatz ohne Schülernamen wird nicht gespeichert!"));
            EXPECT_EQ(mFolder->counter(), 42);  // the counter has still advanced
            EXPECT_EQ(mServer->RECNO(), 4u);  // the first of the list: 9'a Özdemir
        } else {
            // After the answer no, no record was appended at all and no number was drawn.
            EXPECT_EQ(mServer->RECCOUNT(), 4u);
            EXPECT_EQ(mFolder->counter(), 41);
        }
        (void)third;
    }
}

TEST_F(CandidateRules, SaveGivesTheNewClassToTheClassList)
{
    mUi.answers = {UserInterface::Answer::Yes};
    NewCandidate add(*mServer);
    ASSERT_TRUE(add.start(QStringLiteral("9'a")));
    mServer->FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Jäger"));
    ASSERT_EQ(add.save(mClasses), NewCandidate::SaveOutcome::Saved);
    EXPECT_EQ(field(5, "ID_KLASSE"), QStringLiteral("103"));
    // No sex was typed, so the candidate is stored with the default, 0 and "m".
    EXPECT_EQ(field(5, "SEX"), QStringLiteral("0"));
    EXPECT_EQ(field(5, "GESCHLECHT"), QStringLiteral("m"));
    // The class list holds names padded to 14 characters, so "9'a" is followed by eleven blanks.
    EXPECT_TRUE(data::KLASSENLISTE().contains(QStringLiteral("9'a").leftJustified(14)));
}

TEST_F(CandidateRules, ClosingWhilePendingRemovesTheEmptyRecordOnly)
{
    // A first name alone already makes the record worth keeping: 5 visible records with it, 4
    // without.
    for (bool named : {false, true}) {
        SetUp();
        mUi.answers = {UserInterface::Answer::Yes};
        NewCandidate add(*mServer);
        ASSERT_TRUE(add.start(QStringLiteral("9b")));
        if (named)
            mServer->FIELDPUT(QStringLiteral("VORNAME_S"), QStringLiteral("Olga"));
        // Moving away first shows that discardIfEmpty() judges the added record and not the
        // current one.
        mServer->GOTO(1);
        add.discardIfEmpty();
        EXPECT_EQ(mServer->visibleCount(), named ? 5u : 4u);
        // No number is drawn on closing, unlike save(), which advances the counter even for a
        // record it then drops.
        EXPECT_EQ(mFolder->counter(), 41);
    }
}

TEST_F(CandidateRules, SexCodingBothWays)
{
    for (const masterdata::SexEntry &entry : masterdata::sexEntries()) {
        ASSERT_TRUE(masterdata::writeSex(*mServer, entry.sex));
        // The letter is read back through the folder, not through mServer, so the change is
        // committed first.
        ASSERT_TRUE(mServer->COMMIT());
        EXPECT_EQ(field(mServer->RECNO(), "GESCHLECHT"), entry.letter);
        EXPECT_EQ(masterdata::shownSex(*mServer), entry.sex);
    }
    // SEX 0 with an empty GESCHLECHT shows "m"; a blank SEX too.
    mServer->FIELDPUT(QStringLiteral("SEX"), 0);
    mServer->FIELDPUT(QStringLiteral("GESCHLECHT"), QString());
    EXPECT_EQ(masterdata::shownSex(*mServer), 0);
    mServer->FIELDPUT(QStringLiteral("SEX"), QVariant());
    EXPECT_EQ(masterdata::shownSex(*mServer), 0);
    // A code outside the table is shown like 0 when GESCHLECHT is empty.
    mServer->FIELDPUT(QStringLiteral("SEX"), 7);
    EXPECT_EQ(masterdata::shownSex(*mServer), 0);
    EXPECT_EQ(masterdata::sexEntries().at(3).caption, QStringLiteral("o.Ang."));
}

TEST_F(CandidateRules, ClassIdFollowsTheClass)
{
    // The last two rows have no matching class. The id must become 0 and not keep the 103 of the
    // row before, and neither a shorter nor a longer name may match 9a.
    const struct {
        const char *klasse;
        int id;
    } cases[] = {{"9b", 102}, {"9a", 101}, {"9'a", 103}, {"9", 0}, {"9ab", 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(masterdata::writeClass(*mServer, QString::fromUtf8(c.klasse), mClasses));
        EXPECT_EQ(mServer->FIELDGET(QStringLiteral("ID_KLASSE")).toInt(), c.id) << c.klasse;
    }
}

TEST_F(CandidateRules, ClassJumpWrapsAndKeepsFocusFlag)
{
    // ALPHA order: 9'a Özdemir, 9a Abel, 9a Berg, 9b Cem.
    SETGLOBAL(QStringLiteral("LFOCUS"), true);
    // Starting at Özdemir, the first jump lands on Abel, the first of 9a. The second skips Berg
    // and reaches Cem, the third wraps around to Özdemir, and the fourth begins the next round.
    const char *expected[] = {"Abel", "Cem", "Özdemir", "Abel"};
    for (const char *name : expected) {
        ASSERT_TRUE(masterdata::jumpToNextClass(*mServer));
        EXPECT_EQ(mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QString::fromUtf8(name));
    }
    // LFOCUS was set before the jumps and must have the same value after them.
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("LFOCUS")).toBool());
}

TEST(CandidateRulesSingleClass, JumpLandsOnTheFirstRecord)
{
    mdtest::DataFolder folder;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "Abel", "A"}, {"9a", "Berg", "B"}}));
    dbf::DBSERVER server(folder.candidates());
    ASSERT_TRUE(server.SETORDER(QStringLiteral("KLASSE")));
    ASSERT_TRUE(server.GOTO(2));
    // With only one class there is no next one, so the jump from Berg wraps to the first record of
    // the order.
    ASSERT_TRUE(masterdata::jumpToNextClass(server));
    EXPECT_EQ(server.RECNO(), 1u);
}

TEST(CandidateRulesTexts, DeleteQuestion)
{
    // Blanks around both names are removed, but the class keeps its padding to the full field
    // width in the question.
    EXPECT_EQ(masterdata::deleteCandidateQuestion(QStringLiteral("Anna  "), QStringLiteral(" Abel "),
                                                  QStringLiteral("9a            ")),
              QStringLiteral("Soll der Schüler \r\nAnna Abel aus Klasse 9a            \r\ntatsächlich gelöscht werden?"));
}

} // namespace
