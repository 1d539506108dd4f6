// Speed of the candidates' master data over 5,000 candidates: opening the
// master-data window (list and panel on the file), and a bulk entry for all
// candidates (scope "alle Schüler").
#include "ui/core/commanddispatch.h"
#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "data/schemaregistry.h"
#include "masterdata/bulkentry.h"
#include "masterdata/windows/dtastammdaten.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/userinterface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

// Times the master data window and a bulk entry on a candidates file made for the purpose. Folder
// writes the file with its tags and publishes its path in the globals, where the window finds it,
// while the bulk entry opens the file directly. QuietShell and QuietUi take the place of the main
// window and the message boxes, so no round waits for a user. Both have to outlive the windows and
// servers that use them.
constexpr int kCandidates = 5000;

// Acts as shell and as its own command target. Commands, menus and toolbars are ignored; only the
// main window is real, and it belongs to this object, so the shell has to live longer than a data
// window opened on it.
class QuietShell : public ShellAccess, public CommandTarget {
public:
    QWidget *shellWindow() override { return &window; }
    CommandTarget *commandTarget() override { return this; }
    bool handleCommand(const QString &) override { return false; }
    void registerMethod(const QString &, std::function<void()>) override {}
    void dispatch(const QString &) override {}
    void addDataWindow(QWidget *) override {}
    void hideToolbar() override {}
    void showToolbar() override {}
    void holdMenu(const QString &) override {}
    void releaseMenu(const QString &) override {}
    void showStatus(const QString &) override {}
    bool openHelp(const QString &) override { return true; }
    QMainWindow window;
};

class QuietUi : public UserInterface {
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    // Replies with the answer passed in by the caller, so a question takes its preset course
    // without waiting.
    Answer question(const QString &, const QString &, Answer answer) override { return answer; }
    Answer questionWithCancel(const QString &, const QString &, Answer answer) override { return answer; }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
};

QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_masterdata";
    static char *argv[] = {name, nullptr};
    // Has to come before the application is constructed, because Qt picks its platform plugin
    // then; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A data folder with the candidates file (its tags included) and the classes.
class Folder {
public:
    Folder()
    {
        // Ends in a slash, like a path to which file names are appended directly.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mDir.path() + QLatin1Char('/'));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        const data::TableSchema &schema = data::qvpwHsSchema();
        const QString path = mDir.filePath(schema.openedName);
        dbf::TableFile::create(path, schema.structure());
        dbf::DBSERVER server(path, false);
        // Tags first, on the empty table; then order 0, the natural record order, for appending.
        for (const dbf::TagSpec &tag : schema.indexFiles.first().tags)
            server.CREATEORDER(tag.name, QString(), tag.key, tag.unique);
        server.SETORDER(0);
        for (int i = 0; i < kCandidates; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            // Twenty classes from 9a to 9t with 250 candidates each.
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(QChar('a' + i % 20)));
            // Gives every number from 0 to 4999 once in mixed order, since 7919 is prime and does
            // not divide 5,000: i = 1 gives Name02919. The list therefore has to be sorted by its
            // index, not by file order.
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Name%1").arg((i * 7919) % kCandidates, 5, 10, QChar('0')));
            server.FIELDPUT(QStringLiteral("VORNAME_S"), QStringLiteral("Vorname%1").arg(i));
            server.FIELDPUT(QStringLiteral("GESCHLECHT"), i % 2 ? QStringLiteral("w") : QStringLiteral("m"));
        }
        server.CLOSE();
        dbf::TableFile::create(mDir.filePath(QStringLiteral("Klassen.dbf")), data::klassenSchema().structure());
    }
    // Clears the path while the folder still exists; mDir is removed only after this body.
    ~Folder() { SETGLOBAL(QStringLiteral("CDATPFAD"), QVariant()); }
    // Has to name the same file that the constructor creates under schema.openedName.
    QString candidates() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }

private:
    QTemporaryDir mDir;
};

void BM_OpenMasterDataWindow(benchmark::State &state)
{
    // Widgets need an application object, so this comes before the shell with its main window.
    application();
    QuietUi ui;
    UserInterface::install(&ui);
    Folder folder;
    QuietShell shell;
    for (auto _ : state) {
        auto window = std::make_unique<DTASTAMMDATEN>(shell);
        window->resize(760, 420);
        window->show();
        // Handles the pending show and paint events inside the measured time, so that filling the
        // visible list counts as part of opening.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->grid());
        state.PauseTiming();
        // Closing is not measured, and the window is gone before the next round opens another on
        // the same file.
        window.reset();
        state.ResumeTiming();
    }
    UserInterface::install(nullptr);
}
BENCHMARK(BM_OpenMasterDataWindow)->Unit(benchmark::kMillisecond);

void BM_BulkEntryForAllCandidates(benchmark::State &state)
{
    QuietUi ui;
    UserInterface::install(&ui);
    Folder folder;
    dbf::DBSERVER server(folder.candidates());
    // The entry runs over the file in an index order, so moving through the tag is part of the
    // time.
    server.SETORDER(QStringLiteral("ALPHA"));
    server.GOTOP();
    // Lives outside the loop so that the value changes from round to round: round 0 writes 1,
    // round 1 writes 3, round 2 writes 1 again.
    int round = 0;
    for (auto _ : state) {
        // Alternating values, so that every round writes every record.
        const masterdata::BulkOutcome outcome = masterdata::applyBulkEntry(
            server, masterdata::BulkKind::Religion, (round++ % 2) ? QStringLiteral("3") : QStringLiteral("1"),
            QStringLiteral("3"), {});
        // A smaller count would mean that a round did less work and its time could not be
        // compared.
        if (outcome.written != kCandidates)
            state.SkipWithError("not every candidate was written");
    }
    UserInterface::install(nullptr);
}
BENCHMARK(BM_BulkEntryForAllCandidates)->Unit(benchmark::kMillisecond);

} // namespace
