/*
 * Turns the display list into drawing on any paged device. Positions in millimetres become units
 * of 1/kRenderDpi inch, and paintOn() scales these to the device's dots before renderPage() draws
 * the items. paintPages() and writePdf() both go through paintOn(), while QtTextMeasurer measures
 * the fonts of qtFont() that renderPage() draws with. A change to qtFont() therefore moves the
 * layout and the output together.
 */
#include "platform/report/windows/reportrenderer.h"

#include "platform/report/rpreport.h"
#include "platform/system/systemerrortext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <cmath>

namespace report {

namespace {

// 25.4 mm give 1200 units, 10 mm about 472.4.
double toUnits(double mm)
{
    return mm * kRenderDpi / 25.4;
}

QRectF toUnits(const QRectF &r)
{
    return QRectF(toUnits(r.left()), toUnits(r.top()), toUnits(r.width()), toUnits(r.height()));
}

// The key must name every FontSpec value that qtFont() uses; one left out would make different
// fonts share their metrics. Bold Arial of size 10 gives "Arial|10|100".
QString fontKey(const FontSpec &f)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
}

QPageLayout pageLayoutOf(const Page &page)
{
    // The paper size is stated upright and the orientation separately: a page of 297 x 210 mm
    // becomes 210 x 297 with Landscape. A square page counts as portrait. Zero margins keep the
    // origin at the paper's corner.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

QFont qtFont(const FontSpec &spec)
{
    QFont font(spec.family);
    // Points to pixels: size 10 gives 10 * 1200 / 72 = 166.67, rounded to 167. The lower bound of
    // 1 is there because Qt refuses a pixel size of 0 or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * kRenderDpi / 72.0))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Hinting would fit glyph widths to one device's pixel grid. Without it, and without kerning,
    // widths scale evenly, so measured text keeps its width on other resolutions.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

struct QtTextMeasurer::Cache {
    QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
    QHash<QString, bool> families;
    // Builds the metrics of a font on first use. The reference points to the shared object and not
    // into the hash, so it stays valid when later fonts make the hash grow.
    QFontMetricsF &of(const FontSpec &f)
    {
        auto &m = metrics[fontKey(f)];
        if (!m)
            m = std::make_shared<QFontMetricsF>(qtFont(f));
        return *m;
    }
};

QtTextMeasurer::QtTextMeasurer() : mCache(std::make_unique<Cache>()) {}
QtTextMeasurer::~QtTextMeasurer() = default;

double QtTextMeasurer::width(const FontSpec &font, const QString &text) const
{
    return mCache->of(font).horizontalAdvance(text) * 25.4 / kRenderDpi;
}

double QtTextMeasurer::lineHeight(const FontSpec &font) const
{
    return mCache->of(font).height() * 25.4 / kRenderDpi;
}

bool QtTextMeasurer::hasFamily(const QString &family) const
{
    // The list of installed families is searched once per name, whatever its case. A miss is
    // remembered too, so this measurer does not notice a font installed later.
    const QString key = family.toLower();
    auto it = mCache->families.find(key);
    if (it == mCache->families.end())
        it = mCache->families.insert(key, QFontDatabase::families().contains(family, Qt::CaseInsensitive));
    return *it;
}

void renderPage(QPainter &painter, const Page &page)
{
    // Together with the restore at the end this hands the painter back with the caller's pen, font
    // and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item &item : page.items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            if (item.text.isEmpty())
                break;
            painter.setFont(qtFont(item.font));
            painter.setPen(Qt::black);
            int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            flags |= item.align == Align::Right ? Qt::AlignRight
                     : item.align == Align::Center ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
            const QRectF r = toUnits(item.rect);
            // The inner save confines the clip to this text; otherwise it would cut off the items
            // that follow.
            painter.save();
            // The layout already cut the text to its cell; the clip only
            // guards against rounding of glyph widths.
            painter.setClipRect(r.adjusted(-toUnits(0.3), -toUnits(1), toUnits(0.3), toUnits(1)));
            painter.drawText(r, flags, item.text);
            painter.restore();
            break;
        }
        case Item::Kind::Line:
            painter.setPen(QPen(Qt::black, toUnits(item.lineWidth)));
            // The rect's top-left and bottom-right corners are the end points, so a horizontal
            // line has a rect of height 0.
            painter.drawLine(QPointF(toUnits(item.rect.left()), toUnits(item.rect.top())),
                             QPointF(toUnits(item.rect.right()), toUnits(item.rect.bottom())));
            break;
        case Item::Kind::Box:
            painter.setPen(QPen(Qt::black, toUnits(item.lineWidth)));
            // Only the outline is drawn, so items already inside the box stay visible.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toUnits(item.rect));
            break;
        case Item::Kind::Image: {
            // Read as the raster format its bytes show and as nothing else:
            // Qt's SVG reader would follow references out of the folder.
            const QByteArray format = rasterImageFormat(item.imageFile);
            // An unrecognised file leaves its place on the page empty, as does an image that fails
            // to decode below; the rest of the page still prints.
            if (format.isEmpty())
                break;
            QImageReader reader(item.imageFile, format);
            // Without this the reader could pick another format from the file's content, despite
            // the one given.
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                painter.drawImage(toUnits(item.rect), image);
            break;
        }
        }
    }
    painter.restore();
}

namespace {

// A page's layout on the device, set only when it differs: a printer that
// is already printing (the preview's, for one) keeps its layout and would
// only complain.
void applyPageLayout(QPagedPaintDevice &device, const QPageLayout &layout)
{
    if (device.pageLayout().isEquivalentTo(layout))
        return;
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device); printer && printer->printerState() == QPrinter::Active)
        return;
    device.setPageLayout(layout);
}

bool paintOn(QPagedPaintDevice &device, QPainter &painter, const DisplayList &pages, int from, int to)
{
    if (pages.pages.isEmpty())
        return true;
    // Turns the 1-based range into bounds, with 0 meaning open: of 5 pages, 2 to 9 prints 2 to 5.
    // Only the end is cut to the page count, so the caller must keep the start within it.
    const int first = from > 0 ? from : 1;
    const int last = to > 0 ? std::min<int>(to, pages.pages.size()) : pages.pages.size();
    // The layout must be set before begin(), which already opens the first page with it.
    applyPageLayout(device, pageLayoutOf(pages.pages[first - 1]));
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / kRenderDpi;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // A new layout takes effect with the next newPage(), so it goes first. A PDF can thus
            // mix orientations, while a printer that is already active keeps the layout of its
            // first page.
            applyPageLayout(device, pageLayoutOf(pages.pages[i - 1]));
            if (!device.newPage())
                return false;
        }
        // scale() multiplies into the current transform: at 600 dpi the second page would
        // otherwise be drawn at 0.25 instead of 0.5.
        painter.resetTransform();
        painter.scale(scale, device.logicalDpiY() / kRenderDpi);
        renderPage(painter, pages.pages[i - 1]);
    }
    return painter.end();
}

} // namespace

bool paintPages(QPrinter &printer, const DisplayList &pages, int fromPage, int toPage)
{
    printer.setFullPage(true);
    QPainter painter;
    return paintOn(printer, painter, pages, fromPage, toPage);
}

bool writePdf(const DisplayList &pages, const QString &path, const QString &title, bool pdfA, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: %2").arg(path, systemerror::text(file));
        return false;
    }
    bool ok = true;
    {
        // This block ends the painter first and then the writer, so that the PDF is complete in
        // the file before commit() below.
        QPdfWriter writer(&file);
        // At this resolution the scale in paintOn() is 1.
        writer.setResolution(static_cast<int>(kRenderDpi));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("QV-Prüf-HS"));
        if (pdfA)
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        QPainter painter;
        ok = paintOn(writer, painter, pages, 0, 0);
    }
    // commit() comes last because it gives the file its final name. The error check before it
    // catches failed writes that the painter did not report.
    if (ok && file.error() == QFileDevice::NoError && file.commit())
        return true;
    // The reason is read before cancelWriting(), which may change the file's error state.
    // Cancelling discards the temporary file and leaves an older file under that name untouched.
    const QString why = systemerror::text(file);
    file.cancelWriting();
    if (error)
        *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, why);
    return false;
}

} // namespace report
