// Speed of the result calculation: the full sequence (exam performances,
// final marks, average with mark words, pass/fail) on 10,000 candidates held
// in memory, and on 10,000 records of a candidates file (read, compute,
// write back).
#include "domain/candidatefile.h"
#include "domain/resultcalculation.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kCandidates = 10000;

// Fills a candidate with marks that vary from candidate to candidate, so
// that every branch of the rules is taken by some of them.
template <class Put>
void fillCandidate(int i, Put put)
{
    const char *yearMarks[] = {"RELJ", "DEUJ", "ENGJ", "MATJ", "GES", "GEO", "GK", "WBS", "PHY", "CH",
                               "BIO", "MUS", "BK", "SPO", "TE", "AES", "WPF_SPORT", "FRZ", "INF"};
    const char *examMarks[] = {"DEUS", "DEUM", "ENGS", "DEZ_ENGL", "MATS", "MATM", "TE_PRAKT", "AES_PRAKT",
                               "SPO_PRAKT"};
    unsigned seed = 2166136261u ^ unsigned(i);
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const char *field : yearMarks)
        put(field, QVariant(next() % 23 == 0 ? 0.0 : 1.0 + (next() % 51) / 10.0));
    for (const char *field : examMarks)
        put(field, QVariant(1.0 + (next() % 51) / 10.0));
    const double profiles[] = {9793, 210001, 26585, 210002, 9211, 0};
    put("PROFIL_ID", QVariant(profiles[next() % 6]));
    put("PDEU", QVariant(next() % 3 == 0));
    put("PMAT", QVariant(next() % 3 == 0));
    put("KEIN_SPO", QVariant(next() % 11 == 0));
    put("MIT_INF", QVariant(next() % 4 == 0));
    put("RUECKTRITT", QVariant(next() % 97 == 0));
    put("SCHULART", QVariant(QStringLiteral("7")));
}

void BM_ResultSequenceInMemory(benchmark::State &state)
{
    std::vector<domain::MemoryCandidateRecord> candidates(kCandidates);
    for (int i = 0; i < kCandidates; ++i)
        fillCandidate(i, [&](const char *field, const QVariant &v) { candidates[size_t(i)].put(QLatin1String(field), v); });
    domain::MemoryIniValues settings;
    for (auto _ : state) {
        for (domain::MemoryCandidateRecord &candidate : candidates)
            benchmark::DoNotOptimize(domain::runResultCalculation(candidate, settings, true));
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_ResultSequenceInMemory)->Unit(benchmark::kMillisecond);

void BM_ResultSequenceOnFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString prepared = dir.filePath(QStringLiteral("prepared.dbf"));
    const QString file = dir.filePath(QStringLiteral("QVPW_HS.DBF"));
    if (dbf::TableFile::create(prepared, data::qvpwHsSchema().structure())) {
        state.SkipWithError("cannot create the candidates file");
        return;
    }
    {
        dbf::DBSERVER server(prepared, false);
        for (int i = 0; i < kCandidates; ++i) {
            server.APPEND();
            fillCandidate(i, [&](const char *field, const QVariant &v) { server.FIELDPUT(QLatin1String(field), v); });
        }
        server.CLOSE();
    }
    domain::MemoryIniValues settings;
    for (auto _ : state) {
        // Every pass starts from results never computed, so that all result fields are written.
        state.PauseTiming();
        QFile::remove(file);
        QFile::remove(dir.filePath(QStringLiteral("QVPW_HS.FPT")));
        QFile::copy(prepared, file);
        QFile::copy(dir.filePath(QStringLiteral("prepared.fpt")), dir.filePath(QStringLiteral("QVPW_HS.FPT")));
        state.ResumeTiming();
        dbf::DBSERVER server(file);
        benchmark::DoNotOptimize(domain::recalculateAll(server, settings, true));
        server.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_ResultSequenceOnFile)->Unit(benchmark::kMillisecond);

} // namespace
