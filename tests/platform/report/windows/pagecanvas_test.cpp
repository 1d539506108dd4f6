// The code-drawn printouts on a real paint device: a PDF file read back.
#include "platform/report/pageprinters.h"
#include "platform/report/windows/pagecanvas.h"

#include "pdftools.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

TEST(PageCanvas, UpdateNotesAndTheErrorJobOnAPdf)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.pdf"));
    {
        // The block destroys the printout, the canvas and the writer in this order, so the PDF is
        // finished before it is read back below.
        QPdfWriter writer(notes);
        writer.setPageSize(QPageSize(QPageSize::A4));
        PaintDeviceCanvas canvas(&writer);
        QStringList lines;
        // Seventy numbered lines are too many for one page, and the last line, about 260
        // characters long, is too wide for one row. Finding "Änderung Nummer 70" later shows that
        // nothing was lost at the page break.
        for (int i = 1; i <= 70; ++i)
            lines << QStringLiteral("Änderung Nummer %1").arg(i);
        lines << QStringLiteral("Ein sehr langer Satz, ").repeated(12);
        // Construction does the printing; outcome and page count are ready right after it. The
        // date is passed in, so the expected "Ausdruck: 02.01.2026" does not depend on the day of
        // the run.
        RPTBITTELESEN print(&canvas, lines, QStringLiteral("BitteLesen-Datei"), QDate(2026, 1, 2));
        EXPECT_EQ(print.outcome(), RPTBITTELESEN::Outcome::Printed);
        EXPECT_EQ(print.pages(), 2);
    }
    const QString errors = dir.filePath(QStringLiteral("errors.pdf"));
    {
        QPdfWriter writer(errors);
        PaintDeviceCanvas canvas(&writer);
        RPTCLASS job(QStringLiteral("Fehlerprotokoll"), &canvas, {QStringLiteral("Aufruf (Zeile: 12)")},
                     [](RPTCLASS &j, QVariantList &data, quint32, std::array<int, 4> m) {
                         j.setFONT(j.TITELFONT());
                         j.TEXTOUT(0, m[0], QStringLiteral("Fehlerprotokoll"));
                         j.setFONT(j.LISTFONT());
                         j.TEXTOUT(0, m[0] - 3 * m[2], data.value(0).toString());
                         // Returning false is not a failure: START() is still expected to return
                         // true.
                         return false;
                     });
        ASSERT_TRUE(job.ISVALID());
        EXPECT_TRUE(job.START());
    }
    const auto first = pdftools::text(notes);
    ASSERT_TRUE(first) << "pdftotext (poppler-utils, installed by tools/setup) did not read the PDF";
    EXPECT_EQ(pdftools::pageCount(notes), 2);
    EXPECT_TRUE(first->contains(QStringLiteral("BitteLesen-Datei QV-Prüf-HS")));
    EXPECT_TRUE(first->contains(QStringLiteral("Ausdruck: 02.01.2026")));
    EXPECT_TRUE(first->contains(QStringLiteral("Seite: 2")));
    EXPECT_TRUE(first->contains(QStringLiteral("Änderung Nummer 70")));
    const auto second = pdftools::text(errors);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->contains(QStringLiteral("Fehlerprotokoll")));
    EXPECT_TRUE(second->contains(QStringLiteral("Aufruf (Zeile: 12)")));
    const auto fonts = pdftools::fonts(errors);
    ASSERT_TRUE(fonts.has_value());
    EXPECT_TRUE(pdftools::allFontsEmbedded(*fonts));
    // Pictures for looking at only; the result is not checked.
    pdftools::pageImages(notes, QStringLiteral(SCREENSHOT_DIR "/bittelesen"), 50);
}

TEST(PageCanvas, NoDeviceIsInvalid)
{
    // Without a paint device the canvas is invalid, and the printout must report NoPrinter instead
    // of trying to draw.
    PaintDeviceCanvas canvas(nullptr);
    EXPECT_FALSE(canvas.isValid());
    RPTBITTELESEN print(&canvas, {QStringLiteral("x")}, QStringLiteral("T"));
    EXPECT_EQ(print.outcome(), RPTBITTELESEN::Outcome::NoPrinter);
}
