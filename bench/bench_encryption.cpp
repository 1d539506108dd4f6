// Speed of encryption at rest on the five data files of a data folder with
// 5,000 candidates (about 10 MB): one whole check-out conversion and one
// whole check-in conversion, each with its Argon2id key derivation
// (libsodium's interactive limits), as the program runs them.
//   EncryptDataFolder   ZU 1: derive, encrypt, write, flush, verify, rename
//   DecryptDataFolder   ZU 2: derive, decrypt, write, flush, verify, rename
//   DeriveKey           one derivation alone
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/fileencryption.h"
#include "settings/dataencryption.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

constexpr int kCandidates = 5000;

dbf::Structure candidateShape()
{
    dbf::Structure s;
    auto add = [&s](const QString &prefix, int count, char type, int width, int decimals) {
        for (int i = 0; i < count; ++i)
            s.append({QStringLiteral("%1%2").arg(prefix).arg(i), type, width, decimals});
    };
    add("D", 6, 'D', 8, 0);
    add("L", 20, 'L', 1, 0);
    add("NOTE", 100, 'N', 3, 1);
    add("ID", 10, 'N', 8, 0);
    add("TEXT", 36, 'C', 30, 0);
    s.append({"LANG", 'C', 85, 0});
    return s;
}

void randomFile(const QString &path, qint64 size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A data folder with the five plain files; kept for the whole run.
class Folder {
public:
    Folder()
    {
        const QString table = mDir.filePath("QVPW_HS.DBF");
        dbf::TableFile::create(table, candidateShape());
        dbf::DBSERVER server(table);
        for (int i = 0; i < kCandidates; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            server.FIELDPUT("TEXT0", QStringLiteral("Müller-%1").arg(i));
            server.FIELDPUT("TEXT1", QStringLiteral("Anna"));
            server.FIELDPUT("NOTE0", 1.0 + (i % 50) / 10.0);
        }
        server.CLOSE();
        randomFile(mDir.filePath("QVPW_HS.FPT"), 1200 * 1024, 1);
        randomFile(mDir.filePath("QVPW_HS.CDX"), 600 * 1024, 2);
        randomFile(mDir.filePath("Lehrer.DBF"), 80 * 1024, 3);
        randomFile(mDir.filePath("Lehrer.CDX"), 20 * 1024, 4);
    }
    QString path() const { return mDir.path(); }
    qint64 bytes() const
    {
        qint64 total = 0;
        for (const QFileInfo &info : QDir(mDir.path()).entryInfoList(QDir::Files))
            total += info.size();
        return total;
    }

private:
    QTemporaryDir mDir;
};

Folder &folder()
{
    static Folder f;
    return f;
}

dataencryption::DataEncryption encryption()
{
    return dataencryption::DataEncryption(folder().path(), [] { return QByteArray("Schulgeheimnis 2026"); });
}

void EncryptDataFolder(benchmark::State &state)
{
    const qint64 bytes = folder().bytes();
    for (auto _ : state) {
        encryption().ZU(dataencryption::kEncrypt);
        state.PauseTiming();
        encryption().ZU(dataencryption::kDecrypt);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(EncryptDataFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void DecryptDataFolder(benchmark::State &state)
{
    const qint64 bytes = folder().bytes();
    for (auto _ : state) {
        state.PauseTiming();
        encryption().ZU(dataencryption::kEncrypt);
        state.ResumeTiming();
        encryption().ZU(dataencryption::kDecrypt);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(DecryptDataFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void DeriveKey(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fileencryption::DerivedKey::forEncryption("Schulgeheimnis 2026"));
}
BENCHMARK(DeriveKey)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
