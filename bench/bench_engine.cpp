// The table engine on the candidates file (real layout, four memos, eleven
// tags) at 10,000, 100,000 and 300,000 records: the six jobs of the speed
// comparison with other xBase engines, each beside the plain work it is
// measured against:
//   read every field of every record      vs. reading the file's bytes
//   append records, no index
//   build the eleven tags                 vs. computing and sorting the keys in memory
//   100,000 random exact seeks
//   walk all records in the KLASSE order  vs. walking them in record order
//   append 10,000 records, tags open, shared
// The BM_Floor* benchmarks make only the reads the walks cannot do without.
// The BM_Probe_* benchmarks do 1,000 operations of one job between two
// marker calls, so that tools/syscalls can count the system calls of one
// operation under strace.
#include "candidatestable.h"

#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/cdxkey.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/dbf/memofile.h"
#include "platform/dbf/recordcontext.h"
#include "platform/system/fileio.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One candidates file with its tags per size, made once for the whole run.
QString baseTable(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        benchdata::createCandidates(dir->path(), count);
    }
    return benchdata::candidatesPath(dir->path());
}

// A copy of the base table in folder (with or without its index).
QString copyTable(int count, const QString &folder, bool withIndex)
{
    const QString base = baseTable(count);
    const QString stem = base.left(base.size() - 4);
    QStringList suffixes{QStringLiteral(".dbf"), QStringLiteral(".fpt")};
    if (withIndex)
        suffixes << QStringLiteral(".cdx");
    for (const QString &suffix : suffixes) {
        const QString to = QDir(folder).filePath(QStringLiteral("QVPW_HS") + suffix);
        QFile::remove(to);
        QFile::copy(stem + suffix, to);
    }
    return benchdata::candidatesPath(folder);
}

// Marks the start and end of a probe for tools/syscalls.
void mark(const char *what)
{
    (void)::access(what, F_OK);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

// ---------------------------------------------------------------- reading

void BM_ReadEveryField(benchmark::State &state)
{
    const QString table = baseTable(int(state.range(0)));
    for (auto _ : state) {
        dbf::DBSERVER server(table, true, true);
        const int fields = server.FCOUNT();
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            for (int f = 1; f <= fields; ++f)
                benchmark::DoNotOptimize(server.FIELDGET(f));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadEveryField)->Apply(sizes);

void BM_ReadTheFilesBytes(benchmark::State &state)
{
    const QString table = baseTable(int(state.range(0)));
    for (auto _ : state) {
        for (const QString &file : {table, table.left(table.size() - 4) + QStringLiteral(".fpt")}) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            char buffer[1 << 16];
            while (f.read(buffer, sizeof buffer) > 0)
                benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_ReadTheFilesBytes)->Apply(sizes);

// The work of BM_ReadEveryField without its system calls: every field but
// the memos of one record, read 1,000 times over.
void BM_ReadEveryFieldOfOneRecord(benchmark::State &state)
{
    dbf::DBSERVER server(baseTable(10000), true, true);
    std::vector<int> fields;
    for (int f = 1; f <= server.FCOUNT(); ++f)
        if (server.FIELDINFO(dbf::DBS_TYPE, f).toString() != QLatin1String("M"))
            fields.push_back(f);
    server.GOTOP();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            for (int f : fields)
                benchmark::DoNotOptimize(server.FIELDGET(f));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadEveryFieldOfOneRecord)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- appending

void BM_AppendWithoutIndex(benchmark::State &state)
{
    // The folder of a pass is removed while the clock stands, with the next
    // pass's or after the last: deleting big files is no part of the job.
    std::optional<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        QTemporaryDir &dir = folder.emplace();
        const QString path = benchdata::candidatesPath(dir.path());
        dbf::TableFile::create(path, data::qvpwHsSchema().structure());
        state.ResumeTiming();
        dbf::DBSERVER server(path, false, false);
        benchdata::appendCandidates(server, 0, int(state.range(0)));
        server.CLOSE();
    }
    folder.reset(); // the clock stopped with the loop
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendWithoutIndex)->Apply(sizes);

// 10,000 appends through a shared open to a table of range(0) records,
// with the candidates file's tags open or without an index.
void appendShared(benchmark::State &state, bool withTags)
{
    constexpr int kAppends = 10000;
    // The folder of a pass is removed while the clock stands, with the next
    // pass's or after the last: deleting big files is no part of the job.
    std::optional<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        QTemporaryDir &dir = folder.emplace();
        const QString path = copyTable(int(state.range(0)), dir.path(), withTags);
        state.ResumeTiming();
        dbf::DBSERVER server(path, true, false);
        benchdata::appendCandidates(server, int(state.range(0)), kAppends);
        server.CLOSE();
    }
    folder.reset(); // the clock stopped with the loop
    state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_AppendSharedWithTags(benchmark::State &state)
{
    appendShared(state, true);
}
BENCHMARK(BM_AppendSharedWithTags)->Apply(sizes);

// The same appends without the index: what the table and memo file take.
void BM_AppendSharedWithoutIndex(benchmark::State &state)
{
    appendShared(state, false);
}
BENCHMARK(BM_AppendSharedWithoutIndex)->Apply(sizes);

// ---------------------------------------------------------------- building tags

void BM_BuildTheElevenTags(benchmark::State &state)
{
    // The folder of a pass is removed while the clock stands, with the next
    // pass's or after the last: deleting big files is no part of the job.
    std::optional<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        QTemporaryDir &dir = folder.emplace();
        const QString path = copyTable(int(state.range(0)), dir.path(), false);
        state.ResumeTiming();
        benchdata::buildCandidateTags(path);
    }
    folder.reset(); // the clock stopped with the loop
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTheElevenTags)->Apply(sizes);

// The same keys computed by the same expressions and sorted in memory.
void BM_KeysComputedAndSortedInMemory(benchmark::State &state)
{
    const QString table = baseTable(int(state.range(0)));
    dbf::DBSERVER server(table, true, true);
    dbf::CdxIndexSet *set = server.indexes();
    dbf::TableFile *file = server.tableFile();
    const quint32 count = file->knownCount();
    QByteArray records(qsizetype(file->recordLength()) * count, Qt::Uninitialized);
    file->readRecords(1, count, records.data());
    for (auto _ : state) {
        for (int t = 1; set->at(t); ++t) {
            const dbf::CdxIndexSet::Tag &tag = *set->at(t);
            std::vector<dbf::CdxEntry> entries;
            entries.reserve(count);
            for (quint32 r = 0; r < count; ++r) {
                const QByteArrayView record(records.constData() + qsizetype(r) * file->recordLength(),
                                            file->recordLength());
                entries.push_back({*set->keyOf(tag, record, r + 1), r + 1});
            }
            std::sort(entries.begin(), entries.end(), [&](const dbf::CdxEntry &a, const dbf::CdxEntry &b) {
                const int c = dbf::cdxCompareKeys(tag.type, a.key, b.key);
                return c < 0 || (c == 0 && a.recno < b.recno);
            });
            benchmark::DoNotOptimize(entries.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysComputedAndSortedInMemory)->Apply(sizes);

// ---------------------------------------------------------------- seeks and walks

void BM_RandomExactSeeks(benchmark::State &state)
{
    constexpr int kSeeks = 100000;
    const int count = int(state.range(0));
    const QString table = baseTable(count);
    std::mt19937 rng(7);
    QStringList barcodes;
    for (int i = 0; i < kSeeks; ++i)
        barcodes << QStringLiteral("%1").arg(int(rng() % unsigned(count)) + 1, 7, 10, QLatin1Char('0'));
    dbf::DBSERVER server(table, true, false);
    server.SETORDER(QStringLiteral("BARCODE"));
    for (auto _ : state) {
        for (const QString &barcode : barcodes)
            if (!server.SEEK(barcode))
                state.SkipWithError("a barcode was not found");
    }
    state.SetItemsProcessed(state.iterations() * kSeeks);
}
BENCHMARK(BM_RandomExactSeeks)->Apply(sizes);

void walkOrder(benchmark::State &state, const QString &order)
{
    const QString table = baseTable(int(state.range(0)));
    dbf::DBSERVER server(table, true, false);
    if (!order.isEmpty())
        server.SETORDER(order);
    const int name = server.FIELDPOS(QStringLiteral("ZUNAME_S"));
    for (auto _ : state) {
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            benchmark::DoNotOptimize(server.FIELDGET(name));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WalkInTheKlasseOrder(benchmark::State &state)
{
    walkOrder(state, QStringLiteral("KLASSE"));
}
BENCHMARK(BM_WalkInTheKlasseOrder)->Apply(sizes);

void BM_WalkInRecordOrder(benchmark::State &state)
{
    walkOrder(state, QString());
}
BENCHMARK(BM_WalkInRecordOrder)->Apply(sizes);

// ---------------------------------------------------------------- floors
// The reads a walk that sees another workstation's change on its next move
// cannot do without, made directly and nothing else: each record read
// fresh at each move, in an index order also the index file's change
// counter (the 24 bytes at its start that the engine reads before it
// trusts its cached pages), and for every field also each non-empty memo.
// They are the floor under the walks above: the engine's ratios can come
// no lower than these ratios of the same reads.

struct RawWalk {
    int table = -1;
    int index = -1;
    qint64 headerLength = 0;
    int recordLength = 0;
    std::vector<quint32> klasseOrder; // record numbers in the KLASSE order
};

const RawWalk &rawWalk(int count)
{
    static std::map<int, RawWalk> walks;
    RawWalk &walk = walks[count];
    if (walk.table >= 0)
        return walk;
    const QString table = baseTable(count);
    dbf::DBSERVER server(table, true, true);
    server.SETORDER(QStringLiteral("KLASSE"));
    for (server.GOTOP(); !server.ISEOF(); server.SKIP())
        walk.klasseOrder.push_back(server.RECNO());
    walk.headerLength = server.tableFile()->header().headerLength;
    walk.recordLength = server.tableFile()->recordLength();
    // Opened as the engine opens its files.
    walk.table = fileio::openWithoutAccessTime(QFile::encodeName(table).constData(), O_RDONLY);
    walk.index = fileio::openWithoutAccessTime(
        QFile::encodeName(table.left(table.size() - 4) + QStringLiteral(".cdx")).constData(), O_RDONLY);
    return walk;
}

void readRaw(int fd, char *buffer, size_t size, qint64 offset)
{
    if (::pread(fd, buffer, size, offset) != ssize_t(size))
        std::abort();
}

void BM_FloorWalkInRecordOrder(benchmark::State &state)
{
    const RawWalk &walk = rawWalk(int(state.range(0)));
    std::vector<char> record(size_t(walk.recordLength));
    const auto count = quint32(walk.klasseOrder.size());
    for (auto _ : state) {
        for (quint32 recno = 1; recno <= count; ++recno)
            readRaw(walk.table, record.data(), record.size(), walk.headerLength + qint64(recno - 1) * walk.recordLength);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorWalkInRecordOrder)->Apply(sizes);

void BM_FloorWalkInTheKlasseOrder(benchmark::State &state)
{
    const RawWalk &walk = rawWalk(int(state.range(0)));
    std::vector<char> record(size_t(walk.recordLength));
    char counter[24];
    for (auto _ : state) {
        for (const quint32 recno : walk.klasseOrder) {
            readRaw(walk.index, counter, sizeof counter, 0);
            readRaw(walk.table, record.data(), record.size(), walk.headerLength + qint64(recno - 1) * walk.recordLength);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorWalkInTheKlasseOrder)->Apply(sizes);

// The record and its memos read as the engine reads them, none of the 177
// values made.
void BM_FloorReadEveryFieldsBytes(benchmark::State &state)
{
    const QString table = baseTable(int(state.range(0)));
    dbf::DBSERVER server(table, true, true);
    const dbf::TableFile &file = *server.tableFile();
    std::vector<const dbf::FieldLayout *> memos;
    for (const dbf::FieldLayout &field : file.fields())
        if (field.type == 'M')
            memos.push_back(&field);
    std::vector<char> record(size_t(file.recordLength()));
    const quint32 count = file.knownCount();
    for (auto _ : state) {
        for (quint32 recno = 1; recno <= count; ++recno) {
            if (file.readRecord(recno, record.data()).failed())
                std::abort();
            for (const dbf::FieldLayout *memo : memos) {
                const quint32 block = dbf::fieldcodec::memoBlock(*memo, record.data() + memo->offset);
                dbf::Result<QByteArrayView> bytes = file.memo()->view(block);
                if (!bytes)
                    std::abort();
                benchmark::DoNotOptimize(bytes.value().data());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorReadEveryFieldsBytes)->Apply(sizes);

// ---------------------------------------------------------------- probes for tools/syscalls

constexpr int kProbeOperations = 1000;

void BM_Probe_AppendExclusive(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = copyTable(10000, dir.path(), false);
        dbf::DBSERVER server(path, false, false);
        mark("qv-probe-begin");
        benchdata::appendCandidates(server, 10000, kProbeOperations);
        mark("qv-probe-end");
    }
}
BENCHMARK(BM_Probe_AppendExclusive)->Iterations(1);

void BM_Probe_AppendSharedWithTags(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = copyTable(10000, dir.path(), true);
        dbf::DBSERVER server(path, true, false);
        mark("qv-probe-begin");
        benchdata::appendCandidates(server, 10000, kProbeOperations);
        mark("qv-probe-end");
    }
}
BENCHMARK(BM_Probe_AppendSharedWithTags)->Iterations(1);

void BM_Probe_ExactSeek(benchmark::State &state)
{
    dbf::DBSERVER server(baseTable(10000), true, false);
    server.SETORDER(QStringLiteral("BARCODE"));
    std::mt19937 rng(11);
    for (int i = 0; i < 100; ++i) // warm
        server.SEEK(QStringLiteral("%1").arg(int(rng() % 10000u) + 1, 7, 10, QLatin1Char('0')));
    for (auto _ : state) {
        mark("qv-probe-begin");
        for (int i = 0; i < kProbeOperations; ++i)
            server.SEEK(QStringLiteral("%1").arg(int(rng() % 10000u) + 1, 7, 10, QLatin1Char('0')));
        mark("qv-probe-end");
    }
}
BENCHMARK(BM_Probe_ExactSeek)->Iterations(1);

void BM_Probe_OrderedSkip(benchmark::State &state)
{
    dbf::DBSERVER server(baseTable(10000), true, false);
    server.SETORDER(QStringLiteral("KLASSE"));
    server.GOTOP();
    for (auto _ : state) {
        mark("qv-probe-begin");
        for (int i = 0; i < kProbeOperations; ++i)
            server.SKIP();
        mark("qv-probe-end");
    }
}
BENCHMARK(BM_Probe_OrderedSkip)->Iterations(1);

void BM_Probe_ReadEveryField(benchmark::State &state)
{
    dbf::DBSERVER server(baseTable(10000), true, true);
    const int fields = server.FCOUNT();
    server.GOTOP();
    for (auto _ : state) {
        mark("qv-probe-begin");
        for (int i = 0; i < kProbeOperations; ++i) {
            for (int f = 1; f <= fields; ++f)
                benchmark::DoNotOptimize(server.FIELDGET(f));
            server.SKIP();
        }
        mark("qv-probe-end");
    }
}
BENCHMARK(BM_Probe_ReadEveryField)->Iterations(1);

} // namespace
