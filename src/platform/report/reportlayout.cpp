/*
 * Turns a template and its records into pages of positioned items. layoutReport runs a Layouter
 * twice, and run() then takes one of two ways: a page for each sheet band of each record, or a
 * flowing list of rows with groups. Both ways open pages through newPage, which places the old
 * page's footer first, and both draw through placeBand. Text ends up in addText, which relies on
 * the measuring helpers at the top. The passes share no state, but within one pass the cursor, the
 * built-in variables and the last record change step by step, so a built-in must be set before the
 * band that prints it is placed.
 */
#include "platform/report/reportlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

// Relies on the width not shrinking as characters are added. Gives an empty string when not even
// the first character fits, which callers that need progress must handle themselves.
QString clipToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer)
{
    // The 1e-9 mm absorbs floating-point rounding, so that a text exactly as wide as its place
    // still counts as fitting. The same allowance is used wherever widths or heights are compared
    // for layout.
    if (measurer.width(font, text) <= width + 1e-9)
        return text;
    // Binary search on the length: measuring is the costly part.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        // Invariant: the first lo characters fit, and no start longer than hi does. The +1 rounds
        // up, since with lo=3 and hi=4 rounding down would test 3 again and never end. Five
        // characters of 2 mm in 7 mm: mid 3 fits (6), mid 4 does not (8), so 3 remain.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (measurer.width(font, text.left(mid)) <= width + 1e-9)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

QString fitToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer)
{
    if (measurer.width(font, text) <= width + 1e-9)
        return text;
    const QString mark(kCutMark);
    // The mark's own width is set aside before clipping. Ten characters of 2 mm in 12 mm, with a
    // mark of 2 mm, leave 10 mm, so five characters and the mark. When nothing fits beside the
    // mark, the result is the mark alone.
    QString start = clipToWidth(text, width - measurer.width(font, mark), font, measurer);
    while (start.endsWith(QLatin1Char(' ')))
        start.chop(1);
    return start + mark;
}

namespace {

// Deliberately narrower than QChar::isSpace(), which also accepts the no-break space; with that, a
// line could end at one.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A run of text that is never broken inside, and the blanks after it (none
// after a hyphen, which stays at the end of its line).
struct Unit {
    // May itself hold blanks: those leading the paragraph and those before a number.
    QString text;
    // Printed only when the next unit joins the same line; dropped when the line ends here.
    QString blanks;
};

// Breaks a paragraph where a line may end: at blanks, except before a
// number, which stays with the word before it ("Informatik 1", "Klasse
// 9a"); and after a hyphen inside a word ("Schmidt-" / "Müller"). A no-break
// space never breaks.
QList<Unit> unitsOf(const QString &paragraph)
{
    QList<Unit> units;
    Unit current;
    const qsizetype n = paragraph.size();
    qsizetype i = 0;
    // Leading blanks belong to the first unit.
    while (i < n && isBlank(paragraph[i]))
        current.text += paragraph[i++];
    while (i < n) {
        const QChar c = paragraph[i];
        if (isBlank(c)) {
            qsizetype j = i;
            while (j < n && isBlank(paragraph[j]))
                ++j;
            // The blanks become part of the unit and the scan goes on, so "Klasse 9a" comes out as
            // one unit. Blanks at the end of the paragraph have nothing after them and close the
            // unit below.
            if (j < n && paragraph[j].isDigit()) {
                current.text += paragraph.mid(i, j - i);
                i = j;
                continue;
            }
            current.blanks = paragraph.mid(i, j - i);
            units.append(current);
            current = Unit();
            i = j;
            continue;
        }
        current.text += c;
        ++i;
        const bool hyphen = c == QLatin1Char('-') || c == QChar(0x2010);
        // Needs a letter on both sides, so "10-12" and a dash standing alone stay whole. The size
        // check guards the look at the character before the hyphen. The unit closes with empty
        // blanks, so "Schmidt-Müller" is joined again without a gap when both parts fit.
        if (hyphen && i < n && paragraph[i].isLetter() && current.text.size() > 1 &&
            current.text[current.text.size() - 2].isLetter()) {
            units.append(current);
            current = Unit();
        }
    }
    // An empty paragraph still gives one empty unit, which is what keeps an empty line in the
    // wrapped text.
    if (!current.text.isEmpty() || units.isEmpty())
        units.append(current);
    return units;
}

} // namespace

// Fills lines greedily: a unit joins the open line as long as line, blanks and unit together fit;
// otherwise the line is closed and the unit starts the next one.
QStringList wrapToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer,
                        LongWord longWord)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString paragraph : paragraphs) {
        // Splitting at "\n" leaves the "\r" of a Windows line end behind, which would otherwise be
        // measured and printed.
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        const QList<Unit> units = unitsOf(paragraph);
        QString line;
        QString pendingBlanks;
        bool lineOpen = false;
        // Set when the open line ends in the cut mark. Nothing may join such a line, or text would
        // follow the "…" even where there is room for it.
        bool lineCut = false;
        for (const Unit &u : units) {
            if (lineOpen && !lineCut && measurer.width(font, line + pendingBlanks + u.text) <= width + 1e-9) {
                line += pendingBlanks + u.text;
            } else {
                if (lineOpen)
                    out.append(line);
                QString word = u.text;
                if (longWord == LongWord::Break) {
                    // A piece a line, at least one character, so that it always ends.
                    while (word.size() > 1 && measurer.width(font, word) > width + 1e-9) {
                        // clipToWidth may give nothing in a very narrow column; without the
                        // minimum of 1 the word would never get shorter and the loop would not
                        // end. A word of 12 characters of 2 mm in 10 mm gives pieces of 5 and 5,
                        // and the remaining 2 stay open for the next unit.
                        const qsizetype n = std::max<qsizetype>(1, clipToWidth(word, width, font, measurer).size());
                        out.append(word.left(n));
                        word = word.mid(n);
                    }
                    line = word;
                    lineCut = false;
                } else {
                    // A word wider than the line stands alone and ends visibly.
                    line = fitToWidth(word, width, font, measurer);
                    lineCut = line != word;
                }
                lineOpen = true;
            }
            pendingBlanks = u.blanks;
        }
        out.append(lineOpen ? line : QString());
    }
    if (out.isEmpty())
        out.append(QString());
    return out;
}

namespace {

// Where an element lies in its band, for the slots.
struct Extent {
    // No bottom edge is kept, because whether an element belongs to a slot is decided by its top
    // edge alone.
    double left = 0, right = 0, top = 0;
};

Extent extentOf(const Element &e, double contentWidth)
{
    // A line may be drawn in either direction, so its ends are put in order first.
    if (e.kind == Element::Kind::Line)
        return {std::min(e.x, e.x2), std::max(e.x, e.x2), std::min(e.y, e.y2)};
    // Without a width the element reaches to the edge of the content, as placeBand draws it. The
    // max keeps right from falling below left when it starts beyond that edge.
    return {e.x, e.w > 0 ? e.x + e.w : std::max(e.x, contentWidth), e.y};
}

} // namespace

// Collects the slots whose condition fails, drops those that go with another closed one, then
// compares each element with the rest. All comparisons use the positions of the template, not
// shifted ones, so the order of the slots does not affect the result.
QList<std::optional<double>> slotShifts(const Band &band, const ValueContext &context, double contentWidth)
{
    constexpr double eps = 1e-6;
    QList<int> closed;
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements[i];
        // A slot without a condition never closes.
        if (e.kind == Element::Kind::Slot && e.parsedCondition && !e.parsedCondition->test(context))
            closed.append(i);
    }
    QList<std::optional<double>> out;
    // Tells "no slot at all" (empty list) from "all slots open" (a list with shifts of 0).
    // placeBand indexes the list by element, so any list that is not empty must have one entry per
    // element.
    if (closed.isEmpty() && std::none_of(band.elements.cbegin(), band.elements.cend(),
                                         [](const Element &e) { return e.kind == Element::Kind::Slot; }))
        return out;
    const auto within = [&](const Extent &e, const Extent &slot) {
        return e.left >= slot.left - eps && e.right <= slot.right + eps;
    };
    const auto inside = [&](const Extent &e, int s) {
        const Element &slot = band.elements[s];
        const Extent se = extentOf(slot, contentWidth);
        // Only the top edge counts vertically: an element that starts inside the slot but reaches
        // below it belongs to it. One starting exactly at the bottom edge does not.
        return within(e, se) && e.top >= slot.y - eps && e.top < slot.y + slot.h - eps;
    };
    // A slot inside another closed one goes with it (of two that start
    // inside each other, the taller one acts, or the first of equal ones).
    QList<int> acting;
    for (int s : closed) {
        const Element &slot = band.elements[s];
        const Extent se = extentOf(slot, contentWidth);
        // Without this, nested slots would each add their height, and what lies below would move
        // up too far. For two equal slots the index decides: the second is swallowed by the first,
        // not the first by the second, so exactly one of the two remains.
        const auto swallows = [&](int other) {
            const double h = band.elements[other].h;
            return other != s && inside(se, other) && (h > slot.h || (h == slot.h && other < s));
        };
        if (std::none_of(closed.cbegin(), closed.cend(), swallows))
            acting.append(s);
    }
    out.reserve(band.elements.size());
    for (int i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements[i];
        if (e.kind == Element::Kind::Slot) {
            out.append(std::nullopt);
            continue;
        }
        const Extent ee = extentOf(e, contentWidth);
        std::optional<double> shift = 0.0;
        for (int s : acting) {
            const Element &slot = band.elements[s];
            // A slot affects only what lies wholly within its left and right edges; elements
            // beside it or wider than it stay where they are.
            if (!within(ee, extentOf(slot, contentWidth)))
                continue;
            const double bottom = slot.y + slot.h;
            // An "until" of 0 means no lower limit: everything below the slot moves up.
            const double until = slot.until > 0 ? slot.until : std::numeric_limits<double>::infinity();
            if (ee.top >= slot.y - eps && ee.top < bottom - eps) {
                shift.reset();
                break;
            }
            // Shifts add up over the slots above. With closed slots at 10 (height 5) and 20
            // (height 8), an element at 12 is hidden, one at 16 moves up 5 and one at 30 moves up
            // 13. With until 30 on both, the one at 30 stays.
            if (ee.top >= bottom - eps && ee.top < until - eps)
                *shift += slot.h;
        }
        out.append(shift);
    }
    return out;
}

QString substituteFamily(const QString &requested)
{
    // Also reduces runs of inner blanks to one, so "Times  New Roman" finds its twin. The lookup
    // ignores case, while a name without a twin keeps its own spelling.
    const QString name = requested.simplified();
    static const QHash<QString, QString> twins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial mt"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    return twins.value(name.toLower(), name);
}

FontSpec effectiveFont(const FontSpec &font, const ValueContext &context, const TextMeasurer &measurer)
{
    FontSpec out = font;
    if (!font.familyFrom.isEmpty()) {
        const QString family = substituteFamily(formatValue(context.field(font.familyFrom), QString()));
        // A family the system lacks would be replaced by an arbitrary one:
        // the template's own is the better choice then.
        if (!family.isEmpty() && family.size() <= 64 && measurer.hasFamily(family))
            out.family = family;
    }
    if (!font.sizeFrom.isEmpty()) {
        bool ok = false;
        const double size = context.field(font.sizeFrom).toString().trimmed().toDouble(&ok);
        if (ok && size >= 4 && size <= 72)
            out.size = size;
    }
    return out;
}

namespace {

// One pass over the report, good for a single run(). It keeps references to template, input and
// measurer, so these must outlive it. Items always go to the last page of mOut, so newPage must
// have been called before anything is placed.
class Layouter {
public:
    Layouter(const ReportTemplate &t, const LayoutInput &in, const TextMeasurer &m, int pageCount)
        : mT(t), mIn(in), mM(m)
    {
        // Record keys are upper case, hence the toUpper() on the template's field name. This must
        // be known before the first groupKey call.
        if (t.group && in.records)
            mGroupBlank = blankInOrder(*in.records, t.group->field.toUpper());
        mBuiltins.insert(QStringLiteral("SEITEN"), pageCount);
        mBuiltins.insert(QStringLiteral("DATUM"), in.printDate.toString(QStringLiteral("dd.MM.yyyy")));
        mBuiltins.insert(QStringLiteral("GESAMT"), in.records ? static_cast<int>(in.records->size()) : 0);
        mContentTop = t.marginTop;
        mContentBottom = t.paperSize().height() - t.marginBottom;
    }

    DisplayList run()
    {
        mOut.landscape = mT.landscape;
        const std::vector<Record> empty;
        const std::vector<Record> &records = mIn.records ? *mIn.records : empty;
        // A template with sheet bands is laid out by these alone; its groups, rows and summary are
        // then not used.
        if (!mT.sheet.isEmpty())
            sheets(records);
        else
            list(records);
        // Places the footer of the last page; those of earlier pages are placed by the newPage
        // that follows them.
        finishPage();
        return mOut;
    }

private:
    ValueContext context(const Record *record) const
    {
        ValueContext c;
        c.record = record;
        c.variables = &mIn.variables;
        // A pointer to the live table, not a copy: a band sees the built-ins as they stand when it
        // is placed.
        c.builtins = &mBuiltins;
        return c;
    }

    double left() const { return mT.marginLeft; }
    // The footer hangs from the bottom margin. Its top is also the limit for rows and bands, see
    // fits().
    double footerTop() const { return mContentBottom - mT.pageFooter.height; }

    void newPage(const Record *record)
    {
        // Must come before SEITE is raised, or the footer of the old page would print the number
        // of the new one.
        finishPage();
        mOut.pages.append(Page{mT.paperSize(), {}});
        mPageOpen = true;
        mBuiltins.insert(QStringLiteral("SEITE"), static_cast<int>(mOut.pages.size()));
        mCursor = mContentTop;
        mLastRecord = record;
        placeBand(mT.pageHeader, mCursor, record);
        mCursor += mT.pageHeader.height;
        // Column headings repeat on each page below the page header, so the room left for rows is
        // already reduced when the caller goes on.
        if (mT.detail)
            headings();
    }

    void finishPage()
    {
        // Makes the call harmless when no page is open, as at the first newPage, and keeps a
        // footer from being placed twice.
        if (!mPageOpen)
            return;
        placeBand(mT.pageFooter, footerTop(), mLastRecord);
        mPageOpen = false;
    }

    void headings()
    {
        const Detail &d = *mT.detail;
        if (d.headingHeight <= 0)
            return;
        const FontSpec font = mT.font(d.headingFont);
        double x = left();
        for (const Column &c : d.columns) {
            const QRectF cell(x, mCursor, c.width, d.headingHeight);
            // The text keeps 0.8 mm from the cell's sides, the frame does not. row() uses the same
            // inset, so captions and values line up.
            addText(cell.adjusted(0.8, 0, -0.8, 0), c.caption, font, c.align, false);
            if (d.ruled)
                addBox(cell, 0.3);
            x += c.width;
        }
        mCursor += d.headingHeight;
    }

    // Places text in rect. A text that does not fit on one line wraps where
    // the rect has room for more lines (a wrapping text with no height takes
    // as many as it needs) and ends with "…" where it is cut.
    void addText(const QRectF &rect, const QString &text, const FontSpec &font, Align align, bool wrap)
    {
        Page &page = mOut.pages.last();
        const double lh = mM.lineHeight(font);
        // Rounded down to whole lines; the allowance keeps a box of 8 mm with lines of 4 mm at two
        // lines when the division falls just short of 2.
        const int boxLines = static_cast<int>(std::floor(rect.height() / lh + 1e-9));
        const bool oneLine = !text.contains(QLatin1Char('\n')) && mM.width(font, text) <= rect.width() + 1e-9;
        if (oneLine || (!wrap && boxLines < 2)) {
            // A wrapping text starts on its first line; any other is centred
            // in its box, as the box was drawn for one line.
            Item item;
            item.kind = Item::Kind::Text;
            item.rect = QRectF(rect.left(), rect.top(), rect.width(), wrap ? lh : std::max(rect.height(), lh));
            item.text = fitToWidth(text, rect.width(), font, mM);
            item.font = font;
            item.align = align;
            page.items.append(item);
            return;
        }
        const QStringList lines = wrapToWidth(text, rect.width(), font, mM);
        // A box too low for one line still shows one. With lines of 4 mm, a box of 9 mm has room
        // for two, so of three lines the second ends with the mark.
        const int room = wrap && rect.height() <= 0 ? static_cast<int>(lines.size()) : std::max(1, boxLines);
        for (int i = 0; i < lines.size() && i < room; ++i) {
            Item item;
            item.kind = Item::Kind::Text;
            item.rect = QRectF(rect.left(), rect.top() + i * lh, rect.width(), lh);
            item.text = lines[i];
            // The last visible line may fit by itself, and fitToWidth would then leave it unmarked
            // although more text follows. So it is always shortened to make room for the mark,
            // unless it already ends with one.
            if (i == room - 1 && lines.size() > room && !item.text.endsWith(kCutMark)) {
                QString start = clipToWidth(item.text, rect.width() - mM.width(font, QString(kCutMark)), font, mM);
                while (start.endsWith(QLatin1Char(' ')))
                    start.chop(1);
                item.text = start + kCutMark;
            }
            item.font = font;
            item.align = align;
            page.items.append(item);
        }
    }

    void addBox(const QRectF &rect, double width)
    {
        Item item;
        item.kind = Item::Kind::Box;
        item.rect = rect;
        item.lineWidth = width;
        mOut.pages.last().items.append(item);
    }

    // Draws the band with its top at the given height. It does not move mCursor; the caller adds
    // the band's height where something follows.
    void placeBand(const Band &band, double top, const Record *record)
    {
        const ValueContext c = context(record);
        const double width = mT.contentWidth();
        const QList<std::optional<double>> shifts = slotShifts(band, c, width);
        for (int i = 0; i < band.elements.size(); ++i) {
            const Element &e = band.elements[i];
            // A failed condition of an ordinary element only leaves its place empty. Closing the
            // gap is the work of slots.
            if (e.kind == Element::Kind::Slot || (e.parsedCondition && !e.parsedCondition->test(c)))
                continue;
            double up = 0;
            if (!shifts.isEmpty()) {
                if (!shifts[i])
                    continue;
                up = *shifts[i];
            }
            const double x = left() + e.x;
            const double y = top + e.y - up;
            const double w = e.w > 0 ? e.w : std::max(0.0, width - e.x);
            switch (e.kind) {
            case Element::Kind::Text: {
                const FontSpec font = effectiveFont(mT.font(e.font.isEmpty() ? QStringLiteral("body") : e.font), c, mM);
                const Align align = e.parsedCenterIf && e.parsedCenterIf->test(c) ? Align::Center : e.align;
                addText(QRectF(x, y, w, e.h), expand(e.text, c), font, align, e.wrap);
                break;
            }
            case Element::Kind::Mono: {
                const FontSpec font = effectiveFont(mT.font(e.font.isEmpty() ? QStringLiteral("mono") : e.font), c, mM);
                const double lh = mM.lineHeight(font);
                // Each line gets a box exactly one line high and does not wrap, so a line too long
                // is cut and those below keep their places.
                for (int i = 0; i < e.lines.size(); ++i)
                    addText(QRectF(x, y + i * lh, w, lh), expand(e.lines[i], c), font, Align::Left, false);
                break;
            }
            case Element::Kind::Line: {
                Item item;
                item.kind = Item::Kind::Line;
                // Runs from the first to the second point, so width or height may be negative.
                // Normalizing the rect would flip a rising line into a falling one.
                item.rect = QRectF(QPointF(x, y), QPointF(left() + e.x2, top + e.y2 - up));
                item.lineWidth = e.lineWidth;
                mOut.pages.last().items.append(item);
                break;
            }
            case Element::Kind::Box:
                addBox(QRectF(x, y, w, e.h), e.lineWidth);
                break;
            case Element::Kind::Slot:
                break;
            case Element::Kind::Image: {
                // Without a resolver, or when it gives no path, the image is left out and the rest
                // of the band is placed as usual.
                const QString path = mIn.imageResolver ? mIn.imageResolver(e.file) : QString();
                if (path.isEmpty())
                    break;
                Item item;
                item.kind = Item::Kind::Image;
                item.rect = QRectF(x, y, w, e.h);
                item.imageFile = path;
                mOut.pages.last().items.append(item);
                break;
            }
            }
        }
    }

    // Height of the detail row of record (wrapped cells make it taller).
    double rowHeight(const Record &record)
    {
        const Detail &d = *mT.detail;
        const ValueContext c = context(&record);
        const FontSpec font = effectiveFont(mT.font(d.font), c, mM);
        int lines = 1;
        for (const Column &col : d.columns) {
            const QString text = expand(col.value, c);
            // 1.6 is the inset of 0.8 mm on both sides. Font and width must match those in row(),
            // or the row would be too low for the lines it gets.
            if (text.contains(QLatin1Char('\n')) || mM.width(font, text) > col.width - 1.6 + 1e-9)
                lines = std::max<int>(lines, static_cast<int>(wrapToWidth(text, col.width - 1.6, font, mM).size()));
        }
        // The first line takes the template's row height, each further one adds a line height.
        // With a row height of 5 and lines of 4 mm, three lines give 12 + 1 = 13 mm.
        return std::max(d.rowHeight, lines * mM.lineHeight(font) + (d.rowHeight - mM.lineHeight(font)));
    }

    void row(const Record &record, double height)
    {
        const Detail &d = *mT.detail;
        const ValueContext c = context(&record);
        const FontSpec font = effectiveFont(mT.font(d.font), c, mM);
        const double lh = mM.lineHeight(font);
        // Half of what the row height leaves beside one line, above and below. For the row of 13
        // mm that is 0.5 each, and the 12 mm between hold its three lines.
        const double pad = std::max(0.0, (d.rowHeight - lh) / 2);
        double x = left();
        for (const Column &col : d.columns) {
            const QRectF cell(x, mCursor, col.width, height);
            // Every cell wraps: the row has grown for its longest text.
            addText(QRectF(x + 0.8, mCursor + pad, col.width - 1.6, height - 2 * pad), expand(col.value, c), font,
                    col.align, true);
            if (d.ruled)
                addBox(cell, 0.1);
            x += col.width;
        }
        mCursor += height;
    }

    bool fits(double height) const { return mCursor + height <= footerTop() + 1e-9; }

    // What a blank value of field stands for in an index order over it: the
    // key of a number field computes a blank number as 0, a logical one as
    // false, so a record never written sorts among the zeros and must group
    // with them. The field's type shows in the records that hold a value; a
    // field blank everywhere groups all records alike anyway.
    static QVariant blankInOrder(const std::vector<Record> &records, const QString &field)
    {
        for (const Record &r : records) {
            // The first record with a value decides the type for the whole field. For texts and
            // dates the result stays invalid, and a blank is then grouped as a blank.
            const QVariant v = r.value(field);
            if (!v.isValid() || v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                return 0.0;
            case QMetaType::Bool:
                return false;
            default:
                return QVariant();
            }
        }
        return QVariant();
    }

    // The value a record's group is told by.
    QString groupKey(const Record &record) const
    {
        QVariant v = record.value(mT.group->field.toUpper());
        if ((!v.isValid() || v.isNull()) && mGroupBlank.isValid())
            v = mGroupBlank;
        // Groups are compared by their printed text, so values that differ only in trailing blanks
        // fall into the same group.
        return formatValue(v, QString());
    }

    // Groups are runs of neighbouring records with the same key, so the records must come sorted
    // by the group field; a key that returns later opens a new group.
    void list(const std::vector<Record> &records)
    {
        newPage(records.empty() ? nullptr : &records.front());
        QString key;
        int inGroup = 0;
        bool first = true;
        for (const Record &r : records) {
            mLastRecord = &r;
            if (mT.group) {
                const QString k = groupKey(r);
                if (first || k != key) {
                    if (!first)
                        groupFooter(inGroup);
                    // The header moves to the next page together with its first row, so that it
                    // never stands alone above the footer.
                    const double need = mT.group->header.height + rowHeight(r);
                    if ((!first && mT.group->pageBreak) || !fits(need))
                        newPage(&r);
                    // Counted ahead, because the header is placed before the rows are. The index
                    // comes from the record's address, so r must be a reference into the vector,
                    // not a copy.
                    mBuiltins.insert(QStringLiteral("ANZAHL"), countGroup(records, &r - records.data()));
                    placeBand(mT.group->header, mCursor, &r);
                    mCursor += mT.group->header.height;
                    key = k;
                    inGroup = 0;
                }
            }
            first = false;
            ++inGroup;
            // Starts again at 1 in each group and runs through the whole list without one. It is
            // set before rowHeight because a cell may print it.
            mBuiltins.insert(QStringLiteral("NR"), inGroup);
            const double h = rowHeight(r);
            if (!fits(h))
                newPage(&r);
            row(r, h);
        }
        // A group is otherwise closed by the first record of the next one, which the last group
        // does not have.
        if (mT.group && !records.empty())
            groupFooter(inGroup);
        if (mT.summary.height > 0 || !mT.summary.elements.isEmpty()) {
            if (!fits(mT.summary.height))
                newPage(mLastRecord);
            placeBand(mT.summary, mCursor, mLastRecord);
            mCursor += mT.summary.height;
        }
    }

    int countGroup(const std::vector<Record> &records, std::size_t start) const
    {
        const QString key = groupKey(records[start]);
        int n = 0;
        for (std::size_t i = start; i < records.size() && groupKey(records[i]) == key; ++i)
            ++n;
        return n;
    }

    void groupFooter(int count)
    {
        mBuiltins.insert(QStringLiteral("ANZAHL"), count);
        const Band &f = mT.group->footer;
        if (f.height <= 0 && f.elements.isEmpty())
            return;
        if (!fits(f.height))
            newPage(mLastRecord);
        placeBand(f, mCursor, mLastRecord);
        mCursor += f.height;
    }

    void sheets(const std::vector<Record> &records)
    {
        if (records.empty()) {
            // Without records there is still one page, with header and footer but no sheet band.
            newPage(nullptr);
            return;
        }
        int n = 0;
        for (const Record &r : records) {
            // Counts records, not pages: with two sheet bands, those on pages 3 and 4 both print
            // 2.
            mBuiltins.insert(QStringLiteral("NR"), ++n);
            for (const Band &b : mT.sheet) {
                newPage(&r);
                placeBand(b, mCursor, &r);
            }
        }
    }

    const ReportTemplate &mT;
    const LayoutInput &mIn;
    const TextMeasurer &mM;
    QHash<QString, QVariant> mBuiltins;
    DisplayList mOut;
    double mContentTop = 0, mContentBottom = 0, mCursor = 0;
    bool mPageOpen = false;
    // Points into the caller's vector; null as long as there is no record, which the bands of an
    // empty report must cope with.
    const Record *mLastRecord = nullptr;
    QVariant mGroupBlank;  // what a blank group value counts as, see blankInOrder
};

} // namespace

DisplayList layoutReport(const ReportTemplate &report, const LayoutInput &input, const TextMeasurer &measurer)
{
    // The page count is known only after a first pass; "Seite n von m" needs
    // it on every page, so the second pass lays out with the count known.
    // Both passes break pages alike, since the count never changes a height.
    const DisplayList first = Layouter(report, input, measurer, 0).run();
    // Only the page count is carried over. A fresh Layouter is needed because cursor, built-ins
    // and pages of the first pass are used up.
    return Layouter(report, input, measurer, static_cast<int>(first.pages.size())).run();
}

} // namespace report
