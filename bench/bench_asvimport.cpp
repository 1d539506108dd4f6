// Speed of the master-data imports: an ASV-BW workbook of 1,000 rows and 40
// columns read, assigned and taken over into a candidates file with its
// tags (goal: under 2 s), and a CSV file of 1,000 candidates (under 1 s).
#include "quietui.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"
#include "transfer/asvimport.h"
#include "transfer/csvimport.h"
#include "transfer/transferdisplays.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Both benchmarks compare the outcome's count with this number, so the generated workbook and CSV
// file must hold exactly this many data rows, with the header row on top of them.
constexpr int kRows = 1000;
// Must stay at 11 or more: the first eleven columns carry the known headings and are filled one by
// one, and the other 29 are filler.
constexpr int kColumns = 40;

using benchdata::QuietUi;
using FixedFile = benchdata::QuietDisplays;

// A data folder with an empty candidates file (all its tags), the classes
// and the barcode counter.
void prepareDataFolder(const QString &folder)
{
    // The table, its index and its memo file go together, so that an index or memo file left from
    // the previous iteration cannot meet a freshly created table.
    QFile::remove(QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("QVPW_HS.cdx")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("QVPW_HS.fpt")));
    const QString candidates = QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf"));
    dbf::DBCREATE(candidates, data::qvpwHsSchema().structure());
    {
        // The inner block ends the server's life here, before the import opens the same file.
        dbf::DBSERVER server(candidates, false);
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
            server.CREATEORDER(tag.name, QString(), tag.key, tag.unique);
    }
    const QString classes = QDir(folder).filePath(QStringLiteral("Klassen.dbf"));
    // Classes and counter are written in the first iteration only; later calls find them and reset
    // nothing but the candidates file.
    if (!QFile::exists(classes)) {
        dbf::DBCREATE(classes, data::klassenSchema().structure());
        dbf::DBSERVER server(classes, false);
        for (int i = 0; i < 10; ++i) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            // Runs from 9a with 100 (i = 0) to 9j with 109 (i = 9), which covers each class name
            // that writeExport puts into the workbook.
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(QChar(u'a' + i)));
            server.FIELDPUT(QStringLiteral("ID_KLASSE"), 100 + i);
        }
    }
    const QString counter = QDir(folder).filePath(QStringLiteral("Barcode.dbf"));
    if (!QFile::exists(counter)) {
        dbf::DBCREATE(counter, data::barcodeSchema().structure());
        dbf::DBSERVER server(counter, false);
        // The counter table gets a single record, whose fields are left as APPEND made them.
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
    }
}

void writeExport(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *known[] = {"Klasse", "Familienname", "Rufname", "Vornamen", "Geburtsdatum", "Geburtsort",
                           "Geschlecht", "Religionsunterricht", "1. Fremdsprache", "E-Mail", "Bemerkungen"};
    // Row 0 is the header. Column index 11 becomes "Spalte 12", the last one "Spalte 40". The
    // temporary byte array behind constData() lives until the call ends, long enough for the
    // write.
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c),
                               c < 11 ? known[c] : QStringLiteral("Spalte %1").arg(c + 1).toUtf8().constData(), nullptr);
    for (int r = 1; r <= kRows; ++r) {
        // Row 1 falls into 9b, row 9 into 9j and row 10 into 9a, so each of the ten classes gets
        // 100 rows.
        const QByteArray klasse = "9" + QByteArray(1, char('a' + r % 10));
        const QByteArray name = "Nachname" + QByteArray::number(r);
        worksheet_write_string(ws, lxw_row_t(r), 0, klasse.constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, name.constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "Vorname", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, "Vorname Zweitname", nullptr);
        // The birth date is a plain number without a date format, so the reader has to turn it
        // into a date itself. Taken as spreadsheet serial days the rows run from 11 October 2006
        // to 6 July 2009.
        worksheet_write_number(ws, lxw_row_t(r), 4, 39000 + r, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, "Stuttgart", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 6, r % 2 ? "W" : "M", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 7, r % 3 ? "ev" : "Eth", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 8, "E", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 9, "schueler@example.org", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 10, "Bemerkung", nullptr);
        for (int c = 11; c < kColumns; ++c)
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), "Wert", nullptr);
    }
    // The library writes the file and frees the workbook here; before this call there is nothing
    // at the path to import.
    workbook_close(wb);
}

void BM_AsvImport1000x40(benchmark::State &state)
{
    QTemporaryDir data, machine, files;
    QuietUi ui;
    // The installed objects are locals passed by address, so they have to stay alive as long as an
    // import may call them.
    UserInterface::install(&ui);
    FixedFile displays;
    transfer::TransferDisplays::install(&displays);
    // The folders handed to the import do not name the workbook; its path is supplied through the
    // installed displays.
    displays.file = files.filePath(QStringLiteral("export.xlsx"));
    writeExport(displays.file);
    const transfer::AsvFolders folders{data.path(), machine.path(), QStringLiteral(QV_SOURCE_DIR "/resources/")};
    for (auto _ : state) {
        // Each iteration needs an empty candidates file again, and building it with its tags must
        // not count as import time.
        state.PauseTiming();
        prepareDataFolder(data.path());
        state.ResumeTiming();
        transfer::ASVSHELLMETHODS asv(folders);
        const transfer::ImportOutcome outcome = asv.ASV_START();
        if (outcome.count != kRows)
            state.SkipWithError(("import failed: " + ui.last).toUtf8().constData());
    }
    // Taken out before the function returns, because the locals behind both pointers are destroyed
    // then.
    transfer::TransferDisplays::install(nullptr);
    UserInterface::install(nullptr);
}
BENCHMARK(BM_AsvImport1000x40)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvImport1000(benchmark::State &state)
{
    QTemporaryDir data;
    QuietUi ui;
    UserInterface::install(&ui);
    FixedFile displays;
    transfer::TransferDisplays::install(&displays);
    QByteArray csv = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n";
    // All rows belong to 9a; even numbers get "m", odd ones "w", and the surnames run from
    // Nachname0 to Nachname999.
    for (int i = 0; i < kRows; ++i)
        csv += "9a;Nachname" + QByteArray::number(i) + ";Vorname;" + (i % 2 ? "w" : "m") + ";a@example.org\r\n";
    displays.file = data.filePath(QStringLiteral("liste.csv"));
    QFile file(displays.file);
    file.open(QIODevice::WriteOnly);
    file.write(csv);
    // Closing flushes the buffered bytes before the import reads them. The file lies in the data
    // folder, but prepareDataFolder removes only the three candidates files there, so it serves
    // all iterations.
    file.close();
    for (auto _ : state) {
        state.PauseTiming();
        prepareDataFolder(data.path());
        state.ResumeTiming();
        // Opening the table counts as part of the import. The server is destroyed at the end of
        // the loop body, before the next prepareDataFolder deletes the file.
        dbf::DBSERVER target(QDir(data.path()).filePath(QStringLiteral("QVPW_HS.dbf")), true);
        const transfer::ImportOutcome outcome = transfer::csvCandidateRun(target, false, data.path());
        if (outcome.count != kRows)
            state.SkipWithError(("import failed: " + ui.last).toUtf8().constData());
    }
    transfer::TransferDisplays::install(nullptr);
    UserInterface::install(nullptr);
}
BENCHMARK(BM_CsvImport1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
