#include "platform/report/reportlayout.h"

#include <algorithm>
#include <cmath>

namespace report {

QString clipToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer)
{
    if (measurer.width(font, text) <= width + 1e-9)
        return text;
    // Binary search on the length: measuring is the costly part.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (measurer.width(font, text.left(mid)) <= width + 1e-9)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

QStringList wrapToWidth(const QString &text, double width, const FontSpec &font, const TextMeasurer &measurer)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QString rest = paragraph;
        if (rest.isEmpty()) {
            out.append(QString());
            continue;
        }
        while (!rest.isEmpty()) {
            QString piece = clipToWidth(rest, width, font, measurer);
            if (piece.size() < rest.size() && rest[piece.size()] != QLatin1Char(' ')) {
                const qsizetype blank = piece.lastIndexOf(QLatin1Char(' '));
                if (blank > 0)
                    piece = piece.left(blank);
                else if (piece.isEmpty())
                    piece = rest.left(1);  // not even one character fits: keep going
            }
            out.append(piece);
            rest = rest.mid(piece.size());
            while (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
        }
    }
    if (out.isEmpty())
        out.append(QString());
    return out;
}

QString substituteFamily(const QString &requested)
{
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

class Layouter {
public:
    Layouter(const ReportTemplate &t, const LayoutInput &in, const TextMeasurer &m, int pageCount)
        : mT(t), mIn(in), mM(m)
    {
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
        if (!mT.sheet.isEmpty())
            sheets(records);
        else
            list(records);
        finishPage();
        return mOut;
    }

private:
    ValueContext context(const Record *record) const
    {
        ValueContext c;
        c.record = record;
        c.variables = &mIn.variables;
        c.builtins = &mBuiltins;
        return c;
    }

    double left() const { return mT.marginLeft; }
    double footerTop() const { return mContentBottom - mT.pageFooter.height; }

    void newPage(const Record *record)
    {
        finishPage();
        mOut.pages.append(Page{mT.paperSize(), {}});
        mPageOpen = true;
        mBuiltins.insert(QStringLiteral("SEITE"), static_cast<int>(mOut.pages.size()));
        mCursor = mContentTop;
        mLastRecord = record;
        placeBand(mT.pageHeader, mCursor, record);
        mCursor += mT.pageHeader.height;
        if (mT.detail)
            headings();
    }

    void finishPage()
    {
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
            addText(cell.adjusted(0.8, 0, -0.8, 0), c.caption, font, c.align, false);
            if (d.ruled)
                addBox(cell, 0.3);
            x += c.width;
        }
        mCursor += d.headingHeight;
    }

    void addText(const QRectF &rect, const QString &text, const FontSpec &font, Align align, bool wrap)
    {
        Page &page = mOut.pages.last();
        const double lh = mM.lineHeight(font);
        if (!wrap) {
            Item item;
            item.kind = Item::Kind::Text;
            item.rect = QRectF(rect.left(), rect.top(), rect.width(), std::max(rect.height(), lh));
            item.text = clipToWidth(text, rect.width(), font, mM);
            item.font = font;
            item.align = align;
            page.items.append(item);
            return;
        }
        const QStringList lines = wrapToWidth(text, rect.width(), font, mM);
        const int room = rect.height() > 0 ? std::max(1, static_cast<int>(std::floor(rect.height() / lh + 1e-9)))
                                           : static_cast<int>(lines.size());
        for (int i = 0; i < lines.size() && i < room; ++i) {
            Item item;
            item.kind = Item::Kind::Text;
            item.rect = QRectF(rect.left(), rect.top() + i * lh, rect.width(), lh);
            item.text = lines[i];
            // A text longer than its box is cut visibly, never silently.
            if (i == room - 1 && lines.size() > room) {
                const QString mark = QStringLiteral("…");
                item.text = clipToWidth(lines[i], rect.width() - mM.width(font, mark), font, mM) + mark;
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

    void placeBand(const Band &band, double top, const Record *record)
    {
        const ValueContext c = context(record);
        const double width = mT.contentWidth();
        for (const Element &e : band.elements) {
            if (e.parsedCondition && !e.parsedCondition->test(c))
                continue;
            const double x = left() + e.x;
            const double y = top + e.y;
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
                for (int i = 0; i < e.lines.size(); ++i)
                    addText(QRectF(x, y + i * lh, w, lh), expand(e.lines[i], c), font, Align::Left, false);
                break;
            }
            case Element::Kind::Line: {
                Item item;
                item.kind = Item::Kind::Line;
                item.rect = QRectF(QPointF(x, y), QPointF(left() + e.x2, top + e.y2));
                item.lineWidth = e.lineWidth;
                mOut.pages.last().items.append(item);
                break;
            }
            case Element::Kind::Box:
                addBox(QRectF(x, y, w, e.h), e.lineWidth);
                break;
            case Element::Kind::Image: {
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
        for (const Column &col : d.columns)
            if (col.wrap)
                lines = std::max<int>(lines, static_cast<int>(
                                                 wrapToWidth(expand(col.value, c), col.width - 1.6, font, mM).size()));
        return std::max(d.rowHeight, lines * mM.lineHeight(font) + (d.rowHeight - mM.lineHeight(font)));
    }

    void row(const Record &record, double height)
    {
        const Detail &d = *mT.detail;
        const ValueContext c = context(&record);
        const FontSpec font = effectiveFont(mT.font(d.font), c, mM);
        const double lh = mM.lineHeight(font);
        const double pad = std::max(0.0, (d.rowHeight - lh) / 2);
        double x = left();
        for (const Column &col : d.columns) {
            const QRectF cell(x, mCursor, col.width, height);
            addText(QRectF(x + 0.8, mCursor + pad, col.width - 1.6, col.wrap ? height - 2 * pad : lh), expand(col.value, c),
                    font, col.align, col.wrap);
            if (d.ruled)
                addBox(cell, 0.1);
            x += col.width;
        }
        mCursor += height;
    }

    bool fits(double height) const { return mCursor + height <= footerTop() + 1e-9; }

    void list(const std::vector<Record> &records)
    {
        newPage(records.empty() ? nullptr : &records.front());
        QString key;
        int inGroup = 0;
        bool first = true;
        for (const Record &r : records) {
            mLastRecord = &r;
            if (mT.group) {
                const QString k = formatValue(r.value(mT.group->field.toUpper()), QString());
                if (first || k != key) {
                    if (!first)
                        groupFooter(inGroup);
                    const double need = mT.group->header.height + rowHeight(r);
                    if ((!first && mT.group->pageBreak) || !fits(need))
                        newPage(&r);
                    mBuiltins.insert(QStringLiteral("ANZAHL"), countGroup(records, &r - records.data()));
                    placeBand(mT.group->header, mCursor, &r);
                    mCursor += mT.group->header.height;
                    key = k;
                    inGroup = 0;
                }
            }
            first = false;
            ++inGroup;
            mBuiltins.insert(QStringLiteral("NR"), inGroup);
            const double h = rowHeight(r);
            if (!fits(h))
                newPage(&r);
            row(r, h);
        }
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
        const QString field = mT.group->field.toUpper();
        const QString key = formatValue(records[start].value(field), QString());
        int n = 0;
        for (std::size_t i = start; i < records.size() && formatValue(records[i].value(field), QString()) == key; ++i)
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
            newPage(nullptr);
            return;
        }
        int n = 0;
        for (const Record &r : records) {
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
    const Record *mLastRecord = nullptr;
};

} // namespace

DisplayList layoutReport(const ReportTemplate &report, const LayoutInput &input, const TextMeasurer &measurer)
{
    // The page count is known only after a first pass; "Seite n von m" needs
    // it on every page, so the second pass lays out with the count known.
    // Both passes break pages alike, since the count never changes a height.
    const DisplayList first = Layouter(report, input, measurer, 0).run();
    return Layouter(report, input, measurer, static_cast<int>(first.pages.size())).run();
}

} // namespace report
