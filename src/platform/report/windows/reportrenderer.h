// Draws the display list of the layout step (reportlayout.h) with QPainter.
// One renderer serves the PDF file, the printer and the preview, so what the
// user sees is what prints.
//
// Fonts are made with pixel sizes at kRenderDpi and the painter is scaled to
// that resolution on every device; the measurer below measures the same
// fonts, so the layout and the drawing agree.
#pragma once

#include "platform/report/reportlayout.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace report {

inline constexpr double kRenderDpi = 1200;

QFont qtFont(const FontSpec &font);

class QtTextMeasurer final : public TextMeasurer {
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    double width(const FontSpec &font, const QString &text) const override;
    double lineHeight(const FontSpec &font) const override;
    bool hasFamily(const QString &family) const override;

private:
    struct Cache;
    std::unique_ptr<Cache> mCache;
};

// Draws page with the painter's origin at the paper's top-left corner and
// one painter unit being 1/kRenderDpi inch.
void renderPage(QPainter &painter, const Page &page);

// Prints pages fromPage..toPage (1-based, 0 for all) on printer, which must
// be set to full-page mode; the orientation follows the pages. False when the
// printer cannot be painted on.
bool paintPages(QPrinter &printer, const DisplayList &pages, int fromPage = 0, int toPage = 0);

// Writes the pages as a PDF file with the fonts embedded. The file appears
// under path only when it was written completely; on failure (full disk,
// read-only folder) nothing is left under that name and *error says why
// (German). pdfA writes PDF/A-1b.
bool writePdf(const DisplayList &pages, const QString &path, const QString &title, bool pdfA, QString *error);

} // namespace report
