// The dBASE/FoxPro table file format, documented once here.
//
// File: a 32-byte header, 32-byte field descriptors, the terminator 0x0D,
// (Visual FoxPro only: a 263-byte database back-link), then the records,
// then the end-of-file marker 0x1A.
//
// Header: [0] version (0x03 dBASE III, 0x83 dBASE III with memo, 0xF5
// FoxPro 2 with memo, 0x30/0x31/0x32 Visual FoxPro); [1..3] date of last
// update, year-1900, month, day; [4..7] record count, little endian;
// [8..9] header length (offset of the first record); [10..11] record
// length; [28] table flags (0x01 structural CDX, 0x02 memo); [29] code
// page (0x03 Windows 1252).
//
// Field descriptor: [0..10] name, NUL padded; [11] type letter; [12..15]
// offset of the field in the record (FoxPro; dBASE III leaves it 0);
// [16] width; [17] decimals (for C fields the high byte of the width, so
// text fields reach 65535 characters); [18] flags (Visual FoxPro: 0x01
// system field, 0x02 nullable). The system field _NULLFLAGS (type '0')
// holds one bit per nullable field; it is not shown as a field, and a
// NULL reads as the blank value.
//
// Record: one byte deletion mark (' ' or '*'), then the fields in order.
//   C  text, Windows-1252, padded with blanks
//   N F  number as text, right-aligned; all blanks = blank
//   D  "YYYYMMDD"; blanks = blank
//   L  'T' 't' 'Y' 'y' / 'F' 'f' 'N' 'n'; '?' or blank = blank
//   M  memo block number: 10 ASCII digits (FoxPro 2) or 4 bytes little
//      endian (Visual FoxPro); 0 or blank = empty memo
//   I  int32 LE; B double LE; Y int64 LE in ten-thousandths;
//   T  two int32 LE: Julian day and milliseconds since midnight
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbfstructure.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

namespace dbf {

inline constexpr unsigned char VersionDbase3 = 0x03;
inline constexpr unsigned char VersionDbase3Memo = 0x83;
inline constexpr unsigned char VersionFoxPro2Memo = 0xF5;
inline constexpr unsigned char VersionVisualFoxPro = 0x30;
inline constexpr unsigned char VersionVisualFoxProAutoinc = 0x31;
inline constexpr unsigned char VersionVisualFoxProVarchar = 0x32;
inline constexpr unsigned char CodePageWindows1252 = 0x03;
inline constexpr unsigned char HeaderTerminator = 0x0D;
inline constexpr unsigned char EndOfFile = 0x1A;
inline constexpr int HeaderSize = 32;
inline constexpr int DescriptorSize = 32;
inline constexpr int VisualFoxProBacklink = 263;
inline constexpr int MaxFields = 255;

// One field as it lies in the record.
struct FieldLayout {
    QString name;      // upper case as stored
    char type = 'C';
    int width = 0;
    int decimals = 0;  // 0 for C fields (the byte belongs to the width)
    int offset = 0;    // in the record, the deletion mark at 0
    bool binaryMemo = false; // M/G with a 4-byte binary block number
};

struct TableHeader {
    unsigned char version = VersionDbase3;
    QDate lastUpdate;
    quint32 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    unsigned char flags = 0;
    unsigned char codePage = 0;
    QList<FieldLayout> fields;
    // Visual FoxPro system fields (the null flags, type '0'): kept out of
    // the field list, their bytes zero in new records.
    QList<FieldLayout> systemFields;

    bool hasMemoFields() const;
    Structure structure() const;
};

// Parses the header and field descriptors of bytes (at least the header
// length). Fails with Corrupt (truncated header, impossible field width or
// offset) or Unsupported (unknown field type, naming the field).
Result<TableHeader> parseHeader(const QByteArray &bytes, const QString &fileName);

// Reads the 32-byte fixed header only; fails with Corrupt when too short.
Result<TableHeader> parseFixedHeader(const QByteArray &bytes, const QString &fileName);

// Checks a structure for table creation: names (1-10 characters of
// A-Z, 0-9, _ starting with a letter, unique), types C N F D L M, widths
// and decimals within the format. Returns the German reason on failure.
std::optional<QString> checkStructure(const Structure &structure);

// Header bytes (header, descriptors, terminator) of a new empty FoxPro 2
// table (0xF5 when a memo field exists, else 0x03), code page 1252, dated
// today. structure must have passed checkStructure.
QByteArray buildHeader(const Structure &structure, const QDate &today);

// Record count and date bytes [1..7] as written after each append.
void putCountAndDate(char *header8, quint32 count, const QDate &date);

inline quint32 readLE32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
inline quint16 readLE16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | (u[1] << 8));
}
inline void writeLE32(char *p, quint32 v)
{
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
    p[2] = char((v >> 16) & 0xff);
    p[3] = char((v >> 24) & 0xff);
}
inline void writeLE16(char *p, quint16 v)
{
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}
inline quint32 readBE32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}
inline void writeBE32(char *p, quint32 v)
{
    p[0] = char((v >> 24) & 0xff);
    p[1] = char((v >> 16) & 0xff);
    p[2] = char((v >> 8) & 0xff);
    p[3] = char(v & 0xff);
}

} // namespace dbf
