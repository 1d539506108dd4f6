/*
 * Holds one card form or list template in memory for editing, together with a selection, a
 * laid-out page and messages, and writes it back to its folder. open and openList load the
 * template and reset the rest. Edits check their input, change the template and end in changed(),
 * which marks it modified and calls relayout() to rebuild page and messages. Refusals go through
 * fail(), which stores the text and returns false. Saving writes a new file beside the target,
 * reads it back and only then swaps the two, keeping the former file as a backup.
 */
#include "platform/report/formdesigner.h"

#include "platform/report/reportexpression.h"
#include "platform/report/rpreport.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace report {

QString typeName(FormValueType type)
{
    switch (type) {
    case FormValueType::Number:
        return QStringLiteral("Zahl");
    case FormValueType::Date:
        return QStringLiteral("Datum");
    case FormValueType::Logical:
        return QStringLiteral("Logisch");
    case FormValueType::Text:
        break;
    }
    return QStringLiteral("Text");
}

// The state is replaced before the file is loaded, so a failed open leaves no template behind.
// openOther therefore tries the file first.
bool FormDesigner::open(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
                        const QList<DesignerVariable> &variables, bool restricted)
{
    mFormFolder = formFolder;
    mShippedFolder = shippedFolder;
    mVariables = variables;
    mRestricted = restricted;
    mList = false;
    mTables.clear();
    mTable = -1;
    mValues.clear();
    mVariableNames.clear();
    // openOther and restoreStandard pass mVariables itself as the parameter. Assigning it to
    // itself above is harmless, but clearing the member before this loop would empty the list
    // being read.
    for (const DesignerVariable &v : variables) {
        // Values are keyed in upper case, while the name list keeps the given spelling.
        mValues.insert(v.name.toUpper(), FormJob::typedValue(v.type, v.value));
        mVariableNames.append(v.name);
    }
    mTemplate.reset();
    mFileName = fileName.trimmed();
    const LoadedTemplate loaded = loadTemplate(formFolder, mFileName, shippedFolder);
    if (!loaded.report)
        return fail(loaded.message);
    // A card template is recognised by its sheet bands, a list template in openList by its detail.
    if (loaded.report->sheet.isEmpty())
        return fail(QStringLiteral("Die Formulardatei %1 ist keine Kartenvorlage.").arg(loaded.path));
    mTemplate = loaded.report;
    mCard = 0;
    mSelection = {};
    mModified = false;
    mError.clear();
    relayout();
    return true;
}

bool FormDesigner::openOther(const QString &fileName)
{
    if (mRestricted)
        return fail(QStringLiteral("Im Designer kann nur das aufgerufene Formular bearbeitet werden."));
    // A form that cannot be used leaves the open one as it is.
    const LoadedTemplate probe = loadTemplate(mFormFolder, fileName.trimmed(), QString());
    if (!probe.report || probe.report->sheet.isEmpty())
        return fail(probe.message.isEmpty() ? QStringLiteral("Das Formular „%1“ ist keine Kartenvorlage.").arg(fileName)
                                            : probe.message);
    return open(mFormFolder, fileName, QString(), mVariables, false);
}

bool FormDesigner::openList(const QString &reportFolder, const QString &fileName, const QList<DesignerTable> &tables)
{
    mTemplate.reset();
    mFormFolder = reportFolder;
    mShippedFolder.clear();
    mVariables.clear();
    mVariableNames.clear();
    mValues.clear();
    mRestricted = false;
    mList = true;
    mTables = tables;
    mTable = -1;
    mCard = 0;
    mSelection = {};
    mModified = false;
    // Cut to the bare file name: "a/b" becomes "b".
    mFileName = QFileInfo(fileName.trimmed()).fileName();
    // Only a file of the report folder itself: the template is data from
    // the shared folder, its name no way out of it.
    if (mFileName.isEmpty() || fileInsideFolder(reportFolder, mFileName).isEmpty())
        return fail(QStringLiteral("Die Vorlage „%1“ gibt es im Reportordner %2 nicht.").arg(fileName, reportFolder));
    const LoadedTemplate loaded = loadTemplate(reportFolder, mFileName, QString());
    if (!loaded.report && loaded.path.isEmpty())
        return fail(QStringLiteral("Die Datei „%1“ ist keine Druckvorlage dieses Programms oder zu groß.")
                        .arg(fileInsideFolder(reportFolder, mFileName)));
    if (!loaded.report)
        return fail(loaded.message);
    if (!loaded.report->detail)
        return fail(QStringLiteral("Die Datei %1 ist keine Listenvorlage.").arg(loaded.path));
    mTemplate = loaded.report;
    // The table the list prints from: the one holding most of the fields it reads.
    const QStringList read = fieldsRead(*mTemplate);
    int best = -1;
    for (int i = 0; i < mTables.size(); ++i) {
        int hits = 0;
        for (const QString &field : read)
            hits += mTables[i].fields.contains(field) ? 1 : 0;
        // The first table is taken even without a hit, and a tie keeps the earlier one: hits of 2,
        // 5 and 5 choose the second table.
        if (best < 0 || hits > best) {
            best = hits;
            mTable = i;
        }
    }
    mError.clear();
    relayout();
    return true;
}

// The table only feeds the preview and the field list. It is not part of the template, so the
// modified mark stays as it is.
void FormDesigner::setTable(int index)
{
    if (index < 0 || index >= mTables.size() || index == mTable)
        return;
    mTable = index;
    relayout();
}

QStringList FormDesigner::fields() const
{
    return mTable >= 0 ? mTables[mTable].fields : QStringList();
}

// elements() follows this order and selectAt searches it backwards, so the footer is hit before
// the card. Each band listed must exist in bandOf, because elements() uses the result without a
// test.
QList<int> FormDesigner::bands() const
{
    if (!mTemplate)
        return {};
    if (!mList)
        return {kHeaderBand, mCard, kFooterBand};
    QList<int> out{kHeaderBand};
    if (mTemplate->group)
        out << kGroupHeaderBand << kGroupFooterBand;
    out << kSummaryBand << kFooterBand;
    return out;
}

QString FormDesigner::bandName(int band)
{
    switch (band) {
    case kHeaderBand:
        return QStringLiteral("Seitenkopf");
    case kFooterBand:
        return QStringLiteral("Seitenfuß");
    case kGroupHeaderBand:
        return QStringLiteral("Gruppenkopf");
    case kGroupFooterBand:
        return QStringLiteral("Gruppenfuß");
    case kSummaryBand:
        return QStringLiteral("Abschluss");
    default:
        break;
    }
    return QStringLiteral("Seite %1").arg(band + 1);
}

int FormDesigner::columnCount() const
{
    // Zero also stands for a missing template or one without a detail, so an index below this
    // count is enough for the column methods to reach the detail.
    return mTemplate && mTemplate->detail ? int(mTemplate->detail->columns.size()) : 0;
}

const Column *FormDesigner::column(int index) const
{
    if (index < 0 || index >= columnCount())
        return nullptr;
    return &mTemplate->detail->columns[index];
}

bool FormDesigner::setColumn(int index, const QString &caption, double width, Align align, const QString &value)
{
    if (index < 0 || index >= columnCount())
        return fail(QStringLiteral("Keine Spalte ausgewählt."));
    // Written as a negated range so that NaN is refused too: every comparison with it is false.
    if (!(width >= 1 && width <= mTemplate->contentWidth()))
        return fail(QStringLiteral("Die Spaltenbreite muss zwischen 1 und %1 mm liegen.")
                        .arg(mTemplate->contentWidth(), 0, 'f', 0));
    QString fault;
    auto parsed = parseText(value, mTemplate->variables, &fault);
    if (!parsed)
        return fail(QStringLiteral("Der Spalteninhalt wird nicht übernommen: %1").arg(fault));
    // The column is touched only after all checks, so a refused call leaves it unchanged.
    Column &c = mTemplate->detail->columns[index];
    c.caption = caption;
    c.width = width;
    c.align = align;
    c.value = *parsed;
    changed();
    return true;
}

bool FormDesigner::addColumn(const QString &field)
{
    if (!mTemplate || !mTemplate->detail)
        return fail(QStringLiteral("Keine Listenvorlage geöffnet."));
    const QString name = field.trimmed().toUpper();
    if (!fields().contains(name))
        return fail(QStringLiteral("Das Feld „%1“ gibt es in der Tabelle nicht.").arg(field));
    QString fault;
    Column c;
    c.caption = name;
    // The column is added at the right end with 20 mm; when the sum then exceeds the page,
    // checkListFields reports it.
    c.width = 20;
    c.value = *parseText(placeholder(name), mTemplate->variables, &fault);
    mTemplate->detail->columns.append(c);
    changed();
    return true;
}

bool FormDesigner::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return fail(QStringLiteral("Keine Spalte ausgewählt."));
    // Keeps the detail from ending up without columns.
    if (columnCount() == 1)
        return fail(QStringLiteral("Eine Liste braucht mindestens eine Spalte."));
    mTemplate->detail->columns.removeAt(index);
    changed();
    return true;
}

// Exchanges two columns and does not shift those between: index 0 with delta 2 swaps the first and
// the third. A move past either end returns false without a message.
bool FormDesigner::moveColumn(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= columnCount() || to < 0 || to >= columnCount())
        return false;
    mTemplate->detail->columns.swapItemsAt(index, to);
    changed();
    return true;
}

LayoutInput FormDesigner::previewInput() const
{
    LayoutInput input;
    // The layout input borrows the records, so it may be used only while mTables stays unchanged.
    if (mTable >= 0)
        input.records = &mTables[mTable].records;
    const QString folder = mFormFolder;
    // The folder is captured by value, so the resolver does not depend on the designer. Image
    // names are looked up inside that folder only.
    input.imageResolver = [folder](const QString &file) { return fileInsideFolder(folder, file); };
    return input;
}

DisplayList FormDesigner::preview() const
{
    if (!mTemplate)
        return {};
    return layoutReport(*mTemplate, previewInput(), mMeasurer);
}

void FormDesigner::checkListFields()
{
    const QStringList offered = fields();
    // Without a table there are no fields to compare with; the width check is left out as well.
    if (mTable < 0)
        return;
    for (const QString &field : fieldsRead(*mTemplate))
        if (!offered.contains(field))
            mMessages.append(QStringLiteral("Das Feld „%1“ gibt es in der Tabelle %2 nicht; es bleibt leer.")
                                 .arg(field, mTables[mTable].description));
    double width = 0;
    for (const Column &c : mTemplate->detail->columns)
        width += c.width;
    // The tolerance absorbs rounding in the sum, since widths such as 0.1 and 0.2 do not add up to
    // exactly 0.3.
    if (width > mTemplate->contentWidth() + 1e-6)
        mMessages.append(QStringLiteral("Die Spalten sind zusammen %1 mm breit, die Seite bietet %2 mm.")
                             .arg(width, 0, 'f', 1)
                             .arg(mTemplate->contentWidth(), 0, 'f', 1));
}

QString FormDesigner::targetPath() const
{
    const QString wanted = QDir(mFormFolder).filePath(mFileName);
    // An existing file found by pathresolver is the one to replace; the plain path serves for a
    // new file.
    return pathresolver::findExisting(wanted).value_or(wanted);
}

void FormDesigner::setCard(int card)
{
    if (card < 0 || card >= cardCount() || card == mCard)
        return;
    mCard = card;
    // A selection names a band and an index, so one made on the previous card would not fit the
    // new one.
    mSelection = {};
    relayout();
}

// Gives null for a band the open template does not have: cards know no summary or group bands,
// lists no numbered sheet bands. The pointer leads into mTemplate and must not be kept across a
// load.
const Band *FormDesigner::bandOf(int band) const
{
    if (!mTemplate)
        return nullptr;
    if (band == kHeaderBand)
        return &mTemplate->pageHeader;
    if (band == kFooterBand)
        return &mTemplate->pageFooter;
    if (band == kSummaryBand)
        return mList ? &mTemplate->summary : nullptr;
    if (band == kGroupHeaderBand || band == kGroupFooterBand) {
        if (!mList || !mTemplate->group)
            return nullptr;
        return band == kGroupHeaderBand ? &mTemplate->group->header : &mTemplate->group->footer;
    }
    if (mList)
        return nullptr;
    if (band >= 0 && band < mTemplate->sheet.size())
        return &mTemplate->sheet[band];
    return nullptr;
}

Band *FormDesigner::bandOf(int band)
{
    // Reuses the const lookup. Casting the const away is allowed because this overload runs only
    // on a designer that is not const.
    return const_cast<Band *>(std::as_const(*this).bandOf(band));
}

// The distance in millimetres from the paper's top edge to the band. It needs an open template.
double FormDesigner::bandTop(int band) const
{
    const ReportTemplate &t = *mTemplate;
    if (band == kHeaderBand)
        return t.marginTop;
    // The footer is measured from below: paper of 297 mm, a margin of 10 and a footer of 15 put it
    // at 272.
    if (band == kFooterBand)
        return t.paperSize().height() - t.marginBottom - t.pageFooter.height;
    // Cards and the group header both begin directly below the page header.
    if (!mList || band == kGroupHeaderBand)
        return t.marginTop + t.pageHeader.height;
    // Below the first group's rows as the first page shows them (the
    // summary after them when there is no group).
    const double groupHeader = t.group ? t.group->header.height : 0;
    const qsizetype rows = mTable >= 0 ? mTables[mTable].records.size() : 0;
    const double rowsTop = t.marginTop + t.pageHeader.height + groupHeader + t.detail->headingHeight;
    const double room = t.paperSize().height() - t.marginBottom - t.pageFooter.height - rowsTop;
    // At least 20 mm of the room stay free for the bands below the rows. With rowsTop 50, room 222
    // and rows of 6 mm, 10 rows take 60 and the group footer starts at 110; 100 rows would take
    // 600, are held at 202, and it starts at 252.
    const double shown = std::min<double>(double(rows) * t.detail->rowHeight, std::max(0.0, room - 20));
    const double groupFooterTop = rowsTop + shown;
    if (band == kGroupFooterBand)
        return groupFooterTop;
    return groupFooterTop + (t.group ? t.group->footer.height : 0);
}

// An ElementRef is only a position in its band, so references to later elements no longer fit once
// an element is removed.
QList<ElementRef> FormDesigner::elements() const
{
    QList<ElementRef> out;
    if (!mTemplate)
        return out;
    for (int band : bands())
        for (int i = 0; i < bandOf(band)->elements.size(); ++i)
            out.append(ElementRef{band, i});
    return out;
}

const Element *FormDesigner::element(ElementRef ref) const
{
    const Band *b = bandOf(ref.band);
    if (!b || ref.index < 0 || ref.index >= b->elements.size())
        return nullptr;
    return &b->elements[ref.index];
}

QRectF FormDesigner::rectOf(ElementRef ref) const
{
    const Element *e = element(ref);
    if (!e)
        return {};
    const double left = mTemplate->marginLeft;
    double top = bandTop(ref.band);
    // A card shows its first record, for which closed slots move elements up.
    if (!mList && ref.band >= 0) {
        ValueContext context;
        context.record = &mValues;
        // The shifts run parallel to the band's elements. An element without a value stays put;
        // with the band at 30, y at 40 and a shift of 8 the element appears at 62.
        const QList<std::optional<double>> shifts = slotShifts(*bandOf(ref.band), context, mTemplate->contentWidth());
        if (ref.index < shifts.size() && shifts[ref.index])
            top -= *shifts[ref.index];
    }
    // A line may run leftwards or upwards; normalising turns one from x 70 to x 10 into a
    // rectangle that starts at 10.
    if (e->kind == Element::Kind::Line)
        return QRectF(QPointF(left + e->x, top + e->y), QPointF(left + e->x2, top + e->y2)).normalized();
    // A width of 0 or less means up to the right edge of the content: with 180 mm of content and x
    // at 30 it is 150.
    double w = e->w > 0 ? e->w : mTemplate->contentWidth() - e->x;
    double h = e->h;
    // The height of a Mono element follows from its lines, at least one, and not from h.
    if (e->kind == Element::Kind::Mono)
        h = std::max<double>(1, e->lines.size()) * mMeasurer.lineHeight(mTemplate->font(e->font.isEmpty() ? QStringLiteral("mono") : e->font));
    return QRectF(left + e->x, top + e->y, w, h);
}

bool FormDesigner::select(ElementRef ref)
{
    // An invalid reference is accepted and clears the selection. An element of a card can be
    // selected only while that card is shown.
    if (ref.valid() && (!element(ref) || (ref.band >= 0 && ref.band != mCard)))
        return false;
    mSelection = ref;
    return true;
}

ElementRef FormDesigner::selectAt(QPointF point)
{
    const QList<ElementRef> all = elements();
    // Cleared first, so a point that hits nothing deselects.
    mSelection = {};
    // Topmost first; thin lines get a grip of a millimetre.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (rectOf(*it).adjusted(-1, -1, 1, 1).contains(point)) {
            mSelection = *it;
            break;
        }
    return mSelection;
}

Element *FormDesigner::mutableSelected()
{
    Band *b = bandOf(mSelection.band);
    if (!b || mSelection.index < 0 || mSelection.index >= b->elements.size())
        return nullptr;
    return &b->elements[mSelection.index];
}

// Stores the refusal and puts it ahead of the layout's messages, once even if it is repeated. No
// new layout is made here, and relayout() carries mError over until a successful step clears it.
bool FormDesigner::fail(const QString &message)
{
    mError = message;
    if (!mMessages.contains(message))
        mMessages.prepend(message);
    return false;
}

void FormDesigner::changed()
{
    mModified = true;
    // Has to come before relayout(), which would copy the old error into the fresh messages.
    mError.clear();
    relayout();
}

bool FormDesigner::moveBy(double dx, double dy)
{
    Element *e = mutableSelected();
    if (!e)
        return fail(QStringLiteral("Kein Element ausgewählt."));
    // The template format knows no negative positions: an element stops at the band's corner.
    const double minX = e->kind == Element::Kind::Line ? std::min(e->x, e->x2) : e->x;
    const double minY = e->kind == Element::Kind::Line ? std::min(e->y, e->y2) : e->y;
    // The step is shortened, not refused: with x at 5, a dx of -8 becomes -5 and the element ends
    // at 0. There is no such stop to the right or below; relayout() reports an element that leaves
    // the page.
    dx = std::max(dx, -minX);
    dy = std::max(dy, -minY);
    e->x += dx;
    e->y += dy;
    // Both ends move by the same shortened step, so length and slope are kept.
    if (e->kind == Element::Kind::Line) {
        e->x2 += dx;
        e->y2 += dy;
    }
    changed();
    return true;
}

bool FormDesigner::resizeBy(double dw, double dh)
{
    Element *e = mutableSelected();
    if (!e)
        return fail(QStringLiteral("Kein Element ausgewählt."));
    if (e->kind == Element::Kind::Line) {
        // Only the second end moves, and it too stops at 0.
        e->x2 = std::max(0.0, e->x2 + dw);
        e->y2 = std::max(0.0, e->y2 + dh);
    } else {
        // The open width is first turned into a number, or the change would start from zero. With
        // 180 mm of content, x at 30 and dw of -10 the width becomes 140.
        if (e->w <= 0)
            e->w = mTemplate->contentWidth() - e->x;
        e->w = std::clamp(e->w + dw, 1.0, 2000.0);
        e->h = std::clamp(e->h + dh, 1.0, 2000.0);
    }
    changed();
    return true;
}

bool FormDesigner::setText(const QString &source)
{
    Element *e = mutableSelected();
    if (!e || e->kind != Element::Kind::Text)
        return fail(QStringLiteral("Kein Textelement ausgewählt."));
    QString fault;
    // The text is parsed before it is stored, so a faulty placeholder leaves the old text in
    // place.
    auto parsed = parseText(source, mTemplate->variables, &fault);
    if (!parsed)
        return fail(QStringLiteral("Der Text wird nicht übernommen: %1").arg(fault));
    e->text = *parsed;
    changed();
    return true;
}

bool FormDesigner::setFont(const FontSpec &font)
{
    Element *e = mutableSelected();
    if (!e || (e->kind != Element::Kind::Text && e->kind != Element::Kind::Mono))
        return fail(QStringLiteral("Kein Textelement ausgewählt."));
    if (!font.family.startsWith(QLatin1String("Liberation ")))
        return fail(QStringLiteral("Schrift „%1“ wird nicht mitgeliefert.").arg(font.family));
    if (font.size < 4 || font.size > 72)
        return fail(QStringLiteral("Die Schriftgröße muss zwischen 4 und 72 Punkt liegen."));
    // Elements share fonts by key; a new combination gets a key of its own so
    // the other elements keep theirs.
    QString key;
    // An equal font already in the table is reused, so repeated changes do not pile up entries.
    for (auto it = mTemplate->fonts.cbegin(); it != mTemplate->fonts.cend(); ++it)
        if (it.value() == font) {
            key = it.key();
            break;
        }
    if (key.isEmpty()) {
        int n = 1;
        // Takes the first free number: with schrift1 and schrift2 present the new key is schrift3.
        while (mTemplate->fonts.contains(QStringLiteral("schrift%1").arg(n)))
            ++n;
        key = QStringLiteral("schrift%1").arg(n);
        mTemplate->fonts.insert(key, font);
    }
    // Only this element changes its key; the former entry stays in the table for others that may
    // use it.
    e->font = key;
    changed();
    return true;
}

bool FormDesigner::setAlign(Align align)
{
    Element *e = mutableSelected();
    if (!e || e->kind != Element::Kind::Text)
        return fail(QStringLiteral("Kein Textelement ausgewählt."));
    e->align = align;
    changed();
    return true;
}

// A blank condition removes the present one: the text becomes empty and the parsed form null.
bool FormDesigner::setCondition(const QString &condition)
{
    Element *e = mutableSelected();
    if (!e)
        return fail(QStringLiteral("Kein Element ausgewählt."));
    std::shared_ptr<const Condition> parsed;
    if (!condition.trimmed().isEmpty()) {
        QString fault;
        parsed = Condition::parse(condition, mTemplate->variables, &fault);
        if (!parsed)
            return fail(QStringLiteral("Die Bedingung wird nicht übernommen: %1").arg(fault));
    }
    // Text and parsed form are set together, because the one is derived from the other and they
    // must not drift apart.
    e->condition = condition.trimmed();
    e->parsedCondition = parsed;
    changed();
    return true;
}

// Builds the element completely before a band is touched, so a kind that is refused leaves the
// template unchanged.
bool FormDesigner::addElement(Element::Kind kind)
{
    if (!mTemplate)
        return fail(QStringLiteral("Kein Formular geöffnet."));
    if (mRestricted)
        return fail(QStringLiteral("Elemente können nur im freien Designer angelegt oder gelöscht werden."));
    Element e;
    e.kind = kind;
    // Near the card's top-left corner, where it is easy to find and drag.
    e.x = 10;
    e.y = 10;
    switch (kind) {
    case Element::Kind::Text: {
        QString fault;
        e.w = 60;
        e.h = 6;
        e.text = *parseText(QStringLiteral("Neuer Text"), mTemplate->variables, &fault);
        break;
    }
    case Element::Kind::Line:
        // With the start at (10, 10) this is a horizontal line of 60 mm, as wide as a new text or
        // box.
        e.x2 = 70;
        e.y2 = 10;
        break;
    case Element::Kind::Box:
        e.w = 60;
        e.h = 20;
        break;
    case Element::Kind::Image:
    case Element::Kind::Mono:
    case Element::Kind::Slot:
        return fail(QStringLiteral("Diese Elementart kann im Designer nicht angelegt werden."));
    }
    // On a card the element goes to the page shown, whatever is selected. In a list it joins the
    // selected band, or the page header when nothing is selected.
    const int target = !mList ? mCard : (mSelection.valid() && bandOf(mSelection.band) ? mSelection.band : kHeaderBand);
    Band &band = *bandOf(target);
    band.elements.append(e);
    // The new element was appended, so its index is the new size less one; it is selected for the
    // next edit.
    mSelection = ElementRef{target, int(band.elements.size()) - 1};
    changed();
    return true;
}

bool FormDesigner::removeSelected()
{
    if (mRestricted)
        return fail(QStringLiteral("Elemente können nur im freien Designer angelegt oder gelöscht werden."));
    Band *band = bandOf(mSelection.band);
    if (!band || mSelection.index < 0 || mSelection.index >= band->elements.size())
        return fail(QStringLiteral("Kein Element ausgewählt."));
    band->elements.removeAt(mSelection.index);
    // The elements behind it moved down by one, so the old reference would now name a neighbour.
    mSelection = {};
    changed();
    return true;
}

// Works on the source text, placeholders included, and hands it to setText, which parses it and
// refuses it whole if it is faulty. A position outside the text means its end.
bool FormDesigner::insertVariable(const QString &variableName, int position)
{
    const Element *e = mutableSelected();
    if (!e || e->kind != Element::Kind::Text)
        return fail(QStringLiteral("Kein Textelement ausgewählt."));
    QString source = e->text.source;
    if (position < 0 || position > source.size())
        position = int(source.size());
    source.insert(position, placeholder(variableName));
    return setText(source);
}

// Rebuilds messages and page from the current state, so it has to run after every change to
// template, card or table. A pending error is placed first.
void FormDesigner::relayout()
{
    mMessages.clear();
    if (!mError.isEmpty())
        mMessages.append(mError);
    if (!mTemplate)
        return;
    if (mList) {
        const DisplayList pages = preview();
        // Only the first page of a list is shown; a layout without pages gives an empty sheet of
        // the template's paper size.
        mPage = pages.pages.isEmpty() ? Page{mTemplate->paperSize(), {}} : pages.pages.first();
        checkListFields();
        return;
    }
    mPage = layoutCard(*mTemplate, mCard, mValues, mFormFolder, mMeasurer);
    const QSizeF paper = mTemplate->paperSize();
    for (const ElementRef &ref : elements()) {
        const Element *e = element(ref);
        // The rectangle already includes the shift from closed slots, so the edges are tested
        // where the element really appears.
        const QRectF r = rectOf(ref);
        // Compared by edges: a straight line has an empty rectangle.
        if (r.left() < 0 || r.top() < 0 || r.right() > paper.width() + 1e-6 || r.bottom() > paper.height() + 1e-6)
            mMessages.append(QStringLiteral("Ein Element ragt über den Rand der Seite (x %1 mm, y %2 mm).")
                                 .arg(r.left(), 0, 'f', 1)
                                 .arg(r.top(), 0, 'f', 1));
        if (e->kind != Element::Kind::Text)
            continue;
        // The layout ends a text that does not fit with "…"; the designer says so.
        const QRectF grip = r.adjusted(-0.01, -0.01, 0.01, 0.01);
        // An item is matched to its element by position: it has to start inside the element's
        // rectangle, widened slightly against rounding, and end in the cut mark. One message per
        // element is enough.
        for (const Item &item : mPage.items)
            if (item.kind == Item::Kind::Text && grip.contains(item.rect.topLeft()) && item.text.endsWith(kCutMark)) {
                mMessages.append(QStringLiteral("Der Text „%1“ passt nicht in sein Feld und wird gekürzt.").arg(e->text.source));
                break;
            }
    }
}

// Replaces path in the order new file, check, backup, rename, so the former content exists under
// one of the names at each step. The first backup is lost when a second one is made.
bool FormDesigner::writeTo(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".neu");
    const QString backup = path + QStringLiteral(".bak");
    // Every failure after this point goes through here, which removes the unfinished new file and
    // gives the user one complete sentence.
    const auto failed = [&](const QString &why) {
        QFile::remove(fresh);
        return fail((mList ? QStringLiteral("Die Vorlage „%1“ kann nicht gespeichert werden: %2 Die bisherige Vorlage "
                                            "bleibt unverändert.")
                           : QStringLiteral("Das Formular „%1“ kann nicht gespeichert werden: %2 Das bisherige Formular "
                                            "bleibt unverändert."))
                        .arg(path, why));
    };
    {
        QFile out(fresh);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failed(systemerror::text(out) + QLatin1Char('.'));
        // Written bytes may still be buffered; without the flush a full disk would go unnoticed
        // here.
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            out.close();
            return failed(systemerror::text(out) + QLatin1Char('.'));
        }
        out.close();
        if (out.error() != QFileDevice::NoError)
            return failed(systemerror::text(out) + QLatin1Char('.'));
    }
    // The new file must read back as the same template before it replaces anything.
    {
        QFile check(fresh);
        if (!check.open(QIODevice::ReadOnly) || readTemplate(check.readAll()).status != ReadResult::Status::Ok)
            return failed(QStringLiteral("die geschriebene Datei ist nicht lesbar."));
    }
    const bool hadPrevious = QFileInfo::exists(path);
    if (hadPrevious) {
        // QFile::rename does not overwrite, so an older backup has to be gone before the present
        // file takes its name.
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            return failed(QStringLiteral("die Sicherung „%1“ kann nicht ersetzt werden.").arg(backup));
        if (!QFile::rename(path, backup))
            return failed(QStringLiteral("die bisherige Datei kann nicht gesichert werden."));
    }
    if (!QFile::rename(fresh, path)) {
        // Gives the former file its name back, since path is vacant at this moment.
        if (hadPrevious)
            QFile::rename(backup, path);
        return failed(QStringLiteral("die neue Datei kann nicht umbenannt werden."));
    }
    return true;
}

bool FormDesigner::save()
{
    if (!mTemplate)
        return fail(QStringLiteral("Kein Formular geöffnet."));
    if (!writeTo(targetPath(), writeTemplate(*mTemplate))) {
        // writeTo has already stored the error; the new layout keeps it first in the messages, and
        // the modified mark remains.
        relayout();
        return false;
    }
    mModified = false;
    mError.clear();
    relayout();
    return true;
}

bool FormDesigner::saveAs(const QString &fileName)
{
    if (mRestricted)
        return fail(QStringLiteral("Im Designer kann nur das aufgerufene Formular bearbeitet werden."));
    const QString name = fileName.trimmed();
    // Only a bare name is accepted, so the file stays in the form folder: "a/b", ".." and ".x" are
    // all refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return fail(QStringLiteral("Ungültiger Dateiname „%1“.").arg(fileName));
    const QString previous = mFileName;
    // targetPath() builds the path from mFileName, so the name has to change before save(). A
    // failure restores it; after success later saves go to the new file.
    mFileName = name;
    if (!save()) {
        mFileName = previous;
        return false;
    }
    return true;
}

// Replaces the form on disk by the shipped one and opens it afresh, which drops unsaved edits.
// writeTo keeps the replaced file as the backup.
bool FormDesigner::restoreStandard()
{
    if (!mTemplate)
        return fail(QStringLiteral("Kein Formular geöffnet."));
    const auto shipped = pathresolver::findExisting(QDir(mShippedFolder).filePath(mFileName));
    QFile in(shipped.value_or(QString()));
    if (!shipped || !in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Für „%1“ gibt es kein mitgeliefertes Formular.").arg(mFileName));
    const QByteArray bytes = in.readAll();
    // Tested before writing, so a faulty shipped file never displaces the present form.
    if (readTemplate(bytes).status != ReadResult::Status::Ok)
        return fail(QStringLiteral("Das mitgelieferte Formular „%1“ ist fehlerhaft.").arg(*shipped));
    // The shipped bytes are written as they are, without a detour through writeTemplate.
    if (!writeTo(targetPath(), bytes)) {
        relayout();
        return false;
    }
    mError.clear();
    return open(mFormFolder, mFileName, mShippedFolder, mVariables, mRestricted);
}

} // namespace report
