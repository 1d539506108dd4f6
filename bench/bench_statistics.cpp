// Speed of the three statistics over a candidates file of 10,000 records:
// the exam statistics per class, the state statistics rows (with the table
// ASDBW_Meld.dbf written) and the weighted averages (with SCHNITT_2 kept).
// Each iteration reads the fields it needs on its own cursor and computes;
// the counter records_per_s gives the throughput. Every weighted run
// changes the weights, so it writes most SCHNITT_2 values.
#include "candidatestable.h"

#include "data/classlist.h"
#include "print/candidatefields.h"
#include "print/examstatistics.h"
#include "print/statereport.h"
#include "print/weightedaverages.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

constexpr int kRecords = 10000;

struct Folder {
    QTemporaryDir dir;
    QString path;
    Folder()
    {
        path = dir.path() + QLatin1Char('/');
        const QString file = benchdata::createCandidates(dir.path(), kRecords);
        dbf::DBSERVER server(file);
        const char *marks[] = {"1", "2", "3", "4", "5", "---", ""};
        int i = 0;
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1), ++i) {
            server.FIELDPUT(QStringLiteral("HDEUTSCH"), QString::fromLatin1(marks[i % 7]));
            server.FIELDPUT(QStringLiteral("HMATHE"), QString::fromLatin1(marks[(i / 7) % 7]));
            server.FIELDPUT(QStringLiteral("HENGLISCH"), QString::fromLatin1(marks[(i / 3) % 7]));
            server.FIELDPUT(QStringLiteral("HSPO"), QString::fromLatin1(marks[(i / 5) % 7]));
            server.FIELDPUT(QStringLiteral("DEUD"), 1.0 + (i % 5));
            server.FIELDPUT(QStringLiteral("MATD"), 1.0 + (i % 4));
            server.FIELDPUT(QStringLiteral("PROD"), i % 3 ? 2.0 : 0.0);
        }
        server.CLOSE();
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

void finish(benchmark::State &state)
{
    state.counters["records_per_s"] =
        benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

void ExamStatistics(benchmark::State &state)
{
    const QString path = folder().path;
    for (auto _ : state) {
        const auto classes = data::readClassList(path);
        const auto records = print::readCandidateFields(path, QStringLiteral("KLASSE"), print::examStatisticsFields());
        const auto s = print::computeExamStatistics(*records, *classes);
        benchmark::DoNotOptimize(s.gesamtzahl);
    }
    finish(state);
}

void StateReport(benchmark::State &state)
{
    const QString path = folder().path;
    bool written = false;
    for (auto _ : state) {
        const auto records = print::readCandidateFields(path, QString(), print::stateReportFields());
        const auto rows = print::computeStateReport(*records);
        // Counts of several thousand do not fit the table: it is refused
        // after the check, which is what a school of this size gets.
        written = print::writeAsdTable(path, rows).written;
        benchmark::DoNotOptimize(rows.size());
    }
    finish(state);
    state.counters["table_written"] = written ? 1 : 0;
}

void WeightedAverages(benchmark::State &state)
{
    const QString path = folder().path;
    print::Weights weights{};
    weights[2] = 2;   // Deutsch
    weights[4] = 2;   // Mathematik
    weights[3] = 1;   // Englisch
    weights[14] = 1;  // Sport
    int run = 0;
    for (auto _ : state) {
        // Each run changes the sport weight, so most averages change and are
        // written: the worst case.
        weights[14] = 1 + 2 * (run++ % 2);
        QStringList fields = print::weightedFields();
        fields << QStringLiteral("ZUNAME_S") << QStringLiteral("VORNAME_S") << QStringLiteral("KLASSE");
        const auto records = print::readCandidateFields(path, QString(), fields);
        print::writeWeightedAverages(path, *records, weights);
        const auto order = print::weightedOrder(*records, weights);
        benchmark::DoNotOptimize(order.size());
    }
    finish(state);
}

void WeightedAveragesSecondRun(benchmark::State &state)
{
    const QString path = folder().path;
    print::Weights weights{};
    weights[2] = 2;   // Deutsch
    weights[4] = 2;   // Mathematik
    weights[3] = 1;   // Englisch
    weights[14] = 1;  // Sport
    // The runs after this first one change nothing.
    print::writeWeightedAverages(path, *print::readCandidateFields(path, QString(), print::weightedFields()), weights);
    for (auto _ : state) {
        QStringList fields = print::weightedFields();
        fields << QStringLiteral("ZUNAME_S") << QStringLiteral("VORNAME_S") << QStringLiteral("KLASSE");
        const auto records = print::readCandidateFields(path, QString(), fields);
        print::writeWeightedAverages(path, *records, weights);
        const auto order = print::weightedOrder(*records, weights);
        benchmark::DoNotOptimize(order.size());
    }
    finish(state);
}

} // namespace

BENCHMARK(ExamStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(StateReport)->Unit(benchmark::kMillisecond);
BENCHMARK(WeightedAverages)->Unit(benchmark::kMillisecond);
BENCHMARK(WeightedAveragesSecondRun)->Unit(benchmark::kMillisecond);
