// Speed of the certificates of one class of 300 candidates, from the choice
// to the finished PDF/A file: the work file (created and filled), the
// variables of every record, the layout of the cards and the PDF writing are
// timed apart (counters workfile_ms, variables_ms, layout_ms, pdf_ms).
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/report/formjob.h"
#include "platform/report/windows/reportrenderer.h"
#include "print/candidatesource.h"
#include "print/certificaterun.h"
#include "print/certificatevariables.h"
#include "print/certificateworkfile.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

constexpr int kCandidates = 300;

// QGuiApplication keeps a reference to argc and uses argv as long as it lives, so both are static
// like the application itself. The platform is set before the object is built on the first call,
// because Qt reads it only then.
QGuiApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_certificates";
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
        server.FIELDPUT("KLASSE", QStringLiteral("9a"));
        // The numbers run down from 300 to 1 while the records run up, so file order is not name
        // order and sorting has something to do.
        server.FIELDPUT("ZUNAME_S", QStringLiteral("Müller-Lüdenscheidt %1").arg(kCandidates - i));
        server.FIELDPUT("VORNAME_S", QStringLiteral("Jörg %1").arg(i));
        server.FIELDPUT("GESCHLECHT", i % 2 ? QStringLiteral("m") : QStringLiteral("w"));
        // The birthdays go day by day from 1 January to 27 October 2010.
        server.FIELDPUT("GEB_DATUM", QDate(2010, 1, 1).addDays(i));
        server.FIELDPUT("GEBURTSORT", QStringLiteral("Stuttgart"));
        for (const char *f : {"XDEUTSCH", "XENGLISCH", "XMATHE", "XRELIGION", "XGES", "XGEO", "XGK", "XBIO", "XSPO"})
            server.FIELDPUT(QString::fromLatin1(f), QStringLiteral("befriedigend"));
        server.FIELDPUT("DUGL", 2.7);
        // 300 characters, enough text to give the layout real line breaking to do.
        server.FIELDPUT("BEMERKZEIL", QStringLiteral("Bemerkung ").repeated(30));
        server.FIELDPUT("BESTANDEN", true);
        server.FIELDPUT("ID_KLASSE", 1.0);
    }
    server.CLOSE();
}

// Takes the place of a real output: it supplies the text measurer for the layout, lets the job go
// on at each progress report and times the writing of the finished pages.
class TimedSink final : public report::FormSink {
public:
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    bool available(report::FormOutput) const override { return true; }
    bool progress(const QString &, int) override { return true; }
    int deliver(const report::DisplayList &pages, report::FormOutput, const QString &title) override
    {
        QElapsedTimer t;
        t.start();
        const bool ok = report::writePdf(pages, title, QStringLiteral("Zeugnisse"), true, nullptr);
        // Adds up over the deliveries, while pageCount is overwritten and holds the last one; that
        // is why only the time is divided by the iterations below.
        pdfMs += t.nsecsElapsed() / 1e6;
        pageCount = pages.pages.size();
        // The job expects a code and not a bool: 0 for success, the export error otherwise.
        return ok ? 0 : report::kFormExportError;
    }
    double pdfMs = 0;
    int pageCount = 0;

private:
    report::QtTextMeasurer mMeasurer;
};

void ClassCertificatesToPdfA(benchmark::State &state)
{
    // Must come before the sink, since measuring text with Qt's fonts needs a living application
    // object.
    app();
    QTemporaryDir dir;
    writeCandidates(dir.path());
    const QString shipped = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
    TimedSink sink;
    double workMs = 0, varMs = 0, layoutMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        print::CertificateChoice choice;
        choice.recipient = QStringLiteral("9a");
        // The number 592 is used again in the run below; both places have to name the same
        // certificate.
        choice.code = print::certificateCode(592, false, false, false);
        const print::CertificateRow row = print::certificateRow(choice.code);
        const auto candidates = print::certificateCandidates(dir.path(), choice, row);
        print::CREATE_HSPRUEF(dir.path());
        // Source and target are the same folder here, so the work file lies next to the candidates
        // file.
        print::FILLZEUGNISDBF(dir.path(), dir.path(), candidates);
        workMs += timer.nsecsElapsed() / 1e6;

        report::FormJob job(sink);
        // Starting the job, opening the work file and choosing the order belong to none of the
        // four counters and show only in the total time.
        job.start(dir.filePath(QStringLiteral("Formulare")), QStringLiteral("hs_abschluss.crd"), shipped,
                  report::FormOutput::Pdf, dir.filePath(QStringLiteral("2026_Abschluss_ohneBeiblatt_9a.PDF")));
        dbf::DBSERVER work(print::hsPruefPath(dir.path()), true, true);
        // This order decides the sequence in which the candidates reach the PDF.
        work.SETORDER(QStringLiteral("Bestand2"));
        // Read once before the loop, as the structure is the same for each record.
        const dbf::Structure structure = work.DBSTRUCT();
        const print::CertificateSettings settings;
        const print::CertificateRun run{QStringLiteral("9a"), 0, 592, QStringLiteral("Frau Kern"), 9};
        for (work.GOTOP(); !work.ISEOF(); work.SKIP(1)) {
            timer.restart();
            QVariantList values;
            // Fields count from 1 and the list from 0, so field i ends up at position i - 1, in
            // step with the structure that is passed along.
            for (int i = 1; i <= work.FCOUNT(); ++i)
                values << work.FIELDGET(i);
            const auto vars = print::LLDEFINEDATA(structure, values, settings, run);
            job.beginRecord();
            for (const auto &v : vars)
                job.define(v.name, static_cast<report::FormValueType>(static_cast<int>(v.type)), v.value);
            varMs += timer.nsecsElapsed() / 1e6;
            timer.restart();
            // The body is empty on purpose: the call itself does the work and is repeated for the
            // same record as long as it asks for another pass.
            while (job.printRecord() == report::kFormPrintAgain) {
            }
            layoutMs += timer.nsecsElapsed() / 1e6;
        }
        // Outside the layout timer; the time for the PDF comes from the sink's own clock.
        job.end();
    }
    // Turns the sums into averages per iteration, so the counters stay comparable if the number of
    // iterations is raised.
    const double n = static_cast<double>(state.iterations());
    state.counters["workfile_ms"] = workMs / n;
    state.counters["variables_ms"] = varMs / n;
    state.counters["layout_ms"] = layoutMs / n;
    state.counters["pdf_ms"] = sink.pdfMs / n;
    state.counters["pages"] = sink.pageCount;
}

} // namespace

BENCHMARK(ClassCertificatesToPdfA)->Unit(benchmark::kMillisecond)->Iterations(1);
