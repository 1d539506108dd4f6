/*
 * Checks the work table made from plan rows, candidates and exam days, then the spreadsheet export
 * of the plan grid and the day list. The in-memory tests pass a Plan to workTableRows, with 0 for
 * the list by name or a commission number, and compare the rows as flat text made by describe. The
 * folder tests write real tables into a temporary directory and open them again with a table
 * server. Workbooks go one step further: a Python script reads the finished file and returns its
 * cells as JSON.
 */
#include "examplan/worktable.h"

#include "examplan/planexport.h"
#include "domain/spreadsheetexport.h"
#include "planfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace examplan;

namespace {

// Takes date, slot, subject and commission from the key itself, so a test row cannot contradict
// its key. "20260616_2_2_2" gives 16 June 2026, slot 2, subject 2, commission 2; the parts are
// counted from 1.
PlanRow row(const QString &key, const QString &barcode, const QString &first, const QString &last)
{
    PlanRow r;
    r.key = key;
    r.barcode = barcode;
    r.firstName = first;
    r.surname = last;
    r.date = dateFromDigits(keyField(key, 1));
    r.slot = keyNumber(key, 2);
    r.subject = keyNumber(key, 3);
    r.commission = keyNumber(key, 4);
    return r;
}

Candidate candidate(const QString &barcode, const QString &klasse)
{
    Candidate c;
    c.barcode = barcode;
    c.className = klasse;
    return c;
}

// Joins eleven parts in a fixed order. An exam that is absent shows as empty key, date and time
// and commission 0, so a row without maths ends in "||||0".
QString describe(const WorkRow &w)
{
    return QStringList({w.klasse, w.barcode, w.surname, w.dKey, dateText(w.dDate), w.dTime,
                        QString::number(w.dCommission), w.mKey, dateText(w.mDate), w.mTime,
                        QString::number(w.mCommission)})
        .join(u'|');
}

QStringList describe(const QList<WorkRow> &rows)
{
    QStringList out;
    for (const WorkRow &w : rows)
        out << describe(w);
    return out;
}

// Runs the reading script on the workbook and parses what it prints. A timeout of 60 seconds or a
// non-zero exit code gives a test failure and an empty object, so the caller's check of the row
// count stops the test before it indexes into the rows.
QJsonObject readBack(const QString &path)
{
    // The environment variable lets a machine name another Python interpreter than the usual one.
    const QString python = qEnvironmentVariableIsSet("QVPRUEF_PYTHON") ? qEnvironmentVariable("QVPRUEF_PYTHON")
                                                                        : QStringLiteral("/usr/bin/python3");
    QProcess process;
    process.start(python, {QStringLiteral(QV_SOURCE_DIR "/tests/domain/shared/fixtures/read_xlsx.py"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        // ADD_FAILURE and not a fatal assertion, because those return without a value and this
        // function has to return one.
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

const QDate kMon(2026, 6, 15);
const QDate kTue(2026, 6, 16);

// The mix covers the cases of a merge: Ben has exams in both subjects, Cem only in subject 2, and
// Dora has a plan row but no candidate record, so her class stays empty. Her commission 10 also
// shows that 1 is compared as a number and not as the start of a text.
struct Plan {
    QList<PlanRow> rows{
        row("20260615_1_1_1", "0000001", "Anna", "Adler"),
        row("20260615_4_1_1", "0000002", "Ben", "Bauer"),
        row("20260616_2_2_2", "0000002", "Ben", "Bauer"),
        row("20260616_3_2_2", "0000003", "Cem", "Celik"),
        row("20260615_2_1_10", "0000004", "Dora", "Dietz"),
    };
    QList<Candidate> candidates{candidate("0000001", "9a"), candidate("0000002", "9b"), candidate("0000003", "9a'b")};
    // The breaks shift later slots. On Monday slot 4 would start at 08:00 plus 3 times 20 minutes,
    // which is 09:00 and the start of the break, so it moves to 09:15. On Tuesday slot 3 moves
    // from 11:00 to 11:10.
    QList<ExamDay> days{plantest::day("08:00", 20, 6, "09:00-09:15", "00:30-00:40", {}, kMon),
                        plantest::day("10:00", 30, 4, "11:00-11:10", {}, {}, kTue)};
};

} // namespace

TEST(WorkTable, ByNameMergesMathsIntoTheGermanRow)
{
    const Plan p;
    // Ben's two plan rows become one line. Celik has only a maths exam and follows the German
    // rows, although his plan row stands before that of Dietz.
    EXPECT_EQ(describe(workTableRows(0, p.rows, p.candidates, p.days)),
              QStringList({"9a|0000001|Adler|20260615_1_1_1|15.06.2026|08:00|1||||0",
                           "9b|0000002|Bauer|20260615_4_1_1|15.06.2026|09:15|1|20260616_2_2_2|16.06.2026|10:30|2",
                           "|0000004|Dietz|20260615_2_1_10|15.06.2026|08:20|10||||0",
                           "9a'b|0000003|Celik||||0|20260616_3_2_2|16.06.2026|11:10|2"}));
}

TEST(WorkTable, ByCommissionPutsMathsExamsInTheGermanColumnsAndAddsBreaks)
{
    const Plan p;
    // For a commission the exam is written into the German columns and repeated in the maths ones.
    // A break row uses PAUSE1 as barcode, carries its time range in the surname and has no key.
    EXPECT_EQ(describe(workTableRows(2, p.rows, p.candidates, p.days)),
              QStringList({"9b|0000002|Bauer|20260616_2_2_2|16.06.2026|10:30|2|20260616_2_2_2|16.06.2026|10:30|2",
                           "9a'b|0000003|Celik|20260616_3_2_2|16.06.2026|11:10|2|20260616_3_2_2|16.06.2026|11:10|2",
                           "|PAUSE1|11:00-11:10||16.06.2026|11:00|2||||0"}))
        << "breaks only on the commission's days";
    // Monday's second break starts at hour 00 and gives no row.
    EXPECT_EQ(describe(workTableRows(1, p.rows, p.candidates, p.days)).filter("PAUSE"),
              QStringList({"|PAUSE1|09:00-09:15||15.06.2026|09:00|1||||0"}));
    // A commission without exams has no exam day either, so not even break rows appear.
    EXPECT_TRUE(workTableRows(99, p.rows, p.candidates, p.days).isEmpty());
}

TEST(WorkTable, RowsOfAMissingDayGetUnknownTimes)
{
    const Plan p;
    const QList<WorkRow> rows = workTableRows(0, {row("20260701_1_1_1", "0000009", "Xaver", "Xu")}, {}, p.days);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].dTime, "??");
    EXPECT_EQ(rows[0].klasse, QString());
}

TEST(WorkTable, ClassFilterIsExactAndOrderIsGerman)
{
    const Plan p;
    const QList<WorkRow> all = workTableRows(1, p.rows, p.candidates, p.days);
    EXPECT_EQ(filterByClass(all, "ALLE").size(), all.size());
    // The break row of commission 1 has an empty class and so drops out of a class list.
    EXPECT_EQ(filterByClass(all, "9a").size(), 1);
    EXPECT_EQ(filterByClass(all, "9a").first().barcode, "0000001");
    const QList<WorkRow> named = workTableRows(0, p.rows, p.candidates, p.days);
    EXPECT_EQ(filterByClass(named, "9a'b").size(), 1) << "an apostrophe is just a character";
    EXPECT_TRUE(filterByClass(named, "9a' OR '1'='1").isEmpty());
    // A class must match as a whole: "9" is the start of "9a" and "9b" but finds neither.
    EXPECT_EQ(filterByClass(all, "9").size(), 0);
    QStringList order;
    // With "2" the rows come by class: the empty class first, then "9a" before "9a'b", because the
    // shorter text is its beginning, and "9b" last.
    for (const WorkRow &w : sortedForList(named, "2"))
        order << w.klasse + u'/' + w.surname;
    EXPECT_EQ(order, QStringList({"/Dietz", "9a/Adler", "9a'b/Celik", "9b/Bauer"}));
}

class WorkTableFiles : public plantest::PlanFolder {};

TEST_F(WorkTableFiles, TheTableIsWrittenWithTheSchemaLayoutAndReadBack)
{
    const Plan p;
    QTemporaryDir machine;
    ASSERT_TRUE(writeWorkTable(machine.path(), workTableRows(2, p.rows, p.candidates, p.days)));
    data::DBPRUEFTMPSCHUELER_VO table(machine.filePath("PruefTmpSchueler.dbf"));
    ASSERT_TRUE(table.USED());
    EXPECT_EQ(table.DBSTRUCT(), data::pruefTmpSchuelerSchema().structure());
    // Two exams of commission 2 and the one break of its day.
    EXPECT_EQ(table.RECCOUNT(), 3u);
    table.GOTO(3);
    EXPECT_EQ(table.value("BARCODE").toString().trimmed(), "PAUSE1");
    EXPECT_EQ(table.value("D_DATUM").toDate(), kTue);
    EXPECT_EQ(table.value("D_PRKOMM").toInt(), 2);
    // The first server lets go of the file before the next build writes to the same name.
    table.CLOSE();
    // A second build replaces the first.
    ASSERT_TRUE(writeWorkTable(machine.path(), {}));
    // An empty list still gives a table that opens, with no records left over from the first
    // build.
    data::DBPRUEFTMPSCHUELER_VO again(machine.filePath("PruefTmpSchueler.dbf"));
    EXPECT_EQ(again.RECCOUNT(), 0u);
}

// ---- spreadsheet export -----------------------------------------------------------

TEST(PlanExport, FieldNamesAreValidAndUnique)
{
    // The second argument holds the names already taken. A dBASE field name has at most ten
    // characters, so "Mathematik B" ends as MATHEMATIK, and a name in use gets a 2 at its end.
    // Umlauts are spelled out, and dot and blank both become underscores. A name may not start
    // with a digit, so "1. Kom." becomes F1__KOM_, and an empty name becomes F.
    EXPECT_EQ(exportFieldName("Deutsch A", {}), "DEUTSCH_A");
    EXPECT_EQ(exportFieldName("Deutsch A Raum 5", {}), "DEUTSCH_A");
    EXPECT_EQ(exportFieldName("Deutsch A Raum 6", {"DEUTSCH_A"}), "DEUTSCH_A2");
    EXPECT_EQ(exportFieldName("Mathematik B", {}), "MATHEMATIK");
    EXPECT_EQ(exportFieldName("Prüfung", {}), "PRUEFUNG");
    EXPECT_EQ(exportFieldName("", {}), "F");
    EXPECT_EQ(exportFieldName("1. Kom.", {}), "F1__KOM_");
    EXPECT_EQ(exportFieldName("Zeit", {"ZEIT"}), "ZEIT2");
}

TEST_F(WorkTableFiles, ThePlanExportKeepsNamesBreaksAndTypes)
{
    // Slot 1 fills 08:00 to 08:20, the break follows at once, and slot 2 starts at 08:30. With the
    // heading, three slots and the break the sheet has five rows.
    addDay(plantest::day("08:00", 20, 3, "08:20-08:30", {}, {}, kMon));
    // Two commissions with the same name force the second column to take another field name.
    addCommission(1, kGerman, "Deutsch A", "20260615;");
    addCommission(2, kGerman, "Deutsch A", "20260615;");
    // Three candidates share one key and so one cell, which must hold the three names on separate
    // lines.
    addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
    addPlanRow("20260615_1_1_1", "0000002", "Ben", "Bauer");
    addPlanRow("20260615_1_1_1", "0000003", "Cem", "Celik");
    const PlanTable table = buildPlanTable(kMon, kGerman);
    const ExportTable plan = planExport(table, readPlanRows());
    ASSERT_EQ(plan.fields.size(), 3);
    EXPECT_EQ(plan.fields[1].name, "DEUTSCH_A");
    EXPECT_EQ(plan.fields[2].name, "DEUTSCH_A2");
    EXPECT_EQ(plan.fields[1].width, 320);
    QTemporaryDir machine;
    ASSERT_TRUE(writeExportTable(machine.path(), plan));
    dbf::DBSERVER server(machine.filePath("dbEXP.dbf"), true, true);
    ASSERT_TRUE(server.USED());
    const QString book = machine.filePath("plan.xlsx");
    ASSERT_TRUE(domain::writeExportWorkbook(server, book));
    const QJsonArray rows = readBack(book).value("rows").toArray();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"ZEIT", "DEUTSCH_A", "DEUTSCH_A2"}));
    EXPECT_EQ(rows[1].toArray()[0].toString(), "08:00");
    EXPECT_EQ(rows[1].toArray()[1].toString().split(u'\n'),
              QStringList({"Anna Adler", "Ben Bauer", "Cem Celik"}));
    EXPECT_EQ(rows[2].toArray(), (QJsonArray{"08:20", "Pause", "Pause"}));
    EXPECT_EQ(rows[3].toArray()[0].toString(), "08:30");

    // The day list goes through the same dbEXP.dbf and the same workbook path as the grid, so rows
    // left from the grid would show in the count of two: a heading and one day.
    const ExportTable days = daysExport(readDays());
    ASSERT_TRUE(writeExportTable(machine.path(), days));
    dbf::DBSERVER dayServer(machine.filePath("dbEXP.dbf"), true, true);
    ASSERT_TRUE(domain::writeExportWorkbook(dayServer, book));
    const QJsonArray dayRows = readBack(book).value("rows").toArray();
    ASSERT_EQ(dayRows.size(), 2);
    EXPECT_EQ(dayRows[0].toArray()[0].toString(), "DATUM");
    EXPECT_EQ(dayRows[1].toArray()[0].toString(), "15.06.2026");
    EXPECT_EQ(dayRows[1].toArray()[2].toDouble(), 20.0) << "numbers stay numbers";
    EXPECT_EQ(dayRows[1].toArray()[4].toString(), "08:20-08:30");
}

TEST_F(WorkTableFiles, TheExportAsksAndRefusesAnEmptyGrid)
{
    // The answer is queued before the call that asks for it. After No the question is the sole
    // message, which shows that the empty grid is reported only once the user has agreed.
    mUi.answers << UserInterface::Answer::No;
    EXPECT_FALSE(runExport(daysExport({})));
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, kMsgExportQuestion);
    mUi.answers << UserInterface::Answer::Yes;
    EXPECT_FALSE(runExport(daysExport({})));
    EXPECT_EQ(mUi.messages.last().text, kMsgExportEmpty);
}
