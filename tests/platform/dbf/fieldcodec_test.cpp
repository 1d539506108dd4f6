#include "platform/dbf/fieldcodec.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

FieldLayout field(char type, int width, int decimals = 0)
{
    FieldLayout f;
    f.name = "F";
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

QByteArray encoded(const FieldLayout &f, const QVariant &value, Status *status = nullptr)
{
    QByteArray bytes(f.width, '#');
    Status s = fieldcodec::encode(f, value, bytes.data());
    if (status)
        *status = s;
    return s ? QByteArray() : bytes;
}

} // namespace

TEST(FieldCodec, NumbersAreFormattedToWidthAndDecimals)
{
    struct Case {
        double value;
        int width;
        int decimals;
        const char *expected; // nullptr: does not fit
    };
    const Case cases[] = {
        {2.5, 3, 1, "2.5"},      {2.55, 4, 1, " 2.6"},   {2.25, 3, 1, "2.3"},  {-2.25, 4, 1, "-2.3"},
        {10.0, 3, 1, nullptr},   {9.96, 3, 1, nullptr},  {0.0, 3, 1, "0.0"},   {-0.5, 3, 1, "-.5"},
        {12345, 5, 0, "12345"},  {123456, 5, 0, nullptr}, {7, 8, 0, "       7"}, {-9999.99, 8, 2, "-9999.99"},
        {1e300, 20, 0, nullptr}, {0.004, 5, 2, " 0.00"}, {-0.004, 5, 2, " 0.00"},
        // large values keep their digits: no rounding step beyond the last decimal
        {12345678.91, 12, 2, " 12345678.91"}, {555525525.0, 16, 6, "555525525.000000"},
        {2.675, 4, 2, "2.68"}, {1.15 * 3 / 3, 3, 1, "1.2"},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> text = fieldcodec::formatNumber(c.value, c.width, c.decimals);
        if (!c.expected)
            EXPECT_FALSE(text.has_value()) << c.value;
        else
            EXPECT_EQ(text.value_or("<none>"), QByteArray(c.expected)) << c.value;
    }
}

TEST(FieldCodec, NumberThatDoesNotFitIsRefusedNamingTheField)
{
    FieldLayout f = field('N', 3, 1);
    f.name = "DEUJ";
    Status status;
    EXPECT_TRUE(encoded(f, 10.0, &status).isEmpty());
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->kind, ErrorKind::InvalidValue);
    EXPECT_EQ(status->field, "DEUJ");
    EXPECT_TRUE(status->message.contains("DEUJ"));
}

TEST(FieldCodec, DecodeTable)
{
    struct Case {
        char type;
        int width;
        int decimals;
        QByteArray bytes;
        QVariant expected;
    };
    const Case cases[] = {
        {'C', 5, 0, "Ab   ", QString("Ab   ")},
        {'C', 3, 0, "\xe4\xfc\x80", QString::fromUtf8("äü€")},
        {'N', 5, 2, " 1.50", 1.5},
        {'N', 5, 0, "  -12", -12.0},
        {'N', 5, 0, "     ", QVariant()},
        {'N', 3, 0, "***", QVariant()},
        {'F', 6, 3, " 1.250", 1.25},
        {'D', 8, 0, "20240229", QDate(2024, 2, 29)},
        {'D', 8, 0, "        ", QVariant()},
        {'D', 8, 0, "00000000", QVariant()},
        {'D', 8, 0, "20230229", QVariant()},
        {'L', 1, 0, "T", true},
        {'L', 1, 0, "y", true},
        {'L', 1, 0, "F", false},
        {'L', 1, 0, "?", QVariant()},
        {'L', 1, 0, " ", QVariant()},
        {'I', 4, 0, QByteArray("\xff\xff\xff\xff", 4), -1.0},
        {'Y', 8, 0, QByteArray("\x10\x27\0\0\0\0\0\0", 8), 1.0},
    };
    for (const Case &c : cases) {
        const FieldLayout f = field(c.type, c.width, c.decimals);
        EXPECT_EQ(fieldcodec::decode(f, c.bytes.constData()), c.expected) << c.type << " " << c.bytes.toStdString();
    }
}

TEST(FieldCodec, EncodeTable)
{
    struct Case {
        char type;
        int width;
        int decimals;
        QVariant value;
        QByteArray expected;
    };
    const Case cases[] = {
        {'C', 5, 0, QString("Abcdefg"), "Abcde"},
        {'C', 5, 0, QString::fromUtf8("Öl€"), "\xd6l\x80  "},
        {'C', 3, 0, QString::fromUtf8("ж"), "?  "},
        {'C', 6, 0, QString::fromUtf8("Şahinı"), "Sahin?"},
        {'C', 4, 0, QString::fromUtf8("Đoğan"), "?oga"},
        {'C', 3, 0, QVariant(), "   "},
        {'N', 5, 1, QString("2,5"), "  2.5"},
        {'N', 5, 1, QVariant(), "     "},
        {'N', 5, 1, QString(""), "     "},
        {'N', 3, 0, 7, "  7"},
        {'D', 8, 0, QDate(2001, 2, 3), "20010203"},
        {'D', 8, 0, QDate(), "        "},
        {'D', 8, 0, QString("03.02.2001"), "20010203"},
        {'L', 1, 0, true, "T"},
        {'L', 1, 0, false, "F"},
        {'L', 1, 0, QVariant(), " "},
        {'L', 1, 0, QString(".T."), "T"},
    };
    for (const Case &c : cases) {
        const FieldLayout f = field(c.type, c.width, c.decimals);
        EXPECT_EQ(encoded(f, c.value), c.expected) << c.type << " " << c.value.toString().toStdString();
    }
}

TEST(FieldCodec, WrongTypesAreRefused)
{
    EXPECT_TRUE(encoded(field('N', 5, 0), QString("zwei")).isEmpty());
    EXPECT_TRUE(encoded(field('D', 8, 0), QString("morgen")).isEmpty());
    EXPECT_TRUE(encoded(field('L', 1, 0), QString("vielleicht")).isEmpty());
    EXPECT_TRUE(encoded(field('D', 8, 0), 5).isEmpty());
}

TEST(FieldCodec, MemoBlockNumbersBothForms)
{
    FieldLayout text = field('M', 10);
    QByteArray bytes(10, '#');
    fieldcodec::putMemoBlock(text, bytes.data(), 38);
    EXPECT_EQ(bytes, QByteArray("        38"));
    EXPECT_EQ(fieldcodec::memoBlock(text, bytes.constData()), 38u);
    fieldcodec::putMemoBlock(text, bytes.data(), 0);
    EXPECT_EQ(bytes, QByteArray(10, ' '));
    EXPECT_EQ(fieldcodec::memoBlock(text, bytes.constData()), 0u);

    FieldLayout binary = field('M', 4);
    binary.binaryMemo = true;
    QByteArray four(4, '\0');
    fieldcodec::putMemoBlock(binary, four.data(), 0x01020304);
    EXPECT_EQ(four, QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(fieldcodec::memoBlock(binary, four.constData()), 0x01020304u);
}

TEST(FieldCodec, DateTimeReadsJulianDayAndMilliseconds)
{
    QByteArray bytes(8, '\0');
    writeLE32(bytes.data(), quint32(QDate(2024, 3, 1).toJulianDay()));
    writeLE32(bytes.data() + 4, 3600 * 1000 + 1500);
    EXPECT_EQ(fieldcodec::decode(field('T', 8), bytes.constData()),
              QVariant(QDateTime(QDate(2024, 3, 1), QTime(1, 0, 1, 500))));
    EXPECT_EQ(fieldcodec::decode(field('T', 8), QByteArray(8, '\0').constData()), QVariant());
}
