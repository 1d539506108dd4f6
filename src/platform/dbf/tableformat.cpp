/*
 * Converts between the raw header bytes of a table file and the structures that describe its
 * fields. Reading goes through parseFixedHeader for the first 32 bytes and then through the
 * descriptor loop of parseHeader, which works out record offsets by adding up widths. Writing goes
 * the other way: checkStructure must accept a structure before buildHeader turns it into bytes,
 * because buildHeader checks nothing itself. Both directions share widthProblem, so the width
 * rules for reading and creating stay alike. Nothing here opens a file; callers pass bytes in and
 * get bytes, a result or an error back.
 */
#include "tableformat.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace dbf {

namespace {

// Builds the Corrupt error shared by the parsers. field stays empty when the damage concerns the
// header as a whole and not one field.
Error corrupt(const QString &fileName, const QString &what, const QString &field = QString())
{
    return makeError(ErrorKind::Corrupt, QStringLiteral("DBSERVER"), fileName,
                     QStringLiteral("Die Tabelle %1 ist beschädigt: %2").arg(fileName, what), 0, SubCodeCorrupt,
                     GenCodeCorruption, field);
}

// Decides whether 4-byte memo fields and system fields of type '0' are accepted.
bool isVisualFoxPro(unsigned char version)
{
    return version == VersionVisualFoxPro || version == VersionVisualFoxProAutoinc
        || version == VersionVisualFoxProVarchar;
}

// The width a field of this type must or may have; empty message when fine.
QString widthProblem(char type, int width, int decimals, bool visualFoxPro)
{
    // The texts for a bad width or bad decimals begin with "Breite" or "Dezimalstellen", and only
    // the one for an unknown type begins with "Typ". parseHeader tells the two kinds of error
    // apart by that beginning, so the wording is part of the contract.
    switch (type) {
    case 'C':
        return width >= 1 ? QString() : QStringLiteral("Breite %1").arg(width);
    case 'N':
    case 'F':
        if (width < 1 || width > 20)
            return QStringLiteral("Breite %1").arg(width);
        // Decimals need room for the point and at least one digit before it. Width 5 allows 3
        // decimals, as in 1.234, but not 4; width 1 or 2 allows none.
        if (decimals < 0 || (decimals > 0 && decimals > width - 2))
            return QStringLiteral("Dezimalstellen %1 bei Breite %2").arg(decimals).arg(width);
        return QString();
    case 'D':
        return width == 8 ? QString() : QStringLiteral("Breite %1").arg(width);
    case 'L':
        return width == 1 ? QString() : QStringLiteral("Breite %1").arg(width);
    case 'M':
        // The 4-byte binary block number is valid only in Visual FoxPro tables. checkStructure
        // passes false for visualFoxPro, so new tables can only have the 10-digit form.
        return (width == 10 || (width == 4 && visualFoxPro)) ? QString() : QStringLiteral("Breite %1").arg(width);
    case 'I':
        return width == 4 ? QString() : QStringLiteral("Breite %1").arg(width);
    case 'B':
    case 'T':
    case 'Y':
        return width == 8 ? QString() : QStringLiteral("Breite %1").arg(width);
    default:
        return QStringLiteral("Typ %1").arg(QLatin1Char(type));
    }
}

} // namespace

// Goes by the field list, not by the version byte or the table flags.
bool TableHeader::hasMemoFields() const
{
    for (const FieldLayout &f : fields)
        if (f.type == 'M')
            return true;
    return false;
}

// Drops offsets and system fields, so the result holds what a user sees as the fields, in record
// order.
Structure TableHeader::structure() const
{
    Structure rows;
    rows.reserve(fields.size());
    for (const FieldLayout &f : fields)
        rows.append(FieldSpec{f.name, f.type, f.width, f.decimals});
    return rows;
}

Result<TableHeader> parseFixedHeader(const QByteArray &bytes, const QString &fileName)
{
    // Must come before the reads below, which reach up to byte 29.
    if (bytes.size() < HeaderSize)
        return corrupt(fileName, QStringLiteral("der Dateikopf ist unvollständig"));
    const char *p = bytes.constData();
    TableHeader h;
    h.version = static_cast<unsigned char>(p[0]);
    // The year is one byte counted from 1900, so 124 gives 2024. The cast keeps values above 127
    // from turning negative where char is signed.
    const int year = static_cast<unsigned char>(p[1]) + 1900;
    h.lastUpdate = QDate(year, static_cast<unsigned char>(p[2]), static_cast<unsigned char>(p[3]));
    h.recordCount = readLE32(p + 4);
    h.headerLength = readLE16(p + 8);
    h.recordLength = readLE16(p + 10);
    h.flags = static_cast<unsigned char>(p[28]);
    h.codePage = static_cast<unsigned char>(p[29]);
    // An unknown version byte is Unsupported and not Corrupt: the file may be intact but of
    // another kind.
    switch (h.version) {
    case VersionDbase3:
    case VersionDbase3Memo:
    case VersionFoxPro2Memo:
    case VersionVisualFoxPro:
    case VersionVisualFoxProAutoinc:
    case VersionVisualFoxProVarchar:
        break;
    default:
        return makeError(ErrorKind::Unsupported, QStringLiteral("DBSERVER"), fileName,
                         QStringLiteral("Die Datei %1 ist keine Tabelle eines bekannten Formats (Kennung 0x%2).")
                             .arg(fileName)
                             .arg(h.version, 2, 16, QLatin1Char('0')),
                         0, SubCodeCorrupt, GenCodeUnsupported);
    }
    return h;
}

// Walks the descriptors from byte 32 to the terminator. The first problem found ends the parse
// with an error, so a returned header has at least one field, unique names and offsets that fit
// into the record length.
Result<TableHeader> parseHeader(const QByteArray &bytes, const QString &fileName)
{
    Result<TableHeader> fixed = parseFixedHeader(bytes, fileName);
    if (!fixed)
        return fixed;
    TableHeader h = fixed.value();
    const bool vfp = isVisualFoxPro(h.version);
    // The smallest header is the fixed part plus the terminator, 33 bytes, and the smallest record
    // is the deletion mark alone.
    if (h.headerLength < HeaderSize + 1 || h.recordLength < 1)
        return corrupt(fileName, QStringLiteral("unmögliche Kopf- oder Satzlänge"));
    // From here on, bounds checks against headerLength also hold for bytes.
    if (bytes.size() < h.headerLength)
        return corrupt(fileName, QStringLiteral("der Dateikopf ist unvollständig"));

    const char *p = bytes.constData();
    int pos = HeaderSize;
    // Offset 0 is the deletion mark, so the first field starts at 1. Offsets come from the widths;
    // the offset stored in the descriptor is not consulted.
    int offset = 1;
    while (true) {
        // Running into the end of the header means that no terminator was found. It has to be
        // checked before p[pos] is read.
        if (pos >= h.headerLength)
            return corrupt(fileName, QStringLiteral("das Ende der Feldliste fehlt"));
        if (static_cast<unsigned char>(p[pos]) == HeaderTerminator)
            break;
        if (pos + DescriptorSize > h.headerLength)
            return corrupt(fileName, QStringLiteral("die Feldliste ist unvollständig"));
        const char *d = p + pos;
        int nameLength = 0;
        // A name that fills all 11 bytes has no closing NUL, so the length needs its own limit.
        while (nameLength < 11 && d[nameLength] != '\0')
            ++nameLength;
        FieldLayout f;
        f.name = QString::fromLatin1(d, nameLength).trimmed().toUpper();
        f.type = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(d[11])));
        const int widthByte = static_cast<unsigned char>(d[16]);
        const int decimalsByte = static_cast<unsigned char>(d[17]);
        if (f.type == 'C') {
            // Text fields use the decimals byte as the high byte of the width: 44 and 1 give 44 +
            // 256 = 300.
            f.width = widthByte | (decimalsByte << 8);
            f.decimals = 0;
        } else {
            f.width = widthByte;
            f.decimals = decimalsByte;
        }
        if (f.name.isEmpty())
            return corrupt(fileName, QStringLiteral("ein Feld ohne Namen"));
        // System fields go into their own list but still advance offset, since their bytes lie in
        // the record and any field after them would otherwise be read from the wrong place. In a
        // table that is not Visual FoxPro, type '0' falls through to the unknown type error.
        if (vfp && f.type == '0') {
            f.width = widthByte;
            f.decimals = 0;
            if (f.width < 1)
                return corrupt(fileName, QStringLiteral("das Feld %1 hat eine unmögliche Breite 0").arg(f.name),
                               f.name);
            f.offset = offset;
            offset += f.width;
            h.systemFields.append(f);
            pos += DescriptorSize;
            continue;
        }
        // The mark is set before the width is checked; outside Visual FoxPro, widthProblem then
        // rejects the field.
        if (f.type == 'M' && f.width == 4)
            f.binaryMemo = true;
        const QString problem = widthProblem(f.type, f.width, f.decimals, vfp);
        if (!problem.isEmpty()) {
            // An unknown type is reported as Unsupported with the field's name; a known type with
            // a bad width or bad decimals counts as corruption.
            if (problem.startsWith(QStringLiteral("Typ")))
                return makeError(ErrorKind::Unsupported, QStringLiteral("DBSERVER"), fileName,
                                 QStringLiteral("Das Feld %1 der Tabelle %2 hat den Typ \"%3\", den das Programm "
                                                "nicht verarbeiten kann.")
                                     .arg(f.name, fileName, QString(QLatin1Char(f.type))),
                                 0, SubCodeUnsupportedType, GenCodeUnsupported, f.name);
            return corrupt(fileName, QStringLiteral("das Feld %1 hat eine unmögliche %2").arg(f.name, problem),
                           f.name);
        }
        f.offset = offset;
        offset += f.width;
        h.fields.append(f);
        pos += DescriptorSize;
        if (h.fields.size() > 2048)
            return corrupt(fileName, QStringLiteral("zu viele Felder"));
    }
    // System fields alone do not make a table.
    if (h.fields.isEmpty())
        return corrupt(fileName, QStringLiteral("die Tabelle hat keine Felder"));
    QList<QString> names;
    names.reserve(h.fields.size());
    for (const FieldLayout &f : h.fields)
        names.append(f.name);
    // Sorting a copy brings equal names together and leaves h.fields in record order. The names
    // were trimmed and put in upper case above, so a difference in case does not hide a duplicate.
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.cbegin(), names.cend());
    if (twice != names.cend())
        return corrupt(fileName, QStringLiteral("das Feld %1 kommt doppelt vor").arg(*twice), *twice);
    // offset now equals the deletion mark plus all widths, system fields included. A longer record
    // length is accepted as unused space at the end; a shorter one would let fields reach into the
    // next record.
    if (offset > h.recordLength)
        return corrupt(fileName, QStringLiteral("die Satzlänge %1 ist kleiner als die Summe der Feldbreiten %2")
                                     .arg(h.recordLength)
                                     .arg(offset));
    return h;
}

// Returns the first problem found, or nullopt when the structure can be created. Names and types
// are compared in upper case, as buildHeader writes them.
std::optional<QString> checkStructure(const Structure &structure)
{
    if (structure.isEmpty())
        return QStringLiteral("Die Struktur enthält kein Feld.");
    if (structure.size() > MaxFields)
        return QStringLiteral("Die Struktur enthält mehr als %1 Felder.").arg(MaxFields);
    QSet<QString> names;
    // Starts at 1 for the deletion mark.
    int length = 1;
    for (const FieldSpec &f : structure) {
        const QString name = f.name.trimmed().toUpper();
        bool goodName = !name.isEmpty() && name.size() <= 11 && name.at(0) != u'_';
        for (QChar c : name)
            goodName = goodName && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_');
        if (!goodName)
            return QStringLiteral("Der Feldname \"%1\" ist ungültig.").arg(f.name);
        if (names.contains(name))
            return QStringLiteral("Der Feldname %1 kommt doppelt vor.").arg(name);
        names.insert(name);
        const char type = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(f.type)));
        // Narrower than widthProblem, which also knows the types I, B, T and Y: those can be read
        // but not created.
        if (type != 'C' && type != 'N' && type != 'F' && type != 'D' && type != 'L' && type != 'M')
            return QStringLiteral("Das Feld %1 hat den Typ \"%2\", der beim Anlegen nicht möglich ist.")
                .arg(name, QString(QLatin1Char(f.type)));
        // The width must fit into the two bytes buildHeader gives it. The limit also keeps the sum
        // in length far from overflowing an int.
        if (type == 'C' && f.width > 65535)
            return QStringLiteral("Das Feld %1 ist breiter als 65535 Zeichen.").arg(name);
        // buildHeader stores the high byte of the width where decimals would go, so a value here
        // would be lost.
        if (type == 'C' && f.decimals != 0)
            return QStringLiteral("Das Textfeld %1 kann keine Dezimalstellen haben.").arg(name);
        const QString problem = widthProblem(type, f.width, f.decimals, false);
        if (!problem.isEmpty())
            return QStringLiteral("Das Feld %1 hat eine unmögliche %2.").arg(name, problem);
        length += f.width;
    }
    // The record length is a 16-bit value in the header. Two text fields of 40000 each pass on
    // their own but fail here with 80001.
    if (length > 65535)
        return QStringLiteral("Die Sätze wären länger als 65535 Bytes.");
    return std::nullopt;
}

// Writes bytes 1 to 7 and leaves the version byte 0 alone; header8 must point to at least 8
// writable bytes. Years outside 1900 to 2155 are clamped to what one byte can hold.
void putCountAndDate(char *header8, quint32 count, const QDate &date)
{
    header8[1] = char(std::clamp(date.year() - 1900, 0, 255));
    header8[2] = char(date.month());
    header8[3] = char(date.day());
    writeLE32(header8 + 4, count);
}

QByteArray buildHeader(const Structure &structure, const QDate &today)
{
    bool memo = false;
    int recordLength = 1;
    for (const FieldSpec &f : structure) {
        // Upper case here too, so that a type given as 'm' also selects the version with memo.
        memo = memo || QChar::toUpper(static_cast<unsigned char>(f.type)) == 'M';
        recordLength += f.width;
    }
    // Three fields give 32 + 96 + 1 = 129, which is also where the first record starts.
    const int headerLength = HeaderSize + DescriptorSize * int(structure.size()) + 1;
    // The zero fill provides the NUL padding of the names and the value of every byte not set
    // below.
    QByteArray bytes(headerLength, '\0');
    char *p = bytes.data();
    p[0] = char(memo ? VersionFoxPro2Memo : VersionDbase3);
    putCountAndDate(p, 0, today);
    writeLE16(p + 8, quint16(headerLength));
    writeLE16(p + 10, quint16(recordLength));
    p[28] = 0; // no structural index yet; the index layer sets 0x01
    p[29] = char(CodePageWindows1252);
    int offset = 1;
    for (int i = 0; i < structure.size(); ++i) {
        const FieldSpec &f = structure.at(i);
        char *d = p + HeaderSize + DescriptorSize * i;
        const QByteArray name = f.name.trimmed().toUpper().toLatin1();
        std::memcpy(d, name.constData(), size_t(std::min<qsizetype>(name.size(), 11)));
        const char type = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(f.type)));
        d[11] = type;
        writeLE32(d + 12, quint32(offset));
        if (type == 'C') {
            // Low byte first, the counterpart of the parser: 300 is stored as 44 and 1.
            d[16] = char(f.width & 0xff);
            d[17] = char((f.width >> 8) & 0xff);
        } else {
            // One byte is enough, because checkStructure limits the widths of these types to 20.
            d[16] = char(f.width);
            d[17] = char(f.decimals);
        }
        offset += f.width;
    }
    p[headerLength - 1] = char(HeaderTerminator);
    return bytes;
}

} // namespace dbf
