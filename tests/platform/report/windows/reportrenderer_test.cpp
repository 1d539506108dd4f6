// The painter of the display list: PDF files read back with poppler, the
// measurer against the drawn fonts, a failing target, and the preview.
#include "platform/report/windows/reportpreview.h"
#include "platform/report/windows/reportrenderer.h"

#include "pdftools.h"
#include "recordinguserinterface.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

using namespace report;

namespace {

// The last margin, 20, is the left one: 210 - 20 - 15 leaves the 175 mm that the header line
// spans. Names with a dollar sign are report variables, the others fields of the record.
const QByteArray kList = R"({"format":"qvpruef-report","version":1,
  "page":{"size":"A4","margins":[15,15,15,20]},
  "fonts":{"title":{"family":"Liberation Sans","size":14,"bold":true},"mono":{"family":"Liberation Mono","size":9}},
  "variables":["PruefJahr","Schule"],
  "pageHeader":{"height":22,"elements":[
     {"type":"text","h":7,"text":"Teilnehmerliste {$PruefJahr}","font":"title"},
     {"type":"text","y":8,"h":5,"text":"{$Schule}"},
     {"type":"mono","y":14,"lines":["Klasse   Anzahl"]},
     {"type":"line","x":0,"y":20,"x2":175,"y2":20,"width":0.3}]},
  "pageFooter":{"height":8,"elements":[{"type":"text","y":2,"h":5,"align":"right","text":"Seite {$Seite} von {$Seiten}"}]},
  "group":{"field":"KLASSE","pageBreak":false,"header":{"height":8,"elements":[{"type":"text","y":1,"h":6,"text":"Klasse {KLASSE}","font":"title"}]}},
  "detail":{"rowHeight":6,"headingHeight":7,"headingFont":"title","columns":[
     {"caption":"Nr.","width":12,"align":"right","value":"{$Nr}"},
     {"caption":"Zuname","width":50,"value":"{ZUNAME_S}"},
     {"caption":"Vorname","width":50,"value":"{VORNAME_S}"},
     {"caption":"Deutsch","width":25,"align":"right","value":"{DEUJ:note}"}]}})";

// The first half of the records is class 9a, the rest 9'b, so 90 records give two groups of 45.
// Texts are padded with blanks like fixed-width fields. The first surname has 34 characters, and
// leftJustified(30) leaves it uncut. The first name looks like a placeholder and must be printed
// as it stands.
std::vector<Record> candidates(int n)
{
    std::vector<Record> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Record{{QStringLiteral("KLASSE"), (i <= n / 2 ? QStringLiteral("9a") : QStringLiteral("9'b")).leftJustified(14)},
                             {QStringLiteral("ZUNAME_S"), (i == 1 ? QStringLiteral("Müßiggänger-Überschwang-Großkreutz")
                                                                  : QStringLiteral("Özdemir%1").arg(i))
                                                              .leftJustified(30)},
                             {QStringLiteral("VORNAME_S"), QStringLiteral("{$PruefJahr}").leftJustified(30)},
                             {QStringLiteral("DEUJ"), i % 3 == 0 ? 0.0 : 2.5}});
    return out;
}

// LayoutInput takes only a pointer to the records, so they must live through the layout. The
// static vector outlives the call and is refilled by the next one.
DisplayList sample(int n, const TextMeasurer &m)
{
    const ReadResult r = readTemplate(kList);
    // EXPECT, because the fatal ASSERT macros work only in functions returning void.
    EXPECT_EQ(r.status, ReadResult::Status::Ok) << qPrintable(r.fault);
    static std::vector<Record> records;
    records = candidates(n);
    LayoutInput in;
    in.records = &records;
    // The keys are upper case although the template writes PruefJahr and Schule.
    in.variables.insert(QStringLiteral("PRUEFJAHR"), QStringLiteral("2026"));
    // A hundred letters without a blank, so the header has to cope with a text that offers no
    // place to break.
    in.variables.insert(QStringLiteral("SCHULE"), QString(100, QLatin1Char('S')));
    return layoutReport(r.report, in, m);
}

} // namespace

TEST(ReportRenderer, MeasurerFollowsTheFontsItDraws)
{
    QtTextMeasurer m;
    FontSpec ten;
    FontSpec twenty;
    twenty.size = 20;
    const double w10 = m.width(ten, QStringLiteral("Prüfungsergebnis"));
    // Wide bounds in millimetres: they catch a wrong unit without tying the test to one font
    // version.
    EXPECT_GT(w10, 20);
    EXPECT_LT(w10, 40);
    EXPECT_NEAR(m.width(twenty, QStringLiteral("Prüfungsergebnis")), 2 * w10, 0.5);
    // 10 pt are 3.53 mm; with a line spacing of 1.15 that makes about 4.06 mm.
    EXPECT_NEAR(m.lineHeight(ten), 10 * 25.4 / 72 * 1.15, 0.6);
    FontSpec mono{QStringLiteral("Liberation Mono"), 10};
    // Equal widths for the narrowest and the widest letters hold only if a fixed-width font was
    // really found, not a proportional substitute.
    EXPECT_NEAR(m.width(mono, QStringLiteral("iiii")), m.width(mono, QStringLiteral("WWWW")), 0.01);
}

TEST(ReportRenderer, PdfHoldsTheTextsWithEveryFontEmbedded)
{
    QTemporaryDir dir;
    QtTextMeasurer m;
    const DisplayList pages = sample(90, m);
    // Ninety rows of 6 mm need 540 mm, more than one A4 page is high.
    ASSERT_GE(pages.pages.size(), 2);
    const QString pdf = dir.filePath(QStringLiteral("Teilnehm.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(pages, pdf, QStringLiteral("Teilnehmerliste"), false, &error)) << qPrintable(error);
    const auto text = pdftools::text(pdf);
    ASSERT_TRUE(text) << "pdftotext (poppler-utils, installed by tools/setup) did not read the PDF";
    EXPECT_EQ(pdftools::pageCount(pdf), pages.pages.size());
    EXPECT_TRUE(text->contains(QStringLiteral("Teilnehmerliste 2026")));
    EXPECT_TRUE(text->contains(QStringLiteral("Klasse 9'b")));
    EXPECT_TRUE(text->contains(QStringLiteral("Özdemir2")));
    // The first name's braces come through literally: text from a record is not expanded a second
    // time.
    EXPECT_TRUE(text->contains(QStringLiteral("{$PruefJahr}")));
    // The note format writes 2.5 with a decimal comma.
    EXPECT_TRUE(text->contains(QStringLiteral("2,5")));
    EXPECT_TRUE(text->contains(QStringLiteral("Seite 1 von %1").arg(pages.pages.size())));
    // The three blanks between the words must survive, as columns in fixed-width lines are aligned
    // by them.
    EXPECT_TRUE(text->contains(QStringLiteral("Klasse   Anzahl")));
    // The over-long surname wraps after its hyphens inside its 50 mm cell,
    // never running into the next.
    EXPECT_TRUE(text->contains(QStringLiteral("Großkreutz")));
    int nameLines = 0;
    // The first page is enough, because the long surname belongs to the first record.
    for (const Item &i : pages.pages.first().items) {
        if (i.kind == Item::Kind::Text && (i.text == QStringLiteral("Müßiggänger-Überschwang-") || i.text == QStringLiteral("Großkreutz"))) {
            ++nameLines;
            // Left margin 20, the number column 12 and a cell padding of 0.8 make 32.8 mm. With
            // padding on both sides, 48.4 of the 50 mm remain for the text; the 1e-6 allows for
            // rounding.
            EXPECT_DOUBLE_EQ(i.rect.left(), 20 + 12 + 0.8);
            EXPECT_LE(m.width(i.font, i.text), 50 - 1.6 + 1e-6) << qPrintable(i.text);
        }
    }
    // Exactly two pieces; without this count the loop would also pass if neither were found.
    EXPECT_EQ(nameLines, 2);
    const auto fonts = pdftools::fonts(pdf);
    ASSERT_TRUE(fonts.has_value());
    EXPECT_TRUE(pdftools::allFontsEmbedded(*fonts)) << qPrintable(fonts->join('\n'));
    EXPECT_TRUE(fonts->join('\n').contains(QStringLiteral("LiberationSans")));
    EXPECT_TRUE(fonts->join('\n').contains(QStringLiteral("LiberationMono")));
    // Kept for a look by eye.
    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(shots);
    pdftools::pageImages(pdf, shots + QStringLiteral("/report-sample"), 70);
}

TEST(ReportRenderer, PdfAOnRequest)
{
    QTemporaryDir dir;
    QtTextMeasurer m;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(writePdf(sample(3, m), pdf, QStringLiteral("x"), true, nullptr));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // This name stands in the XMP metadata by which a PDF declares itself PDF/A.
    EXPECT_TRUE(f.readAll().contains("pdfaid:part"));
}

TEST(ReportRenderer, AFailedWriteLeavesNoFileUnderTheName)
{
    QTemporaryDir dir;
    QtTextMeasurer m;
    // The output has to be larger than the 4096 bytes allowed below, or the limited write would
    // succeed.
    const DisplayList pages = sample(90, m);
    QString error;
    // A folder that does not exist.
    const QString missing = dir.filePath(QStringLiteral("fehlt/Teilnehm.pdf"));
    EXPECT_FALSE(writePdf(pages, missing, QStringLiteral("x"), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Teilnehm.pdf"))) << qPrintable(error);
    // The disk fills up while the file is written: a file-size limit makes
    // every write past 4 KB fail as a full disk would.
    const QString full = dir.filePath(QStringLiteral("Voll.pdf"));
    error.clear();
    // By default this signal ends the process; ignored, it lets the write return an error that
    // writePdf() can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit lifted before anything is checked, so that the test's own
    // output is not caught by the limit.
    const bool written = writePdf(pages, full, QStringLiteral("x"), false, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("Voll.pdf"))) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(full));
    // No temporary file may stay behind either, so the whole folder has to be empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << qPrintable(QDir(dir.path()).entryList().join(' '));
}

TEST(ReportRenderer, PreviewOpensOnThePagesAndPrintsToAFileThroughTheDialog)
{
    RecordingUserInterface ui;
    QTemporaryDir dir;
    QtTextMeasurer m;
    const DisplayList pages = sample(90, m);
    ReportPreviewDialog dialog(pages, PreviewRequest{QStringLiteral("Teilnehmerliste drucken "),
                                                     QStringLiteral("Teilnehm.PRN"), QStringLiteral("Teilnehmerliste"),
                                                     QStringLiteral("Es wird gedruckt..."), 1},
                               nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Teilnehmerliste drucken "));
    dialog.show();
    // The preview lays out its pages while events are processed, so the count is awaited and not
    // read once.
    QV_ASSERT_EQ_EVENTUALLY(dialog.previewWidget()->pageCount(), static_cast<int>(pages.pages.size()));
    // The last number of the request picks the zoom: 1 shows the whole page, 2, as in the second
    // dialog below, fits the width.
    EXPECT_EQ(dialog.previewWidget()->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(defaultPdfName(QStringLiteral("Teilnehm.PRN")), QStringLiteral("Teilnehm.pdf"));

    const QString target = dir.filePath(QStringLiteral("Liste.pdf"));
    QString docNameSeen;
    // The hook takes the place of the user at the print dialog. It is static and captures local
    // variables by reference, so it has to be cleared before they go out of scope.
    ReportPreviewDialog::setPrintDialogHook([&](QPrintDialog &d) {
        docNameSeen = d.printer()->docName();
        // Accepting applies the dialog's own fields to the printer; the
        // file is chosen afterwards, as a user would have typed it.
        d.accept();
        d.setResult(QDialog::Accepted);
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(target);
    });
    // Runs through the same dialog path as the tool bar; the file read below was written by the
    // printer set up in the hook.
    EXPECT_TRUE(dialog.printWithDialog());
    ReportPreviewDialog::setPrintDialogHook({});
    // The dialog proposes the print file's name; the job carries the caption.
    EXPECT_EQ(docNameSeen, QStringLiteral("Teilnehm.PRN"));
    const auto text = pdftools::text(target);
    ASSERT_TRUE(text) << "pdftotext (poppler-utils, installed by tools/setup) did not read the PDF";
    EXPECT_TRUE(text->contains(QStringLiteral("Teilnehmerliste 2026")));
    EXPECT_EQ(pdftools::pageCount(target), pages.pages.size());

    ReportPreviewDialog wide(pages, PreviewRequest{QStringLiteral("x "), QStringLiteral("x.PRN"), QStringLiteral("x"),
                                                   QStringLiteral("Es wird gedruckt..."), 2},
                             nullptr);
    EXPECT_EQ(wide.previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

namespace {

// Qt's warnings while it lives (the message handler before it goes on too).
class WarningRecorder {
public:
    // Qt's message handler is a plain function pointer, so the lambda cannot capture and reaches
    // the list through the static pointer. That pointer is set before the handler is installed,
    // and only one recorder may live at a time. While it is installed, messages go to the list and
    // not to the previous handler.
    WarningRecorder()
    {
        sSeen = &mSeen;
        mPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // The offscreen platform of the tests says of itself that it
            // cannot pass size hints on; that is no word about the preview.
            if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith(QLatin1String("This plugin does not support")))
                sSeen->append(text);
        });
    }
    ~WarningRecorder()
    {
        // The old handler returns first; a message arriving after the pointer was cleared would
        // write through null.
        qInstallMessageHandler(mPrevious);
        sSeen = nullptr;
    }
    // A reference to the live list, so a later call also shows the warnings added since.
    const QStringList &seen() const { return mSeen; }

private:
    static inline QStringList *sSeen = nullptr;
    QStringList mSeen;
    QtMessageHandler mPrevious = nullptr;
};

} // namespace

// A preview shows its pages without a word from Qt on stderr, and its tool
// bar's letters work by keyboard: Alt+D prints, Alt+S closes.
TEST(ReportRenderer, PreviewWithoutQtWarningsAndByKeyboard)
{
    RecordingUserInterface ui;
    QtTextMeasurer m;
    DisplayList pages = sample(90, m);
    // A landscape page among portrait ones: the printer would change its layout.
    ASSERT_GE(pages.pages.size(), 2);
    // Swaps width and height of the second page only, so the preview has to change the orientation
    // twice: to landscape and, if a third page follows, back again.
    pages.pages[1].size = pages.pages[1].size.transposed();
    // Created after the sample, so that only the preview is observed, and before the dialog, so
    // that it outlives it.
    WarningRecorder warnings;
    ReportPreviewDialog dialog(pages, PreviewRequest{QStringLiteral("Liste "), QStringLiteral("Liste.PRN"),
                                                     QStringLiteral("Liste"), QStringLiteral("Es wird gedruckt..."), 1},
                               nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QV_ASSERT_EQ_EVENTUALLY(dialog.previewWidget()->pageCount(), static_cast<int>(pages.pages.size()));
    // Draws all pages once more, and the event loop then delivers what was queued, so late
    // warnings are in the list before it is checked.
    dialog.previewWidget()->updatePreview();
    QApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();

    int printDialogs = 0;
    // Counts and refuses at once: the test wants to know that the shortcut leads to the print
    // dialog, not to print.
    ReportPreviewDialog::setPrintDialogHook([&](QPrintDialog &d) {
        ++printDialogs;
        d.setResult(QDialog::Rejected);
    });
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    ReportPreviewDialog::setPrintDialogHook({});
    EXPECT_EQ(printDialogs, 1);
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(dialog.isVisible());
    // Closing counts as accepted even though the print dialog was refused.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// An SVG image, even one under a raster name, is never drawn: its
// references would reach files outside the report folder. PNG, JPEG and BMP
// images are.
TEST(ReportRenderer, OnlyRasterImagesAreDrawn)
{
    // Two separate folders: one for the report's images, one for a file that no report image may
    // bring in.
    QTemporaryDir outside, folder;
    ASSERT_TRUE(outside.isValid() && folder.isValid());
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString secret = outside.filePath(QStringLiteral("geheim.png"));
    ASSERT_TRUE(red.save(secret));
    // Two references in one image: an absolute one into the other folder and a relative one to a
    // file beside the SVG. If either were followed, the red square would appear.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='20' height='20'><image width='20' height='20' xlink:href='file://"
                           + QFile::encodeName(secret) + "'/><image width='20' height='20' xlink:href='geheim.png'/></svg>";
    QImage green(20, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The second case puts SVG content under a .png name, so the decision has to come from the
    // content and not from the suffix.
    struct Case {
        const char *file;
        QByteArray content;  // empty: green saved in the format of the name
        bool drawn;
    } cases[] = {
        {"wappen.svg", svg, false}, {"wappen_svg.png", svg, false}, {"wappen.png", {}, true},
        {"wappen.jpg", {}, true},   {"wappen.bmp", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        if (c.content.isEmpty()) {
            // QImage::save() takes the format from the suffix, giving real PNG, JPEG and BMP
            // files.
            ASSERT_TRUE(green.save(path));
        } else {
            // The file is closed at the end of this block, so its content is on disk before the
            // page is rendered.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // Puts the red image beside the tested one, so the relative reference has a target. In
        // later rounds it already exists and QFile::copy leaves it as it is.
        QFile::copy(secret, folder.filePath(QStringLiteral("geheim.png")));
        Page page;
        page.size = QSizeF(50, 50);
        Item item;
        item.kind = Item::Kind::Image;
        item.rect = QRectF(0, 0, 40, 40);
        item.imageFile = path;
        page.items.append(item);
        // Converts the page's 50 mm to pixels at the render resolution, rounded up so that no part
        // of the page is cut off.
        QImage canvas(int(std::ceil(50 * kRenderDpi / 25.4)), int(std::ceil(50 * kRenderDpi / 25.4)), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The painter ends with this block, before the pixels are read.
            QPainter painter(&canvas);
            renderPage(painter, page);
        }
        // Two fifths of 50 mm are 20 mm, the centre of the 40 mm image.
        const QRgb middle = canvas.pixel(canvas.width() * 2 / 5, canvas.height() * 2 / 5);
        EXPECT_FALSE(qRed(middle) > 200 && qGreen(middle) < 80) << "the referenced file was drawn";
        // Thresholds instead of an exact green, because JPEG compression may shift the colour
        // slightly.
        EXPECT_EQ(qGreen(middle) > 200 && qRed(middle) < 80, c.drawn);
        if (!c.drawn) {
            // For a refused image the paper has to stay pure white, so a substitute drawing would
            // fail as well.
            EXPECT_EQ(middle, qRgb(255, 255, 255));
        }
    }
}

