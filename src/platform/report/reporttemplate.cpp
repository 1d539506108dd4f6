/*
 * Turns a JSON print template into a checked ReportTemplate and back, and lists the data fields
 * that a template uses. readTemplate() parses the bytes and tests the format name, then hands the
 * root object to a Reader, which fills the report part by part and stops at the first fault. Texts
 * pass through parseText() and conditions through Condition::parse(), so mistakes in them surface
 * while reading. The Reader carries the declared variables and font keys from its early steps to
 * the later ones, so the order of steps matters. writeTemplate() works from the stored source
 * strings and must write only keys that the Reader accepts, so a new template key needs a change
 * on both sides.
 */
#include "platform/report/reporttemplate.h"

#include "platform/report/reportexpression.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace report {

// Names that parseText() accepts after a "$" even when the template does not declare them. The
// list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList &builtinVariables()
{
    static const QStringList names{QStringLiteral("Seite"), QStringLiteral("Seiten"), QStringLiteral("Datum"),
                                   QStringLiteral("Nr"), QStringLiteral("Anzahl"), QStringLiteral("Gesamt")};
    return names;
}

// An unknown or empty key falls back to "body", which Reader::fonts() puts into each template it
// reads. Without a "body" entry, value() yields a default FontSpec.
FontSpec ReportTemplate::font(const QString &key) const
{
    if (fonts.contains(key))
        return fonts.value(key);
    return fonts.value(QStringLiteral("body"));
}

// Splits a text in one pass into literals and placeholders, keeping the untouched source so that
// writeTemplate() can write it back. "Seite {$Seite} von {$Seiten}" gives four parts: literal
// "Seite ", variable "Seite", literal " von ", variable "Seiten". An empty source gives no parts
// and is no error. The fault pointer is written without a null test, so callers must pass a real
// string.
std::optional<TemplateText> parseText(const QString &source, const QStringList &variables, QString *fault)
{
    TemplateText out;
    out.source = source;
    QString literal;
    // Closes the literal gathered so far. Skipping empty ones means that "{A}{B}" gives just two
    // field parts, with no blank literal around them.
    auto flush = [&] {
        if (!literal.isEmpty())
            out.parts.append(TextPart{TextPart::Kind::Literal, literal, QString()});
        literal.clear();
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // Doubled braces are tested before single ones, otherwise "{{" would open a placeholder.
        // "{{{Name}}}" therefore gives a literal "{", the field "Name" and a literal "}".
        if (c == QLatin1Char('{') && i + 1 < source.size() && source[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}') && i + 1 < source.size() && source[i + 1] == QLatin1Char('}')) {
            literal += c;
            ++i;
            continue;
        }
        // A single closing brace outside a placeholder is refused instead of being printed, since
        // it mostly means a missing opening brace. "{A}}" fails here too: the first brace ends the
        // placeholder and the second stands alone.
        if (c == QLatin1Char('}')) {
            *fault = QStringLiteral("einzelne „}“ im Text „%1“").arg(source);
            return std::nullopt;
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        // The first closing brace ends the placeholder, so doubling has no meaning inside one.
        const qsizetype end = source.indexOf(QLatin1Char('}'), i + 1);
        if (end < 0) {
            *fault = QStringLiteral("nicht geschlossener Platzhalter im Text „%1“").arg(source);
            return std::nullopt;
        }
        QString inner = source.mid(i + 1, end - i - 1).trimmed();
        QString format;
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        // Only the first colon separates name and format: "{ A : b:c }" gives the name "A" and the
        // format "b:c". Both sides are trimmed, so blanks around them do not count.
        if (colon >= 0) {
            format = inner.mid(colon + 1).trimmed();
            inner = inner.left(colon).trimmed();
        }
        // This runs for placeholders without a colon as well, with an empty format. A bad format
        // is reported before a bad name.
        if (!knownFormat(format)) {
            *fault = QStringLiteral("unbekanntes Format „%1“").arg(format);
            return std::nullopt;
        }
        TextPart part;
        part.format = format;
        // Variables must be declared or built in, compared without regard to case, while the part
        // keeps the spelling of the template. Field names cannot be checked against the data here;
        // only their form is tested below.
        if (inner.startsWith(QLatin1Char('$'))) {
            part.kind = TextPart::Kind::Variable;
            part.text = inner.mid(1);
            if (!variables.contains(part.text, Qt::CaseInsensitive) &&
                !builtinVariables().contains(part.text, Qt::CaseInsensitive)) {
                *fault = QStringLiteral("unbekannte Variable „$%1“").arg(part.text);
                return std::nullopt;
            }
        } else {
            part.kind = TextPart::Kind::Field;
            part.text = inner;
        }
        // A form variable is a group and a name joined by a point ("Noten.1FS").
        bool nameOk = !part.text.isEmpty() && part.text.size() <= 40 && !part.text.startsWith(QLatin1Char('.')) &&
                      !part.text.endsWith(QLatin1Char('.'));
        for (const QChar ch : part.text)
            nameOk = nameOk && (ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('.'));
        // The rule holds for fields and variables alike: 1 to 40 characters, made of letters,
        // digits, "_" and ".", with no point at either end. The message quotes the placeholder as
        // it was written, before trimming.
        if (!nameOk) {
            *fault = QStringLiteral("ungültiger Platzhalter „{%1}“").arg(source.mid(i + 1, end - i - 1));
            return std::nullopt;
        }
        // The literal before the placeholder has to be appended first, or the parts would come out
        // in the wrong order.
        flush();
        out.parts.append(part);
        // Leaves the index on the closing brace; the loop's own increment then steps past it, so
        // the brace is not seen as a lone one.
        i = end;
    }
    flush();
    return out;
}

namespace {

// Holds the state of one reading pass. The check methods return true on success and false after
// recording a fault, so callers chain them with || and leave at once. An instance is meant for a
// single run(), because the first fault sticks.
class Reader {
public:
    QString fault;

    // Fills t while checking it, so t is half filled when this returns false and readTemplate()
    // discards it. Variables come first because texts and conditions are checked against them, and
    // fonts come before the bands and the detail because those refer to font keys. The tests that
    // span several parts wait until the parts are read.
    bool run(const QJsonObject &root, ReportTemplate &t)
    {
        if (!keys(root, QStringLiteral("Vorlage"),
                  {"format", "version", "title", "page", "fonts", "variables", "pageHeader", "pageFooter", "group",
                   "detail", "sheet", "summary"}))
            return false;
        // A missing version, or one that is not a whole number, reads as -1 and is refused like
        // any other mismatch.
        if (root.value(QLatin1String("version")).toInt(-1) != kFormatVersion)
            return setFault(QStringLiteral("unbekannte Formatversion"));
        t.title = root.value(QLatin1String("title")).toString();
        for (const QJsonValue v : root.value(QLatin1String("variables")).toArray()) {
            if (!v.isString() || v.toString().isEmpty())
                return setFault(QStringLiteral("ungültiger Variablenname"));
            t.variables.append(v.toString());
        }
        // From here on, text() and the condition checks know the declared names.
        mVariables = t.variables;
        if (!page(root.value(QLatin1String("page")), t))
            return false;
        if (!fonts(root.value(QLatin1String("fonts")), t))
            return false;
        if (!band(root.value(QLatin1String("pageHeader")), t.pageHeader, QStringLiteral("pageHeader")) ||
            !band(root.value(QLatin1String("pageFooter")), t.pageFooter, QStringLiteral("pageFooter")) ||
            !band(root.value(QLatin1String("summary")), t.summary, QStringLiteral("summary")))
            return false;
        // A group that is not an object turns into an empty one, passes keys() and is then refused
        // for its missing field.
        if (root.contains(QLatin1String("group"))) {
            const QJsonObject g = root.value(QLatin1String("group")).toObject();
            if (!keys(g, QStringLiteral("group"), {"field", "pageBreak", "header", "footer"}))
                return false;
            Group group;
            group.field = g.value(QLatin1String("field")).toString();
            if (group.field.isEmpty())
                return setFault(QStringLiteral("group ohne Feld"));
            group.pageBreak = g.value(QLatin1String("pageBreak")).toBool();
            if (!band(g.value(QLatin1String("header")), group.header, QStringLiteral("group.header")) ||
                !band(g.value(QLatin1String("footer")), group.footer, QStringLiteral("group.footer")))
                return false;
            t.group = group;
        }
        // A detail that is not an object also becomes an empty one, which detail() refuses because
        // it has no columns.
        if (root.contains(QLatin1String("detail"))) {
            Detail d;
            if (!detail(root.value(QLatin1String("detail")).toObject(), d))
                return false;
            t.detail = d;
        }
        if (root.contains(QLatin1String("sheet"))) {
            if (!root.value(QLatin1String("sheet")).isArray())
                return setFault(QStringLiteral("sheet ist keine Liste"));
            for (const QJsonValue v : root.value(QLatin1String("sheet")).toArray()) {
                Band b;
                if (!band(v, b, QStringLiteral("sheet")))
                    return false;
                t.sheet.append(b);
            }
            // An empty t.sheet stands for "no sheet" in the tests below and in writeTemplate(), so
            // an empty list in the file is an error of its own.
            if (t.sheet.isEmpty())
                return setFault(QStringLiteral("sheet ohne Seiten"));
        }
        // Together with the next test this makes a template either a table (detail) or a list of
        // fixed pages (sheet), never both and never neither. Groups need the table.
        if (t.detail && !t.sheet.isEmpty())
            return setFault(QStringLiteral("detail und sheet zugleich"));
        if (!t.detail && t.sheet.isEmpty())
            return setFault(QStringLiteral("weder detail noch sheet"));
        if (t.group && !t.detail)
            return setFault(QStringLiteral("group nur mit detail"));
        // Height left for the content of a page. With a paper height of 297, margins of 20 above
        // and below, a header of 15 and a footer of 10, it is 232.
        const double usable = t.paperSize().height() - t.marginTop - t.marginBottom - t.pageHeader.height -
                              t.pageFooter.height;
        if (t.contentWidth() <= 0 || usable <= 0)
            return setFault(QStringLiteral("Ränder größer als die Seite"));
        // A page must hold at least the column heading and one row. With a heading of 10 and rows
        // of 6, a usable height of 16 just passes and 15 is refused.
        if (t.detail && usable < t.detail->headingHeight + t.detail->rowHeight)
            return setFault(QStringLiteral("keine Zeile passt auf eine Seite"));
        return true;
    }

private:
    // Keeps the first fault, which comes from the innermost check and is the most exact one. It
    // returns false in each case, so that a check can fail with "return setFault(...)".
    bool setFault(const QString &f)
    {
        if (fault.isEmpty())
            fault = f;
        return false;
    }

    // Refuses a key that is not in the list, so a misspelt "heigth" is reported instead of
    // silently leaving the default in force. Missing keys are not noticed here; whoever reads the
    // value decides about them.
    bool keys(const QJsonObject &o, const QString &where, std::initializer_list<const char *> allowed)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool found = false;
            for (const char *k : allowed)
                found = found || it.key() == QLatin1String(k);
            if (!found)
                return setFault(QStringLiteral("unbekanntes Element „%1“ in %2").arg(it.key(), where));
        }
        return true;
    }

    // Reads an optional number. A missing key leaves the value that the caller put into out, so
    // defaults must be set before the call. An explicit null is not missing and fails as "not a
    // number". The limits are 0 to 2000, or -2000 to 2000 with allowNegative, both ends included.
    bool length(const QJsonObject &o, const char *key, double &out, const QString &where, bool allowNegative = false)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble())
            return setFault(QStringLiteral("„%1“ in %2 ist keine Zahl").arg(QLatin1String(key), where));
        out = v.toDouble();
        if ((!allowNegative && out < 0) || out > 2000 || out < -2000)
            return setFault(QStringLiteral("ungültige Größe „%1“ in %2").arg(QLatin1String(key), where));
        return true;
    }

    // Without a "page" entry the defaults of ReportTemplate stay in force.
    bool page(const QJsonValue &value, ReportTemplate &t)
    {
        if (value.isUndefined())
            return true;
        const QJsonObject p = value.toObject();
        if (!keys(p, QStringLiteral("page"), {"size", "orientation", "margins"}))
            return false;
        const QJsonValue size = p.value(QLatin1String("size"));
        // Named sizes are given upright in millimetres, which is thus the unit of the other page
        // lengths too. Turning the page is left to the landscape flag.
        if (size.isString()) {
            if (size.toString() == QLatin1String("A4"))
                t.pageSize = QSizeF(210, 297);
            else if (size.toString() == QLatin1String("A5"))
                t.pageSize = QSizeF(148, 210);
            else
                return setFault(QStringLiteral("unbekannte Seitengröße „%1“").arg(size.toString()));
        } else if (size.isArray()) {
            // A pair of width and height, each from 20 to 2000. An entry that is not a number
            // reads as 0 and so fails the lower limit.
            const QJsonArray a = size.toArray();
            if (a.size() != 2 || a[0].toDouble() < 20 || a[1].toDouble() < 20 || a[0].toDouble() > 2000 ||
                a[1].toDouble() > 2000)
                return setFault(QStringLiteral("ungültige Seitengröße"));
            t.pageSize = QSizeF(a[0].toDouble(), a[1].toDouble());
        } else if (!size.isUndefined()) {
            return setFault(QStringLiteral("ungültige Seitengröße"));
        }
        const QString orientation = p.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            return setFault(QStringLiteral("unbekannte Ausrichtung „%1“").arg(orientation));
        t.landscape = orientation == QLatin1String("landscape");
        if (p.contains(QLatin1String("margins"))) {
            // Anything but a list becomes an empty array and fails the test for four values.
            const QJsonArray m = p.value(QLatin1String("margins")).toArray();
            if (m.size() != 4)
                return setFault(QStringLiteral("margins braucht vier Werte"));
            for (const QJsonValue v : m)
                if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 500)
                    return setFault(QStringLiteral("ungültiger Rand"));
            // The order is top, right, bottom, left, as in CSS. writeTemplate() has to use the
            // same one.
            t.marginTop = m[0].toDouble();
            t.marginRight = m[1].toDouble();
            t.marginBottom = m[2].toDouble();
            t.marginLeft = m[3].toDouble();
        }
        return true;
    }

    // Adds the fonts of the file to the two that are present in each template, and collects the
    // keys for fontKey().
    bool fonts(const QJsonValue &value, ReportTemplate &t)
    {
        // These go in first so that a file entry with the same key replaces them, and so that they
        // exist even without a "fonts" section.
        t.fonts.insert(QStringLiteral("body"), FontSpec{});
        t.fonts.insert(QStringLiteral("mono"), FontSpec{QStringLiteral("Liberation Mono"), 9});
        if (value.isUndefined())
            return true;
        if (!value.isObject())
            return setFault(QStringLiteral("fonts ist kein Objekt"));
        const QJsonObject f = value.toObject();
        for (auto it = f.begin(); it != f.end(); ++it) {
            const QJsonObject o = it.value().toObject();
            if (!keys(o, QStringLiteral("fonts.") + it.key(),
                      {"family", "size", "bold", "italic", "underline", "familyFrom", "sizeFrom"}))
                return false;
            // Each entry starts from the defaults of FontSpec, not from an entry already stored
            // under its key. A "body" or "mono" entry in the file thus replaces the built-in one
            // as a whole.
            FontSpec s;
            s.family = o.value(QLatin1String("family")).toString(s.family);
            // The blank belongs to the prefix, so "Liberation" alone is refused. The test also
            // covers the default family, used when the file names none.
            if (!s.family.startsWith(QLatin1String("Liberation ")))
                return setFault(QStringLiteral("Schrift „%1“ wird nicht mitgeliefert").arg(s.family));
            s.size = o.value(QLatin1String("size")).toDouble(s.size);
            if (s.size < 4 || s.size > 72)
                return setFault(QStringLiteral("ungültige Schriftgröße in fonts.%1").arg(it.key()));
            s.bold = o.value(QLatin1String("bold")).toBool();
            s.italic = o.value(QLatin1String("italic")).toBool();
            s.underline = o.value(QLatin1String("underline")).toBool();
            s.familyFrom = o.value(QLatin1String("familyFrom")).toString();
            s.sizeFrom = o.value(QLatin1String("sizeFrom")).toString();
            // Both hold a bare field name without braces. An empty one means that the font does
            // not depend on the data.
            for (const QString &field : {s.familyFrom, s.sizeFrom}) {
                if (field.isEmpty())
                    continue;
                QString f;
                // Wrapping the name in braces lets parseText() apply its own rules for names. The
                // result must be one plain field with the same text, which rules out "$Name" (a
                // variable), "Name:x" (has a format), " Name" (trimmed) and "A}{B" (two parts).
                const auto parsed = parseText(QLatin1Char('{') + field + QLatin1Char('}'), mVariables, &f);
                if (!parsed || parsed->parts.size() != 1 || parsed->parts[0].kind != TextPart::Kind::Field ||
                    !parsed->parts[0].format.isEmpty() || parsed->parts[0].text != field)
                    return setFault(QStringLiteral("ungültiges Feld „%1“ in fonts.%2").arg(field, it.key()));
            }
            t.fonts.insert(it.key(), s);
        }
        mFonts = t.fonts.keys();
        return true;
    }

    // An empty key is allowed and means that no font was chosen; ReportTemplate::font() then falls
    // back to "body".
    bool fontKey(const QString &key, const QString &where)
    {
        if (key.isEmpty() || mFonts.contains(key) || key == QLatin1String("body") || key == QLatin1String("mono"))
            return true;
        return setFault(QStringLiteral("unbekannte Schrift „%1“ in %2").arg(key, where));
    }

    // A missing text counts as empty and gives no parts, whereas null or a number is refused. The
    // place is added to the message here because parseText() does not know it.
    bool text(const QJsonValue &v, TemplateText &out, const QString &where)
    {
        if (!v.isString() && !v.isUndefined())
            return setFault(QStringLiteral("Text in %1 ist keine Zeichenkette").arg(where));
        QString f;
        auto parsed = parseText(v.toString(), mVariables, &f);
        if (!parsed)
            return setFault(f + QStringLiteral(" in ") + where);
        out = *parsed;
        return true;
    }

    // A missing value means left. The words must match those that alignJson() writes.
    bool align(const QJsonValue &v, Align &out, const QString &where)
    {
        const QString a = v.toString(QStringLiteral("left"));
        if (a == QLatin1String("left"))
            out = Align::Left;
        else if (a == QLatin1String("center"))
            out = Align::Center;
        else if (a == QLatin1String("right"))
            out = Align::Right;
        else
            return setFault(QStringLiteral("unbekannte Ausrichtung „%1“ in %2").arg(a, where));
        return true;
    }

    // The type decides which keys are allowed. After that the values are read the same way for all
    // types, since a key foreign to the type has already been refused and its member keeps its
    // default.
    bool element(const QJsonValue &value, Element &e, const QString &where)
    {
        if (!value.isObject())
            return setFault(QStringLiteral("Element in %1 ist kein Objekt").arg(where));
        const QJsonObject o = value.toObject();
        const QString type = o.value(QLatin1String("type")).toString();
        const QString at = where + QStringLiteral(" (") + type + QLatin1Char(')');
        if (type == QLatin1String("text")) {
            e.kind = Element::Kind::Text;
            if (!keys(o, at, {"type", "x", "y", "w", "h", "text", "font", "align", "wrap", "if", "centerIf"}))
                return false;
        } else if (type == QLatin1String("line")) {
            e.kind = Element::Kind::Line;
            if (!keys(o, at, {"type", "x", "y", "x2", "y2", "width", "if"}))
                return false;
        } else if (type == QLatin1String("box")) {
            e.kind = Element::Kind::Box;
            if (!keys(o, at, {"type", "x", "y", "w", "h", "width", "if"}))
                return false;
        } else if (type == QLatin1String("image")) {
            e.kind = Element::Kind::Image;
            if (!keys(o, at, {"type", "x", "y", "w", "h", "file", "if"}))
                return false;
        } else if (type == QLatin1String("mono")) {
            e.kind = Element::Kind::Mono;
            if (!keys(o, at, {"type", "x", "y", "w", "lines", "font", "if"}))
                return false;
        } else if (type == QLatin1String("slot")) {
            e.kind = Element::Kind::Slot;
            // Read here and not with the other lengths, as "until" is a key of slots alone. keys()
            // goes first, so an unknown key is reported before a bad length.
            if (!keys(o, at, {"type", "x", "y", "w", "h", "until", "if"}) || !length(o, "until", e.until, at))
                return false;
        } else {
            return setFault(QStringLiteral("unbekanntes Element „%1“ in %2").arg(type, where));
        }
        if (!length(o, "x", e.x, at) || !length(o, "y", e.y, at) || !length(o, "w", e.w, at) ||
            !length(o, "h", e.h, at) || !length(o, "x2", e.x2, at) || !length(o, "y2", e.y2, at))
            return false;
        // Set before the call because length() leaves it alone when "width" is missing.
        e.lineWidth = 0.2;
        if (!length(o, "width", e.lineWidth, at))
            return false;
        if (!text(o.value(QLatin1String("text")), e.text, at))
            return false;
        e.font = o.value(QLatin1String("font")).toString();
        if (!fontKey(e.font, at) || !align(o.value(QLatin1String("align")), e.align, at))
            return false;
        e.wrap = o.value(QLatin1String("wrap")).toBool();
        if (o.contains(QLatin1String("lines"))) {
            if (!o.value(QLatin1String("lines")).isArray())
                return setFault(QStringLiteral("lines ist keine Liste in %1").arg(at));
            for (const QJsonValue l : o.value(QLatin1String("lines")).toArray()) {
                TemplateText line;
                if (!text(l, line, at))
                    return false;
                e.lines.append(line);
            }
        }
        if (e.kind == Element::Kind::Image) {
            e.file = o.value(QLatin1String("file")).toString();
            // Works on a copy with forward slashes, so "..\\x.png" is caught like "../x.png";
            // e.file keeps the spelling of the template. Absolute paths, colons (as in "C:/x.png")
            // and ".." as a whole path step are refused, while a name such as "a..b.png" passes.
            const QString f = QString(e.file).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (f.isEmpty() || f.startsWith(QLatin1Char('/')) || f.contains(QLatin1Char(':')) ||
                f.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                return setFault(QStringLiteral("Bildpfad „%1“ verlässt den Vorlagenordner").arg(e.file));
        }
        // The source is kept for writing and the parsed form beside it. A condition of nothing but
        // blanks counts as none and leaves parsedCondition unset.
        e.condition = o.value(QLatin1String("if")).toString();
        if (!e.condition.trimmed().isEmpty()) {
            QString f;
            e.parsedCondition = Condition::parse(e.condition, mVariables, &f);
            if (!e.parsedCondition)
                return setFault(f + QStringLiteral(" in ") + at);
        }
        // Handled like "if", except that the stored source is trimmed.
        e.centerIf = o.value(QLatin1String("centerIf")).toString().trimmed();
        if (!e.centerIf.isEmpty()) {
            QString f;
            e.parsedCenterIf = Condition::parse(e.centerIf, mVariables, &f);
            if (!e.parsedCenterIf)
                return setFault(f + QStringLiteral(" in ") + at);
        }
        return true;
    }

    // A missing band is allowed and leaves b with its defaults, but null or another type is
    // refused. Elements keep the order of the file.
    bool band(const QJsonValue &value, Band &b, const QString &where)
    {
        if (value.isUndefined())
            return true;
        if (!value.isObject())
            return setFault(QStringLiteral("%1 ist kein Objekt").arg(where));
        const QJsonObject o = value.toObject();
        if (!keys(o, where, {"height", "elements"}) || !length(o, "height", b.height, where))
            return false;
        const QJsonValue elements = o.value(QLatin1String("elements"));
        if (!elements.isUndefined() && !elements.isArray())
            return setFault(QStringLiteral("elements in %1 ist keine Liste").arg(where));
        for (const QJsonValue v : elements.toArray()) {
            Element e;
            if (!element(v, e, where))
                return false;
            b.elements.append(e);
        }
        return true;
    }

    // Reads the table: row measures, fonts and at least one column.
    bool detail(const QJsonObject &o, Detail &d)
    {
        if (!keys(o, QStringLiteral("detail"), {"rowHeight", "headingHeight", "font", "headingFont", "ruled", "columns"}))
            return false;
        if (!length(o, "rowHeight", d.rowHeight, QStringLiteral("detail")) ||
            !length(o, "headingHeight", d.headingHeight, QStringLiteral("detail")))
            return false;
        // Besides rejecting an explicit 0, this catches a default that is not positive. The
        // heading height may be 0.
        if (d.rowHeight <= 0)
            return setFault(QStringLiteral("rowHeight muss größer als 0 sein"));
        // The defaults of Detail apply when a key is missing, and they go through fontKey() like
        // names from the file.
        d.font = o.value(QLatin1String("font")).toString(d.font);
        d.headingFont = o.value(QLatin1String("headingFont")).toString(d.headingFont);
        if (!fontKey(d.font, QStringLiteral("detail")) || !fontKey(d.headingFont, QStringLiteral("detail")))
            return false;
        // Ruling is on unless the file turns it off, unlike the other switches, which are off when
        // missing. writeTemplate() therefore writes it in both states.
        d.ruled = o.value(QLatin1String("ruled")).toBool(true);
        const QJsonValue columns = o.value(QLatin1String("columns"));
        if (!columns.isArray() || columns.toArray().isEmpty())
            return setFault(QStringLiteral("detail ohne Spalten"));
        for (const QJsonValue v : columns.toArray()) {
            const QJsonObject c = v.toObject();
            // For an object, keys() has already recorded the fault, so plain false is enough. For
            // anything else keys() was not called and the fault is set here.
            if (!v.isObject() || !keys(c, QStringLiteral("columns"), {"caption", "width", "align", "value", "wrap"}))
                return v.isObject() ? false : setFault(QStringLiteral("Spalte ist kein Objekt"));
            Column col;
            // The caption is taken as plain text. Unlike the value below, it is not parsed for
            // placeholders.
            col.caption = c.value(QLatin1String("caption")).toString();
            if (!length(c, "width", col.width, QStringLiteral("columns")))
                return false;
            if (col.width <= 0)
                return setFault(QStringLiteral("Spaltenbreite muss größer als 0 sein"));
            if (!align(c.value(QLatin1String("align")), col.align, QStringLiteral("columns")) ||
                !text(c.value(QLatin1String("value")), col.value, QStringLiteral("columns")))
                return false;
            col.wrap = c.value(QLatin1String("wrap")).toBool();
            d.columns.append(col);
        }
        return true;
    }

    // Declared variables, copied in run() before anything that parses a text or a condition.
    QStringList mVariables;
    // Known font keys, filled at the end of fonts(); until then fontKey() knows only "body",
    // "mono" and the empty key.
    QStringList mFonts;
};

// Counterpart of Reader::align().
QJsonValue alignJson(Align a)
{
    switch (a) {
    case Align::Left:
        return QStringLiteral("left");
    case Align::Center:
        return QStringLiteral("center");
    case Align::Right:
        return QStringLiteral("right");
    }
    // Reached only for a value outside the enumeration. With no default branch in the switch, the
    // compiler can still warn about a newly added case.
    return QStringLiteral("left");
}

// Counterpart of Reader::element(). Each key must be one that the Reader allows for this type,
// because a surplus key makes the whole template unreadable. Optional values are left out when
// unset.
QJsonObject elementJson(const Element &e)
{
    QJsonObject o;
    switch (e.kind) {
    case Element::Kind::Text:
        o.insert(QStringLiteral("type"), QStringLiteral("text"));
        break;
    case Element::Kind::Line:
        o.insert(QStringLiteral("type"), QStringLiteral("line"));
        break;
    case Element::Kind::Box:
        o.insert(QStringLiteral("type"), QStringLiteral("box"));
        break;
    case Element::Kind::Image:
        o.insert(QStringLiteral("type"), QStringLiteral("image"));
        break;
    case Element::Kind::Mono:
        o.insert(QStringLiteral("type"), QStringLiteral("mono"));
        break;
    case Element::Kind::Slot:
        o.insert(QStringLiteral("type"), QStringLiteral("slot"));
        break;
    }
    o.insert(QStringLiteral("x"), e.x);
    o.insert(QStringLiteral("y"), e.y);
    if (e.kind == Element::Kind::Line) {
        o.insert(QStringLiteral("x2"), e.x2);
        o.insert(QStringLiteral("y2"), e.y2);
    } else {
        // Mono elements have no "h" key; the Reader would refuse it.
        o.insert(QStringLiteral("w"), e.w);
        if (e.kind != Element::Kind::Mono)
            o.insert(QStringLiteral("h"), e.h);
    }
    if (e.kind == Element::Kind::Line || e.kind == Element::Kind::Box)
        o.insert(QStringLiteral("width"), e.lineWidth);
    if (e.kind == Element::Kind::Text) {
        // The source is written, not the parts, so doubled braces and blanks inside placeholders
        // survive a round trip.
        o.insert(QStringLiteral("text"), e.text.source);
        o.insert(QStringLiteral("align"), alignJson(e.align));
        // A missing "wrap" reads as false, so only true needs writing.
        if (e.wrap)
            o.insert(QStringLiteral("wrap"), true);
    }
    if ((e.kind == Element::Kind::Text || e.kind == Element::Kind::Mono) && !e.font.isEmpty())
        o.insert(QStringLiteral("font"), e.font);
    if (e.kind == Element::Kind::Mono) {
        QJsonArray lines;
        for (const TemplateText &l : e.lines)
            lines.append(l.source);
        o.insert(QStringLiteral("lines"), lines);
    }
    if (e.kind == Element::Kind::Image)
        o.insert(QStringLiteral("file"), e.file);
    if (e.kind == Element::Kind::Slot && e.until > 0)
        o.insert(QStringLiteral("until"), e.until);
    if (!e.condition.isEmpty())
        o.insert(QStringLiteral("if"), e.condition);
    if (e.kind == Element::Kind::Text && !e.centerIf.isEmpty())
        o.insert(QStringLiteral("centerIf"), e.centerIf);
    return o;
}

// Writes both keys even for an empty band, which the Reader accepts.
QJsonObject bandJson(const Band &b)
{
    QJsonArray elements;
    for (const Element &e : b.elements)
        elements.append(elementJson(e));
    return QJsonObject{{QStringLiteral("height"), b.height}, {QStringLiteral("elements"), elements}};
}

// Adds the fields of one text in upper case, so "{Name}" and "{NAME}" count once. Literals and
// variables are passed over, as they need no data field.
void collectFields(const TemplateText &t, QSet<QString> &out)
{
    for (const TextPart &p : t.parts)
        if (p.kind == TextPart::Kind::Field)
            out.insert(p.text.toUpper());
}

// Collects from the texts, lines and conditions of a band. The element type does not matter,
// because members that a type does not use are empty and add nothing.
void collectFields(const Band &b, const QStringList &variables, QSet<QString> &out)
{
    for (const Element &e : b.elements) {
        collectFields(e.text, out);
        for (const TemplateText &l : e.lines)
            collectFields(l, out);
        for (const QString &condition : {e.condition, e.centerIf}) {
            if (condition.isEmpty())
                continue;
            QStringList used;
            QString fault;
            // Parses again just to get the list of names used. The fault is ignored, since the
            // Reader has already refused templates whose conditions do not parse.
            Condition::parse(condition, variables, &fault, &used);
            for (const QString &f : used)
                out.insert(f);
        }
    }
}

} // namespace

// Tells three outcomes apart: Ok, Broken for a damaged template of ours, and NotOurFormat for any
// other file. The two failures also carry a message.
ReadResult readTemplate(const QByteArray &bytes)
{
    ReadResult result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Searched in the raw bytes, because there is no object to ask when the JSON does not parse. A
    // template of ours that was cut off is thus reported as Broken and not as a foreign file.
    const bool looksOurs = bytes.contains(kFormatName);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result.status = looksOurs ? ReadResult::Status::Broken : ReadResult::Status::NotOurFormat;
        result.fault = QStringLiteral("kein lesbares JSON (%1 bei Zeichen %2)").arg(error.errorString()).arg(error.offset);
        return result;
    }
    const QJsonObject root = doc.object();
    // Here the exact value of "format" counts; the name appearing somewhere else in the file is
    // not enough.
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName)) {
        result.status = ReadResult::Status::NotOurFormat;
        result.fault = QStringLiteral("keine Druckvorlage dieses Programms");
        return result;
    }
    Reader reader;
    if (!reader.run(root, result.report)) {
        result.status = ReadResult::Status::Broken;
        result.fault = reader.fault;
        // Drops what run() had filled in before the fault, so that callers never get half a
        // template.
        result.report = ReportTemplate();
        return result;
    }
    result.status = ReadResult::Status::Ok;
    return result;
}

// Writes what it is given without checking it; a template that breaks the rules of Reader::run()
// is written too and refused when read. QJsonObject sorts its keys, so the order of the inserts
// has no effect on the output.
QByteArray writeTemplate(const ReportTemplate &t)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormatName));
    root.insert(QStringLiteral("version"), kFormatVersion);
    root.insert(QStringLiteral("title"), t.title);
    // The size is written as a pair of numbers even if the file said "A4", which comes back as
    // [210, 297]. It is the upright size as stored, with the orientation beside it.
    root.insert(QStringLiteral("page"),
                QJsonObject{{QStringLiteral("size"), QJsonArray{t.pageSize.width(), t.pageSize.height()}},
                            {QStringLiteral("orientation"),
                             t.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
                            {QStringLiteral("margins"),
                             QJsonArray{t.marginTop, t.marginRight, t.marginBottom, t.marginLeft}}});
    QJsonObject fonts;
    // This includes "body" and "mono", which then simply replace the built-in entries on the next
    // reading.
    for (auto it = t.fonts.begin(); it != t.fonts.end(); ++it) {
        QJsonObject font{{QStringLiteral("family"), it->family},
                         {QStringLiteral("size"), it->size},
                         {QStringLiteral("bold"), it->bold},
                         {QStringLiteral("italic"), it->italic},
                         {QStringLiteral("underline"), it->underline}};
        if (!it->familyFrom.isEmpty())
            font.insert(QStringLiteral("familyFrom"), it->familyFrom);
        if (!it->sizeFrom.isEmpty())
            font.insert(QStringLiteral("sizeFrom"), it->sizeFrom);
        fonts.insert(it.key(), font);
    }
    root.insert(QStringLiteral("fonts"), fonts);
    root.insert(QStringLiteral("variables"), QJsonArray::fromStringList(t.variables));
    root.insert(QStringLiteral("pageHeader"), bandJson(t.pageHeader));
    root.insert(QStringLiteral("pageFooter"), bandJson(t.pageFooter));
    root.insert(QStringLiteral("summary"), bandJson(t.summary));
    // Written only when set, because the mere presence of "group" makes the Reader demand a field
    // and a detail.
    if (t.group)
        root.insert(QStringLiteral("group"), QJsonObject{{QStringLiteral("field"), t.group->field},
                                                         {QStringLiteral("pageBreak"), t.group->pageBreak},
                                                         {QStringLiteral("header"), bandJson(t.group->header)},
                                                         {QStringLiteral("footer"), bandJson(t.group->footer)}});
    if (t.detail) {
        QJsonArray columns;
        for (const Column &c : t.detail->columns)
            columns.append(QJsonObject{{QStringLiteral("caption"), c.caption},
                                       {QStringLiteral("width"), c.width},
                                       {QStringLiteral("align"), alignJson(c.align)},
                                       {QStringLiteral("value"), c.value.source},
                                       {QStringLiteral("wrap"), c.wrap}});
        root.insert(QStringLiteral("detail"), QJsonObject{{QStringLiteral("rowHeight"), t.detail->rowHeight},
                                                          {QStringLiteral("headingHeight"), t.detail->headingHeight},
                                                          {QStringLiteral("font"), t.detail->font},
                                                          {QStringLiteral("headingFont"), t.detail->headingFont},
                                                          {QStringLiteral("ruled"), t.detail->ruled},
                                                          {QStringLiteral("columns"), columns}});
    }
    // An empty list must not be written, as the Reader refuses "sheet" without pages.
    if (!t.sheet.isEmpty()) {
        QJsonArray sheet;
        for (const Band &b : t.sheet)
            sheet.append(bandJson(b));
        root.insert(QStringLiteral("sheet"), sheet);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Gives the data fields that the template refers to, each listed once.
QStringList fieldsRead(const ReportTemplate &t)
{
    QSet<QString> out;
    // Fonts can depend on data as well; their field names are stored bare, so they need no
    // parsing.
    for (const FontSpec &f : t.fonts)
        for (const QString &field : {f.familyFrom, f.sizeFrom})
            if (!field.isEmpty())
                out.insert(field.toUpper());
    collectFields(t.pageHeader, t.variables, out);
    collectFields(t.pageFooter, t.variables, out);
    collectFields(t.summary, t.variables, out);
    for (const Band &b : t.sheet)
        collectFields(b, t.variables, out);
    if (t.group) {
        // The grouping field counts even if no text prints it.
        out.insert(t.group->field.toUpper());
        collectFields(t.group->header, t.variables, out);
        collectFields(t.group->footer, t.variables, out);
    }
    // Only the values can hold fields; captions are plain text.
    if (t.detail)
        for (const Column &c : t.detail->columns)
            collectFields(c.value, out);
    // A QSet has no fixed order, so sorting makes the result the same for the same template.
    QStringList list(out.begin(), out.end());
    list.sort();
    return list;
}

} // namespace report
