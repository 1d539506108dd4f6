/*
 * Draws pages by code on a PageCanvas, along two paths. A job hands each page to the caller's
 * callable with measures in 1/600 inch, and turns the callable's upward y into the canvas's
 * downward millimetres. The notes printer does its whole run in the constructor: it checks device
 * and paper, wraps the lines, prints header and rows page by page, and leaves an outcome to be
 * read afterwards. On both paths begin opens page 1, newPage is called only between pages, and end
 * closes the job.
 */
#include "platform/report/pageprinters.h"

#include "platform/report/reportlayout.h"

#include <cmath>

namespace report {

// Only selector 0 sets a family; the others keep the one a new FontSpec starts with.
FontSpec selectorFont(int selector, bool bold, bool underline)
{
    FontSpec f;
    switch (selector) {
    case 0:
        f.family = QStringLiteral("Liberation Mono");
        f.size = 9;
        break;
    case 1:
        f.size = 10;
        break;
    case 2:
        f.size = 16;
        break;
    case 13:
        f.size = 20;
        break;
    default:
        f.size = 10;
        break;
    }
    f.bold = bold;
    f.underline = underline;
    return f;
}

// ---- RPTCLASS -----------------------------------------------------------

RPTCLASS::RPTCLASS(const QString &jobName, PageCanvas *device, QVariantList pageData, PrintBlock printBlock)
    : mJobName(jobName), mDevice(device), mPageData(std::move(pageData)), mPrintBlock(std::move(printBlock)),
      mTitleFont(selectorFont(2, true, true)), mBoldFont(selectorFont(2, true)), mBigFont(selectorFont(13, true)),
      mDateFont(selectorFont(1)), mColumnFont(selectorFont(0, false, true)), mListFont(selectorFont(0))
{
    mFont = mListFont;
}

bool RPTCLASS::PRINTEREXPOSE(const QSizeF &exposed)
{
    // Set again for every page, so a font the callable chose with setFONT does not reach the next
    // page. The line height measured next depends on it.
    mFont = mBasicStyle != 0 ? mDateFont : mListFont;
    const int lineHeight = SIZETEXT(QStringLiteral("TESTTEXT")).second;
    // A fresh array per page: what the callable does to it stays on this page.
    const std::array<int, 4> measures{static_cast<int>(exposed.height()) - 150, 0, lineHeight,
                                      static_cast<int>(exposed.width())};
    // The page data goes by reference, so changes to it last into later pages. Without a callable
    // the job ends after one empty page.
    const bool more = mPrintBlock ? mPrintBlock(*this, mPageData, mPageNumber, measures) : false;
    ++mPageNumber;
    return more;
}

bool RPTCLASS::START()
{
    if (!ISVALID() || !mDevice->begin(mJobName))
        return false;
    const QRectF area = mDevice->printableRect();
    mAreaHeightMm = area.height();
    const QSizeF units(area.width() * kUnitsPerMm, area.height() * kUnitsPerMm);
    while (PRINTEREXPOSE(units)) {
        // PRINTEREXPOSE has already counted up: after page 2000 the number is 2001 and the job
        // stops there.
        if (mPageNumber > kMaxPages || !mDevice->newPage())
            break;
    }
    return mDevice->end();
}

void RPTCLASS::TEXTOUT(int x, int y, const QString &text)
{
    if (!mDevice)
        return;
    // With a printable area from 10 mm, 277 mm high, y = 0 lands at 287 mm and y = 600 one inch
    // higher, at 261.6 mm.
    const QRectF area = mDevice->printableRect();
    mDevice->text(area.left() + x / kUnitsPerMm, area.top() + area.height() - y / kUnitsPerMm, mFont, text);
}

std::pair<int, int> RPTCLASS::SIZETEXT(const QString &text) const
{
    if (!mDevice)
        return {0, 0};
    return {static_cast<int>(std::lround(mDevice->textWidth(mFont, text) * kUnitsPerMm)),
            static_cast<int>(std::lround(mDevice->lineHeight(mFont) * kUnitsPerMm))};
}

// ---- RPTBITTELESEN --------------------------------------------------------

namespace {

constexpr double kTop = 10, kBottom = 10, kLeft = 20, kRight = 10;
constexpr double kBodyRow = 15;

// Wraps a line to the print area with the canvas's own measure.
class CanvasMeasurer final : public TextMeasurer {
public:
    explicit CanvasMeasurer(const PageCanvas &c) : mCanvas(c) {}
    double width(const FontSpec &font, const QString &text) const override { return mCanvas.textWidth(font, text); }
    double lineHeight(const FontSpec &font) const override { return mCanvas.lineHeight(font); }

private:
    const PageCanvas &mCanvas;
};

} // namespace

RPTBITTELESEN::RPTBITTELESEN(PageCanvas *device, const QStringList &lines, const QString &title, const QDate &printDate)
{
    if (!device || !device->isValid()) {
        mOutcome = Outcome::NoPrinter;
        return;
    }
    const QSizeF paper = device->paperSize();
    // The margins come off the whole paper: A4 leaves 180 by 277 mm.
    const double areaWidth = paper.width() - kLeft - kRight;
    const double areaLength = paper.height() - kTop - kBottom;
    const FontSpec titleFont{QStringLiteral("Liberation Sans"), 24, true};
    const FontSpec body{QStringLiteral("Liberation Sans"), 10};
    const double row = device->lineHeight(body);
    // Row 15 must lie above the break row, or no line would ever fit.
    if (areaLength < 25 || areaWidth <= 30 || kBodyRow > areaLength - 10) {
        // The right header column starts 30 mm before the edge, hence the width test. At a length
        // of exactly 25 mm row 15 equals the break row, and one line per page still fits, so the
        // page loop always advances.
        mOutcome = Outcome::AreaTooShort;
        return;
    }
    QStringList printLines;
    const CanvasMeasurer measurer(*device);
    // One millimetre less than the area, because the body is written from column 1.
    for (const QString &line : lines)
        printLines += wrapToWidth(line, areaWidth - 1, body, measurer, LongWord::Break);

    if (!device->begin(QStringLiteral("Report"))) {
        mOutcome = Outcome::DeviceFailed;
        return;
    }
    // Takes the top of a row; the canvas wants the baseline, so the ascent is added.
    const auto put = [&](double r, double column, const FontSpec &font, const QString &text) {
        device->text(kLeft + column, kTop + r + device->ascent(font), font, text);
    };
    qsizetype next = 0;
    int page = 0;
    // Runs at least once: without lines a page with only the header is printed.
    do {
        if (page > 0 && !device->newPage()) {
            mOutcome = Outcome::DeviceFailed;
            device->end();
            return;
        }
        ++page;
        // Header.
        put(0, 0, titleFont, title + QStringLiteral(" QV-Prüf-HS"));
        put(0, areaWidth - 30, body, QStringLiteral("Ausdruck: ") + printDate.toString(QStringLiteral("dd.MM.yyyy")));
        put(4, areaWidth - 30, body, QStringLiteral("Seite: ") + QString::number(page));
        const double rule = 4 + 2 * row;
        device->line(kLeft + 1, kTop + rule, kLeft + areaWidth, kTop + rule, 0.2);
        // Body: the break test comes before each line, never after the last.
        double current = kBodyRow;
        while (next < printLines.size()) {
            // On A4 the break row is 267. With 4 mm rows, lines stand at 15, 19 and so on to 267,
            // which makes 64; the next, at 271, opens a new page.
            if (current > areaLength - 10)
                break;
            put(current, 1, body, printLines[next]);
            current += row;
            ++next;
        }
    } while (next < printLines.size());
    mPages = page;
    if (!device->end())
        mOutcome = Outcome::DeviceFailed;
}

QString RPTBITTELESEN::message() const
{
    switch (mOutcome) {
    case Outcome::Printed:
        return QString();
    case Outcome::NoPrinter:
        return QStringLiteral("Es ist kein Drucker eingerichtet.");
    case Outcome::AreaTooShort:
        return QStringLiteral("Der Druckbereich des Papiers ist zu klein: unter dem Kopf passt keine Zeile.");
    case Outcome::DeviceFailed:
        return QStringLiteral("Der Ausdruck konnte nicht an den Drucker gegeben werden.");
    }
    return QString();
}

} // namespace report
