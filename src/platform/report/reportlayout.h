// The layout step: template + variables + records -> pages of positioned
// items. No painter, no widgets: the renderer (report/windows) only draws
// what this yields, and tests check positions, sizes and texts directly.
//
// All positions are millimetres from the top-left corner of the paper. Text
// is measured through a TextMeasurer, so the layout is the same whatever
// draws it. A text longer than its place wraps where it has room (a detail
// row grows for it, a box holds as many lines as its height allows) and
// otherwise ends with "…"; it never runs past its cell and is never cut
// without that mark.
#pragma once

#include "platform/report/reportexpression.h"
#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace report {

// Measures text in a font, in millimetres.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const FontSpec &font, const QString &text) const = 0;
    // Height of one line of text.
    virtual double lineHeight(const FontSpec &font) const = 0;
    // Whether the font family can be drawn as named (a family taken from the
    // data is used only then; otherwise the template's stays).
    virtual bool hasFamily(const QString &family) const
    {
        Q_UNUSED(family);
        return true;
    }
};

// A measurer for tests and for layouts without fonts: every character is
// size * 0.2 mm wide (a 10-point text 2 mm per character) and a line is
// size * 0.4 mm high.
class FixedWidthMeasurer final : public TextMeasurer {
public:
    double width(const FontSpec &font, const QString &text) const override { return text.size() * font.size * 0.2; }
    double lineHeight(const FontSpec &font) const override { return font.size * 0.4; }
};

struct Item {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;         // text, box, image; a line runs from rect.topLeft() to rect.bottomRight()
    QString text;        // text: one line, already cut to the rect's width
    FontSpec font;
    Align align = Align::Left;
    double lineWidth = 0.2;
    QString imageFile;   // image: the resolved path of a file inside the report folder
};

struct Page {
    QSizeF size;  // paper, landscape already swapped
    QList<Item> items;
};

struct DisplayList {
    QList<Page> pages;
    bool landscape = false;
};

// Inputs of a layout besides the template.
struct LayoutInput {
    QHash<QString, QVariant> variables;  // upper-case names
    const std::vector<Record> *records = nullptr;
    QDate printDate = QDate::currentDate();
    // Resolves an image file of the template to a path inside the report
    // folder; empty when it does not exist or leaves the folder. Without it
    // images are left out.
    std::function<QString(const QString &)> imageResolver;
};

// Lays out the report. Never fails: a template that passed readTemplate
// always yields at least one page.
DisplayList layoutReport(const ReportTemplate &report, const LayoutInput &input, const TextMeasurer &measurer);

// Where the elements of band go for the values of context as its slots
// close up (see reporttemplate.h): for each element, in band order, how far
// it moves up (mm), or nullopt when it is not drawn (a slot, or an element
// inside a closed slot). Empty when the band has no slot. contentWidth
// stands for a width of 0.
QList<std::optional<double>> slotShifts(const Band &band, const ValueContext &context, double contentWidth);

// The family a requested font name is printed in: the usual office fonts
// (Arial, Helvetica, Times New Roman, Courier New, ...) give their
// metric-compatible Liberation twins, any other name itself (trimmed).
QString substituteFamily(const QString &requested);

// font with the overrides of its "familyFrom" and "sizeFrom" fields applied
// from context (see reporttemplate.h).
FontSpec effectiveFont(const FontSpec &font, const ValueContext &context, const TextMeasurer &measurer);

// The mark that ends a text cut short.
inline constexpr QChar kCutMark{0x2026};

// The longest start of text that fits width (whole characters).
QString clipToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer);
// text when it fits width; else as much of its start as fits together with
// "…" (blanks before the mark dropped).
QString fitToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer);
// What becomes of a word wider than a whole line.
enum class LongWord {
    EndVisibly,  // it gets a line of its own and ends with "…" (a cell)
    Break,       // it is broken inside over as many lines as it needs (a
                 // running text on pages of its own, where nothing may be lost)
};

// Breaks text into lines of at most width, one paragraph per line break of
// text. Lines end at a blank (dropped) or after a hyphen inside a word, never
// inside a word, at a no-break space or at a blank before a number, which
// stays with the word before it ("Informatik 1"). A word wider than a line
// goes as longWord says. An empty text gives one empty line.
QStringList wrapToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer,
                        LongWord longWord = LongWord::EndVisibly);

} // namespace report
