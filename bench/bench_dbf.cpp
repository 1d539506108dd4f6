// Speed of the table engine on a table shaped like the candidates file:
// 177 fields, 1,654-byte records, 4 memo fields, 100,000 records.
//   ReadAllFields     every field of every record through FIELDGET
//   WalkRecords       GOTOP and SKIP over every record, no field read
//   ReadFileBytes     the same file read as plain bytes (the floor)
//   Append            100,000 appends with a few fields put each
//   ChangeOneField    one field changed in every record, written on the move
//   OpenClose         1,000 opens and closes
#include "platform/dbf/dbserver.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <stdexcept>

namespace {

// Measures what the table engine adds to the raw file reads beneath it. The read, walk, change and
// open benchmarks take their path from one lazily built table, while Append builds its own in a
// new folder for each pass. Both kinds get their layout from candidateShape and their values from
// fillRecord, so their costs refer to the same record. Each benchmark reports items per second,
// counting records, except OpenClose, which counts opens.
constexpr int kRecords = 100000;

// The widths add up to 40 + 48 + 20 + 300 + 80 + 1,080 + 85 = 1,653 bytes, and the deletion mark
// in front of each DBF record makes 1,654. Changing a count or width changes what all the
// benchmarks measure.
dbf::Structure candidateShape()
{
    dbf::Structure s;
    // Numbers the names from 0, so TEXT with a count of 36 gives TEXT0 to TEXT35. fillRecord and
    // ChangeOneField rely on these names.
    auto add = [&s](const QString &prefix, int count, char type, int width, int decimals) {
        for (int i = 0; i < count; ++i)
            s.append({QStringLiteral("%1%2").arg(prefix).arg(i), type, width, decimals});
    };
    add("M", 4, 'M', 10, 0);
    add("D", 6, 'D', 8, 0);
    add("L", 20, 'L', 1, 0);
    add("NOTE", 100, 'N', 3, 1);
    add("ID", 10, 'N', 8, 0);
    add("TEXT", 36, 'C', 30, 0);
    s.append({"LANG", 'C', 85, 0});
    return s;
}

// Writes to the current record, so the caller must have appended one first. The values depend on i
// alone, which makes every table built this way the same.
void fillRecord(dbf::DBSERVER &server, int i)
{
    server.FIELDPUT("TEXT0", QStringLiteral("Müller-%1").arg(i));
    server.FIELDPUT("TEXT1", QStringLiteral("Anna"));
    // The note cycles from 1.0 to 5.9 and so fits its three characters: i = 57 gives 1.0 + 7 / 10
    // = 1.7.
    server.FIELDPUT("NOTE0", 1.0 + (i % 50) / 10.0);
    server.FIELDPUT("ID0", i);
    server.FIELDPUT("D0", QDate(2010, 1, 1).addDays(i % 3000));
    server.FIELDPUT("L0", i % 2 == 0);
    // Every tenth record gets a memo, 10,000 in the whole table.
    if (i % 10 == 0)
        server.FIELDPUT("M0", QStringLiteral("Bemerkung zu %1").arg(i));
}

// The shared table, made once per run.
class SharedTable {
public:
    static SharedTable &instance()
    {
        // Built on the first call. The benchmarks fetch the path before their loop, so the
        // building is not timed.
        static SharedTable table;
        return table;
    }
    QString path() const { return mPath; }

private:
    SharedTable()
    {
        mPath = mDir.filePath("QVPW_HS.dbf");
        dbf::TableFile::create(mPath, candidateShape());
        dbf::DBSERVER server(mPath, false);
        for (int i = 0; i < kRecords; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            fillRecord(server, i);
        }
        server.CLOSE();
    }
    QTemporaryDir mDir;
    QString mPath;
};

void ReadAllFields(benchmark::State &state)
{
    const QString path = SharedTable::instance().path();
    for (auto _ : state) {
        // Opened inside the loop, so each pass also pays for one open and close.
        dbf::DBSERVER server(path);
        const int fields = server.FCOUNT();
        for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
            // Field numbers start at 1, hence the inclusive upper bound.
            for (int f = 1; f <= fields; ++f) {
                QVariant value = server.FIELDGET(f);
                benchmark::DoNotOptimize(value);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(ReadAllFields)->Unit(benchmark::kMillisecond);

// The walk alone, without reading fields: what moving costs.
void WalkRecords(benchmark::State &state)
{
    const QString path = SharedTable::instance().path();
    for (auto _ : state) {
        dbf::DBSERVER server(path);
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            benchmark::DoNotOptimize(server.RECNO());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(WalkRecords)->Unit(benchmark::kMillisecond);

void ReadFileBytes(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(SharedTable::instance().path());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        qint64 total = 0;
        ssize_t n;
        // The last read may fill only part of the buffer, so n is added, not the buffer size.
        while ((n = ::read(fd, buffer.data(), size_t(buffer.size()))) > 0) {
            total += n;
            benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMillisecond);

void Append(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the server, so the server is destroyed first and the folder removed
        // after it.
        QTemporaryDir dir;
        const QString path = dir.filePath("neu.dbf");
        dbf::TableFile::create(path, candidateShape());
        dbf::DBSERVER server(path);
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            fillRecord(server, i);
        }
        // Closed while the clock runs, so work left until closing counts too.
        server.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(Append)->Unit(benchmark::kMillisecond)->Iterations(1);

void ChangeOneField(benchmark::State &state)
{
    const QString path = SharedTable::instance().path();
    int round = 0;
    for (auto _ : state) {
        dbf::DBSERVER server(path);
        // Successive passes of one run put different values: 1, 2, 3, 4, 5, 0, then 1 again.
        ++round;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            server.FIELDPUT(QStringLiteral("NOTE7"), double(round % 6));
        server.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(ChangeOneField)->Unit(benchmark::kMillisecond);

void OpenClose(benchmark::State &state)
{
    const QString path = SharedTable::instance().path();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            dbf::DBSERVER server(path);
            benchmark::DoNotOptimize(server.USED());
            server.CLOSE();
        }
    }
    // Each pass makes 1,000 opens, so the rate is per open and not per pass.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(OpenClose)->Unit(benchmark::kMillisecond);

} // namespace
