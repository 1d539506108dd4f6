// The plan's changes of several rows and tables are written whole or not at
// all: with a table held by another workstation (a second process) nothing
// changes and the failure names the file; a write refused in the middle is
// taken back.
#include "examplan/autoassign.h"
#include "examplan/cellassignment.h"
#include "examplan/planchange.h"

#include "planfixtures.h"
#include "platform/dbf/filelock.h"
#include "tablelockerprocess.h"

#include <functional>

using namespace examplan;

namespace {

constexpr char kDays[] = "PruefTage.dbf";
constexpr char kCommissions[] = "PruefKommission.dbf";
constexpr char kMembers[] = "PruefKommLehrer.dbf";
constexpr char kRows[] = "PruefSchueler.dbf";

// The file argument goes into the error object only; the text is what a user would read, and the
// write fault test expects it word for word as the first line of the failure message.
dbf::Error diskFull(const QString &file)
{
    return dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COMMIT"), file,
                          QStringLiteral("Auf dem Datenträger ist kein Platz mehr."), 28, 0, dbf::GenCodeWrite);
}

} // namespace

// Every test starts from the same small plan: one day, three commissions with one teacher each,
// and three exams. Anna has German in slot 1 with commission 1 and maths in slot 1 with commission
// 3; Ben has German in slot 2 with commission 1.
class PlanChangeTest : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        // Read before it is overwritten below, so that TearDown can put the previous wait back for
        // the tests that follow.
        mOldTimeout = dbf::filelock::timeoutMs();
        // A refusal comes after the lock wait; a short one keeps the tests quick.
        dbf::filelock::setTimeoutMs(150);
        // The record number is kept because removeDay takes it, not the date.
        mDayRecno = addDay(plantest::day("08:00", 20, 4, {}, {}, {}, QDate(2026, 6, 15)));
        addCommission(1, kGerman, "Deutsch A", "20260615;");
        addCommission(2, kGerman, "Deutsch B", "20260615;");
        addCommission(3, kMaths, "Mathe A", "20260615;");
        addMember(1, "T1", "Eins, Lehrer");
        addMember(2, "T2", "Zwei, Lehrer");
        addMember(3, "T3", "Drei, Lehrer");
        addCandidate("0000001", "9a", "Anna", "Adler", true, true, "w");
        addCandidate("0000002", "9a", "Ben", "Bauer", true, false);
        addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
        addPlanRow("20260615_2_1_1", "0000002", "Ben", "Bauer");
        addPlanRow("20260615_1_2_3", "0000001", "Anna", "Adler");
        // Stays open through the test, as candidateList and saveCell take the plan server as an
        // argument. It can only be opened after the base SetUp has set the data path and created
        // the tables.
        mPlanServer = std::make_unique<data::DBPRUEFSCHUELER>();
        ASSERT_TRUE(mPlanServer->USED());
    }
    void TearDown() override
    {
        // Cleared here as well as in the test, because the hook's lambda refers to local variables
        // of the test body and must not outlive them.
        setPlanWriteFaultHook(nullptr);
        // The table is let go before the base class clears the data path.
        mPlanServer.reset();
        dbf::filelock::setTimeoutMs(mOldTimeout);
        PlanFolder::TearDown();
    }

    // Every visible row of the four plan tables.
    QStringList snapshot()
    {
        // Two snapshots are equal when these short lines agree: a day by its date, a commission by
        // number and name, a member by commission and barcode, an exam by key and barcode. Other
        // columns are not compared.
        QStringList all;
        for (const ExamDay &d : readDays())
            all << QStringLiteral("Tag ") + dateText(d.date);
        for (const Commission &c : readCommissions())
            all << QStringLiteral("Kommission %1 %2").arg(c.number).arg(c.name);
        for (const Member &m : readMembers())
            all << QStringLiteral("Mitglied %1 %2").arg(m.commission).arg(m.barcode.trimmed());
        for (const QString &row : planRows())
            all << QStringLiteral("Prüfung ") + row;
        return all;
    }

    // Only German cells of 15 June 2026 are built. For slot 3 and commission 2 the key is
    // 20260615_3_1_2: date, slot, subject, commission.
    CellContext cell(int slot, int commission)
    {
        CellContext c;
        c.date = QDate(2026, 6, 15);
        c.slot = slot;
        c.commission = commission;
        c.subject = kGerman;
        c.key = planKey(c.date, slot, kGerman, commission);
        return c;
    }

    // The changes under test, each with the answers it needs, the tables it
    // touches, and the outcome it ends with.
    struct Action {
        const char *name;
        // The lock test holds these one at a time and expects the action to be refused for each,
        // so a table belongs here only if the action has to lock it.
        QList<const char *> tables;
        std::function<PlanOutcome()> run;
    };
    // The position in the list matters: the tests below pick entries 0 and 3 by index, the
    // parameter range 0 to 3 has to match its length, and the lock test runs them in this order on
    // one plan.
    QList<Action> actions()
    {
        return {
            {"Anna moves to Deutsch B",
             {kDays, kCommissions, kRows},
             [this] {
                 // Assigned, not appended, so that an answer left unused by a refused run does not
                 // pile up for the next one.
                 mUi.answers = {UserInterface::Answer::Yes};
                 const CellContext target = cell(3, 2);
                 QList<ListRow> rows = candidateList(target, *mPlanServer);
                 // Anna is the only one ticked for the target cell, so saving has to take her
                 // German exam out of commission 1 and write it for commission 2.
                 for (ListRow &r : rows)
                     r.active = r.barcode.trimmed() == QLatin1String("0000001");
                 return saveCell(target, *mPlanServer, rows);
             }},
            {"delete commission 1",
             {kCommissions, kMembers, kRows},
             [this] {
                 mUi.answers = {UserInterface::Answer::Yes};
                 return deleteCommission(1);
             }},
            {"delete the day",
             {kDays, kRows},
             [this] {
                 mUi.answers = {UserInterface::Answer::Yes};
                 return removeDay(mDayRecno);
             }},
            {"automatic run German",
             {kDays, kCommissions, kMembers, kRows},
             [] {
                 const AutoRun run = runAutomaticAssignment(kGerman, 1);
                 // The run reports an optional result instead of a done flag; this turns it into
                 // the outcome the tests check for the other actions.
                 return PlanOutcome{run.result.has_value(), run.failure};
             }},
        };
    }

    std::unique_ptr<data::DBPRUEFSCHUELER> mPlanServer;
    quint32 mDayRecno = 0;
    int mOldTimeout = 0;
};

// Twelve refusals are tried, 3 + 3 + 2 + 4 tables, all against the same untouched plan. That works
// only because each refusal leaves the snapshot as it was.
TEST_F(PlanChangeTest, ATableHeldElsewhereChangesNothingUntilItIsFree)
{
    const QStringList before = snapshot();
    for (const Action &action : actions()) {
        for (const char *table : action.tables) {
            SCOPED_TRACE(std::string(action.name) + " with " + table + " held");
            // Made anew in each pass, so that just the one table under test is held while the
            // action runs.
            TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QString::fromLatin1(table)));
            // Without the lock really being held the action would go through and change the plan
            // for all later passes, so the test stops here.
            ASSERT_TRUE(other.holding());
            const PlanOutcome outcome = action.run();
            EXPECT_FALSE(outcome.done);
            ASSERT_TRUE(outcome.failure.has_value());
            EXPECT_EQ(outcome.failure->error.kind, dbf::ErrorKind::Locked);
            EXPECT_TRUE(outcome.failure->remains.isEmpty());
            EXPECT_EQ(planFailureText(*outcome.failure),
                      QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz bearbeitet.\r\n"
                                     "Es wurde nichts geändert.")
                          .arg(QString::fromLatin1(table)));
            EXPECT_EQ(snapshot(), before) << "the candidate keeps his exam, nothing is orphaned";
        }
    }
    // Free again: each action goes through (on the plan as the one before left it).
    for (const Action &action : actions()) {
        SCOPED_TRACE(action.name);
        if (QString::fromLatin1(action.name).startsWith(QLatin1String("automatic")))
            break;  // the day is gone by now
        const PlanOutcome outcome = action.run();
        EXPECT_TRUE(outcome.done);
        EXPECT_FALSE(outcome.failure.has_value());
    }
    // The move puts Anna into Deutsch B. Deleting commission 1 then takes Ben's exam and member
    // T1, and deleting the day takes Anna's two remaining exams, so no day and no exam line is
    // left.
    EXPECT_EQ(snapshot(), QStringList({"Kommission 2 Deutsch B", "Kommission 3 Mathe A", "Mitglied 2 T2",
                                       "Mitglied 3 T3"}))
        << "the day went with all its exams, commission 1 with its member";
}

TEST_F(PlanChangeTest, TheMoveAndTheRunGoThroughOnceFree)
{
    {
        // The lock lives in this inner block only; the same move is repeated after it and has to
        // succeed.
        TableLockerProcess other(QStringLiteral(TABLE_LOCKER), path(QString::fromLatin1(kRows)));
        ASSERT_TRUE(other.holding());
        EXPECT_FALSE(actions()[0].run().done);
    }
    EXPECT_TRUE(actions()[0].run().done);
    // Anna's German row went from 20260615_1_1_1 to 20260615_3_1_2. Her maths row and Ben's row
    // keep their keys.
    EXPECT_EQ(planRows(), QStringList({"20260615_1_2_3 0000001", "20260615_2_1_1 0000002", "20260615_3_1_2 0000001"}));
    const PlanOutcome run = actions()[3].run();
    EXPECT_TRUE(run.done);
    int german = 0;
    for (const PlanRow &row : readPlanRows())
        german += row.subject == kGerman ? 1 : 0;
    // One German exam each for Anna and Ben, the two candidates registered for it; with the maths
    // row that makes the three rows checked next.
    EXPECT_EQ(german, 2);
    EXPECT_EQ(readPlanRows().size(), 3) << "the maths exam stays";
}

// A write refused after the first of several (disk full, read-only share):
// what was written before is taken back, whichever write fails.
class PlanChangeWriteFault : public PlanChangeTest, public ::testing::WithParamInterface<int> {};

// Refuses write 1, then write 2 and so on, repeating the action each time. The first pass in which
// the hook never gets to refuse is the one that succeeds, and it ends the loop.
TEST_P(PlanChangeWriteFault, LeavesThePlanAsBefore)
{
    const QStringList before = snapshot();
    const Action action = actions().at(GetParam());
    bool fired = true;
    int failing = 1;
    // The limit keeps the loop finite should the hook fire on every pass.
    for (; fired && failing < 50; ++failing) {
        SCOPED_TRACE(std::string(action.name) + ", write " + std::to_string(failing) + " refused");
        fired = false;
        setPlanWriteFaultHook([&](int write) -> std::optional<dbf::Error> {
            if (write != failing)
                return std::nullopt;
            fired = true;
            return diskFull(path(QString::fromLatin1(kRows)));
        });
        const PlanOutcome outcome = action.run();
        setPlanWriteFaultHook(nullptr);
        if (!fired) {
            EXPECT_TRUE(outcome.done) << "no write left to refuse: the change is whole";
            break;
        }
        EXPECT_FALSE(outcome.done);
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_TRUE(outcome.failure->remains.isEmpty());
        EXPECT_EQ(planFailureText(*outcome.failure),
                  "Auf dem Datenträger ist kein Platz mehr.\r\nEs wurde nichts geändert.");
        EXPECT_EQ(snapshot(), before);
    }
    // The break skips the increment, so failing ends one above the number of writes: a change of
    // two writes ends with 3. More than 2 therefore proves that a later write was refused too,
    // with an earlier one to take back.
    EXPECT_GT(failing, 2) << "a change of several writes";
    EXPECT_NE(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryChange, PlanChangeWriteFault, ::testing::Range(0, 4));

// Entries in remains switch the second part of the text: instead of saying that nothing was
// changed, it lists what is left behind, each entry on a line with a dash.
TEST(PlanFailureText, SaysWhatAFailedUndoLeftBehind)
{
    PlanFailure failure;
    failure.error = dbf::makeError(dbf::ErrorKind::ReadOnly, QStringLiteral("COMMIT"), QStringLiteral("/d/x.dbf"),
                                   QStringLiteral("Die Tabelle /d/x.dbf ist schreibgeschützt."));
    failure.remains = {QStringLiteral("geplante Prüfung (Satz 4) wurde gelöscht")};
    EXPECT_EQ(planFailureText(failure),
              "Die Tabelle /d/x.dbf ist schreibgeschützt.\r\nDie Änderung konnte nicht ganz zurückgenommen "
              "werden. Es bleiben:\r\n- geplante Prüfung (Satz 4) wurde gelöscht");
}
