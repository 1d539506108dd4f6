// Speed of the result calculation: the full sequence (exam performances,
// final marks, average with mark words, pass/fail) on 10,000 candidates held
// in memory, and on 10,000 records of a candidates file (read, compute,
// write back), beside a plain pass over the same file that reads the fields
// the calculation reads and writes the values it writes, without computing.
#include "domain/candidatefile.h"
#include "domain/resultcalculation.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <utility>
#include <vector>
#include <stdexcept>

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

// A candidate record that notes the fields read and the values written.
class RecordingRecord final : public domain::CandidateRecord {
public:
    explicit RecordingRecord(domain::MemoryCandidateRecord &inner) : mInner(inner) {}
    QVariant get(const QString &field) const override
    {
        reads.emplace(field, 0);
        return mInner.get(field);
    }
    bool put(const QString &field, const QVariant &value) override
    {
        const bool ok = mInner.put(field, value);
        writes[field] = mInner.get(field);
        return ok;
    }
    mutable std::map<QString, int> reads;
    std::map<QString, QVariant> writes;

private:
    domain::MemoryCandidateRecord &mInner;
};

// A candidates file of kCandidates records as prepared.dbf in dir, copied
// to QVPW_HS.DBF before every pass.
class CandidatesFile {
public:
    explicit CandidatesFile(const QString &folder) : mDir(folder)
    {
        if (dbf::TableFile::create(prepared(), data::qvpwHsSchema().structure()))
            return;
        dbf::DBSERVER server(prepared(), false);
        for (int i = 0; i < kCandidates; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            fillCandidate(i, [&](const char *field, const QVariant &v) { server.FIELDPUT(QLatin1String(field), v); });
        }
        mReady = server.CLOSE();
    }
    bool ready() const { return mReady; }
    QString prepared() const { return mDir.filePath(QStringLiteral("prepared.dbf")); }
    QString file() const { return mDir.filePath(QStringLiteral("QVPW_HS.DBF")); }
    // Every pass starts from results never computed, so that all result fields are written.
    void reset() const
    {
        QFile::remove(file());
        QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.FPT")));
        QFile::copy(prepared(), file());
        QFile::copy(mDir.filePath(QStringLiteral("prepared.fpt")), mDir.filePath(QStringLiteral("QVPW_HS.FPT")));
    }

private:
    QDir mDir;
    bool mReady = false;
};

void BM_ResultSequenceOnFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const CandidatesFile candidates(dir.path());
    if (!candidates.ready()) {
        state.SkipWithError("cannot create the candidates file");
        return;
    }
    domain::MemoryIniValues settings;
    for (auto _ : state) {
        state.PauseTiming();
        candidates.reset();
        state.ResumeTiming();
        dbf::DBSERVER server(candidates.file());
        benchmark::DoNotOptimize(domain::recalculateAll(server, settings, true));
        server.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_ResultSequenceOnFile)->Unit(benchmark::kMillisecond);

// The same file walked once: every field the calculation reads is read and
// every value it writes is put, found by position, with no computing.
void BM_PlainPassOverTheSameFields(benchmark::State &state)
{
    QTemporaryDir dir;
    const CandidatesFile candidates(dir.path());
    if (!candidates.ready()) {
        state.SkipWithError("cannot create the candidates file");
        return;
    }
    // What the calculation reads and writes, taken from a run in memory.
    domain::MemoryIniValues settings;
    std::map<QString, int> readNames;
    std::vector<std::vector<std::pair<QString, QVariant>>> writes(kCandidates);
    for (int i = 0; i < kCandidates; ++i) {
        domain::MemoryCandidateRecord candidate;
        fillCandidate(i, [&](const char *field, const QVariant &v) { candidate.put(QLatin1String(field), v); });
        RecordingRecord recording(candidate);
        domain::runResultCalculation(recording, settings, true);
        readNames.insert(recording.reads.begin(), recording.reads.end());
        writes[size_t(i)].assign(recording.writes.begin(), recording.writes.end());
    }
    std::vector<int> readPositions;
    std::vector<std::vector<std::pair<int, QVariant>>> puts(kCandidates);
    {
        dbf::DBSERVER server(candidates.prepared(), true, true);
        for (const auto &entry : readNames)
            readPositions.push_back(server.FIELDPOS(entry.first));
        for (size_t i = 0; i < writes.size(); ++i)
            for (const auto &[name, value] : writes[i])
                puts[i].emplace_back(server.FIELDPOS(name), value);
    }
    state.counters["fields_read"] = double(readPositions.size());
    for (auto _ : state) {
        state.PauseTiming();
        candidates.reset();
        state.ResumeTiming();
        dbf::DBSERVER server(candidates.file());
        size_t i = 0;
        for (server.GOTOP(); !server.ISEOF() && i < puts.size(); server.SKIP(), ++i) {
            for (int position : readPositions)
                benchmark::DoNotOptimize(server.FIELDGET(position));
            for (const auto &[position, value] : puts[i])
                server.FIELDPUT(position, value);
        }
        server.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_PlainPassOverTheSameFields)->Unit(benchmark::kMillisecond);

} // namespace
