/*
 * Tests bulk entry on two levels. First bulkValues() is checked as a plain table, from kind,
 * dialog code and first language to the list of field writes. Then applyBulkEntry() and
 * markSelection() run against a real candidates table in a DataFolder, and whole columns are read
 * back to show which records changed and which did not. The fixture holds seven records with the
 * last one deleted and record 4 current. Tests that loop over cases rebuild it for every row,
 * releasing the server before the folder.
 */
#include "masterdata/bulkentry.h"

#include "candidatetables.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using masterdata::BulkKind;
using masterdata::FieldWrite;

// Keeps the order of the list, which matters because the results are compared position by
// position. A plain string literal becomes a QString in the QVariant, decoded as UTF-8, so umlauts
// in the expected values survive.
QList<FieldWrite> writes(std::initializer_list<std::pair<const char *, QVariant>> list)
{
    QList<FieldWrite> result;
    for (const auto &[field, value] : list)
        result.append({QString::fromLatin1(field), value});
    return result;
}

// Every row of the code tables: dialog code and SPRACHE1 in, field writes out.
TEST(BulkValues, EveryRowOfTheCodeTables)
{
    const QString e = QStringLiteral("Englisch"), f = QStringLiteral("Französisch");
    const struct {
        BulkKind kind;
        const char *code;
        QString sprache1;
        QList<FieldWrite> expected;
    } cases[] = {
        {BulkKind::ForeignLanguage, "1", QString(), writes({{"FREMD", "E"}, {"SPRACHE1", e}, {"FR_SPR1_ID", 1532}})},
        {BulkKind::ForeignLanguage, "2", QString(), writes({{"FREMD", "F"}, {"SPRACHE1", f}, {"FR_SPR1_ID", 1542}})},
        {BulkKind::Religion, "1", QString(), writes({{"RELUNTER", "ev"}, {"RELUNT_ID", 807}})},
        {BulkKind::Religion, "2", QString(), writes({{"RELUNTER", "rk"}, {"RELUNT_ID", 808}})},
        {BulkKind::Religion, "3", QString(), writes({{"RELUNTER", "Ethik"}, {"RELUNT_ID", 9685}})},
        {BulkKind::Religion, "4", QString(), writes({{"RELUNTER", "Alev. RU"}, {"RELUNT_ID", 9700}})},
        {BulkKind::Religion, "5", QString(), writes({{"RELUNTER", "Isl. RU"}, {"RELUNT_ID", 9701}})},
        {BulkKind::Religion, "6", QString(), writes({{"RELUNTER", "Syr.-orth. RU"}, {"RELUNT_ID", 9781}})},
        {BulkKind::Religion, "7", QString(), writes({{"RELUNTER", "Jüd. RU"}, {"RELUNT_ID", 9790}})},
        {BulkKind::Religion, "8", QString(), writes({{"RELUNTER", "kE"}, {"RELUNT_ID", 9806}})},
        {BulkKind::Religion, "9", QString(), writes({{"RELUNTER", "Alt-kath. RU"}, {"RELUNT_ID", 10076}})},
        {BulkKind::Religion, "10", QString(), writes({{"RELUNTER", "Orth. RU"}, {"RELUNT_ID", 26343}})},
        {BulkKind::Religion, "11", QString(), writes({{"RELUNTER", "Konf.-koop. RU"}, {"RELUNT_ID", 26523}})},
        {BulkKind::Religion, "12", QString(), {}},
        {BulkKind::Elective, "1", e, writes({{"PROFIL", "Technik"}, {"PROFIL_ID", 9793}, {"SPRACHE2", QString()}})},
        {BulkKind::Elective, "2", f,
         writes({{"PROFIL", "Alltagskultur, Ernährung, Soziales"}, {"PROFIL_ID", 26585}, {"SPRACHE2", QString()}})},
        {BulkKind::Elective, "3", e, writes({{"PROFIL", f}, {"PROFIL_ID", 9211}, {"SPRACHE2", f}})},
        {BulkKind::Elective, "3", QStringLiteral("Englisch      "), writes({{"PROFIL", f}, {"PROFIL_ID", 9211}, {"SPRACHE2", f}})},
        {BulkKind::Elective, "3", f, writes({{"PROFIL", e}, {"PROFIL_ID", 9211}, {"SPRACHE2", e}})},
        {BulkKind::Elective, "3", QString(), writes({{"PROFIL", "Fremdsprache"}, {"PROFIL_ID", 9211}, {"SPRACHE2", e}})},
        {BulkKind::Elective, "4", QString(), writes({{"PROFIL", "Sport"}, {"PROFIL_ID", 210002}, {"SPRACHE2", QString()}})},
        {BulkKind::ProfileSubject, "1", QString(), writes({{"PROFFACH", "Naturwissenschaft und Technik"}, {"PROFGMSID", 200010}})},
        {BulkKind::ProfileSubject, "2", QString(), writes({{"PROFFACH", "Musik"}, {"PROFGMSID", 200011}})},
        {BulkKind::ProfileSubject, "3", QString(), writes({{"PROFFACH", "Bildende Kunst"}, {"PROFGMSID", 200012}})},
        {BulkKind::ProfileSubject, "4", QString(), writes({{"PROFFACH", "Sport"}, {"PROFGMSID", 200013}})},
        {BulkKind::ProfileSubject, "5", QString(), writes({{"PROFFACH", "Spanisch"}, {"PROFGMSID", 200014}})},
        {BulkKind::ProfileSubject, "6", QString(),
         writes({{"PROFFACH", "Informatik-Mathematik-Physik"}, {"PROFGMSID", 200015}})},
    };
    for (const auto &c : cases) {
        // The table also covers what is not a simple lookup: code 12 yields no writes at all, and
        // elective 3 depends on SPRACHE1. Englisch gives Französisch and the reverse, trailing
        // blanks in the stored language do not matter, and an empty one gives the neutral
        // Fremdsprache with Englisch as SPRACHE2.
        const QList<FieldWrite> got = masterdata::bulkValues(c.kind, QString::fromLatin1(c.code), c.sprache1);
        ASSERT_EQ(got.size(), c.expected.size()) << int(c.kind) << " " << c.code;
        // The sizes were asserted equal just before, so the index is valid in both lists. The
        // order of the writes is part of what is expected.
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].field, c.expected[i].field);
            // Compared as text, so a number matches whatever integer type holds it, and a null
            // string matches an empty one.
            EXPECT_EQ(got[i].value.toString(), c.expected[i].value.toString()) << c.code;
        }
    }
}

// The data is laid out so that a wrong scope shows up: similar class names, a class with a
// trailing blank, one marked record and one deleted record.
class BulkEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes 9ab and 9 catch a comparison that only looks at the beginning of the name, while
        // "9a " must still count as 9a. Class 9a therefore has records 1, 4, 5 and the deleted 7.
        ASSERT_TRUE(mFolder->candidatesWith({{"9a", "A1", "x"},
                                            {"9ab", "B1", "x"},
                                            {"9", "C1", "x"},
                                            {"9a", "A2", "x"},
                                            {"9a ", "A3", "x"},
                                            {"9b", "D1", "x"},
                                            {"9a", "A4", "x"}}));
        dbf::DBSERVER fill(mFolder->candidates());
        const char *languages[] = {"Englisch", "Französisch", "", "Englisch", "Französisch", "", ""};
        // Record numbers start at 1, the array at 0. Only record 6 gets a MERKER, and SPRACHE2 is
        // filled with "alt" everywhere so that an emptied field can be told from an untouched one.
        for (quint32 r = 1; r <= 7; ++r) {
            fill.GOTO(r);
            fill.FIELDPUT(QStringLiteral("SPRACHE1"), QString::fromUtf8(languages[r - 1]));
            fill.FIELDPUT(QStringLiteral("MERKER"), r == 6 ? QStringLiteral("X") : QStringLiteral(" "));
            fill.FIELDPUT(QStringLiteral("SPRACHE2"), QStringLiteral("alt"));
        }
        // Record 7 belongs to 9a, so a class-wide or complete run that overlooked the deletion
        // flag would count one candidate too many.
        fill.GOTO(7);
        EXPECT_TRUE(fill.DELETE());
        // The filling server is closed before the server under test opens the same table.
        fill.CLOSE();
        mServer = std::make_unique<dbf::DBSERVER>(mFolder->candidates());
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("KLASSE")));
        ASSERT_TRUE(mServer->GOTO(4));  // A2 of 9a
    }
    // One entry per record in record order; a deleted record appears as "<deleted>", so index r -
    // 1 always belongs to record r.
    QStringList column(const char *field) const { return mFolder->column(QStringLiteral("QVPW_HS.dbf"), field); }

    // Held in an optional so that a loop can drop the folder and create a fresh one. It is
    // declared before mServer, which is therefore destroyed first and lets go of the table before
    // the folder disappears.
    std::optional<mdtest::DataFolder> mFolder{std::in_place};
    RecordingUserInterface mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
};

TEST_F(BulkEntry, ScopesReachExactlyTheirCandidates)
{
    const QString del = QStringLiteral("<deleted>");
    // Scope 1 is the current candidate, 2 the class of the current candidate, 3 everyone, 4 the
    // given selection; the unknown scope 7 writes nothing and stays silent. From record 4, scope 2
    // reaches records 1, 4 and 5, hence three written. Scope 1 writes without a message, whereas
    // scope 4 reports even when nothing was selected.
    const struct {
        const char *scope;
        QList<quint32> selection;
        QStringList religion;  // RELUNTER per record afterwards
        int written;
        bool message;
    } cases[] = {
        {"1", {}, {"", "", "", "Ethik", "", "", del}, 1, false},
        {"2", {}, {"Ethik", "", "", "Ethik", "Ethik", "", del}, 3, true},
        {"3", {}, {"Ethik", "Ethik", "Ethik", "Ethik", "Ethik", "Ethik", del}, 6, true},
        {"4", {2, 3, 6}, {"", "Ethik", "Ethik", "", "", "Ethik", del}, 3, true},
        {"4", {7, 99, 0, 1}, {"Ethik", "", "", "", "", "", del}, 1, true},  // deleted and unknown rows left out
        {"4", {}, {"", "", "", "", "", "", del}, 0, true},
        {"7", {}, {"", "", "", "", "", "", del}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scope);
        // The framework has already called SetUp() once, and every row needs untouched data. The
        // server goes first because it has a table of the old folder open; SetUp() then fills the
        // new folder and selects record 4 again.
        mServer.reset();
        mFolder.reset();
        mFolder.emplace();
        SetUp();
        mUi.messages.clear();
        // Religion code 3 stands for Ethik, the value the expected columns contain.
        const masterdata::BulkOutcome outcome = masterdata::applyBulkEntry(
            *mServer, BulkKind::Religion, QStringLiteral("3"), QString::fromLatin1(c.scope), c.selection);
        EXPECT_EQ(outcome.written, c.written);
        EXPECT_EQ(column("RELUNTER"), c.religion);
        EXPECT_EQ(mServer->RECNO(), 4u);  // the current candidate stays selected
        // MERKER is left alone by every scope.
        EXPECT_EQ(column("MERKER"), QStringList({"", "", "", "", "", "X", del}));
        if (c.message) {
            ASSERT_EQ(mUi.messages.size(), 1);
            EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
            // A refused entry has its own text; otherwise the text is built from the number of
            // records written.
            EXPECT_EQ(mUi.messages[0].text, outcome.refused ? masterdata::noRowSelectedMessage()
                                                            : masterdata::bulkEntryMessage(c.written));
        } else {
            EXPECT_TRUE(mUi.messages.isEmpty());
        }
    }
    EXPECT_TRUE(masterdata::bulkEntryMessage(3).startsWith(QStringLiteral("Eintrag erfolgte.\r\n3 ")));
}

TEST_F(BulkEntry, ElectiveForeignLanguageFollowsEachCandidateInEveryScope)
{
    // Records 1 to 6: SPRACHE1 Englisch, Französisch, empty, Englisch, Französisch, empty.
    const QString del = QStringLiteral("<deleted>");
    // For records 3 and 6, which have no first language, the two lists differ: PROFIL gets the
    // neutral Fremdsprache while SPRACHE2 gets Englisch.
    const QStringList profil = {"Französisch", "Englisch", "Fremdsprache", "Französisch", "Englisch", "Fremdsprache"};
    const QStringList second = {"Französisch", "Englisch", "Englisch", "Französisch", "Englisch", "Englisch"};
    const struct {
        const char *scope;
        quint32 current;
        QList<quint32> selection;
        // Index 0 is record 1. The scope 2 row starts from record 4 and so expects indexes 0, 3
        // and 4, the undeleted records of 9a.
        QList<int> written;  // 0-based records that get the elective
    } cases[] = {
        {"1", 1, {}, {0}}, {"1", 2, {}, {1}}, {"1", 3, {}, {2}},
        {"2", 4, {}, {0, 3, 4}},  // class 9a (and "9a "), not 9ab or 9
        {"3", 1, {}, {0, 1, 2, 3, 4, 5}},
        {"4", 1, {2, 3, 4}, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scope) + "/" + std::to_string(c.current));
        mServer.reset();
        mFolder.reset();
        mFolder.emplace();
        SetUp();
        // Replaces the record 4 chosen by SetUp(), since scopes 1 and 2 start from the current
        // candidate.
        ASSERT_TRUE(mServer->GOTO(c.current));
        masterdata::applyBulkEntry(*mServer, BulkKind::Elective, QStringLiteral("3"), QString::fromLatin1(c.scope),
                                   c.selection);
        QStringList expectedProfil, expectedSecond;
        // Covers the six undeleted records. One that was not reached keeps an empty PROFIL, which
        // the fixture never fills, and the "alt" in SPRACHE2.
        for (int r = 0; r < 6; ++r) {
            expectedProfil.append(c.written.contains(r) ? profil[r] : QString());
            expectedSecond.append(c.written.contains(r) ? second[r] : QStringLiteral("alt"));
        }
        expectedProfil.append(del);
        expectedSecond.append(del);
        EXPECT_EQ(column("PROFIL"), expectedProfil);
        EXPECT_EQ(column("SPRACHE2"), expectedSecond);
        // The id is the same whichever language was chosen, so it does not depend on SPRACHE1.
        for (int r : c.written)
            EXPECT_EQ(column("PROFIL_ID")[r], QStringLiteral("9211"));
    }
}

TEST_F(BulkEntry, TechnikForAClassEmptiesTheSecondLanguage)
{
    // Scope 2 from record 4 covers records 1, 4 and 5. These lose their "alt", because Technik
    // writes an empty SPRACHE2; the others keep it.
    masterdata::applyBulkEntry(*mServer, BulkKind::Elective, QStringLiteral("1"), QStringLiteral("2"), {});
    EXPECT_EQ(column("SPRACHE2"), QStringList({"", "alt", "alt", "", "", "alt", "<deleted>"}));
    EXPECT_EQ(column("PROFIL")[0], QStringLiteral("Technik"));
}

TEST_F(BulkEntry, MarkingReplacesTheMarksAsAWhole)
{
    // Record 6 was marked by SetUp() and is not in this selection, so its mark has to disappear.
    EXPECT_EQ(masterdata::markSelection(*mServer, {1, 2, 3}), 3);
    EXPECT_EQ(column("MERKER"), QStringList({"X", "X", "X", "", "", "", "<deleted>"}));
    // The busy window must have been shown once with this caption and be closed again when the
    // call returns.
    EXPECT_EQ(mUi.busyCaptions, QStringList({QStringLiteral("Drucken")}));
    EXPECT_FALSE(mUi.busyOpen);
    // Record 7 is deleted and 42 does not exist, so only record 5 is counted. The marks of the
    // previous call are gone too.
    EXPECT_EQ(masterdata::markSelection(*mServer, {5, 7, 42}), 1);
    EXPECT_EQ(column("MERKER"), QStringList({"", "", "", "", "X", "", "<deleted>"}));
    // An empty selection is valid and simply clears all marks.
    EXPECT_EQ(masterdata::markSelection(*mServer, {}), 0);
    EXPECT_EQ(column("MERKER"), QStringList({"", "", "", "", "", "", "<deleted>"}));
    // Marking walks through other records but must return to the candidate that was current.
    EXPECT_EQ(mServer->RECNO(), 4u);
}

TEST_F(BulkEntry, AnotherWorkstationsEditOfTheSameCandidateIsKept)
{
    // A second server on the same table plays the other workstation. It changes record 1 after
    // mServer was opened and commits before the bulk entry starts.
    dbf::DBSERVER other(mFolder->candidates());
    ASSERT_TRUE(other.GOTO(1));
    other.FIELDPUT(QStringLiteral("GEBURTSORT"), QStringLiteral("Ulm"));
    ASSERT_TRUE(other.COMMIT());
    // Scope 3 writes record 1 as well, but only the three language fields. The birthplace survives
    // only if the write does not put back an older copy of the whole record.
    masterdata::applyBulkEntry(*mServer, BulkKind::ForeignLanguage, QStringLiteral("1"), QStringLiteral("3"), {});
    EXPECT_EQ(column("GEBURTSORT")[0], QStringLiteral("Ulm"));
    EXPECT_EQ(column("SPRACHE1")[0], QStringLiteral("Englisch"));
    // Record 2 had Französisch before, so the new code proves that the entry really ran beyond
    // record 1.
    EXPECT_EQ(column("FREMD")[1], QStringLiteral("E"));
}

} // namespace
