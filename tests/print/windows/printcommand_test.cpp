// The candidate window's print command on the fixture data folder.
#include "print/windows/printcommand.h"

#include "domain/candidatefile.h"
#include "domain/inifilevalues.h"

#include "../printfolder.h"

using namespace print;

namespace {

// Runs PSHDRUCKEN on an open candidates file with the selection dialog replaced by a fixed answer.
// Each test places the server on a record, chooses an entry and passes a page number; page and
// entry together decide whether the candidates are recalculated and whether a list is printed or a
// method name is sent to the window. The effects are read from the returned outcome, from mUi and
// mOutput, and from the file itself through candidatesHash() and stored(). The hook has to be set
// before the call.
class PrintCommandTest : public printtest::PrintFolderTest {
protected:
    // The hook is set through a free function and not held by the fixture, so it would outlast
    // this test and answer the selection in the next one.
    void TearDown() override
    {
        setPrintSelectionHook({});
        PrintFolderTest::TearDown();
    }
    // An empty optional stands for a cancelled selection. The entry is captured by value because
    // the hook is called after this method has returned.
    void choose(std::optional<int> entry)
    {
        setPrintSelectionHook([entry](int) { return entry; });
    }
};

} // namespace

TEST_F(PrintCommandTest, CancelWritesRecalculatesAndPrintsNothing)
{
    const QByteArray before = candidatesHash();
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(2));
    choose(std::nullopt);
    // Page 3 is the page that recalculates in a later test, so an unchanged file here shows that
    // nothing is computed before the selection is answered.
    const PrintCommandOutcome outcome = PSHDRUCKEN(nullptr, server, 3);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.recalculated);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
    EXPECT_TRUE(mOutput.previews.isEmpty());
    // Closed before hashing, so that a write held back until closing would show as well.
    server.CLOSE();
    EXPECT_EQ(candidatesHash(), before);
}

TEST_F(PrintCommandTest, PageOneCommitsTheRecordAndRecalculatesNothing)
{
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(2));
    // The test does not commit this change itself; it reaches the file only if the print command
    // does so.
    server.FIELDPUT("VORNAME_S", QStringLiteral("Aylin Deniz"));
    choose(1);
    mChoices.classAnswer = QStringLiteral("9a");
    const PrintCommandOutcome outcome = PSHDRUCKEN(nullptr, server, 1);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(outcome.recalculated);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
    // Committed before the list read the file: the list shows the new name.
    EXPECT_EQ(stored(2, QStringLiteral("VORNAME_S")).toString().trimmed(), QStringLiteral("Aylin Deniz"));
    // ASSERT, because the loop below dereferences the optional.
    ASSERT_TRUE(outcome.run.has_value());
    bool seen = false;
    for (const auto &r : outcome.run->records)
        seen = seen || r.value(QStringLiteral("VORNAME_S")).toString().trimmed() == QLatin1String("Aylin Deniz");
    EXPECT_TRUE(seen);
    // Reading the file for the list must not move the window's own record.
    EXPECT_EQ(server.RECNO(), 2u);
}

TEST_F(PrintCommandTest, PageThreeRecalculatesEveryCandidateAndStaysOnTheRecord)
{
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(4));
    const QByteArray before = candidatesHash();
    choose(7);  // "Liste mit schriftlichen Noten"
    mChoices.classAnswer = QStringLiteral("ALLE");
    const PrintCommandOutcome outcome = PSHDRUCKEN(nullptr, server, 3);
    EXPECT_TRUE(outcome.recalculated);
    EXPECT_EQ(mUi.progressCaptions, QStringList{"Notenberechnung"});
    EXPECT_FALSE(mUi.progressOpen);
    EXPECT_EQ(server.RECNO(), 4u);
    // The fixture's results start out of date. If the hash stayed the same, the recalculation
    // would have written nothing.
    EXPECT_NE(candidatesHash(), before);
    // Every candidate is up to date: another run changes nothing.
    const QByteArray after = candidatesHash();
    {
        // A second server reads the file afresh, and it is closed before the hash is taken, so
        // whatever it wrote would be included.
        dbf::DBSERVER again(candidatesFile());
        ASSERT_TRUE(domain::recalculateAll(again, domain::dataFolderSettings(), true));
        again.CLOSE();
    }
    EXPECT_EQ(candidatesHash(), after);
    // The window's record shows what the recalculation wrote.
    EXPECT_EQ(server.FIELDGET("DEUPL"), stored(4, QStringLiteral("DEUPL")));
    ASSERT_TRUE(outcome.run.has_value());
    EXPECT_EQ(outcome.run->records.size(), 6u);
}

TEST_F(PrintCommandTest, RankListWarnsFirstAndTheAdvanceNoticeGoesToTheWindow)
{
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(1));
    // -1 tells a preview that never came from one that came before any message, which would give
    // 0. The 1 expected below means that the warning was already shown when the list appeared.
    int messagesAtPreview = -1;
    mOutput.onPreview = [&](const report::DisplayList &, const report::PreviewRequest &) {
        messagesAtPreview = mUi.messages.size();
    };
    choose(6);
    mChoices.classAnswer = QStringLiteral("ALLE");
    PrintCommandOutcome outcome = PSHDRUCKEN(nullptr, server, 4);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Bitte beachten"));
    EXPECT_EQ(mUi.messages[0].text,
              QStringLiteral("Die Rangfolge kann nur korrekte Ergebnisse bei vollständiger Noteneingabe liefern."));
    EXPECT_EQ(messagesAtPreview, 1);
    ASSERT_TRUE(outcome.run.has_value());
    EXPECT_EQ(outcome.run->request.printFile, QStringLiteral("Rang.PRN"));

    // The advance notice is a method of the candidate window: sent there
    // after the recalculation, with no notice and no list of its own.
    mUi.messages.clear();
    // The callback below compares the whole caption list, so captions from the first run must not
    // remain in it.
    mUi.progressCaptions.clear();
    QStringList sent;
    choose(9);
    // The caption is checked inside the callback because only there does it prove the order; after
    // the call it would be present either way.
    outcome = PSHDRUCKEN(nullptr, server, 4, [&](const QString &method, int argument) {
        sent << method + QLatin1Char('/') + QString::number(argument);
        EXPECT_EQ(mUi.progressCaptions, QStringList{"Notenberechnung"}) << "recalculated first";
    });
    EXPECT_TRUE(outcome.formSent);
    EXPECT_FALSE(outcome.run.has_value());
    // Comparing the whole list also shows that the method was sent just once, with argument 0.
    EXPECT_EQ(sent, QStringList{"VORABINFO_NOTEN/0"});
    EXPECT_TRUE(mUi.messages.isEmpty());
}
