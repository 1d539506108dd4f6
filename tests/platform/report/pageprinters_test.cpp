// The code-drawn page printers on a recording canvas.
#include "platform/report/pageprinters.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Fixed metrics: characters size * 0.2 mm wide, lines size * 0.4 mm high,
// ascent size * 0.3 mm.
class RecordingCanvas final : public PageCanvas {
public:
    // page is the value of the page counter when the text was drawn, counted from 1. x and
    // baseline are millimetres from the top left corner of the paper.
    struct Text {
        int page;
        double x, baseline;
        FontSpec font;
        QString text;
    };
    struct Line {
        int page;
        double x1, y1, x2, y2;
    };

    // The defaults describe an A4 sheet with a 5 mm unprintable edge all round, which leaves 200 x
    // 287 mm. Tests change these fields before they hand the canvas to a printer, since a printer
    // may start working in its constructor.
    bool valid = true;
    QSizeF paper{210, 297};
    QRectF printable{5, 5, 200, 287};
    int pages = 0;
    bool begun = false, ended = false;
    QString jobName;
    QList<Text> texts;
    QList<Line> lines;

    bool isValid() const override { return valid; }
    // Beginning a job opens page 1 by itself, and newPage() counts up from there. pages therefore
    // equals the number of sheets, and it stays 0 when a job never began.
    bool begin(const QString &job) override
    {
        jobName = job;
        begun = true;
        pages = 1;
        return true;
    }
    bool newPage() override
    {
        ++pages;
        return true;
    }
    bool end() override
    {
        ended = true;
        return true;
    }
    QSizeF paperSize() const override { return paper; }
    QRectF printableRect() const override { return printable; }
    // The width depends on the number of characters alone, so wrapping can be worked out by hand:
    // at 10 points a character takes 2 mm and ten of them 20 mm.
    double textWidth(const FontSpec &f, const QString &t) const override { return t.size() * f.size * 0.2; }
    double lineHeight(const FontSpec &f) const override { return f.size * 0.4; }
    double ascent(const FontSpec &f) const override { return f.size * 0.3; }
    void text(double x, double baseline, const FontSpec &f, const QString &t) override
    {
        texts.append({pages, x, baseline, f, t});
    }
    // The line width is the one value that isn't recorded.
    void line(double x1, double y1, double x2, double y2, double) override { lines.append({pages, x1, y1, x2, y2}); }

    QList<Text> onPage(int page) const
    {
        QList<Text> out;
        for (const Text &t : texts)
            if (t.page == page)
                out.append(t);
        return out;
    }
    // Returns the first text drawn with exactly this wording, or null. The pointer leads into
    // texts and becomes invalid when more text is recorded, so look things up after the printing
    // is done.
    const Text *find(const QString &text) const
    {
        for (const Text &t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

} // namespace

TEST(RptClass, PagesFontsAndMeasures)
{
    RecordingCanvas canvas;
    QList<quint32> numbers;
    QList<std::array<int, 4>> measures;
    QList<QString> fonts;
    // The callable captures the lists by reference and runs inside START(), so they have to be
    // declared before the job. Returning true asks for another page.
    RPTCLASS job(QStringLiteral("Fehlerprotokoll"), &canvas, QVariantList{QStringLiteral("a")},
                 [&](RPTCLASS &j, QVariantList &data, quint32 page, std::array<int, 4> m) {
                     numbers << page;
                     measures << m;
                     fonts << j.FONT().family;
                     // The data is passed by reference and starts with one entry; three calls add
                     // one each, which makes the 4 expected of PAGEDATA(). The measures come by
                     // value, so -1 changes a copy.
                     data.append(page);  // reaches the next page
                     m[0] = -1;          // does not
                     j.TEXTOUT(600, 1200, QStringLiteral("Zeile %1").arg(page));
                     return page < 3;
                 });
    ASSERT_TRUE(job.ISVALID());
    ASSERT_TRUE(job.START());
    job.DESTROY();
    EXPECT_EQ(canvas.jobName, QStringLiteral("Fehlerprotokoll"));
    EXPECT_EQ(canvas.pages, 3);
    EXPECT_TRUE(canvas.ended);
    EXPECT_EQ(numbers, (QList<quint32>{1, 2, 3}));
    // The page number has already moved past the last page: it is 4 after three pages.
    EXPECT_EQ(job.PAGENUMBER(), 4u);
    EXPECT_EQ(job.PAGEDATA().size(), 4);
    // Fresh measures on every page: height of the area less 150, origin,
    // "TESTTEXT" in the list font (Mono 9: 9 * 0.4 mm), width.
    const int height = static_cast<int>(287 * RPTCLASS::kUnitsPerMm);
    const int lineHeight = static_cast<int>(std::lround(9 * 0.4 * RPTCLASS::kUnitsPerMm));
    for (const auto &m : measures) {
        EXPECT_EQ(m[0], height - 150);
        EXPECT_EQ(m[1], 0);
        EXPECT_EQ(m[2], lineHeight);
        EXPECT_EQ(m[3], static_cast<int>(200 * RPTCLASS::kUnitsPerMm));
    }
    EXPECT_EQ(fonts, (QList<QString>{"Liberation Mono", "Liberation Mono", "Liberation Mono"}));
    // (600, 1200) units: 1 inch right of the area's left, 2 inches above its bottom.
    const auto *t = canvas.find(QStringLiteral("Zeile 2"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->page, 2);
    // TEXTOUT counts upwards from the bottom of the printable area, the canvas downwards from the
    // top of the paper. 600 units become x = 30.4 mm, and 1200 units become the baseline 292 -
    // 50.8 = 241.2 mm.
    EXPECT_NEAR(t->x, 5 + 25.4, 1e-9);
    EXPECT_NEAR(t->baseline, 5 + 287 - 50.8, 1e-9);
}

TEST(RptClass, OnePageWhenTheCallableSaysNoAndTheBasicStyle)
{
    RecordingCanvas canvas;
    int calls = 0;
    int lineHeight = 0;
    RPTCLASS job(QStringLiteral("x"), &canvas, {}, [&](RPTCLASS &j, QVariantList &, quint32, std::array<int, 4> m) {
        ++calls;
        lineHeight = m[2];
        EXPECT_EQ(j.FONT(), j.DATUMFONT());
        return false;
    });
    // The style has to be set before START(), because the first page already takes its font and
    // its line height from it. 10 points give 4 mm, or 94 units.
    job.setBASICSTYLE(7);
    ASSERT_TRUE(job.START());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(canvas.pages, 1);
    // Element 3 follows the page font: the date font (Sans 10).
    EXPECT_EQ(lineHeight, static_cast<int>(std::lround(10 * 0.4 * RPTCLASS::kUnitsPerMm)));
    // The six fonts by selector and style.
    EXPECT_EQ(job.TITELFONT(), selectorFont(2, true, true));
    EXPECT_EQ(job.FETTFONT(), selectorFont(2, true));
    EXPECT_EQ(job.BIGFONT(), selectorFont(13, true));
    EXPECT_EQ(job.COLFONT(), selectorFont(0, false, true));
    EXPECT_EQ(job.LISTFONT().family, QStringLiteral("Liberation Mono"));

    RecordingCanvas none;
    none.valid = false;
    // With an invalid canvas START() gives up before begin(), so no job is opened and the empty
    // callable isn't needed.
    RPTCLASS invalid(QStringLiteral("x"), &none, {}, {});
    EXPECT_FALSE(invalid.ISVALID());
    EXPECT_FALSE(invalid.START());
    EXPECT_FALSE(none.begun);
}

TEST(RptClass, ACallableThatNeverStopsIsCut)
{
    RecordingCanvas canvas;
    // The callable asks for another page without end; kMaxPages is what ends the job.
    RPTCLASS job(QStringLiteral("x"), &canvas, {}, [](RPTCLASS &, QVariantList &, quint32, std::array<int, 4>) { return true; });
    job.START();
    EXPECT_EQ(static_cast<quint32>(canvas.pages), RPTCLASS::kMaxPages);
}

TEST(RptBitteLesen, HeaderBodyAndPageBreaks)
{
    const QDate date(2026, 3, 9);
    {
        // No lines: one page with the header only.
        RecordingCanvas canvas;
        // Printing happens in the constructor, so the outcome and the recorded texts can be
        // checked at once. The date is passed in to keep the header line the same on whatever day
        // the test runs.
        RPTBITTELESEN print(&canvas, {}, QStringLiteral("BitteLesen-Datei"), date);
        EXPECT_EQ(print.outcome(), RPTBITTELESEN::Outcome::Printed);
        EXPECT_EQ(canvas.jobName, QStringLiteral("Report"));
        EXPECT_EQ(canvas.pages, 1);
        ASSERT_NE(canvas.find(QStringLiteral("BitteLesen-Datei QV-Prüf-HS")), nullptr);
        EXPECT_EQ(canvas.find(QStringLiteral("BitteLesen-Datei QV-Prüf-HS"))->font.size, 24);
        EXPECT_NE(canvas.find(QStringLiteral("Ausdruck: 09.03.2026")), nullptr);
        EXPECT_NE(canvas.find(QStringLiteral("Seite: 1")), nullptr);
        ASSERT_EQ(canvas.lines.size(), 1);
        // Rule at row 4 + 2 * 4 mm (10-point line height), from column 1.
        EXPECT_DOUBLE_EQ(canvas.lines[0].y1, 10 + 4 + 8);
        EXPECT_DOUBLE_EQ(canvas.lines[0].x1, 21);
        EXPECT_DOUBLE_EQ(canvas.lines[0].x2, 20 + 180);
        // Title, date and page number, and no body text.
        EXPECT_EQ(canvas.onPage(1).size(), 3);
    }
    {
        // A4: print area 277 mm; rows from 15 in 4 mm steps while the row is
        // at most 267: 15, 19, ..., 267 -> 64 lines a page.
        RecordingCanvas canvas;
        QStringList lines;
        for (int i = 1; i <= 130; ++i)
            lines << (i == 2 ? QString() : QStringLiteral("Zeile %1").arg(i));
        RPTBITTELESEN print(&canvas, lines, QStringLiteral("T"), date);
        EXPECT_EQ(print.pages(), 3);
        EXPECT_EQ(canvas.pages, 3);
        const auto *first = canvas.find(QStringLiteral("Zeile 1"));
        ASSERT_NE(first, nullptr);
        // Top margin 10, first row 15, and 3 mm ascent of the 10-point font, since the canvas
        // takes baselines and not upper edges.
        EXPECT_DOUBLE_EQ(first->baseline, 10 + 15 + 3);
        EXPECT_DOUBLE_EQ(first->x, 21);
        // The empty line takes its row.
        EXPECT_DOUBLE_EQ(canvas.find(QStringLiteral("Zeile 3"))->baseline, 10 + 15 + 8 + 3);
        EXPECT_EQ(canvas.find(QStringLiteral("Zeile 64"))->page, 1);
        EXPECT_DOUBLE_EQ(canvas.find(QStringLiteral("Zeile 64"))->baseline, 10 + 267 + 3);
        EXPECT_EQ(canvas.find(QStringLiteral("Zeile 65"))->page, 2);
        EXPECT_DOUBLE_EQ(canvas.find(QStringLiteral("Zeile 65"))->baseline, 10 + 15 + 3);
        EXPECT_NE(canvas.find(QStringLiteral("Seite: 3")), nullptr);
        EXPECT_EQ(canvas.find(QStringLiteral("Zeile 130"))->page, 3);
    }
    {
        // A line wider than the print area is wrapped inside it.
        RecordingCanvas canvas;
        // 40 words make 199 characters of 2 mm. From x = 21 to the edge at 200 there is room for
        // 89 characters, that is 18 words with their blanks (5 * 18 - 1), so the words split into
        // 18, 18 and 4.
        const QString word = QStringLiteral("Wort ");
        RPTBITTELESEN print(&canvas, {word.repeated(40).trimmed()}, QStringLiteral("T"), date);
        int bodyLines = 0;
        for (const auto &t : canvas.texts) {
            if (t.text.startsWith(QLatin1String("Wort"))) {
                ++bodyLines;
                EXPECT_LE(t.x + canvas.textWidth(t.font, t.text), 20 + 180 + 1e-9);
            }
        }
        EXPECT_EQ(bodyLines, 3);
    }
}

TEST(RptBitteLesen, ShortPrintAreaAndNoPrinterEndWithAMessage)
{
    RecordingCanvas shortPaper;
    // A row has to start at least 10 mm above the end of the print area. With 24 mm that limit is
    // 14, below the first row at 15, so not a single line would fit and the job isn't begun.
    shortPaper.paper = QSizeF(210, 44);  // 24 mm print area
    RPTBITTELESEN a(&shortPaper, {QStringLiteral("x")}, QStringLiteral("T"));
    EXPECT_EQ(a.outcome(), RPTBITTELESEN::Outcome::AreaTooShort);
    EXPECT_FALSE(shortPaper.begun);
    EXPECT_FALSE(a.message().isEmpty());

    RecordingCanvas enough;
    // Here the limit is exactly 15: each page takes one line, and two lines need two pages.
    enough.paper = QSizeF(210, 45);  // 25 mm: row 15 is the last that fits
    RPTBITTELESEN b(&enough, {QStringLiteral("x"), QStringLiteral("y")}, QStringLiteral("T"));
    EXPECT_EQ(b.outcome(), RPTBITTELESEN::Outcome::Printed);
    EXPECT_EQ(enough.pages, 2);

    RecordingCanvas none;
    none.valid = false;
    RPTBITTELESEN c(&none, {QStringLiteral("x")}, QStringLiteral("T"));
    EXPECT_EQ(c.outcome(), RPTBITTELESEN::Outcome::NoPrinter);
    EXPECT_EQ(c.message(), QStringLiteral("Es ist kein Drucker eingerichtet."));
    // A null canvas is answered like one without a printer.
    RPTBITTELESEN d(nullptr, {QStringLiteral("x")}, QStringLiteral("T"));
    EXPECT_EQ(d.outcome(), RPTBITTELESEN::Outcome::NoPrinter);
}
