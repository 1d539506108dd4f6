/*
 * Reads the active worksheet of an Excel workbook into a table of strings. The constructor picks
 * the route by the first bytes of the file: a zip is parsed here part by part, a compound file
 * goes to a child reader whose cells come back as records. Both routes hand their values to put,
 * which keeps them sparsely and measures the used block, and finish turns them into rows of equal
 * length. In the zip route the order of the parts matters, because sheet cells hold only indexes
 * into the shared strings and the styles. A failure ends in fail, which leaves a German message
 * and no rows.
 */
#include "workbookreader.h"

#include "columnletters.h"
#include "xlsactivesheet.h"
#include "xlschild.h"
#include "xmllimits.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <zip.h>

namespace office {

namespace {

// A workbook part larger than this is refused before it is inflated further;
// it bounds zip bombs and runaway XML alike.
constexpr zip_uint64_t maxPartBytes = 64ull * 1024 * 1024;
// Compared with the archive's entry count before the first part is read.
constexpr zip_int64_t maxEntries = 10000;
// Caps the number of entries in the shared list, which the size limit on the part alone would
// leave very high: a minimal entry takes only a few bytes of XML.
constexpr qsizetype maxSharedStrings = 2000000;

QString notWorkbook(const QString &file)
{
    // Only the file name goes into the message, without its directory.
    return QStringLiteral("Die Datei \"%1\" ist keine lesbare Excel-Arbeitsmappe.")
        .arg(QFileInfo(file).fileName());
}

// Cell addresses like "BC12": column and row, 1-based; {0,0} when malformed.
// Rows are 64 bits wide so that no number a file writes overflows them.
QPair<int, qint64> parseRef(QStringView ref)
{
    // The letters are digits of a base-26 number without a zero, A = 1 to Z = 26. For BC12, B
    // gives 2 and C gives 2 * 26 + 3 = 55, so the result is {55, 12}.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return {0, 0};
        col = col * 26 + (c - u'A' + 1);
        // 16384 is column XFD, the last one of an .xlsx sheet. Testing inside the loop also keeps
        // a long run of letters from overflowing col.
        if (col > 16384)
            return {0, 0};
    }
    bool ok = false;
    const qint64 row = ref.mid(i).toLongLong(&ok);
    // Refuses a reference without letters ("12"), one without a number ("BC") and row 0. Callers
    // need only test the column for 0.
    if (i == 0 || !ok || row < 1)
        return {0, 0};
    return {col, row};
}

// Excel writes characters XML cannot carry as _xHHHH_.
QString unescapeX(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // The matches run over the original text, so decoded characters are not scanned again. An
    // escaped underscore thus protects what follows it: _x005F_x000D_ becomes the literal text
    // _x000D_, not a carriage return.
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// A number format shows a date when, outside quoted text, escapes and
// bracketed sections, it uses day or year (time-only formats stay numbers).
bool isDateFormatCode(const QString &code)
{
    // Gathers only the characters that format the value itself. From 0.00 "Tage" just "0.00 "
    // remains, so the letters of the quoted word do not make it a date; [Red]0 leaves 0.
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // These three take the next character as their argument (shown literally, used as a
            // width, repeated as filler), so it must not count as a format letter.
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            // Held at 0, since a stray closing bracket would otherwise make the depth negative and
            // the rest of the code would be ignored.
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            bare += c.toLower();
        }
    }
    bare.remove(QLatin1String("general"));
    // The letters j and t are the German ones for year and day (Jahr, Tag). An m alone does not
    // decide, as it stands for minutes as well as months: hh:mm stays a number.
    return bare.contains(u'd') || bare.contains(u'y') || bare.contains(u'j')
        || bare.contains(u't');
}

bool isBuiltinDateFormat(int id)
{
    // Built-in formats need no numFmt entry in the styles part, so their ids have to be known
    // here. 18 to 21 are left out because they show only a time.
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Owns the libzip handle from construction to destruction. Opening can fail, so isOpen must be
// asked before entries or read is used.
class Zip {
public:
    explicit Zip(const QString &file)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        // Discarding frees the handle without trying to write anything back, which fits an archive
        // opened only for reading.
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    zip_int64_t entries() const { return zip_get_num_entries(m_zip, 0); }

    // Reads one part, at most maxPartBytes; found false when it is missing.
    bool read(const QString &name, QByteArray &out, bool &found, bool &encrypted)
    {
        // The return value and the two flags belong together: true with found false means the part
        // does not exist, false means it exists but could not be read, and encrypted then tells
        // the reason apart. After false, out may hold part of the data.
        found = false;
        encrypted = false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0)
            return true;
        found = true;
        // libzip marks in valid which fields it has filled, so each field is tested together with
        // its bit.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            encrypted = true;
            return false;
        }
        // Turns a part away by its declared size before anything is inflated. That size may be
        // absent or wrong, so the loop below counts the real bytes as well.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > maxPartBytes)
            return false;
        zip_file_t *f = zip_fopen_index(m_zip, st.index, 0);
        if (!f)
            return false;
        out.clear();
        char buffer[65536];
        bool good = true;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                good = false;
                break;
            }
            if (n == 0)
                break;
            // Tested before appending, so out never grows beyond maxPartBytes.
            if (zip_uint64_t(out.size()) + zip_uint64_t(n) > maxPartBytes) {
                good = false;
                break;
            }
            out.append(buffer, qsizetype(n));
        }
        zip_fclose(f);
        return good;
    }

private:
    zip_t *m_zip = nullptr;
};

// Common checks of every XML part: no document type declarations, so no
// entity of any kind is expanded.
bool refuseDtd(QXmlStreamReader &xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        // The raised error makes atEnd true and hasError true. The loops that call this can simply
        // break, and the check after them reports the part as damaged.
        xml.raiseError(QStringLiteral("DTD"));
        return true;
    }
    return false;
}

// Collects the text of <t> elements below the current element, skipping
// phonetic runs; leaves the reader at the element's end.
QString collectText(QXmlStreamReader &xml)
{
    // The reader must stand on the start tag of the enclosing element (si or is), which depth 1
    // stands for. In <si><r><t>A</t></r><rPh><t>x</t></rPh></si> the result is "A": the second t
    // lies inside rPh and is only counted, not read.
    QString text;
    int phonetic = 0;
    int depth = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (xml.isStartElement()) {
            // Counts each start tag first. Where a t is read, readElementText also consumes its
            // end tag, so the decrement after the comma takes the count back at once; without it
            // the loop would run past the end of the element.
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements), --depth;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            if (depth == 0)
                break;
        }
    }
    return unescapeX(text);
}

} // namespace

QString CELLSTR(int column, int row)
{
    // The reader's references stop at ZZ, as far as it reads.
    if (column < 1 || column > PRN_E_GETDATA::maxColumns)
        return {};
    // A row of 0 or less gives the column letters alone.
    QString ref = EXCELCOLUMN(column);
    if (row > 0)
        ref += QString::number(row);
    return ref;
}

QString serialDateText(double serial, bool system1904)
{
    // The range test must precede the conversion to qint64, which is undefined for NaN and for
    // values that do not fit. 2958465 is 31.12.9999. The empty result counts as no value when it
    // reaches put.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return {};
    // The fraction is the time of day and is dropped: 45292.75 gives the same date as 45292,
    // 01.01.2024.
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (system1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Excel counts a 29 February 1900 that never was: days before it
        // start one day later, and day 60 itself shows as 29.02.1900.
        if (days == 60)
            return QStringLiteral("29.02.1900");
        // The two base dates differ by one day to step over the day that never was: 59 gives
        // 28.02.1900 and 61 gives 01.03.1900.
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Whole numbers are written in full, without an exponent, so that long customer or account
    // numbers stay readable. The bound of 1e15 also guarantees that the cast fits.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide the rounding noise of binary fractions: 0.30000000000000004
    // becomes 0.3. The decimal separator is a point whatever the locale.
    return QString::number(value, 'g', 15);
}

// Does the work of one PRN_E_GETDATA constructor call and writes straight into that object. Either
// readXlsx or readXls runs, once; the result is set by finish or the error by fail.
class WorkbookParser {
public:
    WorkbookParser(PRN_E_GETDATA &out, const QString &file, const WorkbookLimits &limits)
        : m_out(out), m_file(file), m_limits(limits)
    {
    }

    void readXlsx();
    void readXls();

private:
    // On false the error text is already set in m_out, so the caller only returns.
    bool part(const QString &name, QByteArray &data, bool required);
    void finish();
    // Notes a cell with a value. Once the used block outgrows the limits no
    // cell is kept any more, but the block is still measured, so that the
    // refusal can say how large the sheet is.
    void put(int col, qint64 row, const QString &value)
    {
        // Empty values do not widen the used block, so cells that are merely formatted far below
        // or to the right of the data do not count towards the limits.
        if (value.isEmpty())
            return;
        m_lastRow = qMax(m_lastRow, row);
        m_lastCol = qMax(m_lastCol, col);
        // The cell limit applies to the whole rectangle, not to the filled cells, because finish
        // builds a dense table: values in A1 and J100 alone count as 1000 cells. The column and
        // row tests come first, so the product is formed only from values within their limits.
        if (!m_tooLarge
            && (m_lastCol > m_limits.columns || m_lastRow > m_limits.rows
                || m_lastRow * m_lastCol > m_limits.cells)) {
            m_tooLarge = true;
            m_cells.clear();
        }
        if (!m_tooLarge)
            m_cells.insert(row << 16 | col, value);
    }

    PRN_E_GETDATA &m_out;
    QString m_file;
    WorkbookLimits m_limits;
    // Points at the archive that is a local of readXlsx, so part may be called only while that
    // method runs.
    Zip *m_zip = nullptr;
    // Only cells with a value, keyed by the row shifted up 16 bits with the column in the low
    // bits: BC12 is 12 * 65536 + 55 = 786487. Columns must stay below 65536 for the keys to be
    // distinct. A second value for the same address replaces the first.
    QHash<qint64, QString> m_cells;
    // Last row and column that hold a value, 1-based; 0 means that none has been seen.
    qint64 m_lastRow = 0;
    int m_lastCol = 0;
    bool m_tooLarge = false;
};

bool WorkbookParser::part(const QString &name, QByteArray &data, bool required)
{
    bool found = false, encrypted = false;
    if (!m_zip->read(name, data, found, encrypted)) {
        m_out.fail(encrypted ? QStringLiteral("Die Arbeitsmappe \"%1\" ist verschlüsselt und kann nicht gelesen werden.")
                                   .arg(QFileInfo(m_file).fileName())
                             : QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt oder zu groß (Teil %2).")
                                   .arg(QFileInfo(m_file).fileName(), name));
        return false;
    }
    if (!found) {
        // The caller reuses one buffer for all parts. Without clearing it, a missing
        // sharedStrings.xml would leave the previous part in data and that would be parsed in its
        // place.
        data.clear();
        if (required) {
            m_out.fail(QStringLiteral("Der Arbeitsmappe \"%1\" fehlt der Teil %2.")
                           .arg(QFileInfo(m_file).fileName(), name));
            return false;
        }
    }
    // The nesting is measured on the raw bytes, before a QXmlStreamReader sees them.
    if (!xmlDepthWithin(data)) {
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt (Teil %2 ist mehr als %3 Ebenen tief verschachtelt).")
                       .arg(QFileInfo(m_file).fileName(), name)
                       .arg(kMaxXmlDepth));
        return false;
    }
    return true;
}

void WorkbookParser::readXlsx()
{
    Zip zip(m_file);
    m_zip = &zip;
    if (!zip.isOpen()) {
        m_out.fail(notWorkbook(m_file));
        return;
    }
    if (zip.entries() > maxEntries) {
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" enthält zu viele Teile.").arg(QFileInfo(m_file).fileName()));
        return;
    }
    QByteArray data;
    // An encrypted workbook is a compound file, not a zip; that is caught
    // by the caller. Here the zip must be a spreadsheet.
    if (!part(QStringLiteral("xl/workbook.xml"), data, true))
        return;
    // For parts that could be unpacked but whose XML is broken or has unusable content.
    const auto xmlError = [&](const QString &name) {
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt (Teil %2).")
                       .arg(QFileInfo(m_file).fileName(), name));
    };

    bool system1904 = false;
    int activeTab = 0;
    QStringList sheetIds;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                system1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("workbookView")) {
                // A missing or unreadable value leaves or gives 0, the first sheet. The number
                // counts the sheet elements in document order, which is the order sheetIds is
                // filled in.
                if (a.hasAttribute(QLatin1String("activeTab")))
                    activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("sheet")) {
                // Compares the local name, so r:id is found whatever prefix the file uses, while
                // the separate attribute sheetId does not match. The value leads to the sheet's
                // part through the relationships read next.
                for (const auto &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        sheetIds << attr.value().toString();
            }
        }
        if (xml.hasError()) {
            xmlError(QStringLiteral("xl/workbook.xml"));
            return;
        }
    }
    if (sheetIds.isEmpty()) {
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" enthält kein Tabellenblatt.").arg(QFileInfo(m_file).fileName()));
        return;
    }
    // A tab number outside the list falls back to the first sheet instead of failing.
    if (activeTab < 0 || activeTab >= sheetIds.size())
        activeTab = 0;

    QString sheetPart;
    if (!part(QStringLiteral("xl/_rels/workbook.xml.rels"), data, true))
        return;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                && xml.attributes().value(QLatin1String("Id")) == sheetIds[activeTab]) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // Targets are relative to xl/ unless they begin with a slash:
                // worksheets/sheet1.xml and /xl/worksheets/sheet1.xml both give
                // xl/worksheets/sheet1.xml, the form of the names in the zip.
                sheetPart = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
        if (xml.hasError()) {
            xmlError(QStringLiteral("xl/_rels/workbook.xml.rels"));
            return;
        }
    }
    // Empty means that no relationship has the id of the chosen sheet. Paths with ".." are refused
    // rather than resolved.
    if (sheetPart.isEmpty() || sheetPart.contains(QLatin1String(".."))) {
        xmlError(QStringLiteral("xl/_rels/workbook.xml.rels"));
        return;
    }

    QStringList shared;
    // Optional: a workbook without shared texts may lack this part. The list then stays empty, and
    // a cell that still refers to it is reported as damaged below.
    if (!part(QStringLiteral("xl/sharedStrings.xml"), data, false))
        return;
    if (!data.isEmpty()) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                if (shared.size() >= maxSharedStrings) {
                    m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist zu groß: sie enthält mehr als %2 Texte.")
                                   .arg(QFileInfo(m_file).fileName())
                                   .arg(maxSharedStrings));
                    return;
                }
                // Cells refer to these texts by position, so an si without text must still add its
                // empty string; skipping it would shift all later ones.
                shared << collectText(xml);
            }
        }
        if (xml.hasError()) {
            xmlError(QStringLiteral("xl/sharedStrings.xml"));
            return;
        }
    }

    // One entry per xf of cellXfs, in order: the s attribute of a cell is the index into it.
    QList<bool> dateStyle;
    if (!part(QStringLiteral("xl/styles.xml"), data, false))
        return;
    if (!data.isEmpty()) {
        QHash<int, bool> customDate;
        // xf elements also occur in cellStyleXfs. Counting those too would shift the indexes and
        // turn numbers into dates or dates into numbers.
        bool inCellXfs = false;
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (xml.isStartElement()) {
                const auto a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt"))
                    customDate.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                      isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
                else if (xml.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // A format defined in the file takes precedence over the built-in ids. Id 14
                    // without a definition is a date; id 164 defined as 0.00 is not. This relies
                    // on the numFmt entries standing before cellXfs, as the format's schema orders
                    // them.
                    dateStyle << customDate.value(id, isBuiltinDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (xml.hasError()) {
            xmlError(QStringLiteral("xl/styles.xml"));
            return;
        }
    }

    if (!part(sheetPart, data, true))
        return;
    QXmlStreamReader xml(data);
    // Current position, carried from element to element because the r attribute is optional on
    // rows and cells: without it, a row follows the previous row and a cell the previous cell.
    qint64 row = 0;
    int col = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refuseDtd(xml))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            row = r.isEmpty() ? row + 1 : r.toLongLong(&ok);
            col = 0;
            if (!ok || row < 1) {
                xml.raiseError(QStringLiteral("row"));
                break;
            }
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        const auto ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++col;
        } else {
            const auto rc = parseRef(ref);
            if (rc.first == 0) {
                xml.raiseError(QStringLiteral("ref"));
                break;
            }
            // The cell's own reference wins over the counters, and the counting goes on from
            // there: after D7, a cell without a reference is E7.
            col = rc.first;
            row = rc.second;
        }
        if (row < 1)
            row = 1;
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing attribute reads as 0, so such a cell takes the first cell format.
        const int style = a.value(QLatin1String("s")).toInt();
        QString v;
        QString inlineText;
        bool hasInline = false;
        // Reads up to the end tag of this cell. v and is are consumed together with their end
        // tags, so only other children change the depth: in <c><f>A1+1</f><v>3</v></c>, f raises
        // it to 2 and back to 1, v leaves it, and </c> ends the loop. The formula is passed over;
        // its stored result is what counts.
        int depth = 1;
        while (!xml.atEnd() && depth > 0) {
            xml.readNext();
            if (refuseDtd(xml))
                break;
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    v = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = collectText(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        // Stays empty for whatever gives no usable value, and put then ignores the cell.
        QString value;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = v.trimmed().toLongLong(&ok);
            // An index outside the list ends the import with the address of the cell, since going
            // on would silently lose a text.
            if (!ok || index < 0 || index >= shared.size()) {
                m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist beschädigt: Zelle %2%3 verweist auf einen fehlenden Text.")
                               .arg(QFileInfo(m_file).fileName(), EXCELCOLUMN(col))
                               .arg(row));
                return;
            }
            value = shared[index];
        } else if (type == QLatin1String("inlineStr")) {
            value = hasInline ? inlineText : unescapeX(v);
        } else if (type == QLatin1String("str")) {
            value = unescapeX(v);
        } else if (type == QLatin1String("b")) {
            if (!v.isEmpty())
                value = v.trimmed() == QLatin1String("1") || v.trimmed() == QLatin1String("true")
                    ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
        } else if (type == QLatin1String("e")) {
            // error cells count as empty
        } else if (type == QLatin1String("d")) {
            // The first ten characters are the date, with or without a time behind it:
            // 2024-03-15T00:00:00 gives 15.03.2024.
            const QDate d = QDate::fromString(v.trimmed().left(10), Qt::ISODate);
            value = d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        } else if (!v.isEmpty()) {
            // Plain numbers, including dates, which only the cell format tells apart: 45292 gives
            // 01.01.2024 with a date format and 45292 without one. A style index outside the list
            // counts as no date.
            bool ok = false;
            const double number = v.trimmed().toDouble(&ok);
            if (ok)
                value = style >= 0 && style < dateStyle.size() && dateStyle[style]
                    ? serialDateText(number, system1904) : numberText(number);
        }
        put(col, row, value);
    }
    // Also reached after the breaks above, as they follow a raised error. A sheet that is damaged
    // halfway is refused as a whole, because finish does not run.
    if (xml.hasError()) {
        xmlError(sheetPart);
        return;
    }
    finish();
}

void WorkbookParser::readXls()
{
    const QString name = QFileInfo(m_file).fileName();
    QFile raw(m_file);
    // Tested before readAll below takes the whole file into memory.
    if (raw.size() > qint64(maxPartBytes)) {
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist zu groß.").arg(name));
        return;
    }
    // FreeXL does not tell which sheet was active when the workbook was
    // saved; the workbook's own window record does (read here, by our own
    // parser). Where it cannot be told, the first sheet is read, the one a
    // single-sheet export has.
    int sheetIndex = -1;
    // The index stays at -1 and the name empty when the file cannot be opened or the active sheet
    // cannot be told.
    QString sheetName;
    if (raw.open(QIODevice::ReadOnly)) {
        if (const std::optional<XlsActiveSheet> active = xlsActiveSheet(raw.readAll())) {
            sheetIndex = active->worksheet;
            sheetName = active->name;
        }
        raw.close();
    }
    const XlsChildResult child = readXlsInChild(m_file, sheetIndex, sheetName);
    // Has no default branch, so that a compiler can warn when a new kind is not handled. Only Read
    // goes on to the cells.
    switch (child.kind) {
    case XlsChildResult::Kind::Read:
        break;
    case XlsChildResult::Kind::Encrypted:
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist verschlüsselt und kann nicht gelesen werden.").arg(name));
        return;
    case XlsChildResult::Kind::NoSheet:
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" enthält kein Tabellenblatt.").arg(name));
        return;
    case XlsChildResult::Kind::TooLarge:
        m_out.fail(QStringLiteral("Das Tabellenblatt der Arbeitsmappe \"%1\" ist zu groß.").arg(name));
        return;
    case XlsChildResult::Kind::Missing:
        m_out.fail(QStringLiteral("Die Arbeitsmappe \"%1\" kann nicht gelesen werden: das Programm %2 fehlt.")
                       .arg(name, QDir::toNativeSeparators(xlsReaderProgram())));
        return;
    case XlsChildResult::Kind::NotWorkbook:
    case XlsChildResult::Kind::Failed:
        m_out.fail(notWorkbook(m_file));
        return;
    }
    // Turns each record into the same text the .xlsx route would give, so both kinds of workbook
    // look alike to the import. The numbers of the cases must agree with the kinds that
    // forEachXlsCell delivers.
    const bool wellFormed = forEachXlsCell(child.output, [&](quint32 r, quint16 c, char kind, QByteArrayView text) {
        QString value;
        switch (kind) {
        case 1: {
            bool ok = false;
            const qint64 n = text.toByteArray().toLongLong(&ok);
            if (ok)
                value = QString::number(n);
            break;
        }
        case 2: {
            bool ok = false;
            const double d = text.toByteArray().toDouble(&ok);
            if (ok)
                value = numberText(d);
            break;
        }
        case 3:
            value = QString::fromUtf8(text);
            break;
        case 4: {
            // FreeXL gives ISO text; the import expects German dates.
            const QDate d = QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate);
            value = d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            break;
        }
        case 5:
            value = QString::fromLatin1(text);
            break;
        default:
            // An unknown kind returns false instead of being skipped, so that it does not pass for
            // an empty cell.
            return false;
        }
        // Rows and columns count from 0 here and from 1 in put. The row is widened before the
        // addition, so the largest quint32 does not wrap to 0.
        put(int(c) + 1, qint64(r) + 1, value);
        return true;
    });
    if (!wellFormed) {
        m_out.fail(notWorkbook(m_file));
        return;
    }
    finish();
}

void WorkbookParser::finish()
{
    const QString name = QFileInfo(m_file).fileName();
    // The single limits come before the cell limit, so the message names the dimension that is too
    // large. The numbers cover the whole sheet, because put goes on measuring after it has stopped
    // keeping cells.
    if (m_lastCol > m_limits.columns) {
        m_out.fail(QStringLiteral("Das Tabellenblatt der Arbeitsmappe \"%1\" ist zu groß: es hat %2 Spalten, "
                                  "eingelesen werden können höchstens %3.")
                       .arg(name)
                       .arg(m_lastCol)
                       .arg(m_limits.columns));
        return;
    }
    if (m_lastRow > m_limits.rows) {
        m_out.fail(QStringLiteral("Das Tabellenblatt der Arbeitsmappe \"%1\" ist zu groß: es hat %2 Zeilen, "
                                  "eingelesen werden können höchstens %3.")
                       .arg(name)
                       .arg(m_lastRow)
                       .arg(m_limits.rows));
        return;
    }
    if (m_tooLarge) {
        m_out.fail(QStringLiteral("Das Tabellenblatt der Arbeitsmappe \"%1\" ist zu groß: es hat %2 Zeilen und "
                                  "%3 Spalten, eingelesen werden können höchstens %4 Zellen.")
                       .arg(name)
                       .arg(m_lastRow)
                       .arg(m_lastCol)
                       .arg(m_limits.cells));
        return;
    }
    // A sheet without any value still gives one row with one empty string. The row number is
    // narrowed to int only after it has passed the row limit above.
    const int lastRow = int(qMax<qint64>(1, m_lastRow));
    const int lastCol = qMax(1, m_lastCol);
    SheetRows rows;
    rows.reserve(lastRow);
    for (int r = 1; r <= lastRow; ++r) {
        QStringList line;
        line.reserve(lastCol);
        // Builds the same key as put; the two must change together. Gaps become empty strings:
        // values in A1 and C2 only give two rows of three columns each.
        for (int c = 1; c <= lastCol; ++c)
            line << m_cells.value(qint64(r) << 16 | c);
        rows << line;
    }
    // The only place where a result is handed over. m_single marks a table of exactly one cell,
    // which includes the empty sheet.
    m_out.m_rows = rows;
    m_out.m_single = lastRow == 1 && lastCol == 1;
    m_out.m_ok = true;
}

PRN_E_GETDATA::PRN_E_GETDATA(const QString &fileName, const WorkbookLimits &limits)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Die Datei \"%1\" ist nicht vorhanden oder kann nicht gelesen werden.")
                 .arg(QFileInfo(fileName).fileName()));
        return;
    }
    // The content decides, not the extension, so a zip workbook named .xls is still read. The
    // compound file signature takes all eight bytes, the zip one the first four; a shorter or
    // empty file matches neither where it lacks them and is refused.
    const QByteArray magic = file.read(8);
    file.close();
    WorkbookParser parser(*this, fileName, limits);
    if (magic.startsWith("PK\x03\x04"))
        parser.readXlsx();
    else if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // A compound file: an .xls, or an .xlsx saved with a password.
        if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            fail(QStringLiteral("Die Arbeitsmappe \"%1\" ist verschlüsselt und kann nicht gelesen werden.")
                     .arg(QFileInfo(fileName).fileName()));
        else
            parser.readXls();
    } else {
        fail(notWorkbook(fileName));
    }
}

// Drops rows as well as setting the text, so a failed object never carries data. A later call
// replaces the earlier message, which is why callers return right after it.
void PRN_E_GETDATA::fail(const QString &text)
{
    m_ok = false;
    m_error = text;
    m_rows.clear();
    m_single = false;
}

} // namespace office
