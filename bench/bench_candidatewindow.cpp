// Speed of the candidate window on a file of 2,010 candidates with its index:
// on pages 1, 3, 4 and 5, F7 from the first to the last candidate and F6
// back, each move with the commit, both recalculations, the page refresh,
// the list following and a forced repaint; list clicks and search
// keystrokes. Prints the median, 99th percentile and worst move per case.
// Target: median and 99th percentile under 20 ms per move.
// Also the completeness check ("&Überprüfen") from the exam marks page over
// the whole file with every mark present: both passes to the end, with the
// progress window. Target: under 1 s in Release.
#include "../tests/candidate/windows/candidatefixture.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "candidate/windows/dtafenster.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Not owned: points to a local of main, which sets it before the benchmarks run and keeps the
// folder until they are done.
QTemporaryDir *gFolder = nullptr;

// Collects the milliseconds of single moves, because the benchmark's own figure is one total and
// shows neither percentiles nor the worst move.
struct Times {
    std::vector<double> ms;
    // Sorts a copy, so the order of measurement stays intact, and takes the element at fraction *
    // size, capped at the last one. With 500 values 0.5 gives index 250, 0.99 index 495, and 1.0
    // would give 500 but is held at 499, the slowest. Without values the result is 0.
    double at(double fraction) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())))];
    }
};

void report(benchmark::State &state, const Times &times, const char *name)
{
    state.counters["median_ms"] = times.at(0.5);
    state.counters["p99_ms"] = times.at(0.99);
    state.counters["worst_ms"] = times.at(1.0);
    state.counters["moves"] = double(times.ms.size());
    std::printf("%-28s median %6.2f ms  p99 %6.2f ms  worst %6.2f ms  (%zu moves)\n", name, times.at(0.5),
                times.at(0.99), times.at(1.0), times.ms.size());
}

std::unique_ptr<DTAFENSTER> openWindow()
{
    auto window = std::make_unique<DTAFENSTER>(nullptr, nullptr);
    window->show();
    // Handles the events posted by show() now, so that the first timed move does not pay for
    // opening the window.
    QApplication::processEvents();
    return window;
}

// repaint() paints at once, while update() would only queue the painting and leave it outside the
// measured time. The nanoseconds are divided down to milliseconds.
double timed(DTAFENSTER &window, const std::function<void()> &move)
{
    QElapsedTimer clock;
    clock.start();
    move();
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_MovesOnPage(benchmark::State &state)
{
    const int page = int(state.range(0));
    std::unique_ptr<DTAFENSTER> window = openWindow();
    window->tabs()->setCurrentWidget(window->page(page));
    Times times;
    for (auto _ : state) {
        window->GOTOP();
        // Record numbers start at 1, so 0 guarantees a first round. The loop ends when SKIPNEXT
        // leaves the record number unchanged, and that last call is timed too: three records give
        // three values, two moves and one that stays.
        quint32 last = 0;
        while (window->server().RECNO() != last) {
            last = window->server().RECNO();
            times.ms.push_back(timed(*window, [&] { window->SKIPNEXT(); }));
        }
        // Starts on the last record, where the forward loop stopped, and goes back by the same
        // rule.
        quint32 first = 0;
        while (window->server().RECNO() != first) {
            first = window->server().RECNO();
            times.ms.push_back(timed(*window, [&] { window->SKIPPREVIOUS(); }));
        }
    }
    report(state, times, qPrintable(QStringLiteral("F7/F6 page %1").arg(page)));
    window->close();
}
// One iteration is enough, since it already contains a full walk through the file in both
// directions.
BENCHMARK(BM_MovesOnPage)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListClicks(benchmark::State &state)
{
    std::unique_ptr<DTAFENSTER> window = openWindow();
    window->tabs()->setCurrentWidget(window->page(5));
    BBROWSER *list = window->list();
    const int rows = list->serverModel()->rowCount();
    Times times;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            // Jumps about the list instead of going row by row. With 2,010 rows the clicks go to
            // 0, 797, 1594, 381 and so on; 797 has no common factor with 2,010, so the 500 clicks
            // hit 500 different rows.
            const int row = (i * 797) % rows;
            times.ms.push_back(timed(*window, [&] { list->setCurrentIndex(list->model()->index(row, 1)); }));
        }
    }
    report(state, times, "list clicks, page 5");
    window->close();
}
BENCHMARK(BM_ListClicks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokes(benchmark::State &state)
{
    std::unique_ptr<DTAFENSTER> window = openWindow();
    auto *search = qobject_cast<QLineEdit *>(window->control(QStringLiteral("SUCHFELD")));
    // The field gets the focus as by a mouse click, before the first letter and outside the
    // timing.
    search->setFocus(Qt::MouseFocusReason);
    Times times;
    const QStringList names = {QStringLiteral("Müller"), QStringLiteral("Nagel"), QStringLiteral("Özdemir"),
                               QStringLiteral("Zander"), QStringLiteral("Berg")};
    for (auto _ : state) {
        for (int round = 0; round < 40; ++round) {
            for (const QString &name : names) {
                QString typed;
                // The text grows letter by letter, so "Berg" is timed as B, Be, Ber, Berg. The
                // five names have 28 letters, which makes 1,120 keystrokes in 40 rounds.
                for (const QChar c : name) {
                    typed += c;
                    times.ms.push_back(timed(*window, [&] {
                        search->setText(typed);
                        // setText() emits textChanged but not textEdited, which Qt keeps for input
                        // by the user, so the signal is sent by hand to set off the search.
                        emit search->textEdited(typed);
                    }));
                }
            }
        }
    }
    report(state, times, "search keystrokes");
    window->close();
}
BENCHMARK(BM_SearchKeystrokes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Fills the marks the fixture leaves out, so that the check finds no gap.
void completeEveryCandidate(const QString &file)
{
    dbf::DBSERVER server(file);
    for (bool more = server.GOTOP(); more && !server.ISEOF(); more = server.SKIP(1)) {
        // Adds up the four elective marks; a sum of 0 means that none is entered, and then TE gets
        // one.
        double electives = 0;
        for (const char *field : {"TE", "AES", "WPF_SPORT", "FRZ"})
            electives += server.FIELDGET(QString::fromLatin1(field)).toDouble();
        if (electives == 0)
            server.FIELDPUT(QStringLiteral("TE"), 2.0);
        // This profile needs the sport mark even if another elective is present. A record of this
        // profile without any elective therefore gets both TE and WPF_SPORT.
        if (server.FIELDGET(QStringLiteral("PROFIL_ID")).toDouble() == 210002
            && server.FIELDGET(QStringLiteral("WPF_SPORT")).toDouble() == 0)
            server.FIELDPUT(QStringLiteral("WPF_SPORT"), 2.0);
        // Only marks that are 0 are filled; those written by the fixture stay as they are.
        for (const char *field : {"DEUS", "MATS", "GEO", "DEUM", "MATM"}) {
            if (server.FIELDGET(QString::fromLatin1(field)).toDouble() == 0)
                server.FIELDPUT(QString::fromLatin1(field), 3.0);
        }
    }
    // Closed before the benchmark opens its window on the same folder.
    server.CLOSE();
}

void BM_CompletenessCheck(benchmark::State &state)
{
    // Changes the shared file for good. This benchmark is registered last, so in the usual order
    // the others still see the fixture's own marks.
    completeEveryCandidate(gFolder->filePath(QStringLiteral("QVPW_HS.dbf")));
    std::unique_ptr<DTAFENSTER> window = openWindow();
    window->tabs()->setCurrentWidget(window->page(3));
    Times times;
    for (auto _ : state) {
        const quint32 start = window->server().RECNO();
        times.ms.push_back(timed(*window, [&] { window->PSHCHECK(); }));
        // Finding no gap shows in the window being back on the starting record and on page 3;
        // anything else means that the run was cut short and its time says nothing.
        if (window->server().RECNO() != start || window->pageNumber() != 3) {
            state.SkipWithError("the check stopped at a gap");
            break;
        }
    }
    report(state, times, "check from page 3");
    window->close();
}
BENCHMARK(BM_CompletenessCheck)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this must come first. A value
    // set from outside wins, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir common;
    qputenv("QVPRUEF_COMMON_DATA", common.path().toUtf8());
    QApplication app(argc, argv);
    QTemporaryDir folder;
    gFolder = &folder;
    if (!candidatefixture::writeCandidates(folder.path(), 134)) {
        std::fprintf(stderr, "cannot write the candidates file\n");
        return 1;
    }
    // The globals have to be set before the first window is opened, since the benchmarks build
    // their windows without handing over a folder. The path gets a closing slash.
    SETGLOBAL(QStringLiteral("CDATPFAD"), folder.path() + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
    SETGLOBAL(QStringLiteral("FARBDARSTELLUNG"), true);
    SETGLOBAL(QStringLiteral("FARBNOTE"), 4.5);
    SETGLOBAL(QStringLiteral("LFOCUS"), true);
    // The program has its own main because widgets need a living QApplication and the candidates
    // file has to exist before a benchmark starts.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
