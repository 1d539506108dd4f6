#include "examplan/cellassignment.h"

#include "planfixtures.h"

using namespace examplan;

namespace {

QString shown(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

} // namespace

class CellAssignment : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        addDay(plantest::day("08:00", 20, 6, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addCommission(1, 1, "Deutsch A", "20260615;");
        addCommission(10, 1, "Deutsch B", "20260615;");
        addCommission(2, 2, "Mathe A", "20260615;");
        addCandidate("0000003", "9b", "Cem", "Celik", true, true);
        addCandidate("0000001", "9a", "Anna", "Adler", true, false, "w");
        addCandidate("0000002", "9a", "Ben", "Bauer", true, true);
        addCandidate("0000004", "9a", "Dora", "Dietz", false, true, "w");
        mPlanServer = std::make_unique<data::DBPRUEFSCHUELER>();
        ASSERT_TRUE(mPlanServer->USED());
    }
    void TearDown() override
    {
        mPlanServer.reset();
        PlanFolder::TearDown();
    }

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

    void tick(QList<ListRow> &rows, const QString &barcode, bool on = true)
    {
        for (ListRow &r : rows)
            if (r.barcode.trimmed() == barcode)
                r.active = on;
    }

    std::unique_ptr<data::DBPRUEFSCHUELER> mPlanServer;
    data::SchemaServer &plan() { return *mPlanServer; }
};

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
        EXPECT_EQ(mayOpenCell(c.request), QByteArray(c.expected).isEmpty());
        EXPECT_EQ(shown(ui), QString::fromUtf8(c.expected));
    }
    addMember(1, "T1", "Lehrer, Eins");
    addMember(2, "T1", "Lehrer, Eins");
    addPlanRow("20260615_3_2_2", "0000004", "Dora", "Dietz");
    RecordingUserInterface ui;
    EXPECT_FALSE(mayOpenCell({true, 1, false, "20260615_3_1_1"}));
    EXPECT_EQ(shown(ui), "information|Mitglied doppelt|Ein Mitglied der Prüfungskommission hat zur gleichen Zeit bereits eine Prüfung!");
}

TEST_F(CellAssignment, TheListHoldsTheSubjectsCandidatesInClassOrderWithTheirTicks)
{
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
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::Yes;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"}));
}

TEST_F(CellAssignment, SameTimeQuestionYesMovesNoKeeps)
{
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
    rows = candidateList(cell(3, 1), plan());
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(planRows().size(), 2);
}

TEST_F(CellAssignment, ADeclinedMoveAsksNoSecondQuestion)
{
    addPlanRow("20260615_5_1_10", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_3_2_2", "0000002", "Ben", "Bauer");
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    tick(rows, "0000002");
    mUi.answers << UserInterface::Answer::No << UserInterface::Answer::Yes;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(planRows().size(), 2) << "the maths exam is kept";
    EXPECT_FALSE(rows[0].active);
}

TEST_F(CellAssignment, DoubleClickWritesOnceAndTakesOut)
{
    QList<ListRow> rows = candidateList(cell(3, 1), plan());
    ListRow &ben = rows[0];
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), ben));
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), ben)) << "still unticked in the list";
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000002"})) << "never a second row";

    rows = candidateList(cell(3, 1), plan());
    ASSERT_TRUE(rows[0].active);
    EXPECT_TRUE(toggleByDoubleClick(cell(3, 1), plan(), rows[0]));
    EXPECT_TRUE(planRows().isEmpty());

    ListRow ticked = rows[1];
    ticked.active = true;
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), ticked)) << "ticked without a row: nothing";
}

TEST_F(CellAssignment, ACandidateWithoutBarcodeCannotBePlanned)
{
    ListRow nobody{"Leer", "Lea", false, "       "};
    EXPECT_FALSE(mayTick(nobody));
    EXPECT_EQ(shown(mUi), "information|Hinweis|Lea Leer hat keinen Barcode und kann nicht eingeplant werden.");
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), nobody));
    QList<ListRow> rows{nobody};
    rows[0].active = true;
    saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(planRows().isEmpty());
}

TEST_F(CellAssignment, TheLaterSaveOfOneCellWins)
{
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
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    const PlanOutcome outcome = saveCell(cell(3, 1), plan(), rows);
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(planRows(), before) << "nothing deleted";
    EXPECT_FALSE(rows[0].active);

    tick(rows, "0000002");
    tick(rows, "0000001");
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    EXPECT_TRUE(saveCell(cell(3, 1), plan(), rows));
    EXPECT_EQ(planRows(), QStringList({"20260615_3_1_1 0000001", "20260615_3_2_2 0000002", "20260615_5_1_10 0000002"}));

    // The same by double click: nothing is written, the window stays open.
    mUi.answers << UserInterface::Answer::Yes << UserInterface::Answer::No;
    ListRow ben = rows[0];
    ben.active = false;
    EXPECT_FALSE(toggleByDoubleClick(cell(3, 1), plan(), ben));
    EXPECT_EQ(planRows().size(), 3);
}
