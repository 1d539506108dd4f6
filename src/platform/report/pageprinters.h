// The two page printers whose pages are drawn by code rather than by a
// template: RPTCLASS (a print job whose pages a callable draws; the error
// protocol) and RPTBITTELESEN (the update notes, lines under a header).
// Both draw on a PageCanvas; the windows give one over a QPrinter or a PDF
// file, tests a recording one.
//
// Fonts of RPTCLASS are named by selector numbers. Their faces and sizes:
//   selector 0   Liberation Mono 9 pt     (list and column font)
//   selector 1   Liberation Sans 10 pt    (date font)
//   selector 2   Liberation Sans 16 pt    (title and bold font)
//   selector 13  Liberation Sans 20 pt    (big font)
// any other selector gives Liberation Sans 10 pt.
#pragma once

#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>

namespace report {

// A paged device drawn on in millimetres, origin at the paper's top-left
// corner, y growing downward.
class PageCanvas {
public:
    virtual ~PageCanvas() = default;
    // False when there is no device to print on (no printer set up).
    virtual bool isValid() const = 0;
    // Starts the job with page 1; false when the device refuses.
    virtual bool begin(const QString &jobName) = 0;
    virtual bool newPage() = 0;
    // Ends the job; false when the output failed.
    virtual bool end() = 0;
    virtual QSizeF paperSize() const = 0;
    // The part of the paper the device can print on.
    virtual QRectF printableRect() const = 0;
    virtual double textWidth(const FontSpec &font, const QString &text) const = 0;
    virtual double lineHeight(const FontSpec &font) const = 0;
    // Height of the font above its baseline.
    virtual double ascent(const FontSpec &font) const = 0;
    // Text written from x to the right on the baseline, black, not clipped.
    virtual void text(double x, double baseline, const FontSpec &font, const QString &text) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
};

// The font of a selector number (see the table above).
FontSpec selectorFont(int selector, bool bold = false, bool underline = false);

// RPTCLASS: a print job whose pages the callable draws. The canvas unit is
// 1/600 inch and y counts upward from the bottom of the printable area, as
// the callers' page layouts expect.
class RPTCLASS {
public:
    // Answers true when another page follows.
    using PrintBlock = std::function<bool(RPTCLASS &job, QVariantList &pageData, quint32 pageNumber,
                                          std::array<int, 4> measures)>;

    static constexpr double kUnitsPerMm = 600 / 25.4;
    // A job of more pages than this is stopped: a callable that never
    // answers false must not print forever.
    static constexpr quint32 kMaxPages = 2000;

    RPTCLASS(const QString &jobName, PageCanvas *device, QVariantList pageData, PrintBlock printBlock);

    bool ISVALID() const { return mDevice && mDevice->isValid(); }
    // Runs the job: one page per PRINTEREXPOSE until the callable answers
    // false. False when the device failed.
    bool START();
    void DESTROY() {}

    // The page callback (public for the job's own device loop and tests).
    bool PRINTEREXPOSE(const QSizeF &exposedAreaUnits);

    QVariantList &PAGEDATA() { return mPageData; }
    quint32 PAGENUMBER() const { return mPageNumber; }
    void setBASICSTYLE(quint32 value) { mBasicStyle = value; }
    quint32 BASICSTYLE() const { return mBasicStyle; }

    const FontSpec &TITELFONT() const { return mTitleFont; }
    const FontSpec &FETTFONT() const { return mBoldFont; }
    const FontSpec &BIGFONT() const { return mBigFont; }
    const FontSpec &DATUMFONT() const { return mDateFont; }
    const FontSpec &COLFONT() const { return mColumnFont; }
    const FontSpec &LISTFONT() const { return mListFont; }

    // The job's current font and drawing in canvas units.
    void setFONT(const FontSpec &font) { mFont = font; }
    const FontSpec &FONT() const { return mFont; }
    // Text in the current font with its baseline at (x, y).
    void TEXTOUT(int x, int y, const QString &text);
    // Width and height of text in the current font, canvas units.
    std::pair<int, int> SIZETEXT(const QString &text) const;

private:
    QString mJobName;
    PageCanvas *mDevice;
    QVariantList mPageData;
    quint32 mPageNumber = 1;
    PrintBlock mPrintBlock;
    FontSpec mTitleFont, mBoldFont, mBigFont, mDateFont, mColumnFont, mListFont;
    quint32 mBasicStyle = 0;
    FontSpec mFont;
    double mAreaHeightMm = 0;
};

// RPTBITTELESEN: prints lines under a header at once, without preview. Every
// page: "<title> QV-Prüf-HS" in 24-point bold, "Ausdruck: " and the date and
// "Seite: " and the page number at the right, a rule, then the lines from
// row 15 mm in 10-point Liberation Sans, each line taking one row (an empty
// one too); a page ends when the row passes the print area's length less
// 10 mm. Margins: top 10, bottom 10, left 20, right 10 mm.
class RPTBITTELESEN {
public:
    enum class Outcome { Printed, NoPrinter, AreaTooShort, DeviceFailed };

    // Prints lines on device. A line wider than the print area is wrapped
    // at blanks (never lost past the margin). A print area shorter than
    // 25 mm, where no line fits below the header, prints nothing.
    RPTBITTELESEN(PageCanvas *device, const QStringList &lines, const QString &title,
                  const QDate &printDate = QDate::currentDate());

    Outcome outcome() const { return mOutcome; }
    int pages() const { return mPages; }
    // The German message for a failed outcome; empty when printed.
    QString message() const;

private:
    Outcome mOutcome = Outcome::Printed;
    int mPages = 0;
};

} // namespace report
