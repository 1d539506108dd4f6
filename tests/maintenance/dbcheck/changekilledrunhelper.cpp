// change_killed_run_helper <operation> <data folder> <work folder>: runs one
// change of several records as the program's windows call it, every question
// answered Yes. Preloaded with killbeforecall.cpp it dies with SIGKILL before
// a chosen file-changing call, or stops there until it is killed.
//
//   prepare                  the data folder of the tests: every table, a small
//                            oral exam plan, eight candidates of two classes, the
//                            class definitions and the barcode counter; the CSV
//                            file and the ASV-BW workbook in the work folder
//   plan-move                Anna moves into slot 3 of commission 2
//   plan-delete-commission   commission 1 with its exams and member
//   plan-delete-day          the exam day with all its exams
//   plan-auto                the automatic assignment of the German exams
//   killklasse               "Klasse löschen" of class 9a
//   datenloeschen            "Daten löschen" in the master-data window
//   csv-add, csv-replace     the CSV import of ten candidates
//   asv-add, asv-replace     the ASV-BW import of ten candidates
//   restart                  the start's step that takes back changes cut short
//
// Exit code 0 when the operation succeeded.
#include "app/classmaintenance.h"
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "examplan/autoassign.h"
#include "examplan/cellassignment.h"
#include "examplan/planstore.h"
#include "examplan/slottimes.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "masterdata/classdata.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/userinterface.h"
#include "transfer/asvimport.h"
#include "transfer/csvimport.h"
#include "transfer/transferdisplays.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The one exam day of the test data. The day record, the commissions' TAGE entry, the plan rows
// and moveAnna all use this constant, because the plan keys are built from the date and a cell
// with another date would get another key.
const QDate kDay(2026, 6, 15);

// Stands in for the program's windows so that an operation runs through without anybody at the
// screen. Warnings and errors go to stderr, where they explain a non-zero exit code; information,
// status and progress are dropped.
class YesUi : public UserInterface {
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void error(const QString &, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    Answer question(const QString &, const QString &, Answer) override { return Answer::Yes; }
    Answer questionWithCancel(const QString &, const QString &, Answer) override { return Answer::Yes; }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
};

// Answers the import's file dialog with a path set beforehand. main fills in the file before it
// starts a CSV or ASV-BW import; for the other operations it stays empty.
class ChosenFile : public transfer::TransferDisplays {
public:
    void showHint(const QString &) override {}
    int choosePathSource(const QString &) override { return 1; }
    QString chooseFolder() override { return QString(); }
    QString chooseFile(const QString &, const QStringList &, const QString &) override { return file; }
    QString file;
};

// Builds the start state step by step and returns false at the first step that fails, leaving what
// was written so far. Each table object lives in a block of its own, so it is gone before the next
// step begins. Most of them are given no path here, so main must have set CDATPFAD first.
bool prepare(const QString &data, const QString &work)
{
    // Every registered table is created, also those that get no records below.
    for (const data::TableSchema *schema : data::allSchemas()) {
        if (dbf::TableFile::create(QDir(data).filePath(schema->openedName), schema->structure()).failed())
            return false;
    }
    {
        data::DBPRUEFTAGE days;
        if (!days.APPEND())
            return false;
        examplan::ExamDay day;
        day.date = kDay;
        day.startTime = QStringLiteral("08:00");
        day.slotMinutes = 20;
        day.slotCount = 6;
        days.setValue(QStringLiteral("DATUM"), kDay);
        examplan::writeDayRecord(days, day);
    }
    {
        data::DBPRUEFKOMMISSION commissions;
        data::DBPRUEFKOMMLEHRER members;
        const char *names[] = {"Deutsch A", "Deutsch B", "Mathe A"};
        // Each pass writes a commission and its one member under the same PRKOM. Numbers 1 and 2
        // examine German and 3 maths, so a German exam has a second commission to move to.
        for (int k = 1; k <= 3; ++k) {
            if (!commissions.APPEND() || !members.APPEND())
                return false;
            commissions.setValue(QStringLiteral("PRKOM"), k);
            commissions.setValue(QStringLiteral("FACH"), k < 3 ? examplan::kGerman : examplan::kMaths);
            commissions.setValue(QStringLiteral("BEZEICH"), QString::fromLatin1(names[k - 1]));
            commissions.setValue(QStringLiteral("TAGE"), examplan::dayEntry(kDay));
            members.setValue(QStringLiteral("PRKOM"), k);
            // Padded to six digits: k = 1 gives L000001.
            members.setValue(QStringLiteral("BARCODE"), QStringLiteral("L%1").arg(k, 6, 10, QLatin1Char('0')));
            members.setValue(QStringLiteral("LEHRER"), QStringLiteral("Lehrer, Nummer %1").arg(k));
        }
    }
    const QStringList firstNames = {"Anna", "Ben", "Cem", "Dana", "Emil", "Fatma", "Gül", "Hans"};
    {
        data::DBQVPW_HS candidates;
        // Candidates 1 to 4 are in 9a and 5 to 8 in 9b, with barcodes 0000001 to 0000008. Deleting
        // class 9a therefore has records to remove and others to leave alone.
        for (int n = 1; n <= 8; ++n) {
            if (!candidates.APPEND())
                return false;
            candidates.setValue(QStringLiteral("BARCODE"), QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')));
            candidates.setValue(QStringLiteral("KLASSE"), n <= 4 ? QStringLiteral("9a") : QStringLiteral("9b"));
            candidates.setValue(QStringLiteral("VORNAME_S"), firstNames[n - 1]);
            candidates.setValue(QStringLiteral("ZUNAME_S"), QStringLiteral("Nachname%1").arg(n));
            // The line break inside the text makes the remark a value of two lines.
            candidates.setValue(QStringLiteral("BEMERKZEIL"), QStringLiteral("Bemerkung %1\r\nzweite Zeile").arg(n));
            candidates.setValue(QStringLiteral("PDEU"), true);
            // Only Anna takes maths as well, which matches the fifth plan row below.
            candidates.setValue(QStringLiteral("PMAT"), n == 1);
        }
    }
    {
        data::DBPRUEFSCHUELER plan;
        // Rows 1 to 4 put the four candidates of 9a into slots 1 to 4 of commission 1 for German.
        // Row 5 is Anna again: n == 5 gives barcode 0000001, slot 2, maths, commission 3.
        // Candidates 5 to 8 get no row, although PDEU is set for them too.
        for (int n = 1; n <= 5; ++n) {
            examplan::PlanRow row;
            row.barcode = QStringLiteral("%1").arg(n == 5 ? 1 : n, 7, 10, QLatin1Char('0'));
            row.firstName = firstNames[n == 5 ? 0 : n - 1];
            row.surname = QStringLiteral("Nachname%1").arg(n == 5 ? 1 : n);
            row.date = kDay;
            row.slot = n == 5 ? 2 : n;
            row.subject = n == 5 ? examplan::kMaths : examplan::kGerman;
            row.commission = n == 5 ? 3 : 1;
            // Derived from the values set just above, so it has to come after them.
            row.key = examplan::planKey(kDay, row.slot, row.subject, row.commission);
            if (!examplan::appendPlanRow(plan, row))
                return false;
        }
    }
    {
        data::DBKLASSEN classes;
        int id = 100;
        // The ids are 101, 102 and 103, since id is raised before it is stored. No prepared
        // candidate is in 9c; the ten of the CSV file are.
        for (const char *name : {"9a", "9b", "9c"}) {
            if (!classes.APPEND())
                return false;
            classes.setValue(QStringLiteral("KLASSE"), QString::fromLatin1(name));
            classes.setValue(QStringLiteral("ID_KLASSE"), ++id);
        }
        dbf::DBSERVER counter(QDir(data).filePath(data::barcodeSchema().openedName));
        if (!counter.APPEND())
            return false;
        // Starts above the barcodes 1 to 8 handed out by hand above.
        counter.FIELDPUT(QStringLiteral("BARNR"), 100);
    }
    QByteArray csv = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n";
    for (int i = 1; i <= 10; ++i)
        csv += "9c;Eingelesen" + QByteArray::number(i) + ";Vorname;" + (i % 2 ? "w" : "m") + ";a@example.org\r\n";
    QFile file(QDir(work).filePath(QStringLiteral("liste.csv")));
    // A short write counts as a failure too, so an incomplete list is not taken for a prepared
    // one.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return false;
    file.close();
    // libxlsxwriter puts the file together only in workbook_close, so nothing can be read from it
    // before the end of this function.
    lxw_workbook *wb = workbook_new(QFile::encodeName(QDir(work).filePath(QStringLiteral("export.xlsx"))).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *headings[] = {"Klasse", "Familienname", "Rufname", "Geburtsdatum", "Geschlecht", "1. Fremdsprache"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c], nullptr);
    // Row 0 holds the headings, so the data starts at row 1. Odd rows go to 9a and even ones to
    // 9b, five each.
    for (int r = 1; r <= 10; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, r % 2 ? "9a" : "9b", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QByteArray("Aus-ASV" + QByteArray::number(r)).constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "Vorname", nullptr);
        // Written as a bare number without a cell format, 39001 in the first data row to 39010 in
        // the last.
        worksheet_write_number(ws, lxw_row_t(r), 3, 39000 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 4, r % 2 ? "W" : "M", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, "E", nullptr);
    }
    // Writes the workbook and frees it; a failure to write shows up only here, and so decides the
    // result.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Fills the cell as the plan window would: it fetches the candidates for the cell, marks Anna
// alone and saves. Before this her German exam is in slot 1 of commission 1, and commission 2 has
// no exams.
bool moveAnna()
{
    data::DBPRUEFSCHUELER plan;
    examplan::CellContext cell;
    cell.date = kDay;
    cell.slot = 3;
    cell.commission = 2;
    cell.subject = examplan::kGerman;
    cell.key = examplan::planKey(cell.date, cell.slot, cell.subject, cell.commission);
    QList<examplan::ListRow> rows = examplan::candidateList(cell, plan);
    // Every row is set, not just Anna's, so any mark that came with the list is overwritten. The
    // barcode is trimmed because a table field may be padded with blanks.
    for (examplan::ListRow &row : rows)
        row.active = row.barcode.trimmed() == QLatin1String("0000001");
    return examplan::saveCell(cell, plan, rows).done;
}

} // namespace

// Exit code 2 means a wrong number of arguments or an unknown operation, 1 an operation that
// failed. The count of 4 includes the program's own name.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString op = args[1];
    const QString data = args[2];
    const QString work = args[3];
    // The folders must be known before the first table object is created, so they are set ahead of
    // every operation.
    SETGLOBAL(QStringLiteral("CDATPFAD"), data + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("CINIPFAD"), work + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
    // Like displays below, it is a local of main and so outlives every operation that uses it
    // through the installed pointer.
    YesUi ui;
    UserInterface::install(&ui);
    ChosenFile displays;
    transfer::TransferDisplays::install(&displays);
    const QString candidates = QDir(data).filePath(data::qvpwHsSchema().openedName);

    if (op == QLatin1String("prepare"))
        return prepare(data, work) ? 0 : 1;
    // Reports failure the other way round from the rest: the flag is set when something went
    // wrong.
    if (op == QLatin1String("restart"))
        return dbcheck::settleCutShortChanges(data).failed ? 1 : 0;
    if (op == QLatin1String("plan-move"))
        return moveAnna() ? 0 : 1;
    // Commission 1 is the one that holds the four German exams of the prepared plan.
    if (op == QLatin1String("plan-delete-commission"))
        return examplan::deleteCommission(1).done ? 0 : 1;
    if (op == QLatin1String("plan-delete-day"))
        return examplan::removeDay(1).done ? 0 : 1;
    if (op == QLatin1String("plan-auto"))
        return examplan::runAutomaticAssignment(examplan::kGerman, 1).result ? 0 : 1;
    if (op == QLatin1String("killklasse"))
        return classmaintenance::KILLKLASSE(data, QStringLiteral("9a")) ? 0 : 1;
    if (op == QLatin1String("datenloeschen")) {
        dbf::DBSERVER server(candidates);
        // CLOSE is reached only after a successful deletion, and its own failure also gives exit
        // code 1.
        return masterdata::DATENLOESCHEN(server) && server.CLOSE() ? 0 : 1;
    }
    if (op == QLatin1String("csv-add") || op == QLatin1String("csv-replace")) {
        displays.file = QDir(work).filePath(QStringLiteral("liste.csv"));
        dbf::DBSERVER server(candidates);
        // The ending of the operation's name picks the mode: csv-replace passes true, csv-add
        // false.
        const transfer::ImportOutcome outcome =
            transfer::csvCandidateRun(server, op.endsWith(QLatin1String("replace")), data);
        // Any outcome other than Imported counts as failed, and the table is then not closed
        // explicitly.
        return outcome.kind == transfer::ImportOutcome::Kind::Imported && server.CLOSE() ? 0 : 1;
    }
    if (op == QLatin1String("asv-add") || op == QLatin1String("asv-replace")) {
        displays.file = QDir(work).filePath(QStringLiteral("export.xlsx"));
        // Unlike the CSV import, this one is handed folders rather than an open candidates table.
        transfer::ASVSHELLMETHODS asv({data + QLatin1Char('/'), work, QStringLiteral(QV_SOURCE_DIR "/resources/")});
        const transfer::ImportOutcome outcome = asv.ASV_START(QStringLiteral("HS"), op.endsWith(QLatin1String("replace")));
        return outcome.kind == transfer::ImportOutcome::Kind::Imported ? 0 : 1;
    }
    return 2;
}
