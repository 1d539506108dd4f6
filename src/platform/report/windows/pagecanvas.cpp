/*
 * Lets page-drawing code work in millimetres on a printer or another paged device. begin() opens
 * the painter and scales its units of 1/kRenderDpi inch to the device's dots; text() and line()
 * then only convert millimetres to those units, and draw nothing while no painting is active. The
 * measuring methods use the same qtFont() fonts as the drawing, so that measured and drawn widths
 * agree.
 */
#include "platform/report/windows/pagecanvas.h"

#include "platform/report/windows/reportrenderer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

// At 1200 units per inch this is about 47.24, so 10 mm become 472.4 units.
double unitsPerMm()
{
    return kRenderDpi / 25.4;
}

} // namespace

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setFullPage(true);
    return printer;
}

PaintDeviceCanvas::PaintDeviceCanvas(QPagedPaintDevice *device) : mDevice(device), mPrinter(dynamic_cast<QPrinter *>(device))
{
    if (mPrinter)
        mPrinter->setFullPage(true);
}

PaintDeviceCanvas::~PaintDeviceCanvas()
{
    // Ends a job that was left open, while the device still exists.
    if (mPainter.isActive())
        mPainter.end();
}

bool PaintDeviceCanvas::begin(const QString &jobName)
{
    if (!mDevice)
        return false;
    if (mPrinter)
        mPrinter->setDocName(jobName);
    if (!mPainter.begin(mDevice))
        return false;
    // On a 600 dpi device the factor is 0.5: 10 mm are 472.4 units and land on 236.2 dots.
    // newPage() leaves the painter open, so this scale holds for the whole job.
    mPainter.scale(mDevice->logicalDpiX() / kRenderDpi, mDevice->logicalDpiY() / kRenderDpi);
    return true;
}

bool PaintDeviceCanvas::newPage()
{
    return mDevice && mDevice->newPage();
}

bool PaintDeviceCanvas::end()
{
    return mPainter.isActive() ? mPainter.end() : false;
}

QSizeF PaintDeviceCanvas::paperSize() const
{
    if (!mDevice)
        return {};
    return mDevice->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

QRectF PaintDeviceCanvas::printableRect() const
{
    if (!mDevice)
        return {};
    if (mPrinter) {
        // The printer's own unprintable edges, though we paint full-page.
        const QRectF paper = mPrinter->paperRect(QPrinter::Millimeter);
        const QRectF page = mPrinter->pageLayout().paintRect(QPageLayout::Millimeter);
        return page.isValid() && !page.isEmpty() ? page : paper;
    }
    return mDevice->pageLayout().paintRect(QPageLayout::Millimeter);
}

double PaintDeviceCanvas::textWidth(const FontSpec &font, const QString &text) const
{
    // The font has a pixel size, so its metrics need no device and can be had before begin().
    return QFontMetricsF(qtFont(font)).horizontalAdvance(text) / unitsPerMm();
}

double PaintDeviceCanvas::lineHeight(const FontSpec &font) const
{
    return QFontMetricsF(qtFont(font)).height() / unitsPerMm();
}

double PaintDeviceCanvas::ascent(const FontSpec &font) const
{
    return QFontMetricsF(qtFont(font)).ascent() / unitsPerMm();
}

void PaintDeviceCanvas::text(double x, double baseline, const FontSpec &font, const QString &text)
{
    if (!mPainter.isActive())
        return;
    mPainter.setFont(qtFont(font));
    mPainter.setPen(Qt::black);
    // The point lies on the baseline, so a caller that places text by its top edge adds ascent()
    // first.
    mPainter.drawText(QPointF(x * unitsPerMm(), baseline * unitsPerMm()), text);
}

void PaintDeviceCanvas::line(double x1, double y1, double x2, double y2, double width)
{
    if (!mPainter.isActive())
        return;
    mPainter.setPen(QPen(Qt::black, width * unitsPerMm()));
    mPainter.drawLine(QPointF(x1 * unitsPerMm(), y1 * unitsPerMm()), QPointF(x2 * unitsPerMm(), y2 * unitsPerMm()));
}

} // namespace report
