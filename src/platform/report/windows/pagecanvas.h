// The page canvas of the code-drawn printouts (pageprinters.h) over a Qt
// paged device: the default printer, or a PDF file.
#pragma once

#include "platform/report/pageprinters.h"

#include <QPainter>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace report {

class PaintDeviceCanvas final : public PageCanvas {
public:
    // A canvas on device (not owned; must outlive the canvas). A null device
    // makes an invalid canvas.
    explicit PaintDeviceCanvas(QPagedPaintDevice *device);
    ~PaintDeviceCanvas() override;

    bool isValid() const override { return mDevice != nullptr; }
    bool begin(const QString &jobName) override;
    bool newPage() override;
    bool end() override;
    QSizeF paperSize() const override;
    QRectF printableRect() const override;
    double textWidth(const FontSpec &font, const QString &text) const override;
    double lineHeight(const FontSpec &font) const override;
    double ascent(const FontSpec &font) const override;
    void text(double x, double baseline, const FontSpec &font, const QString &text) override;
    void line(double x1, double y1, double x2, double y2, double width) override;

private:
    QPagedPaintDevice *mDevice;
    QPrinter *mPrinter = nullptr;
    QPainter mPainter;
};

// The system's default printer, or nothing when none is set up.
std::unique_ptr<QPrinter> defaultPrinter();

} // namespace report
