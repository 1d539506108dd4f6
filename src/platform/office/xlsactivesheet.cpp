/*
 * Finds the active worksheet of a binary workbook in two steps. First workbookStream rebuilds the
 * workbook stream by following the compound file's sector chains, then xlsActiveSheet walks the
 * records at the start of that stream for the active index and the sheet list. The index can only
 * be resolved after the walk, when the list is complete. Inconsistent data ends in nullopt, not in
 * a partial answer.
 */
#include "xlsactivesheet.h"

#include <QStringList>
#include <QtEndian>

#include <vector>

namespace office {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kBoundSheet = 0x0085;

// Reads little-endian numbers at offsets the caller has checked.
class Bytes {
public:
    explicit Bytes(const QByteArray &data) : mData(data) {}
    qint64 size() const { return mData.size(); }
    // The sum is 64 bits wide, so an offset built from a 32-bit field cannot wrap around and pass.
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= mData.size(); }
    quint8 u8(qint64 at) const { return quint8(mData.at(at)); }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(mData.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(mData.constData() + at); }
    const char *at(qint64 offset) const { return mData.constData() + offset; }

private:
    // A reference, not a copy: the byte array has to outlive the reader.
    const QByteArray &mData;
};

// The workbook stream ("Workbook", or "Book" of older versions) of a
// compound file, as far as it lies in regular sectors.
std::optional<QByteArray> workbookStream(const QByteArray &file)
{
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const Bytes b(file);
    if (file.size() < 512 || !file.startsWith(magic))
        return std::nullopt;
    // The 512 bytes checked above cover the header fields read here; the last table entry ends at
    // 0x4C + 4 * 109 = 512.
    const quint16 shift = b.u16(0x1E);
    if (shift != 9 && shift != 12)
        return std::nullopt;
    // A shift of 9 gives sectors of 512 bytes, 12 gives 4096.
    const qint64 sectorSize = qint64(1) << shift;
    // The header fills the first sector; sector n follows at (n + 1) sectors.
    const qint64 sectors = file.size() / sectorSize - 1;
    if (sectors <= 0)
        return std::nullopt;
    // Only whole sectors are counted, so a valid number can be read to its sector's end. A file of
    // 2048 bytes with 512-byte sectors has the sectors 0 to 2, the last at offset 1536.
    auto valid = [&](quint32 n) { return n <= kLastRegularSector && qint64(n) < sectors; };
    auto offset = [&](quint32 n) { return (qint64(n) + 1) * sectorSize; };
    const qint64 perSector = sectorSize / 4;

    // The sectors of the allocation table: 109 in the header, more in a chain.
    const quint32 fatCount = b.u32(0x2C);
    // This bound also limits the memory reserved for the table below.
    if (fatCount == 0 || qint64(fatCount) > sectors)
        return std::nullopt;
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(b.u32(0x4C + 4 * i));
    quint32 difat = b.u32(0x44);
    for (qint64 steps = 0; fatSectors.size() < fatCount; ++steps) {
        if (!valid(difat) || steps > sectors)
            return std::nullopt;
        const qint64 base = offset(difat);
        // The last number of such a sector is the link to the next one: 512 bytes hold 127 table
        // sectors and the link at index 127.
        for (qint64 i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(b.u32(base + 4 * i));
        difat = b.u32(base + 4 * (perSector - 1));
    }
    std::vector<quint32> fat;
    fat.reserve(size_t(fatCount) * size_t(perSector));
    for (const quint32 s : fatSectors) {
        // The numbers were collected unchecked, from the header as well as from the chain, so each
        // is tested here before its sector is read.
        if (!valid(s))
            return std::nullopt;
        for (qint64 i = 0; i < perSector; ++i)
            fat.push_back(b.u32(offset(s) + 4 * i));
    }
    // A chain visits each sector once at most; a loop ends it as damaged.
    auto chain = [&](quint32 start, qint64 wanted) -> std::optional<QByteArray> {
        QByteArray out;
        quint32 s = start;
        // Whole sectors are appended, so a stream of 1000 bytes comes back as 1024. A chain that
        // ends early gives fewer bytes than wanted, which the caller has to test.
        for (qint64 steps = 0; s != kEndOfChain && out.size() < wanted; ++steps) {
            if (!valid(s) || s >= fat.size() || steps >= sectors)
                return std::nullopt;
            out.append(b.at(offset(s)), sectorSize);
            s = fat[s];
        }
        return out;
    };

    const std::optional<QByteArray> directory = chain(b.u32(0x30), qint64(sectors) * sectorSize);
    if (!directory)
        return std::nullopt;
    const quint32 miniCutoff = b.u32(0x38);
    const Bytes d(*directory);
    for (qint64 entry = 0; d.has(entry, 128); entry += 128) {
        const quint16 nameBytes = d.u16(entry + 0x40);
        // Type 2 marks a stream. The name length counts bytes with the closing zero: "Book" has
        // 10, and the loop below stops after four characters.
        if (d.u8(entry + 0x42) != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        QString name;
        for (qint64 i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(d.u16(entry + i));
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
            continue;
        // The first entry with a matching name decides, even when its stream is then refused.
        const quint32 size = d.u32(entry + 0x78);
        // A stream below the cutoff lies in the mini stream; real workbooks
        // are never that small, so it is not read.
        if (size < miniCutoff || qint64(size) > qint64(sectors) * sectorSize)
            return std::nullopt;
        std::optional<QByteArray> stream = chain(d.u32(entry + 0x74), size);
        if (!stream || stream->size() < qint64(size))
            return std::nullopt;
        stream->truncate(size);
        return stream;
    }
    return std::nullopt;
}

} // namespace

// The active index counts sheets of all types, while the result's worksheet counts only those of
// type 0. With the types 0, 2, 0 and active index 2 the result is worksheet 1.
std::optional<XlsActiveSheet> xlsActiveSheet(const QByteArray &compoundFile)
{
    const std::optional<QByteArray> stream = workbookStream(compoundFile);
    if (!stream)
        return std::nullopt;
    const Bytes s(*stream);
    struct Sheet {
        QString name;
        quint8 type;
    };
    std::vector<Sheet> sheets;
    int active = -1;
    bool biff8 = false;
    // The records of the workbook globals, from their BOF to their EOF.
    for (qint64 at = 0; s.has(at, 4);) {
        const quint16 type = s.u16(at);
        const quint16 length = s.u16(at + 2);
        const qint64 data = at + 4;
        if (!s.has(data, length))
            return std::nullopt;
        if (at == 0) {
            if (type != kBof || length < 2)
                return std::nullopt;
            // Version 0x0600 is BIFF8, whose sheet names carry a flag byte that older versions
            // lack.
            biff8 = s.u16(data) == 0x0600;
        } else if (type == kEof) {
            break;
        } else if (type == kFilePass) {
            // This record announces encryption, so the records after it could not be read as plain
            // data.
            return std::nullopt;
        } else if (type == kWindow1 && length >= 12) {
            // The index is the sixth 16-bit field, hence the minimum length of 12.
            active = s.u16(data + 10);
        } else if (type == kBoundSheet && length >= 7) {
            const quint8 sheetType = s.u8(data + 5);
            const int chars = s.u8(data + 6);
            QString name;
            if (biff8) {
                if (length < 8)
                    return std::nullopt;
                const bool wide = s.u8(data + 7) & 0x01;
                const qint64 from = data + 8;
                // The name has to end inside its own record, not just inside the stream: five wide
                // characters need 8 + 10 bytes.
                if (!s.has(from, qint64(chars) * (wide ? 2 : 1)) || from + qint64(chars) * (wide ? 2 : 1) > data + length)
                    return std::nullopt;
                for (int i = 0; i < chars; ++i)
                    name += wide ? QChar(s.u16(from + 2 * i)) : QChar(s.u8(from + i));
            } else {
                if (data + 7 + chars > data + length)
                    return std::nullopt;
                name = QString::fromLatin1(s.at(data + 7), chars);
            }
            sheets.push_back({name, sheetType});
        }
        // The four header bytes are always skipped, so even records of length 0 bring the walk
        // forward.
        at = data + length;
    }
    // An index of -1 means that no window record was found.
    if (active < 0 || active >= int(sheets.size()) || sheets[size_t(active)].type != 0)
        return std::nullopt;
    XlsActiveSheet result{sheets[size_t(active)].name, 0};
    for (int i = 0; i < active; ++i)
        result.worksheet += sheets[size_t(i)].type == 0;
    return result;
}

} // namespace office
