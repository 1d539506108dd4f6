// The print templates of the lists and protocols (files "*.rpt" in the report
// folder) and their reader and writer.
//
// A template is a UTF-8 JSON document of our own. It says how a page looks
// and where values go; it computes nothing and cannot reach files or the
// system. Values are inserted as text and never read again as template text,
// so a candidate named "{$PruefJahr}" prints exactly so.
//
// Format, version 1 (all lengths in millimetres, font sizes in points):
//
//   {
//     "format": "qvpruef-report", "version": 1,
//     "title": "Teilnehmerliste",                      // for messages only
//     "page": { "size": "A4" | [w, h], "orientation": "portrait" | "landscape",
//               "margins": [top, right, bottom, left] },
//     "fonts": { "body": {"family": "Liberation Sans", "size": 9,
//                         "bold": false, "italic": false, "underline": false,
//                         "familyFrom": "Sonstiges.Fontname",   // optional, see below
//                         "sizeFrom": "Sonstiges.Fontsize"}, ... },
//     "variables": ["PruefJahr", "Klasse"],            // report variables the template reads
//     "pageHeader": BAND, "pageFooter": BAND,          // on every page
//     "group": { "field": "KLASSE", "pageBreak": true,   // optional, list mode only
//                "header": BAND, "footer": BAND },
//     "detail": { "rowHeight": 5, "headingHeight": 6,   // list mode: one row per record
//                 "font": "body", "headingFont": "bold", "ruled": true,
//                 "columns": [ {"caption": "Zuname", "width": 40, "align": "left",
//                               "value": "{ZUNAME_S}", "wrap": false}, ... ] },
//     "sheet": [ BAND, BAND ],                          // sheet mode: these pages per record
//     "summary": BAND                                   // after the last record (list mode)
//   }
//
//   BAND    = { "height": 20, "elements": [ELEMENT, ...] }
//   ELEMENT = { "type": "text",  "x", "y", "w", "h", "text": "...", "font": "title",
//               "align": "left" | "center" | "right", "wrap": false, "if": CONDITION,
//               "centerIf": CONDITION }
//           | { "type": "line",  "x", "y", "x2", "y2", "width": 0.2, "if": ... }
//           | { "type": "box",   "x", "y", "w", "h", "width": 0.2, "if": ... }
//           | { "type": "image", "x", "y", "w", "h", "file": "logo.png", "if": ... }
//           | { "type": "mono",  "x", "y", "w", "lines": ["{$Zeile1}", ...], "font": "mono", "if": ... }
//           | { "type": "slot",  "x", "y", "w", "h", "if": CONDITION, "until": 240 }
//
// Positions inside a band are relative to the band's top and to the left
// margin; a width of 0 means "to the right margin". A slot is a row of a
// band that is there only while its condition holds (a slot without "if" is
// always there); it draws nothing. While it is not there, the band closes up
// so that no empty row is left: what starts inside the slot (top from y to
// below y + h) and lies between its left and right edge is left out, and what
// starts lower between those edges, above "until" (default: the end of the
// band), moves up by h. Slots are told by the template's positions, so two
// closed slots move what lies below both by their heights together; a slot
// inside another closed slot does nothing. A detail row never splits
// over two pages; the page header and the column headings repeat on every
// page; a group with "pageBreak" starts each group but the first on a new
// page. A template with "sheet" prints its pages once per record (one set of
// pages with the headers only when there is no record); it has no "detail".
//
// A text that does not fit its place wraps where the place has room (a
// detail row grows for it; a text element holds as many lines as its height
// allows, a wrapping one with no height as many as it needs) and ends with
// "…" where it is cut, see reportlayout.h. The columns' "wrap" is read for
// older templates; every cell wraps.
//
// A group compares its field's values as an index order over the field
// computes them: a blank number counts as 0 and a blank logical as false, so
// a record whose number was never written groups with the zeros it sorts
// among.
//
// Placeholders in texts: {FIELD} a field of the current record, {$Name} a
// report variable or one of the built-ins $Seite (page number), $Seiten (page
// count), $Datum (print date), $Nr (running number in the group), $Anzahl
// (records of the group, in the group footer), $Gesamt (all records). A
// format may follow a colon: {DEUJ:note} a mark with one decimal and a
// decimal comma, blank for 0; {SCHNITT_2:note2} two decimals, blank for 0;
// {HDEUTSCH:ganz} a whole mark as stored, blank for 0; {GEBDAT:datum} DD.MM.YYYY;
// {ZUNAME_S:gross} upper case; {PDEU:x} "X" when true; {KL_NR:zahl} whole
// number; {RANGSTATUS:status} the result status in words ("offen",
// "bestanden", "nicht bestanden", "Nachtermin", "nicht teilgenommen",
// "Status 5" and so on above 4). "{{" and "}}"
// stand for braces.
//
// Overrides from the data: a font with "familyFrom" takes its family from
// that field when it holds a name (the usual office fonts map to their
// Liberation twins; a family the system lacks leaves the template's), one
// with "sizeFrom" its size from that field when it holds a number from 4 to
// 72; a text with "centerIf" is centred while the condition holds and keeps
// its own alignment otherwise. Empty or unusable values change nothing.
//
// Conditions ("if"): comparisons of fields, $variables, numbers and 'texts'
// with = <> < > <= >=, joined by "and", "or", "not" and parentheses; a lone
// operand is true when it is logical true, a non-zero number or a non-blank
// text. Texts compare trimmed. Parsing is bounded in length and depth.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace report {

inline constexpr const char kFormatName[] = "qvpruef-report";
inline constexpr int kFormatVersion = 1;

struct FontSpec {
    QString family = QStringLiteral("Liberation Sans");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString familyFrom{}; // field whose text, when set, replaces family
    QString sizeFrom{};   // field whose number, when usable, replaces size
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

enum class Align { Left, Center, Right };

// One piece of a text with placeholders.
struct TextPart {
    enum class Kind { Literal, Field, Variable };
    Kind kind = Kind::Literal;
    QString text;    // literal text, or the field / variable name as written
    QString format;  // "", "note", "note2", "ganz", "datum", "gross", "x", "zahl", "status"
    friend bool operator==(const TextPart &, const TextPart &) = default;
};

// A text as written in the template and its parts.
struct TemplateText {
    QString source;
    QList<TextPart> parts;
    friend bool operator==(const TemplateText &a, const TemplateText &b) { return a.source == b.source; }
};

class Condition;  // parsed "if" expression, see reportexpression.h

struct Element {
    enum class Kind { Text, Line, Box, Image, Mono, Slot };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    double x2 = 0, y2 = 0;        // end point of a line
    double until = 0;             // slot: what starts this low stays in place; 0 for the band's end
    double lineWidth = 0.2;
    TemplateText text;            // text
    QList<TemplateText> lines;    // mono block
    QString file;                 // image, relative to the report folder
    QString font;                 // font key, empty for "body" (text) or "mono" (mono)
    Align align = Align::Left;
    bool wrap = false;
    QString condition;            // as written; empty for always
    std::shared_ptr<const Condition> parsedCondition;
    QString centerIf;             // text: centred while this holds; empty for never
    std::shared_ptr<const Condition> parsedCenterIf;
    friend bool operator==(const Element &a, const Element &b)
    {
        return a.kind == b.kind && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.x2 == b.x2 &&
               a.y2 == b.y2 && a.until == b.until && a.lineWidth == b.lineWidth && a.text == b.text && a.lines == b.lines &&
               a.file == b.file && a.font == b.font && a.align == b.align && a.wrap == b.wrap &&
               a.condition == b.condition && a.centerIf == b.centerIf;
    }
};

struct Band {
    double height = 0;
    QList<Element> elements;
    friend bool operator==(const Band &, const Band &) = default;
};

struct Column {
    QString caption;
    double width = 20;
    Align align = Align::Left;
    TemplateText value;
    bool wrap = false;
    friend bool operator==(const Column &, const Column &) = default;
};

struct Detail {
    double rowHeight = 5;
    double headingHeight = 6;
    QString font = QStringLiteral("body");
    QString headingFont = QStringLiteral("body");
    bool ruled = true;
    QList<Column> columns;
    friend bool operator==(const Detail &, const Detail &) = default;
};

struct Group {
    QString field;
    bool pageBreak = false;
    Band header;
    Band footer;
    friend bool operator==(const Group &, const Group &) = default;
};

struct ReportTemplate {
    QString title;
    QSizeF pageSize{210, 297};  // portrait measures; landscape swaps them
    bool landscape = false;
    double marginTop = 15, marginRight = 15, marginBottom = 15, marginLeft = 20;
    QMap<QString, FontSpec> fonts;  // always holds "body" and "mono" after reading
    QStringList variables;
    Band pageHeader;
    Band pageFooter;
    std::optional<Group> group;
    std::optional<Detail> detail;
    QList<Band> sheet;
    Band summary;

    // The page as printed (landscape swapped).
    QSizeF paperSize() const
    {
        return landscape ? QSizeF(pageSize.height(), pageSize.width()) : pageSize;
    }
    double contentWidth() const { return paperSize().width() - marginLeft - marginRight; }
    FontSpec font(const QString &key) const;

    friend bool operator==(const ReportTemplate &, const ReportTemplate &) = default;
};

// Outcome of reading a template.
struct ReadResult {
    enum class Status { Ok, NotOurFormat, Broken };
    Status status = Status::Broken;
    ReportTemplate report;
    QString fault;  // German, for Broken: what is wrong
};

// Reads a template from its bytes. NotOurFormat when the bytes are no JSON
// object carrying our "format" name (a template of another program under the
// same file name); Broken with the fault when it is ours but not sound (bad
// JSON, an unknown key, a negative size, a placeholder of an undeclared
// variable or with an unknown format, a condition that does not parse, an
// image path that leaves the folder).
ReadResult readTemplate(const QByteArray &bytes);

// The template as JSON; readTemplate(writeTemplate(t)) gives t again.
QByteArray writeTemplate(const ReportTemplate &report);

// Parses a text with placeholders; nullopt and *fault when it does not parse.
std::optional<TemplateText> parseText(const QString &source, const QStringList &variables, QString *fault);

// The built-in variables every template may read.
const QStringList &builtinVariables();

// Fields of the record source that the template reads, in upper case.
QStringList fieldsRead(const ReportTemplate &report);

} // namespace report
