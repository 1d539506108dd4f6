/*
 * Checks how one exam cell (day, slot, subject, commission) is opened, listed and changed. A
 * typical test reads candidateList, ticks rows, queues answers, calls saveCell or
 * toggleByDoubleClick and compares planRows with strings of key and barcode. The code under test
 * is handed no user interface: its boxes reach the recording object built last, so a local one
 * takes over from mUi. Answers must be queued before the call, because the boxes are answered
 * while it runs. The later tests change the plan between filling the list and writing, to fix
 * which writes are refused and what the user is told.
 */
#include "examplan/cellassignment.h"

#include "planfixtures.h"

#include <functional>
#include <utility>

using namespace examplan;

namespace {

// Turns each box into kind|title|text and joins them, so that a single comparison covers the
// number, order and wording of the boxes. Without a box the result is empty.
QString shown(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

} // namespace

// Fixture with one Monday, three commissions and four candidates. The day starts at 08:00 with
// 20-minute slots and a break from 09:00 to 09:15, so slot 3 begins at 08:40, slot 4 after the
// break at 09:15 and slot 5 at 09:35.
class CellAssignment : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addDay(plantest::day("08:00", 20, 6, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addCommission(1, 1, "Deutsch A", "20260615;");
        addCommission(10, 1, "Deutsch B", "20260615;");
        addCommission(2, 2, "Mathe A", "20260615;");
        // Added out of order so that the sorting shows. Dora lacks the German flag and is missing
        // from the German list, which therefore runs Ben, Anna, Cem; the tests rely on this when
        // they use rows[0] for Ben and rows[1] for Anna.
        addCandidate("0000003", "9b", "Cem", "Celik", true, true);
        addCandidate("0000001", "9a", "Anna", "Adler", true, false, "w");
        addCandidate("0000002", "9a", "Ben", "Bauer", true, true);
        addCandidate("0000004", "9a", "Dora", "Dietz", false, true, "w");
        mPlanServer = std::make_unique<data::DBPRUEFSCHUELER>();
        ASSERT_TRUE(mPlanServer->USED());
    }
    void TearDown() override
    {
        // The table handle is given up before the base class tears down what it built, the reverse
        // of the order in SetUp.
        mPlanServer.reset();
        PlanFolder::TearDown();
    }

    // Builds the context a window would hold. The key joins date, slot, subject and commission, so
    // cell(3, 10) gives 20260615_3_1_10. Time and commission name are looked up now, which lets a
    // message still name a commission that is deleted later.
    CellContext cell(int slot, int commission, int subject = kGerman)
    {
        CellContext c;
        c.date = QDate(2026, 6, 15);
        c.slot = slot;
        c.commission = commission;
        c.subject = subject;
        c.key = planKey(c.date, slot, subject, commission);
        c.time = PRUEFZEITVONSLOT(c.date, slot);
        c.commissionName = PRUEFKOMMNAME(commission);
        return c;
    }

    // Changes the list in memory only; the plan follows when the rows are saved. Barcodes are
    // compared trimmed, and a barcode that is not in the list changes nothing.
    void tick(QList<ListRow> &rows, const QString &barcode, bool on = true)
    {
        for (ListRow &r : rows)
            if (r.barcode.trimmed() == barcode)
                r.active = on;
    }

    std::unique_ptr<data::DBPRUEFSCHUELER> mPlanServer;
    data::SchemaServer &plan() { return *mPlanServer; }
};

// The cases go from the first precondition to the last, each meeting those before it, so a changed
// order of checks shows as a different message.
TEST_F(CellAssignment, PreconditionsInTheirOrder)
{
    struct Case {
        CellRequest request;
        const char *expected;
    } cases[] = {
        {{false, 0, true, ""}, "error|Hinweis|Es wurden keine Prüfungstage konfiguriert!\r\nBitte zuerst Prüfungstage konfigurieren!"},
        {{true, 0, true, ""}, "error|Hinweis|Es wurde kein Prüfungsfach ausgewählt!\r\nBitte zuerst ein Prüfungsfach auswählen!"},
        {{true, 1, true, "08:00"}, "error|Hinweis|Es wurde keine Prüfungszelle ausgewählt!\r\nBitte zuerst eine Prüfungszelle auswählen!"},
        {{true, 1, false, ""}, "error|Hinweis|Es wurde keine Prüfungszelle ausgewählt!\r\nBitte zuerst eine Prüfungszelle auswählen!"},
        {{true, 1, false, "20260615_PAUSE1_1_1"}, "information|Information|Sie können einer Pause keine Prüfling hinzufügen."},
        {{true, 1, false, "20260615_3_1_1"}, ""},
    };
    for (const Case &c : cases) {
        RecordingUserInterface ui;
        // Opening is allowed exactly when no message is expected, which ties the return value to
        // the box.
        EXPECT_EQ(mayOpenCell(c.request), QByteArray(c.expected).isEmpty());
        EXPECT_EQ(shown(ui), QString::fromUtf8(c.expected));
    }
    // Teacher T1 sits in commissions 1 and 2. Dora's maths exam occupies commission 2 in slot 3,
    // so opening slot 3 for commission 1 would need T1 twice at 08:40.
    addMember(1, "T1", "Lehrer, Eins");
    addMember(2, "T1", "Lehrer, Eins");
    addPlanRow("20260615_3_2_2", "0000004", "Dora", "Dietz");
    RecordingUserInterface ui;
    EXPECT_FALSE(mayOpenCell({true, 1, false, "20260615_3_1_1"}));
    EXPECT_EQ(shown(ui), "information|Mitglied doppelt|Ein Mitglied der Prüfungskommission hat zur gleichen Zeit bereits eine Prüfung!");
}

TEST_F(CellAssignment, TheListHoldsTheSubjectsCandidatesInClassOrderWithTheirTicks)
{
    // Ben is in the cell asked for. Anna has the same slot and subject but commission 10, so she
    // is listed without a tick: the tick depends on the whole key.
    addPlanRow("20260615_3_1_1", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_3_1_10", "0000001", "Anna", "Adler");
    const QList<ListRow> rows = candidateList(cell(3, 1), plan());
    QStringList seen;
    for (const ListRow &r : rows)
        seen << r.surname + u' ' + r.firstName + (r.active ? QStringLiteral(" X") : QString());
    EXPECT_EQ(seen, QStringList({"Bauer Ben X", "Adler Anna", "Celik Cem"})) << "class, sex, surname, first name";
    EXPECT_EQ(cellInfoText(cell(3, 1)), "15.06.2026 08:40 Deutsch Deutsch A");
    EXPECT_EQ(cellInfoText(cell(4, 2, kMaths)), "15.06.2026 09:15 Mathematik Mathe A");
}

TEST_F(CellAssignment, SavingReplacesTheCellsRowsOnly)
{
    // Ben's row belongs to the cell being saved, Cem's to commission 10 in the same slot. Ben is
    // unticked and Anna ticked, so Anna replaces Ben, while Cem's row must survive although its
    // key begins with the same characters as the cell's key.
    addPlanRow("20260615_3_1_1", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_3_1_10", "0000003", "Cem", "Celik");
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002", false);
    tick(rows, "0000001");
    EXPECT_TRUE(saveCell(cell(3, 1), plan(), rows));
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000001", "20260615_3_1_10 0000003"}));
    const QList<PlanRow> stored = readPlanRows();
    EXPECT_EQ(stored[0].date, QDate(2026, 6, 15));
    EXPECT_EQ(stored[0].slot, 3);
    EXPECT_EQ(stored[0].commission, 1);
    EXPECT_EQ(stored[0].subject, 1);
    EXPECT_EQ(stored[0].firstName.trimmed(), "Anna");
    EXPECT_EQ(stored[0].surname.trimmed(), "Adler");
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(CellAssignment, SameSubjectQuestionYesMovesNoKeeps)
{
    // Ben already has a German exam in slot 5 with commission 10. One subject allows one exam, so
    // ticking him for slot 3 must raise the question, which quotes the old time 09:35 and the old
    // commission.
    addPlanRow("20260615_5_1_10", "0000002", "Ben", "Bauer");
    {
        QList<ListRow> rows = candidateList(cell(3, 1), plan());
        tick(rows, "0000002");
        mUi.answers << UserInterface::Answer::No;
        saveCell(cell(3, 1), plan(), rows);
        EXPECT_EQ(planRows(), QStringList({"20260615_5_1_10 0000002"}));
        ASSERT_EQ(mUi.messages.size(), 1) << "no second question after a No";
        EXPECT_EQ(mUi.messages[0].title, "Schüler gefunden");
        EXPECT_EQ(mUi.messages[0].text,
                  "Ben Bauer ist bereit für die Prüfung eintragen.\r\nam: 15.06.2026  09:35\r\nFach: Deutsch"
                  "\r\nPrüfungskommission: Deutsch B\r\n\r\nSoll Ben Bauer in den aktuellen Prüfungsslot verschoben werden?");
    }
    mUi.messages.clear();
    // The list is read afresh for the second try, and Ben is ticked again because his exam is
    // still in the other cell. After Yes the row in slot 5 is gone and only the one in slot 3
    // remains.
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::Yes;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"}));
}

TEST_F(CellAssignment, SameTimeQuestionYesMovesNoKeeps)
{
    // A different subject and commission but the same slot 3, so this is a clash of time, not of
    // subject, and the shorter question is expected.
    addPlanRow("20260615_3_2_2", "0000002", "Ben", "Bauer");
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::No;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(planRows(), QStringList({"20260615_3_2_2 0000002"}));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, "Ben Bauer hat bereits eine Prüfung zur gleichen Zeit.\r\nSoll Ben Bauer in den "
                                    "aktuellen Prüfungsslot verschoben werden?");

    rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::Yes;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"}));

    // Another slot number is no clash: the maths exam stays and nothing is asked.
    mUi.messages.clear();
    addPlanRow("20260615_4_2_2", "0000002", "Ben", "Bauer");
    // No tick is needed: Ben's row from the save above makes him active in the new list, and
    // saving keeps him. His maths exam in slot 4 starts at 09:15, so both rows stay.
    rows = candidateList(cell(3, 1), plan());
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(planRows().size(), 2);
}

TEST_F(CellAssignment, ADeclinedMoveAsksNoSecondQuestion)
{
    // Ben has both kinds of conflict, a German exam in slot 5 and a maths exam in slot 3. The No
    // to the first must end the matter, so the queued Yes stays unused; were it taken, the maths
    // exam would be moved for a candidate who is not entered here.
    addPlanRow("20260615_5_1_10", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_3_2_2", "0000002", "Ben", "Bauer");
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::No << UserInterface::Answer::Yes;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(planRows().size(), 2) << "the maths exam is kept";
    // saveCell changes the list it is given: a declined candidate loses his tick, so the list
    // agrees with the plan.
    EXPECT_FALSE(rows[0].active);
}

TEST_F(CellAssignment, DoubleClickWritesOnceAndTakesOut)
{
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    // A reference into the list. Its tick stays off after the first call, so the second call again
    // asks to add Ben and has to notice the existing row itself; it still reports success.
    ListRow &ben = rows[0];
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), ben));
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), ben)) << "still unticked in the list";
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"})) << "never a second row";

    // Only a list read again shows Ben ticked, and with the tick set the same call takes him out.
    rows = candidateList(cell(3, 1), plan());
    ASSERT_TRUE(rows[0].active);
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), rows[0]));
    EXPECT_TRUE(planRows().isEmpty());

    // Anna is marked active without having a row, so there is nothing to take out and the call
    // reports false.
    ListRow ticked = rows[1];
    ticked.active = true;
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), ticked)) << "ticked without a row: nothing";
}

TEST_F(CellAssignment, ACandidateWithoutBarcodeCannotBePlanned)
{
    // The barcode consists of blanks, which counts as none. Ticking, double click and saving are
    // each tried, since a row without a barcode could not be matched to its candidate again.
    ListRow nobody{"Leer", "Lea", false, "       "};
    EXPECT_FALSE(mayTick(nobody));
    EXPECT_EQ(shown(mUi), "information|Hinweis|Lea Leer hat keinen Barcode und kann nicht eingeplant werden.");
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), nobody));
    QList<ListRow> rows{nobody};
    // The tick is set directly, past mayTick, to show that saveCell leaves such a row out by
    // itself.
    rows[0].active = true;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(planRows().isEmpty());
}

TEST_F(CellAssignment, TheLaterSaveOfOneCellWins)
{
    // A second handle on the same table plays another workstation. Both lists are read before
    // either save, so the second save does not know of Anna; it replaces the rows of the cell with
    // its own ticks, and Cem alone remains.
    data::DBPRUEFSCHUELER other;
    QList<ListRow> mine = candidateList(cell(3, 1), plan());
    QList<ListRow> theirs = candidateList(cell(3, 1), other);
    tick(mine, "0000001");
    tick(theirs, "0000003");
    saveCell(cell(3, 1), plan(), mine);
    saveCell(cell(3, 1), other, theirs);
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000003"}));
}

// "Ja" to moving the German exam, then "Nein" to the exam at the same time:
// the candidate keeps both rows as they were and stays out of the cell;
// the other ticked candidate is written.
TEST_F(CellAssignment, AYesThenANoKeepsTheCandidatesRowsAndWritesTheRest)
{
    addPlanRow("20260615_5_1_10", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_3_2_2", "0000002", "Ben", "Bauer");
    const QStringList before = planRows();
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    // The Yes concerns the German exam in slot 5, the No the maths exam in slot 3. Nothing may be
    // deleted on the Yes alone, because the No that follows cancels the whole move; deletion has
    // to wait for the last answer.
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    const PlanOutcome outcome = saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(planRows(), before) << "nothing deleted";
    EXPECT_FALSE(rows[0].active);

    // The refused save cleared Ben's tick, so it is set again, this time together with Anna's. His
    // No holds back his rows only, and Anna is written.
    tick(rows, "0000002");
    tick(rows, "0000001");
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    EXPECT_TRUE(saveCell(cell(3, 1), plan(), rows));
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000001", "20260615_3_2_2 0000002", "20260615_5_1_10 0000002"}));

    // The same by double click: nothing is written, the window stays open.
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    // Works on an unticked copy, so that the double click means adding.
    ListRow ben = rows[0];
    ben.active = false;
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), ben));
    EXPECT_EQ(planRows().size(), 3);
}

// ---- the plan changed at another workstation -----------------------------------

namespace {

// What another workstation did to the plan after the window was filled.
struct PlanEdit {
    // Also becomes the test's name, with underscores for the spaces.
    const char *name;
    // Receives the record number of the day; the edits that concern a commission ignore it.
    std::function<void(quint32 dayRecno)> apply;
    // UTF-8 text of the reason, the first part of the message; the test appends the sentence
    // saying that nothing was saved.
    const char *why;
};

// Each edit makes the cell in slot 5 of commission 10 disappear in another way. A deleted
// commission or day gets a message of its own, while changed ones share a text. With four slots
// the day still exists, but slot 5 lies beyond its end.
const PlanEdit kGoneCellEdits[] = {
    {"commission deleted", [](quint32) { deleteCommission(10); },
     "Die Prüfungskommission Deutsch B wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
    {"day deleted", [](quint32 day) { removeDay(day); },
     "Der Prüfungstag 15.06.2026 wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
    {"commission now maths",
     [](quint32) {
         // Index 2 is commission 10, which the test asserts before the edit. Its subject becomes
         // maths, while the open cell's key still says German.
         Commission c = readCommissions().at(2);
         c.subject = kMaths;
         writeCommission(c);
     },
     "Die Prüfungszelle 15.06.2026 09:35 Deutsch Deutsch B gibt es nicht mehr: Der Prüfungstag oder die "
     "Prüfungskommission wurde inzwischen an einem anderen Arbeitsplatz geändert."},
    {"commission no longer on the day",
     [](quint32) {
         Commission c = readCommissions().at(2);
         // An empty list of days takes the commission off the exam day without deleting it.
         c.days = QString();
         writeCommission(c);
     },
     "Die Prüfungszelle 15.06.2026 09:35 Deutsch Deutsch B gibt es nicht mehr: Der Prüfungstag oder die "
     "Prüfungskommission wurde inzwischen an einem anderen Arbeitsplatz geändert."},
    {"day with four slots",
     [](quint32 recno) { writeDay(recno, plantest::day("08:00", 20, 4, "09:00-09:15", {}, {}, QDate(2026, 6, 15))); },
     "Die Prüfungszelle 15.06.2026 09:35 Deutsch Deutsch B gibt es nicht mehr: Der Prüfungstag oder die "
     "Prüfungskommission wurde inzwischen an einem anderen Arbeitsplatz geändert."},
};

} // namespace

// Records as RecordingUserInterface does and notes, at every box, whether
// another workstation could take the plan rows' lock then: a box waits for
// the user, and no lock may be held meanwhile.
class LockProbeUserInterface : public RecordingUserInterface {
public:
    void information(const QString &title, const QString &text) override
    {
        // A separate handle, so that a lock still held by the code under test makes FLOCK fail.
        // Only information boxes are probed; questions behave as in the base class.
        data::DBPRUEFSCHUELER probe;
        freeAtBox << probe.FLOCK();
        RecordingUserInterface::information(title, text);
    }
    // One entry for each information box, in the order shown.
    QList<bool> freeAtBox;
};

// The window was filled for a cell of Deutsch B; then the cell left the
// plan at another workstation. Saving, adding or taking out by double click
// is refused: nothing is written, the message says why, and the window is
// told to let the plan be loaded anew.
class GoneCell : public CellAssignment, public ::testing::WithParamInterface<PlanEdit> {
protected:
    void SetUp() override
    {
        CellAssignment::SetUp();
        mDay = 1;  // the one day of the fixture
        // Anna stands in the cell, which gives the double click a row to take out.
        addPlanRow("20260615_5_1_10", "0000001", "Anna", "Adler");
    }
    quint32 mDay = 0;
};

TEST_P(GoneCell, EveryWriteIsRefusedAndNothingIsWritten)
{
    const PlanEdit &edit = GetParam();
    const CellContext target = cell(5, 10);
    // The list is read before the edit, as in a window that was open already; read later, it would
    // not be stale.
    QList<ListRow> rows = candidateList(target, plan());
    ASSERT_EQ(readCommissions().at(2).number, 10);
    mUi.answers << UserInterface::Answer::Yes;  // to the question of a deletion
    edit.apply(mDay);
    // Not every edit asks a question, so a leftover Yes is dropped, along with the boxes of the
    // edit itself.
    mUi.answers.clear();
    mUi.messages.clear();
    // Taken after the edit, since the edit may itself change plan rows; the writes below must add
    // nothing to that.
    const QStringList after = planRows();

    tick(rows, "0000002");
    ListRow ben = rows[0];
    ben.active = false;
    ListRow anna = rows[1];
    ASSERT_TRUE(anna.active);
    // The three ways to write: saving with Ben ticked, adding Ben and taking out Anna. Each is run
    // later, inside the loop, so that its box reaches the interface built for it.
    const std::function<CellOutcome()> writes[] = {
        [&] { return saveCell(target, plan(), rows); },
        [&] { return toggleByDoubleClick(target, plan(), ben); },
        [&] { return toggleByDoubleClick(target, plan(), anna); },
    };
    for (const auto &write : writes) {
        LockProbeUserInterface ui;
        const CellOutcome outcome = write();
        // A refusal is told apart from a failed write: stale is set, while failure stays empty.
        EXPECT_EQ(outcome.stale, CellStale::CellGone);
        EXPECT_FALSE(outcome.done);
        EXPECT_FALSE(outcome.failure.has_value());
        EXPECT_EQ(shown(ui), QStringLiteral("information|Hinweis|") + QString::fromUtf8(edit.why)
                                 + QStringLiteral("\r\nEs wurde nichts gespeichert; der Prüfungsplan wird neu geladen."));
        EXPECT_EQ(ui.freeAtBox, QList<bool>({true})) << "the box comes after the locks are let go";
        EXPECT_EQ(planRows(), after);
    }
    EXPECT_TRUE(rows[0].active) << "the ticks are as they were";
}

INSTANTIATE_TEST_SUITE_P(AnotherWorkstation, GoneCell, ::testing::ValuesIn(kGoneCellEdits),
                         [](const ::testing::TestParamInfo<PlanEdit> &info) {
                             // Test names may not contain blanks, so "day deleted" becomes
                             // day_deleted.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

namespace {

// Answers as RecordingUserInterface does, after letting another workstation
// change the plan while the first question is open.
class MeanwhileUserInterface : public RecordingUserInterface {
public:
    Answer question(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        // The callback is emptied before it is called, so the change happens once, at the first
        // question, and before the answer is returned. An empty callback leaves the plain
        // recording behaviour.
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return RecordingUserInterface::question(title, text, defaultAnswer);
    }
    std::function<void()> meanwhile;
};

} // namespace

// While the user answered, another workstation planned the candidate into a
// further cell of the subject: the save is refused, since writing him here
// would leave him twice in the subject; asked again, the user moves him.
// A moved exam that is gone meanwhile needs no answer.
TEST_F(CellAssignment, TheAnswersMustStillHoldWhenTheLocksAreTaken)
{
    addPlanRow("20260615_5_1_10", "0000002", "Ben", "Bauer");
    const CellContext target = cell(3, 1);
    QList<ListRow> rows = candidateList(target, plan());
    tick(rows, "0000002");
    {
        MeanwhileUserInterface ui;
        // The user is asked about the exam in slot 5 only. The row in slot 2 appears while that
        // box is open, so the Yes does not cover it.
        ui.meanwhile = [this] { addPlanRow("20260615_2_1_10", "0000002", "Ben", "Bauer"); };
        ui.answers << UserInterface::Answer::Yes;
        const CellOutcome outcome = saveCell(target, plan(), rows);
        EXPECT_EQ(outcome.stale, CellStale::MovesChanged);
        EXPECT_FALSE(outcome.done);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().text, "Ben Bauer wurde inzwischen an einem anderen Arbeitsplatz anders eingeplant."
                                           "\r\nEs wurde nichts gespeichert; bitte noch einmal versuchen.");
        EXPECT_EQ(planRows(), QStringList({"20260615_2_1_10 0000002", "20260615_5_1_10 0000002"}));
        EXPECT_TRUE(rows[0].active) << "the tick stays for the next try";

        ListRow ben = rows[0];
        ben.active = false;
        // Two rows are known by now, in slots 2 and 5, hence two answers. A third in slot 4 turns
        // up at the first question, so the double click is refused as well.
        ui.answers << UserInterface::Answer::Yes << UserInterface::Answer::Yes;
        ui.meanwhile = [this] { addPlanRow("20260615_4_1_1", "0000002", "Ben", "Bauer"); };
        EXPECT_EQ(toggleByDoubleClick(target, plan(), ben).stale, CellStale::MovesChanged);
        EXPECT_EQ(planRows().size(), 3);

        // One Yes for each of the three rows. The callback has been used up, so the plan holds
        // still and the three rows give way to one in slot 3.
        ui.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        EXPECT_TRUE(saveCell(target, plan(), rows));
        EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"}));
    }
    addPlanRow("20260615_5_1_10", "0000001", "Anna", "Adler");
    rows = candidateList(target, plan());
    tick(rows, "0000001");
    MeanwhileUserInterface meanwhile;
    meanwhile.meanwhile = [this] {
        data::DBPRUEFSCHUELER other;
        // Deletes Anna's exam through another handle while the question about it is open. What she
        // agreed to move no longer exists, so no conflict is left and the save goes through.
        for (other.GOTOP(); !other.ISEOF(); other.SKIP())
            if (other.value("BARCODE").toString().trimmed() == QLatin1String("0000001")) {
                EXPECT_TRUE(other.DELETE() && other.COMMIT());
            }
    };
    meanwhile.answers << UserInterface::Answer::Yes;
    EXPECT_TRUE(saveCell(target, plan(), rows));
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002", "20260615_3_1_1 0000001"}));
}

// A candidate in this cell and in another of the subject (two workstations
// at once may have left him so): "Nein" leaves him in the other cell and
// takes this cell's row away, "Ja" moves him here; an exam at the same time
// in the other subject is asked about as well. He never stands twice in one
// subject, and the list shows him as the plan has him.
TEST_F(CellAssignment, ACandidateInThisCellAndInAnotherEndsInOneOfThem)
{
    using A = UserInterface::Answer;
    // Rows are the keys under which Ben is planned, answers come in the order of the questions,
    // and ticked is his expected state both in the saved list and in a list read anew.
    const struct Case {
        const char *name;
        QStringList rows;
        QList<A> answers;
        QStringList expected;
        bool ticked;
    } cases[] = {
        {"Nein", {"20260615_3_1_1", "20260615_5_1_10"}, {A::No}, {"20260615_5_1_10 0000002"}, false},
        {"Ja", {"20260615_3_1_1", "20260615_5_1_10"}, {A::Yes}, {"20260615_3_1_1 0000002"}, true},
        {"Ja, then Nein to the maths exam",
         {"20260615_3_1_1", "20260615_5_1_10", "20260615_3_2_2"},
         {A::Yes, A::No},
         {"20260615_3_2_2 0000002", "20260615_5_1_10 0000002"},
         false},
        {"Ja to both", {"20260615_3_1_1", "20260615_5_1_10", "20260615_3_2_2"}, {A::Yes, A::Yes},
         {"20260615_3_1_1 0000002"}, true},
    };
    const CellContext target = cell(3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the plan is emptied before each.
        for (plan().GOTOP(); !plan().ISEOF(); plan().SKIP())
            ASSERT_TRUE(plan().DELETE() && plan().COMMIT());
        for (const QString &key : c.rows)
            addPlanRow(key, "0000002", "Ben", "Bauer");
        QList<ListRow> rows = candidateList(target, plan());
        ASSERT_TRUE(rows[0].active) << "ticked: he stands in the cell";
        mUi.answers = c.answers;
        EXPECT_TRUE(saveCell(target, plan(), rows));
        EXPECT_EQ(planRows(), c.expected);
        EXPECT_EQ(rows[0].active, c.ticked);
        EXPECT_EQ(candidateList(target, plan())[0].active, c.ticked);
    }
}
