// The oral exam plan of a school of 300 candidates: six commissions (three
// per subject) over five days of twelve slots, every candidate with the
// German oral exam and half of them with the maths one too.
//  - the automatic run of both subjects, from reading the tables to writing
//    the plan (under 1 s),
//  - one day's plan table with the names of every cell, as a rebuild of the
//    plan grid reads them (under 50 ms),
//  - the work table of the list by name (under 0.5 s).
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "examplan/autoassign.h"
#include "examplan/plantable.h"
#include "examplan/worktable.h"
#include "platform/dbf/tablefile.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

// Times three operations on one shared oral exam plan. school() fills the tables in a temporary
// folder on its first call, and each benchmark calls it before its loop, so they all work on the
// same data. Whatever one automatic run writes is still in the tables for the next round and the
// next benchmark. The grid and work table benchmarks therefore run the assignment themselves
// before timing, so that they also have a plan when run alone.
const QDate kFirst(2026, 6, 15);

QString school()
{
    // Static, because the benchmark library may call a benchmark function several times while it
    // settles the number of iterations. The folder lasts until the program ends, when
    // QTemporaryDir removes it.
    static std::unique_ptr<QTemporaryDir> dir;
    if (dir)
        return dir->path() + u'/';
    dir = std::make_unique<QTemporaryDir>();
    const QString folder = dir->path() + u'/';
    // Set before any table object is made: the classes below are constructed without a path, so
    // the folder has to reach them through the globals. The path ends in a slash.
    SETGLOBAL(QStringLiteral("CDATPFAD"), folder);
    SETGLOBAL(QStringLiteral("CINIPFAD"), folder);
    for (const data::TableSchema *schema : data::allSchemas())
        dbf::TableFile::create(dir->filePath(schema->openedName), schema->structure());
    {
        // The enclosing block ends the life of this table object before the next tables are
        // filled.
        data::DBPRUEFTAGE days;
        for (int d = 0; d < 5; ++d) {
            if (!days.APPEND())
                throw std::runtime_error("APPEND refused");
            days.setValue("DATUM", kFirst.addDays(d));
            days.setValue("START_ZEIT", "08:00");
            // Six slots of 20 minutes from 08:00 end at 10:00, just where the break begins, so no
            // slot is cut by it.
            days.setValue("DAUER_MIN", 20);
            days.setValue("ANZ_SLOTS", 12);
            days.setValue("PAUSE1", "10:00-10:20");
        }
    }
    {
        QString all;
        // Every commission gets the same string with all five days, which gives each subject 5 *
        // 12 * 3 = 180 commission slots.
        for (int d = 0; d < 5; ++d)
            all += examplan::dayEntry(kFirst.addDays(d));
        data::DBPRUEFKOMMISSION commissions;
        data::DBPRUEFKOMMLEHRER members;
        for (int k = 1; k <= 6; ++k) {
            if (!commissions.APPEND())
                throw std::runtime_error("APPEND refused");
            commissions.setValue("PRKOM", k);
            commissions.setValue("FACH", k <= 3 ? 1 : 2);
            commissions.setValue("BEZEICH", QStringLiteral("Kommission %1").arg(k));
            commissions.setValue("TAGE", all);
            for (int m = 0; m < 3; ++m) {
                if (!members.APPEND())
                    throw std::runtime_error("APPEND refused");
                members.setValue("PRKOM", k);
                // k * 3 + m is different for every member: commission 1 has 3 to 5, commission 6
                // has 18 to 20. No teacher sits in two commissions, and the first barcode is
                // L000003.
                members.setValue("BARCODE", QStringLiteral("L%1").arg(k * 3 + m, 6, 10, QLatin1Char('0')));
                members.setValue("LEHRER", QStringLiteral("Lehrer %1").arg(k * 3 + m));
            }
        }
    }
    {
        data::DBQVPW_HS candidates;
        for (int n = 1; n <= 300; ++n) {
            if (!candidates.APPEND())
                throw std::runtime_error("APPEND refused");
            candidates.setValue("BARCODE", QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')));
            // n % 5 spreads the candidates evenly over 9a to 9e, 60 in each; n = 1 goes to 9b and
            // n = 5 to 9a.
            candidates.setValue("KLASSE", QStringLiteral("9%1").arg(QChar(u'a' + n % 5)));
            candidates.setValue("ZUNAME_S", QStringLiteral("Nachname%1").arg(n));
            candidates.setValue("VORNAME_S", QStringLiteral("Vorname%1").arg(n));
            candidates.setValue("PDEU", true);
            // Even numbers only, so 150 of the 300 also take maths and have to fit into both
            // plans.
            candidates.setValue("PMAT", n % 2 == 0);
        }
    }
    return folder;
}

void BM_AutomaticRunOfBothSubjects(benchmark::State &state)
{
    school();
    for (auto _ : state) {
        // German runs first, so the maths run meets tables that already hold the German plan.
        auto german = examplan::runAutomaticAssignment(examplan::kGerman, 2);
        auto maths = examplan::runAutomaticAssignment(examplan::kMaths, 2);
        benchmark::DoNotOptimize(german);
        benchmark::DoNotOptimize(maths);
    }
}
BENCHMARK(BM_AutomaticRunOfBothSubjects)->Unit(benchmark::kMillisecond);

void BM_OneDaysPlanGrid(benchmark::State &state)
{
    school();
    examplan::runAutomaticAssignment(examplan::kGerman, 2);
    for (auto _ : state) {
        const examplan::PlanTable table = examplan::buildPlanTable(kFirst, examplan::kGerman);
        // The rows are read once per round and shared by all cells, so the lookup of names does
        // not go back to the table for each key.
        const QList<examplan::PlanRow> rows = examplan::readPlanRows();
        int names = 0;
        for (const QStringList &keys : table.keys)
            for (const QString &key : keys)
                names += int(examplan::cellNames(key, rows).size());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_OneDaysPlanGrid)->Unit(benchmark::kMillisecond);

void BM_WorkTableByName(benchmark::State &state)
{
    const QString folder = school();
    examplan::runAutomaticAssignment(examplan::kGerman, 2);
    examplan::runAutomaticAssignment(examplan::kMaths, 2);
    for (auto _ : state) {
        // Preparing the rows and writing the table are timed together; the assignment above stays
        // outside the loop.
        const QList<examplan::WorkRow> rows = examplan::prepareWorkRows(0);
        examplan::writeWorkTable(folder, rows);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_WorkTableByName)->Unit(benchmark::kMillisecond);

} // namespace
