// The database check on the candidates file with its eleven tags: the
// comparison of every tag with the keys computed from the records (at 5,000
// and 100,000 candidates) and the whole check of the file as the start-up
// runs it (at 5,000 candidates, where it must stay under half a second).
#include "candidatestable.h"

#include "base/globalstore.h"
#include "maintenance/dbcheck/cdxindexservice.h"
#include "maintenance/dbcheck/dbcheck.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// One candidates file per size, made once for the whole run.
const QString &candidatesFolder(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        benchdata::createCandidates(dir->path(), count);
    }
    static QString path;
    path = dir->path();
    return path;
}

void BM_CompareIndexWithTable(benchmark::State &state)
{
    const QString table = benchdata::candidatesPath(candidatesFolder(int(state.range(0))));
    dbcheck::CdxIndexService service;
    for (auto _ : state) {
        const dbf::Status found = service.compareWithTable(table);
        if (found.failed())
            state.SkipWithError(qPrintable(found.error().message));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompareIndexWithTable)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StartupCheckOfTheCandidatesFile(benchmark::State &state)
{
    const QString folder = candidatesFolder(int(state.range(0)));
    SETGLOBAL(QStringLiteral("CDATPFAD"), folder + QLatin1Char('/'));
    for (auto _ : state) {
        const dbcheck::CheckReport report =
            dbcheck::DBCHECK(benchdata::candidatesPath(folder), QStringLiteral("DBQVPW_HS"));
        if (report.changed() || report.failed)
            state.SkipWithError("the check changed the candidates file");
    }
}
BENCHMARK(BM_StartupCheckOfTheCandidatesFile)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
