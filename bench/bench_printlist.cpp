// Speed of a list printout: the participant list of one class of 300
// candidates, from the candidates file to a finished PDF. The reading and
// the layout step and the rendering are timed apart (counters read_ms,
// layout_ms, render_ms; the whole in the iteration time).
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/report/rpreport.h"
#include "platform/report/windows/reportrenderer.h"
#include "print/candidatesource.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

constexpr int kCandidates = 300;

// Qt keeps a reference to argc and uses argv for as long as the application lives, so both are
// static like the application itself. The platform variable is read when the application is
// constructed and has to be set before that line. The static makes later calls return the same
// object.
QGuiApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_printlist";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    return application;
}

void writeCandidates(const QString &folder)
{
    const QString file = folder + QStringLiteral("/QVPW_HS.dbf");
    dbf::TableFile::create(file, data::qvpwHsSchema().structure());
    dbf::DBSERVER server(file);
    for (int i = 0; i < kCandidates; ++i) {
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
        server.FIELDPUT("KLASSE", QStringLiteral("10a"));
        // The number falls from 300 to 1 while the records are appended, so the file does not
        // already lie in the order of the names.
        server.FIELDPUT("ZUNAME_S", QStringLiteral("Müller-Lüdenscheidt %1").arg(kCandidates - i));
        server.FIELDPUT("VORNAME_S", QStringLiteral("Jörg %1").arg(i));
        server.FIELDPUT("GESCHLECHT", i % 2 ? QStringLiteral("m") : QStringLiteral("w"));
        server.FIELDPUT("PRNR", double(i + 1));
    }
    // The tags are built after the last append, so the appends have no orders to keep up to date.
    for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
        server.CREATEORDER(tag.name, QString(), tag.key);
    server.CLOSE();
}

// The three times are summed over all iterations and divided by their number at the end. Creating
// the application, the folder and the candidates file happens before the loop and is in no figure.
void ParticipantListToPdf(benchmark::State &state)
{
    app();
    QTemporaryDir dir;
    writeCandidates(dir.path());
    const QString shipped = QStringLiteral(QV_SOURCE_DIR "/resources/000/Report");
    report::QtTextMeasurer measurer;
    double readMs = 0, layoutMs = 0, renderMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto records = print::readCandidates(dir.path(), QStringLiteral("KLASSE"), print::classSelection(QStringLiteral("10a")));
        readMs += timer.nsecsElapsed() / 1e6;
        // Restarting sets the clock back to zero, so each sum takes in just its own stretch;
        // 2,500,000 ns add 2.5 ms. The layout share includes constructing the report and setting
        // its variable.
        timer.restart();
        report::RpReport report(dir.filePath(QStringLiteral("Report")), QStringLiteral("Teilnehm.rpt"), shipped);
        report.SetVariableValue(QStringLiteral("PruefJahr"), QStringLiteral("2026"));
        // The records are moved into the report, which is why every iteration reads them afresh.
        report.setRecords(std::move(*records));
        const report::DisplayList list = report.layout(measurer);
        layoutMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        report::writePdf(list, dir.filePath(QStringLiteral("Teilnehm.pdf")), QStringLiteral("Teilnehmerliste"), false, nullptr);
        renderMs += timer.nsecsElapsed() / 1e6;
        pages = list.pages.size();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = readMs / n;
    state.counters["layout_ms"] = layoutMs / n;
    state.counters["render_ms"] = renderMs / n;
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(ParticipantListToPdf)->Unit(benchmark::kMillisecond);
