// Speed of "Klasse löschen": a class of 30 candidates deleted from a
// candidates file of 300 (ten classes) with its eleven tags, every question
// answered Yes (the file written anew without the class and the tags built
// again).
#include "quietui.h"
#include "app/classmaintenance.h"
#include "candidatestable.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kClasses = 10;
constexpr int kClassSize = 30;

// The candidates file of the school, prepared once.
const QTemporaryDir &school()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString path = benchdata::candidatesPath(dir.path());
        if (dbf::TableFile::create(path, data::qvpwHsSchema().structure()))
            std::abort();
        {
            dbf::DBSERVER server(path, false, false);
            for (int i = 0; i < kClasses * kClassSize; ++i) {
                if (!server.APPEND())
                    benchdata::die("APPEND", server);
                benchdata::fillCandidate(server, i);
                server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(QChar(u'a' + i / kClassSize)));
            }
            if (!server.COMMIT())
                benchdata::die("COMMIT", server);
        }
        benchdata::buildCandidateTags(path);
    }
    return dir;
}

void BM_DeleteClassOf30(benchmark::State &state)
{
    benchdata::QuietUi ui;
    UserInterface::install(&ui);
    const QString from = school().path();
    QTemporaryDir data;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            QFile::remove(QDir(data.path()).filePath(name));
            QFile::copy(QDir(from).filePath(name), QDir(data.path()).filePath(name));
        }
        state.ResumeTiming();
        if (!classmaintenance::KILLKLASSE(data.path(), QStringLiteral("9c")))
            state.SkipWithError(("not deleted: " + ui.last).toUtf8().constData());
    }
    UserInterface::install(nullptr);
}
BENCHMARK(BM_DeleteClassOf30)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
