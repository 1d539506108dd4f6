/*
 * Checks the table header code in both directions: a structure becomes header bytes, single bytes
 * are compared at their fixed offsets, and the bytes are parsed back into the same structure. The
 * rules for a structure are tested apart from the bytes, as rows that are accepted or refused. The
 * parser's refusals start from a good header damaged in one way, so the expected error kind and
 * field belong to that damage.
 */
#include "platform/dbf/tableformat.h"

#include <gtest/gtest.h>

using namespace dbf;

namespace {

// LANGTEXT is wider than 255, so its width does not fit in one byte, and the memo field decides
// the version byte.
Structure sample()
{
    return {{"NAME", 'C', 20, 0}, {"LANGTEXT", 'C', 300, 0}, {"BETRAG", 'N', 8, 2}, {"DATUM", 'D', 8, 0},
            {"OK", 'L', 1, 0},    {"NOTIZ", 'M', 10, 0}};
}

} // namespace

TEST(TableFormat, HeaderRoundTripKeepsEveryField)
{
    const QByteArray bytes = buildHeader(sample(), QDate(2024, 5, 17));
    // 32 bytes of file header, 32 for each of the six fields and one terminator.
    ASSERT_EQ(bytes.size(), 32 + 6 * 32 + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), VersionFoxPro2Memo);
    // The year counts from 1900: 2024 - 1900 = 124.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 124);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), CodePageWindows1252);
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), HeaderTerminator);
    // C300: low byte in the width, high byte in the decimals byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 32 + 16]), 300 & 0xff);
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 32 + 17]), 1);

    Result<TableHeader> header = parseHeader(bytes, "t.dbf");
    ASSERT_TRUE(header.ok()) << qPrintable(describe(header.error()));
    EXPECT_EQ(header->structure(), sample());
    // The leading 1 is the deletion flag in front of each record. Field offsets count it too, so
    // BETRAG starts at 321.
    EXPECT_EQ(header->recordLength, 1 + 20 + 300 + 8 + 8 + 1 + 10);
    EXPECT_EQ(header->fields.at(2).offset, 1 + 20 + 300);
    EXPECT_EQ(header->lastUpdate, QDate(2024, 5, 17));
}

TEST(TableFormat, TableWithoutMemoIsDbase3)
{
    const QByteArray bytes = buildHeader({{"A", 'C', 1, 0}}, QDate(2024, 1, 1));
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), VersionDbase3);
}

TEST(TableFormat, CheckStructureRefusesImpossibleRows)
{
    struct Case {
        Structure structure;
        bool ok;
    };
    // N 3,2 fails and N 3,1 passes: beside the decimals there must be room for the point and a
    // digit before it. "a" after "A" fails because names are compared without regard to case.
    const Case cases[] = {
        {{{"NAME", 'C', 10, 0}}, true},
        {{}, false},
        {{{"1NAME", 'C', 10, 0}}, true},  // digit-first names belong to existing formats (1FS)
        {{{"NAME_TOO_LONG", 'C', 10, 0}}, false},
        {{{"A", 'C', 10, 0}, {"a", 'N', 3, 0}}, false},
        {{{"N", 'N', 21, 0}}, false},
        {{{"N", 'N', 3, 2}}, false},
        {{{"N", 'N', 3, 1}}, true},
        {{{"D", 'D', 10, 0}}, false},
        {{{"L", 'L', 2, 0}}, false},
        {{{"M", 'M', 4, 0}}, false},
        {{{"X", 'X', 4, 0}}, false},
        {{{"I", 'I', 4, 0}}, false},
        {{{"C", 'C', 0, 0}}, false},
        {{{"C", 'C', 1000, 0}}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!checkStructure(c.structure).has_value(), c.ok)
            << (c.structure.isEmpty() ? "empty" : qPrintable(c.structure.first().name));
}

TEST(TableFormat, ParseRefusesBadHeaders)
{
    // The descriptor of NAME begins at 32, that of ZAHL at 64. Bytes 10 and 11 hold the record
    // length, low byte first; it is 1 + 10 + 5 = 16 here, so 5 cannot hold the fields.
    QByteArray good = buildHeader({{"NAME", 'C', 10, 0}, {"ZAHL", 'N', 5, 0}}, QDate(2024, 1, 1));
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        ErrorKind kind;
        QString field;
    };
    const Case cases[] = {
        {"truncated", [](QByteArray &b) { b.truncate(20); }, ErrorKind::Corrupt, QString()},
        {"no terminator", [](QByteArray &b) { b[b.size() - 1] = 'X'; b.append(QByteArray(20, '\0')); },
         ErrorKind::Corrupt, QString()},
        {"width zero", [](QByteArray &b) { b[32 + 16] = 0; }, ErrorKind::Corrupt, "NAME"},
        {"numeric too wide", [](QByteArray &b) { b[64 + 16] = 40; }, ErrorKind::Corrupt, "ZAHL"},
        {"unknown type", [](QByteArray &b) { b[64 + 11] = 'G'; }, ErrorKind::Unsupported, "ZAHL"},
        {"unknown version", [](QByteArray &b) { b[0] = 0x45; }, ErrorKind::Unsupported, QString()},
        {"record length too small", [](QByteArray &b) { b[10] = 5; b[11] = 0; }, ErrorKind::Corrupt, QString()},
    };
    for (const Case &c : cases) {
        // A fresh copy, so no damage carries over into the next case.
        QByteArray bytes = good;
        c.damage(bytes);
        Result<TableHeader> header = parseHeader(bytes, "kaputt.dbf");
        ASSERT_FALSE(header.ok()) << c.what;
        EXPECT_EQ(header.error().kind, c.kind) << c.what;
        EXPECT_EQ(header.error().field, c.field) << c.what;
        EXPECT_TRUE(header.error().message.contains("kaputt.dbf")) << c.what;
    }
}
