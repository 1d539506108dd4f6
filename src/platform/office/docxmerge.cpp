/*
 * Fills the merge fields of a .docx or .dotx template with records and writes the result as one
 * .docx. The zip package is read whole into memory, its XML parts are parsed into trees, the trees
 * are changed in place, and the parts go back into a new package in their old order. The body is
 * copied once per record, while headers and footers are filled from the first record. A Report is
 * passed down through the field functions and ends up in the outcome, from which the warning text
 * is made. The target is not touched until parsing and filling have succeeded. Two further entry
 * points build small documents from fixed XML and share the same package writer.
 */
#include "platform/office/docxmerge.h"

#include "platform/office/xmllimits.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

namespace office {

namespace {

// ---- a small element tree, read and written with the Qt stream classes.
// Prefixes are kept as written (namespace processing off), so a part comes
// out with the same names and declarations it went in with. The tree is
// walked recursively (copying, filling, writing, and freeing through the
// shared pointers); parseXml refuses parts nested deeper than kMaxXmlDepth,
// and the merge adds no level, so the recursion stays a few hundred frames.

struct Node {
    // A text node keeps its text in name, so code that compares names has to test this flag first:
    // a paragraph whose text reads "w:p" would otherwise pass for an element.
    bool isText = false;
    QString name; // qualified name, or the text of a text node
    QXmlStreamAttributes attributes;
    QList<std::shared_ptr<Node>> children;

    // Gives a null string when the attribute is missing, so callers can compare the result
    // directly without a separate test.
    QString attribute(const QString &qualified) const
    {
        for (const QXmlStreamAttribute &a : attributes)
            if (a.qualifiedName() == qualified)
                return a.value().toString();
        return {};
    }
    // An existing attribute is replaced where it stands, which keeps the attribute order of the
    // part; a new one goes to the end.
    void setAttribute(const QString &qualified, const QString &value)
    {
        for (QXmlStreamAttribute &a : attributes) {
            if (a.qualifiedName() == qualified) {
                a = QXmlStreamAttribute(qualified, value);
                return;
            }
        }
        attributes.append(qualified, value);
    }
    // Looks at direct children only and returns the first match. The result is shared with the
    // tree, so a change made through it changes the tree.
    std::shared_ptr<Node> child(const QString &qualified) const
    {
        for (const auto &c : children)
            if (!c->isText && c->name == qualified)
                return c;
        return nullptr;
    }
};
using NodePtr = std::shared_ptr<Node>;

NodePtr element(const QString &name)
{
    auto n = std::make_shared<Node>();
    n->name = name;
    return n;
}

NodePtr textNode(const QString &text)
{
    auto n = std::make_shared<Node>();
    n->isText = true;
    n->name = text;
    return n;
}

// Copying the Node copies just the list of pointers, so each child must be replaced by its own
// copy. The list detaches when it is walked for writing, which leaves the source's list as it was.
// Without this, filling one record would change the template for the next.
NodePtr deepCopy(const NodePtr &n)
{
    auto c = std::make_shared<Node>(*n);
    for (auto &child : c->children)
        child = deepCopy(child);
    return c;
}

// Counts a complex field at its begin mark alone; its separate and end marks belong to the same
// field and would otherwise raise the count to three.
bool isFieldStart(const QXmlStreamReader &reader)
{
    const QStringView name = reader.qualifiedName();
    if (name == QLatin1String("w:fldSimple"))
        return true;
    return name == QLatin1String("w:fldChar")
        && reader.attributes().value(QLatin1String("w:fldCharType")) == QLatin1String("begin");
}

// Parses one part. fields counts the fields begun in it (added to what it
// holds), so that a document with too many is refused before any copy.
bool parseXml(const QByteArray &bytes, NodePtr &root, QString &error, qsizetype &fields)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    // The open elements from the root down to the current one. Its size is the depth reached, and
    // its last entry is the parent of whatever is read next.
    QList<NodePtr> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // A package part has no need of a document type. Refusing it, and entity references below,
        // means that no text has to be expanded while parsing.
        case QXmlStreamReader::DTD:
            error = QStringLiteral("enthält eine Dokumenttyp-Deklaration");
            return false;
        case QXmlStreamReader::EntityReference:
            error = QStringLiteral("enthält eigene Entitäten");
            return false;
        case QXmlStreamReader::StartElement: {
            // Tested before the element is pushed, so exactly kMaxXmlDepth levels are accepted and
            // the next one is refused.
            if (stack.size() >= kMaxXmlDepth) {
                error = QStringLiteral("ist mehr als %1 Ebenen tief verschachtelt").arg(kMaxXmlDepth);
                return false;
            }
            // The error text stays empty here because the caller recognises this case by fields
            // being above the limit and words the message itself.
            if (isFieldStart(reader) && ++fields > kMaxMergeFields) {
                error.clear();
                return false;
            }
            auto n = element(reader.qualifiedName().toString());
            n->attributes = reader.attributes();
            // Declarations that the reader reports apart from the attributes become plain
            // attributes again: the default one as xmlns, one for the prefix w as xmlns:w. The
            // writer can then put out names and attributes as they stand.
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations())
                n->attributes.append(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                          : QStringLiteral("xmlns:") + d.prefix().toString(),
                                     d.namespaceUri().toString());
            if (stack.isEmpty()) {
                if (root) {
                    error = QStringLiteral("ist kein gültiges XML");
                    return false;
                }
                root = n;
            } else {
                stack.last()->children.append(n);
            }
            stack.append(n);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.removeLast();
            break;
        // White space between elements is kept as text too. Text outside the root has no parent
        // and is dropped.
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                stack.last()->children.append(textNode(reader.text().toString()));
            break;
        // Comments and processing instructions end up here, so they are missing from the part when
        // it is written again.
        default:
            break;
        }
    }
    // A syntax error ends the loop above, so it is noticed here rather than inside. An empty part
    // also fails, since it has no root.
    if (reader.hasError() || !root) {
        error = QStringLiteral("ist kein gültiges XML (%1)").arg(reader.errorString());
        return false;
    }
    return true;
}

// The stream writer escapes text and attribute values itself, so the tree holds them unescaped,
// and a value from the data may contain & or < without harm to the markup.
void writeNode(QXmlStreamWriter &w, const Node &n)
{
    if (n.isText) {
        w.writeCharacters(n.name);
        return;
    }
    w.writeStartElement(n.name);
    for (const QXmlStreamAttribute &a : n.attributes)
        w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    for (const auto &c : n.children)
        writeNode(w, *c);
    w.writeEndElement();
}

QByteArray writeXml(const Node &root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    writeNode(w, root);
    w.writeEndDocument();
    return out;
}

// ---- zip in memory

struct Part {
    QString name;
    QByteArray data;
};

// Appends the entries in archive order, which writePackage keeps. On failure parts may already
// hold some entries, so the caller must not use it then.
bool readPackage(const QString &path, QList<Part> &parts, QString &error)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        error = QStringLiteral("Die Datei %1 ist kein Textdokument im Format .docx oder .dotx.")
                    .arg(QFileInfo(path).fileName());
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // The size must be known before the buffer is allocated; an entry that does not state it
        // is treated as damaged.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            error = QStringLiteral("Die Datei %1 ist beschädigt.").arg(QFileInfo(path).fileName());
            zip_discard(archive);
            return false;
        }
        total += qint64(st.size);
        // Both limits are tested before this entry is unpacked: one for the single entry, and four
        // times that for the sum so far. Many middling entries therefore cannot add up without
        // bound.
        if (qint64(st.size) > kMaxPartBytes || total > 4 * kMaxPartBytes) {
            error = QStringLiteral("Die Datei %1 ist zu groß, um gefüllt zu werden.").arg(QFileInfo(path).fileName());
            zip_discard(archive);
            return false;
        }
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        // An entry that cannot be opened counts as -1 bytes read, so it falls into the same
        // mismatch test below as a short read. The buffer is uninitialised, hence nothing less
        // than the full size is accepted.
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != zip_int64_t(st.size)) {
            error = QStringLiteral("Die Datei %1 ist beschädigt.").arg(QFileInfo(path).fileName());
            zip_discard(archive);
            return false;
        }
        parts.append({QString::fromUtf8(st.name), data});
    }
    // The archive was opened for reading, so there is nothing to save. The name and data of each
    // part have been copied out by now and do not depend on it.
    zip_discard(archive);
    return true;
}

// Builds the package under "<target>.part" and gives it the target's name at the end, so a failure
// while packing leaves an existing target alone.
bool writePackage(const QString &target, const QList<Part> &parts, QString &error)
{
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    bool ok = archive != nullptr;
    // The sources must live until the archive is closed.
    QList<QByteArray> keep;
    for (const Part &p : parts) {
        if (!ok)
            break;
        // libzip is given a bare pointer and reads the bytes only in zip_close. The entry in keep
        // shares the byte array's data, and growing the list moves the QByteArray objects but not
        // the bytes they point to.
        keep.append(p.data);
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        ok = source && zip_file_add(archive, p.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
        // The archive owns a source once zip_file_add has succeeded; after a failure it still
        // belongs to the caller and has to be freed here.
        if (!ok && source)
            zip_source_free(source);
    }
    if (archive) {
        // zip_close does the actual writing, so a full disk shows up here and not while the
        // entries are added.
        if (ok)
            ok = zip_close(archive) == 0;
        else
            zip_discard(archive);
    }
    if (ok) {
        // QFile::rename does not replace an existing file, so the old target has to go first.
        QFile::remove(target);
        ok = QFile::rename(temp, target);
    }
    if (!ok) {
        QFile::remove(temp);
        error = QStringLiteral("Das Dokument %1 konnte nicht geschrieben werden.").arg(QFileInfo(target).fileName());
    }
    return ok;
}

// ---- fields

struct Record {
    // Borrowed, not owned: the merge data must outlive the Record.
    const MergeData *data = nullptr;
    int index = 0;
    // Tells two cases apart: no value means the data has no such field, while an empty string
    // means the field exists but the record, or its entry for the field, is missing. Names match
    // regardless of case and of spaces around the data's field name; with duplicate names the
    // first one counts.
    std::optional<QString> value(const QString &name) const
    {
        for (qsizetype i = 0; i < data->fields.size(); ++i)
            if (data->fields.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return index < data->records.size() ? data->records.at(index).value(i) : QString();
        return std::nullopt;
    }
};

// Collects names over all records, so a field missing from the data is listed once and not once
// per record.
struct Report {
    QStringList unknown;
    QStringList kept;
    void addUnknown(const QString &n)
    {
        if (!unknown.contains(n, Qt::CaseInsensitive))
            unknown.append(n);
    }
    void addKept(const QString &n)
    {
        if (!kept.contains(n))
            kept.append(n);
    }
};

// Splits a field instruction into words; a quoted text is one word.
QStringList instructionWords(const QString &instruction)
{
    QStringList words;
    QString current;
    bool quoted = false;
    // Tells an unfinished word from no word at all, so that several spaces in a row add no empty
    // words.
    bool has = false;
    for (const QChar c : instruction) {
        // Straight and typographic quotes toggle the same state, since word processors turn one
        // into the other while typing. The closing quote appends even an empty word, so "" keeps
        // its place: in IF x = "" "a" "b" the comparison text is empty, "a" is word 4 and "b" word
        // 5.
        if (c == u'"' || c == u'\u201c' || c == u'\u201d' || c == u'\u201e') {
            quoted = !quoted;
            has = true;
            if (!quoted) {
                words.append(current);
                current.clear();
                has = false;
            }
        } else if (!quoted && c.isSpace()) {
            if (has)
                words.append(current);
            current.clear();
            has = false;
        } else {
            current += c;
            has = true;
        }
    }
    if (has)
        words.append(current);
    return words;
}

// The format name is matched regardless of case; an unknown or empty one returns the value
// unchanged.
QString applyCase(const QString &value, const QString &format)
{
    const QString f = format.toLower();
    if (f == QLatin1String("upper"))
        return value.toUpper();
    if (f == QLatin1String("lower"))
        return value.toLower();
    if (f == QLatin1String("firstcap")) {
        QString v = value;
        // Skips anything before the first letter, so "3a b" becomes "3A b".
        for (qsizetype i = 0; i < v.size(); ++i)
            if (v.at(i).isLetter()) {
                v[i] = v.at(i).toUpper();
                break;
            }
        return v;
    }
    if (f == QLatin1String("caps")) {
        QString v = value;
        bool start = true;
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (v.at(i).isLetter()) {
                if (start)
                    v[i] = v.at(i).toUpper();
                start = false;
            } else {
                // Only white space starts a new word. "anna-maria weg" becomes "Anna-maria Weg",
                // because the hyphen leaves start false.
                start = v.at(i).isSpace();
            }
        }
        return v;
    }
    return value;
}

// Accepts a decimal comma or point: "1,5" gives 1.5. With a thousands separator as in "1.234,5"
// two points result, the conversion fails, and the caller compares as text.
bool numberOf(const QString &text, double &n)
{
    bool ok = false;
    n = QString(text).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok;
}

// The result of a field, or nothing when the field stays as it is.
std::optional<QString> evaluate(const QString &instruction, const Record &record, Report &report)
{
    // Word 0 is the kind of field and the operands follow. For example, MERGEFIELD Name \* Upper
    // gives four words, and the switches are looked for from word 2 on.
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty())
        return std::nullopt;
    const QString kind = words.first().toUpper();
    if (kind == QLatin1String("MERGEFIELD")) {
        if (words.size() < 2)
            return QString();
        const QString name = words.at(1);
        const std::optional<QString> found = record.value(name);
        // An unknown field is reported but still gives an empty result, so its placeholder
        // disappears from the letter.
        if (!found)
            report.addUnknown(name);
        QString value = found.value_or(QString());
        QString before, after, format;
        // A switch takes the following word as its argument, which ++i skips so that it is not
        // read as a switch itself. A switch at the very end has no argument and is ignored.
        for (qsizetype i = 2; i < words.size(); ++i) {
            const QString sw = words.at(i);
            if (sw == QLatin1String("\\*") && i + 1 < words.size())
                format = words.at(++i);
            else if (sw.compare(QLatin1String("\\b"), Qt::CaseInsensitive) == 0 && i + 1 < words.size())
                before = words.at(++i);
            else if (sw.compare(QLatin1String("\\f"), Qt::CaseInsensitive) == 0 && i + 1 < words.size())
                after = words.at(++i);
        }
        value = applyCase(value, format);
        // The texts before and after appear only with a value. With \f ", " an empty title leaves
        // no stray comma behind.
        if (!value.isEmpty())
            value = before + value + after;
        return value;
    }
    if (kind == QLatin1String("IF")) {
        if (words.size() < 4)
            return QString();
        const QString left = words.at(1);
        const QString op = words.at(2);
        const QString right = words.at(3);
        // Either result may be left out in the instruction; value() then gives an empty string
        // instead of reading past the list.
        const QString yes = words.value(4);
        const QString no = words.value(5);
        bool result = false;
        double a = 0, b = 0;
        // Numbers are compared as such only if both sides are numbers: 10 > 9 is true, whereas as
        // text "10" sorts before "9". If one side is not a number, both are compared as text, with
        // upper and lower case distinct.
        const bool numbers = numberOf(left, a) && numberOf(right, b);
        if (op == QLatin1String("="))
            result = numbers ? a == b : left == right;
        else if (op == QLatin1String("<>"))
            result = numbers ? a != b : left != right;
        else if (op == QLatin1String("<"))
            result = numbers ? a < b : left < right;
        else if (op == QLatin1String(">"))
            result = numbers ? a > b : left > right;
        else if (op == QLatin1String("<="))
            result = numbers ? a <= b : left <= right;
        else if (op == QLatin1String(">="))
            result = numbers ? a >= b : left >= right;
        else
            return std::nullopt;
        return result ? yes : no;
    }
    // Other kinds are left for the word processor to work out. The upper-case kind is reported, so
    // "page" and "PAGE" are listed as one.
    report.addKept(kind);
    return std::nullopt;
}

// A run with the given formatting and the value, line breaks as w:br.
NodePtr resultRun(const NodePtr &format, const QString &value)
{
    auto run = element(QStringLiteral("w:r"));
    // The formatting has to be the first child of a run. It is copied because the same node may
    // still belong to a part of the tree.
    if (format)
        run->children.append(deepCopy(format));
    QString normal = value;
    // The pair is replaced first; otherwise "\r\n" would turn into two line breaks. "A\r\nB" gives
    // the text A, one w:br and the text B.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = normal.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            run->children.append(element(QStringLiteral("w:br")));
        auto t = element(QStringLiteral("w:t"));
        // Without this attribute, spaces at the ends of the value would be dropped when the
        // document is opened.
        t->attributes.append(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t->children.append(textNode(lines.at(i)));
        run->children.append(t);
    }
    return run;
}

// Gives an empty string for anything but a run with a field mark, so the caller can compare the
// result for any child.
QString fldCharType(const NodePtr &run)
{
    if (run->isText || run->name != QLatin1String("w:r"))
        return {};
    if (const NodePtr c = run->child(QStringLiteral("w:fldChar")))
        return c->attribute(QStringLiteral("w:fldCharType"));
    return {};
}

// An instruction may be spread over several runs and several w:instrText elements; the pieces are
// joined without a separator because they can break in the middle of a word.
QString instrTextOf(const NodePtr &run)
{
    QString text;
    if (run->isText || run->name != QLatin1String("w:r"))
        return text;
    for (const auto &c : run->children)
        if (!c->isText && c->name == QLatin1String("w:instrText"))
            for (const auto &t : c->children)
                if (t->isText)
                    text += t->name;
    return text;
}

// Replaces the complex fields among the children of parent (a paragraph).
void mergeComplexFields(Node &parent, const Record &record, Report &report)
{
    // The new list is built apart because in refers to the children being walked; the two are
    // exchanged only at the end.
    QList<NodePtr> out;
    const QList<NodePtr> &in = parent.children;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (fldCharType(in.at(i)) != QLatin1String("begin")) {
            out.append(in.at(i));
            continue;
        }
        // Walk to the matching end; nested fields inside the instruction
        // give their own result to it.
        QList<QString> instructions{QString()};
        QList<int> phase{0}; // 0 instruction, 1 result
        NodePtr format;
        const qsizetype start = i;
        qsizetype j = i + 1;
        bool closed = false;
        for (; j < in.size(); ++j) {
            const NodePtr &n = in.at(j);
            const QString type = fldCharType(n);
            if (type == QLatin1String("begin")) {
                instructions.append(QString());
                phase.append(0);
            } else if (type == QLatin1String("separate")) {
                phase.last() = 1;
            } else if (type == QLatin1String("end")) {
                const QString instruction = instructions.takeLast();
                phase.removeLast();
                // The outermost field has ended, and its instruction already holds the values of
                // the fields nested in it.
                if (instructions.isEmpty()) {
                    closed = true;
                    const std::optional<QString> value = evaluate(instruction, record, report);
                    if (!value) {
                        // A field that is not evaluated keeps all its nodes, marks and old result
                        // included.
                        for (qsizetype k = start; k <= j; ++k)
                            out.append(in.at(k));
                    } else {
                        // The formatting of the old result is preferred; the begin mark's run
                        // stands in when no run of the result had any.
                        if (!format)
                            format = in.at(start)->child(QStringLiteral("w:rPr"));
                        out.append(resultRun(format, *value));
                    }
                    break;
                }
                Report inner;
                const std::optional<QString> value = evaluate(instruction, record, inner);
                report.unknown += inner.unknown;
                // The quotes make the value one word even if it contains spaces, and keep an empty
                // value in its place so that the operands after it do not move up.
                instructions.last() += QStringLiteral(" \"") + value.value_or(QString()) + QStringLiteral("\" ");
            } else if (phase.last() == 0) {
                instructions.last() += instrTextOf(n);
            } else if (instructions.size() == 1 && !format && !n->isText && n->name == QLatin1String("w:r")) {
                format = n->child(QStringLiteral("w:rPr"));
            }
        }
        // The end mark is not among these siblings, as when a field runs on into the next
        // paragraph. The rest is kept unchanged, and setting j to the size ends the outer loop.
        if (!closed) {
            for (qsizetype k = start; k < in.size(); ++k)
                out.append(in.at(k));
            j = in.size();
        }
        // j stands on the end mark, so the loop's ++i goes on with the node after the field.
        i = j;
    }
    parent.children = out;
}

// Fills every field in the tree below node.
void mergeFields(const NodePtr &node, const Record &record, Report &report)
{
    if (node->isText)
        return;
    for (auto &c : node->children) {
        if (!c->isText && c->name == QLatin1String("w:fldSimple")) {
            const std::optional<QString> value = evaluate(c->attribute(QStringLiteral("w:instr")), record, report);
            if (value) {
                NodePtr format;
                if (const NodePtr r = c->child(QStringLiteral("w:r")))
                    format = r->child(QStringLiteral("w:rPr"));
                // c refers to the entry in the child list, so the assignment puts the run in the
                // field's place without changing the list's length during the loop.
                c = resultRun(format, *value);
            }
            // A simple field is not entered: it has either been replaced or is to stay exactly as
            // it is.
            continue;
        }
        mergeFields(c, record, report);
    }
    // The marks of a complex field are siblings among the runs, so they are looked for in the
    // elements that hold runs directly.
    if (node->name == QLatin1String("w:p") || node->name == QLatin1String("w:hyperlink"))
        mergeComplexFields(*node, record, report);
}

// Gives drawings and bookmarks of a copy ids of their own.
void renumber(const NodePtr &node, int &nextDrawing, int &nextBookmark, QHash<QString, QString> &bookmarks, int copy)
{
    if (node->isText)
        return;
    // Both elements of a picture take a number of their own. With one picture in the template, the
    // first copy uses 1 and 2 and the second 3 and 4.
    if (node->name == QLatin1String("wp:docPr") || node->name == QLatin1String("pic:cNvPr"))
        node->setAttribute(QStringLiteral("id"), QString::number(nextDrawing++));
    if (node->name == QLatin1String("w:bookmarkStart") || node->name == QLatin1String("w:bookmarkEnd")) {
        const QString old = node->attribute(QStringLiteral("w:id"));
        if (!bookmarks.contains(old))
            bookmarks.insert(old, QString::number(nextBookmark++));
        node->setAttribute(QStringLiteral("w:id"), bookmarks.value(old));
        // Bookmark names have to be unique too. The first copy keeps the name, and the second
        // (copy is 1) turns "Adresse" into "Adresse_2".
        if (node->name == QLatin1String("w:bookmarkStart") && copy > 0)
            node->setAttribute(QStringLiteral("w:name"),
                               node->attribute(QStringLiteral("w:name")) + QStringLiteral("_") + QString::number(copy + 1));
    }
    for (const auto &c : node->children)
        renumber(c, nextDrawing, nextBookmark, bookmarks, copy);
}

void removeElements(const NodePtr &node, const QString &name)
{
    if (node->isText)
        return;
    // Removed before going deeper, so nothing below a removed element is visited.
    node->children.erase(std::remove_if(node->children.begin(), node->children.end(),
                                        [&](const NodePtr &c) { return !c->isText && c->name == name; }),
                         node->children.end());
    for (const auto &c : node->children)
        removeElements(c, name);
}

// Decides which parts are parsed and written anew; images and other parts pass through byte for
// byte.
bool isXmlPart(const QString &name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

// A template and a document differ in the content type of their main part. It is exchanged on
// merging, so a .dotx gives a file that matches the .docx format.
const QString kTemplateType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString kDocumentType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

MergeOutcome failure(const QString &text)
{
    MergeOutcome o;
    o.error = text;
    return o;
}

// A minimal document package around body paragraphs.
MergeOutcome writeSimpleDocument(const QString &target, const QString &bodyXml)
{
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"" + kDocumentType.toLatin1() + "\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>";
    // Page measures are in twentieths of a point: 11906 by 16838 is A4, and a margin of 1417 is 25
    // mm (1417 / 1440 inch).
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        bodyXml.toUtf8() +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
        "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
        "</w:sectPr></w:body></w:document>";
    QString error;
    if (!writePackage(target, {{QStringLiteral("[Content_Types].xml"), types},
                               {QStringLiteral("_rels/.rels"), rels},
                               {QStringLiteral("word/document.xml"), document}},
                      error))
        return failure(error);
    MergeOutcome o;
    o.ok = true;
    return o;
}

// Also escapes the double quote, which lets the result stand inside an attribute value.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

MergeOutcome mergeDocument(const QString &source, const MergeData &data, const QString &target, const QString &title)
{
    const QString fileName = QFileInfo(source).fileName();
    // Tested before the file is opened. A macro document under another suffix is caught later by
    // its content types.
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("docm") || suffix == QLatin1String("dotm"))
        return failure(QStringLiteral("Das Dokument %1 enthält Makros und wird nicht gefüllt. Bitte speichern Sie es "
                                      "als .docx oder .dotx.")
                           .arg(fileName));
    QList<Part> parts;
    QString error;
    if (!readPackage(source, parts, error))
        return failure(error);

    // Both places are filled by one arg call with two arguments; with two calls in a row, a "%2"
    // in the file name would be taken for the second place.
    const QString prefix = QStringLiteral("Das Dokument %1 kann nicht gefüllt werden: der Teil %2 ");
    QHash<QString, NodePtr> trees;
    // Counts on through all parts, so the limit holds for the whole package and not for each part.
    qsizetype fields = 0;
    for (const Part &p : parts) {
        if (!isXmlPart(p.name))
            continue;
        NodePtr root;
        if (!parseXml(p.data, root, error, fields)) {
            if (fields > kMaxMergeFields)
                return failure(QStringLiteral("Das Dokument %1 enthält mehr als %2 Felder und wird nicht gefüllt.")
                                   .arg(fileName, QLocale(QLocale::German).toString(kMaxMergeFields)));
            return failure(prefix.arg(fileName, p.name) + error + u'.');
        }
        trees.insert(p.name, root);
    }
    // These pointers share their nodes with trees, so changes made through them are written out at
    // the end without being stored back.
    const NodePtr types = trees.value(QStringLiteral("[Content_Types].xml"));
    const NodePtr document = trees.value(QStringLiteral("word/document.xml"));
    if (!types || !document || !document->child(QStringLiteral("w:body")))
        return failure(QStringLiteral("Die Datei %1 ist kein Textdokument im Format .docx oder .dotx.").arg(fileName));
    for (const auto &o : types->children) {
        if (o->isText)
            continue;
        const QString type = o->attribute(QStringLiteral("ContentType"));
        if (type.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive) ||
            type.contains(QLatin1String("vbaProject"), Qt::CaseInsensitive))
            return failure(QStringLiteral("Das Dokument %1 enthält Makros und wird nicht gefüllt. Bitte speichern Sie es "
                                          "als .docx oder .dotx.")
                               .arg(fileName));
        if (type == kTemplateType)
            o->setAttribute(QStringLiteral("ContentType"), kDocumentType);
    }

    Report report;
    // All sections use the same header and footer parts, so those can show just one record.
    Record first{&data, 0};
    // Body: one copy per record, each ended by a section break with the
    // document's own page settings, headers and footers.
    const NodePtr body = document->child(QStringLiteral("w:body"));
    // The page settings stand as the last child of the body and apply to the last section. They
    // are taken out so that they are not copied along with the content of each record.
    NodePtr finalSection;
    QList<NodePtr> content;
    for (const auto &c : body->children) {
        if (!c->isText && c->name == QLatin1String("w:sectPr"))
            finalSection = c;
        else
            content.append(c);
    }
    QList<NodePtr> merged;
    int nextDrawing = 1;
    int nextBookmark = 1;
    // With no records the loop does not run: the body keeps only its page settings, fields in
    // headers come out empty, and sections is 0.
    const int count = int(data.records.size());
    for (int r = 0; r < count; ++r) {
        QHash<QString, QString> bookmarks;
        auto holder = element(QStringLiteral("w:body"));
        // Filling and numbering change nodes in place, so each record works on a fresh copy and
        // content stays as the template had it.
        for (const auto &c : content)
            holder->children.append(deepCopy(c));
        mergeFields(holder, Record{&data, r}, report);
        renumber(holder, nextDrawing, nextBookmark, bookmarks, r);
        merged += holder->children;
        // Settings inside a paragraph end the section before it, so the last record needs none:
        // its section is closed by finalSection. Three records give two break paragraphs. If the
        // template has no settings, an empty w:sectPr still separates the records.
        if (r + 1 < count) {
            auto p = element(QStringLiteral("w:p"));
            auto pPr = element(QStringLiteral("w:pPr"));
            pPr->children.append(finalSection ? deepCopy(finalSection) : element(QStringLiteral("w:sectPr")));
            p->children.append(pPr);
            merged.append(p);
        }
    }
    if (finalSection)
        merged.append(finalSection);
    body->children = merged;

    for (auto it = trees.begin(); it != trees.end(); ++it) {
        const QString &name = it.key();
        if (name.startsWith(QLatin1String("word/header")) || name.startsWith(QLatin1String("word/footer")))
            mergeFields(it.value(), first, report);
        // Removes the link to the data source, so the finished document is no longer a mail-merge
        // main document.
        if (name == QLatin1String("word/settings.xml"))
            removeElements(it.value(), QStringLiteral("w:mailMerge"));
        if (name == QLatin1String("docProps/core.xml") && !title.isEmpty()) {
            NodePtr t = it.value()->child(QStringLiteral("dc:title"));
            if (!t) {
                t = element(QStringLiteral("dc:title"));
                it.value()->children.append(t);
            }
            // Replaces the whole content, so nothing of the template's title remains beside the
            // new one.
            t->children = {textNode(title)};
        }
    }
    // The relationship from the settings to the merge data source goes with
    // the mail-merge settings.
    if (const NodePtr rels = trees.value(QStringLiteral("word/_rels/settings.xml.rels"))) {
        rels->children.erase(std::remove_if(rels->children.begin(), rels->children.end(),
                                            [](const NodePtr &c) {
                                                // A relationship without a Type gives an empty
                                                // string here and is kept.
                                                return !c->isText && c->attribute(QStringLiteral("Type")).endsWith(
                                                                         QLatin1String("/mailMergeSource"));
                                            }),
                             rels->children.end());
    }

    // All parsed parts are written from their trees, changed or not; the others keep the bytes
    // they were read with.
    for (Part &p : parts)
        if (trees.contains(p.name))
            p.data = writeXml(*trees.value(p.name));
    if (!writePackage(target, parts, error))
        return failure(error);
    MergeOutcome outcome;
    outcome.ok = true;
    outcome.unknownFields = report.unknown;
    outcome.keptFields = report.kept;
    outcome.sections = count;
    return outcome;
}

// Writes a starting document with one line per data field: the name as a label, then a merge field
// showing «name» until it is filled. Names are trimmed as Record::value trims them, so the two
// agree.
MergeOutcome writeFieldListDocument(const MergeData &data, const QString &target)
{
    QString body = QStringLiteral("<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:t>Neues Seriendruck-Dokument</w:t></w:r></w:p>");
    for (const QString &f : data.fields) {
        const QString name = f.trimmed();
        if (name.isEmpty())
            continue;
        // %1 occurs three times, and one arg call replaces all of them with the escaped name.
        body += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1: </w:t></w:r>"
                               "<w:fldSimple w:instr=\" MERGEFIELD %1 \"><w:r><w:t>«%1»</w:t></w:r></w:fldSimple></w:p>")
                    .arg(escaped(name));
    }
    return writeSimpleDocument(target, body);
}

// The body holds one empty paragraph, which gives the cursor a place to stand.
MergeOutcome writeEmptyDocument(const QString &target)
{
    return writeSimpleDocument(target, QStringLiteral("<w:p/>"));
}

// Empty when there is nothing to report, so the caller can tell from the text whether a warning is
// due. A blank line separates the two messages if both apply.
QString mergeWarning(const MergeOutcome &outcome)
{
    QStringList parts;
    if (!outcome.unknownFields.isEmpty())
        parts << QStringLiteral("Diese Seriendruckfelder gibt es in den Daten nicht und sie bleiben leer: ") +
                     outcome.unknownFields.join(QStringLiteral(", "));
    if (!outcome.keptFields.isEmpty())
        parts << QStringLiteral("Diese Felder werden nicht ausgewertet und bleiben unverändert: ") +
                     outcome.keptFields.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("\r\n\r\n"));
}

} // namespace office
