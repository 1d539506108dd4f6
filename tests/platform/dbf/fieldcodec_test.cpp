/*
 * Checks how fieldcodec turns the raw bytes of a table field into a QVariant and back. The first
 * half uses tables of fixed cases for formatting, encoding, decoding, memo block numbers and
 * timestamps. The second half feeds exhaustive or generated bytes to the decoder and, for numbers,
 * dates and texts, compares the result with a deliberately simple reader of the same bytes, using
 * a strict comparison of type and contents. The random generators have fixed seeds, so a failing
 * value comes up again on the next run.
 */
#include "platform/dbf/fieldcodec.h"
#include "platform/system/cp1252.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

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
    // The buffer starts full of '#', so a byte that encode leaves unwritten shows up in the
    // comparison. It must be f.width long, because encode receives only a pointer and takes the
    // length from the layout.
    QByteArray bytes(f.width, '#');
    Status s = fieldcodec::encode(f, value, bytes.data());
    if (status)
        *status = s;
    // A refusal comes back as an empty array, which can be told from a result only because the
    // tested widths are above zero.
    return s.failed() ? QByteArray() : bytes;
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
    // Whether a number fits is decided after rounding: 9.96 with one decimal becomes 10.0, four
    // characters, and is refused at width 3. A leading zero may be dropped to make room, so -0.5
    // becomes "-.5" at width 3. A negative value that rounds to zero loses its sign. 2.675 is
    // stored slightly below that value but must still round to 2.68.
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
        // The value_or text lets a missing result fail as a plain comparison instead of throwing
        // on access.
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
    // ASSERT ends the test at this point, since the lines after it read the error and need one to
    // exist.
    ASSERT_TRUE(status.failed());
    EXPECT_EQ(status.error().kind, ErrorKind::InvalidValue);
    EXPECT_EQ(status.error().field, "DEUJ");
    EXPECT_TRUE(status.error().message.contains("DEUJ"));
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
    // Each row must supply as many bytes as its width, because decode gets no length. Text keeps
    // its trailing blanks. Blank or starred numbers and dates that do not exist become an invalid
    // QVariant, not zero or a neighbouring day. The 'Y' bytes 10 27 are little-endian 0x2710,
    // which is 10000, and must read as 1.0, so the stored integer counts ten-thousandths. The
    // lengths are given where the bytes contain zeros, at which the constructor would otherwise
    // stop.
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
    // Text that is too long is cut without an error, while short text is filled with blanks.
    // Characters outside the code page fall back to their base letter if they have one, otherwise
    // to '?': "Đoğan" becomes "?ogan" and is then cut to "?oga". Number texts may use a decimal
    // comma, and date texts are read day first, so "03.02.2001" is 3 February. An empty value is
    // written as blanks for every type listed with one.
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
    // A number is not taken as a day count; a date field refuses it.
    EXPECT_TRUE(encoded(field('D', 8, 0), 5).isEmpty());
}

TEST(FieldCodec, MemoBlockNumbersBothForms)
{
    // The text form is a right-aligned decimal number. Block 0 is written as blanks, and blanks
    // read back as 0, so the round trip also holds for it.
    FieldLayout text = field('M', 10);
    QByteArray bytes(10, '#');
    fieldcodec::putMemoBlock(text, bytes.data(), 38);
    EXPECT_EQ(bytes, QByteArray("        38"));
    EXPECT_EQ(fieldcodec::memoBlock(text, bytes.constData()), 38u);
    fieldcodec::putMemoBlock(text, bytes.data(), 0);
    EXPECT_EQ(bytes, QByteArray(10, ' '));
    EXPECT_EQ(fieldcodec::memoBlock(text, bytes.constData()), 0u);

    FieldLayout binary = field('M', 4);
    // This flag selects the four-byte little-endian form, in which 0x01020304 is stored as 04 03
    // 02 01.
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
    // The second half of the field counts milliseconds since midnight: 3600000 + 1500 is
    // 01:00:01.500.
    writeLE32(bytes.data() + 4, 3600 * 1000 + 1500);
    EXPECT_EQ(fieldcodec::decode(field('T', 8), bytes.constData()),
              QVariant(QDateTime(QDate(2024, 3, 1), QTime(1, 0, 1, 500))));
    // Eight zero bytes mean no timestamp, not Julian day 0.
    EXPECT_EQ(fieldcodec::decode(field('T', 8), QByteArray(8, '\0').constData()), QVariant());
}

// The readings below are checked against plain, slow readings of the same
// bytes, over every combination of the characters that matter and over
// many generated values.
namespace {

// Same type, same null state and the same contents (numbers bit for bit, so
// that -0 and 0 stay apart).
::testing::AssertionResult sameValue(const QVariant &actual, const QVariant &expected)
{
    // The types are compared first because QVariant's == also accepts equal numbers of different
    // types, so an int 1 would pass for a double 1.0.
    if (actual.typeId() != expected.typeId() || actual.isValid() != expected.isValid()
        || actual.isNull() != expected.isNull())
        return ::testing::AssertionFailure() << "type " << actual.typeName() << " instead of "
                                             << expected.typeName();
    if (actual.typeId() == QMetaType::Double) {
        const double a = actual.toDouble();
        const double e = expected.toDouble();
        // Comparing the bytes also lets a NaN match the same NaN, which == would reject; the text
        // "nan" in a later test depends on this.
        if (std::memcmp(&a, &e, sizeof a) != 0)
            return ::testing::AssertionFailure() << a << " instead of " << e;
        return ::testing::AssertionSuccess();
    }
    if (actual != expected)
        return ::testing::AssertionFailure() << actual.toString().toStdString() << " instead of "
                                             << expected.toString().toStdString();
    return ::testing::AssertionSuccess();
}

// Blanks and zero bytes around the number do not count, one "+" may lead,
// and a decimal comma reads like a point.
QVariant plainNumber(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\0'))
        ++begin;
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    if (begin == end)
        return QVariant();
    // std::from_chars accepts a minus but no plus, so one plus is skipped by hand. "++1" still has
    // one left and fails, while "+-1" reads as -1.
    if (bytes[begin] == '+')
        ++begin;
    // The text is tried unchanged first, then with every comma turned into a point. It must be
    // used up completely: "1,5" stops at the comma in the first round and gives 1.5 in the second,
    // but "1,2,3" becomes "1.2.3" and fails both times.
    for (QByteArray text : {bytes.mid(begin, end - begin), bytes.mid(begin, end - begin).replace(',', '.')}) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
        if (ec == std::errc() && ptr == text.constData() + text.size())
            return value;
    }
    return QVariant();
}

QVariant plainDate(const QByteArray &bytes)
{
    // Digits are checked first because toInt would also accept signs and surrounding blanks, so a
    // field like "1999 1 1" could pass as a date.
    for (char c : bytes)
        if (c < '0' || c > '9')
            return QVariant();
    const QDate date(bytes.left(4).toInt(), bytes.mid(4, 2).toInt(), bytes.mid(6, 2).toInt());
    if (bytes.left(4).toInt() == 0 || bytes.mid(4, 2).toInt() == 0 || bytes.mid(6, 2).toInt() == 0 || !date.isValid())
        return QVariant();
    return date;
}

QVariant plainText(const QByteArray &bytes)
{
    QString text;
    // The cast is needed where char is signed: byte 0xE4 would otherwise arrive as a negative
    // number.
    for (char c : bytes)
        text.append(QChar(cp1252::charFor(static_cast<unsigned char>(c))));
    return text;
}

} // namespace

TEST(FieldCodec, NumbersReadLikeAPlainParse)
{
    const QByteArray alphabet("  \0" "0159.-+,*e", 12);
    // A width of w gives 12 to the power of w fields, 20736 at width 4, so one more width would
    // take about twelve times as long.
    for (int width = 1; width <= 4; ++width) {
        QByteArray bytes(width, ' ');
        std::vector<int> digit(size_t(width), 0);
        for (;;) {
            for (int i = 0; i < width; ++i)
                bytes[i] = alphabet[digit[size_t(i)]];
            for (char type : {'N', 'F'})
                EXPECT_TRUE(sameValue(fieldcodec::decode(field(type, width, 1), bytes.constData()), plainNumber(bytes)))
                    << '"' << bytes.toStdString() << '"';
            // Counts up like an odometer whose first position turns fastest. A position that
            // reaches the alphabet size goes back to 0 and carries into the next: indexes 11, 0
            // are followed by 0, 1. When the carry runs past the last position, every combination
            // has been seen.
            int i = 0;
            while (i < width && ++digit[size_t(i)] == alphabet.size())
                digit[size_t(i++)] = 0;
            if (i == width)
                break;
        }
    }
}

TEST(FieldCodec, WrittenNumbersReadBackAsTheirText)
{
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        const int width = 1 + int(random() % 20);
        // The result lies between 0 and the smaller of width - 2 and 15, which leaves room for a
        // digit and the point. The width test also keeps width 1 from causing a division by zero
        // in the remainder.
        const int decimals = width > 2 ? int(random() % std::min(width - 1, 16)) : 0;
        const double scale = std::pow(10.0, double(random() % 19)) ;
        // Subtracting 0.3 makes about a third of the values negative. Many are too long for their
        // width; those are skipped below.
        const double value = (double(random()) / double(random.max()) - 0.3) * scale;
        const std::optional<QByteArray> text = fieldcodec::formatNumber(value, width, decimals);
        if (!text)
            continue;
        // The reading is compared with a parse of the written text, not with value, since rounding
        // to the field's decimals has already changed the number: 0.127 with two decimals can only
        // come back as 0.13.
        EXPECT_TRUE(sameValue(fieldcodec::decode(field('N', width, decimals), text->constData()), plainNumber(*text)))
            << text->toStdString();
    }
    // The literal with zero bytes is split because "\0\012" would be read as an octal escape. The
    // 20-digit number lies beyond what a double holds exactly, so here the decoder must round just
    // as std::from_chars does.
    for (const char *text : {"-0", " -0.00", "+1", "++1", "1e5", " 1E-2 ", "inf", "nan", "-", ".", "-.", "5.", ".5",
                             "1.2.3", "1 2", "0x10", "**.*", "12345678901234567890", "1234567890123456",
                             "123456789012345", "-999999999999999", "0.000000000000001", "1,5", "-,5", "1,2,3",
                             "\0\0" "12", " 12\0", "\t12", "12\t", "1-2", "--1", "+-1", "-+1"}) {
        // strlen finds nothing in a text that begins with a zero byte, so such an entry is taken
        // as four bytes; a new one must have exactly that length.
        const QByteArray bytes = QByteArray(text, qsizetype(std::strlen(text) + (text[0] == '\0' ? 4 : 0)));
        EXPECT_TRUE(sameValue(fieldcodec::decode(field('N', int(bytes.size()), 0), bytes.constData()), plainNumber(bytes)))
            << '"' << bytes.toStdString() << '"';
    }
}

TEST(FieldCodec, DatesReadOnlyWhenTheyExist)
{
    // 2000 was a leap year and 2100 is not, so 29 February exists only in the first. The split
    // literal keeps the digits after the zero byte from joining its escape.
    std::vector<QByteArray> cases{"        ", "00000000", "20240229", "20230229", "20231301", "20231232", "20230100",
                                  "00010101", "99991231", "1999 1 1", "19991 01", "****1201", "-0010101", "2024022 ",
                                  QByteArray("2024\0" "229", 8), "20240431", "20240430", "21000229", "20000229"};
    std::mt19937 random(3);
    for (int n = 0; n < 5000; ++n) {
        // There are 3652059 days from 0001-01-01 to 9999-12-31, so the offset never leads to a
        // five-digit year and the text stays eight bytes long.
        QByteArray bytes = QDate(1, 1, 1).addDays(qint64(random() % 3652059)).toString("yyyyMMdd").toLatin1();
        // Every third date gets one byte replaced. The new byte may be a digit and leave a valid
        // date, so plainDate decides what is expected.
        if (n % 3 == 1)
            bytes[int(random() % 8)] = "0123456789 *-"[random() % 13];
        cases.push_back(bytes);
    }
    for (const QByteArray &bytes : cases)
        EXPECT_TRUE(sameValue(fieldcodec::decode(field('D', 8), bytes.constData()), plainDate(bytes)))
            << bytes.toStdString();
}

TEST(FieldCodec, EveryByteOfALogicalField)
{
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        const QVariant expected = QByteArray("TtYyJj").contains(c) && c != '\0' ? QVariant(true)
                                  : QByteArray("FfNn").contains(c) && c != '\0' ? QVariant(false)
                                                                                 : QVariant();
        // Only a single char stands behind this pointer, so decode must read exactly one byte at
        // width 1.
        EXPECT_TRUE(sameValue(fieldcodec::decode(field('L', 1), &c), expected)) << b;
    }
}

TEST(FieldCodec, TextKeepsEveryByteAndItsPadding)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (int width = 1; width <= 256; ++width) {
        // Starting at different bytes, in steps of 37 from 0 to 222, puts different characters at
        // each position, so a mistake tied to one offset or to the last bytes of a field shows.
        for (int start = 0; start < 256; start += 37) {
            QByteArray bytes = all.mid(start) + all.left(start);
            bytes.truncate(width);
            bytes = bytes.leftJustified(width, ' ');
            EXPECT_TRUE(sameValue(fieldcodec::decode(field('C', width), bytes.constData()), plainText(bytes)));
        }
    }
    for (int width : {0, 1, 7, 8, 9, 15, 16, 17, 254, 255, 256, 300, 1000}) {
        const QByteArray blank(width, ' ');
        const QVariant value = fieldcodec::decode(field('C', width), blank.constData());
        EXPECT_TRUE(sameValue(value, QString(width, ' '))) << width;
        // Checked separately because a null QString equals an empty one; even width 0 must give a
        // text that is not null.
        EXPECT_FALSE(value.toString().isNull());
        // Each reading is a text of its own: changing one changes no other.
        QString changed = value.toString();
        changed.append('x');
        EXPECT_EQ(fieldcodec::decode(field('C', width), blank.constData()).toString(), QString(width, ' '));
        // Only the last byte differs from a blank field, so a test for all blanks that stops early
        // would lose the zero byte. Width 0 has no last byte and is left out.
        QByteArray almost = blank;
        if (width > 0) {
            almost[width - 1] = '\0';
            EXPECT_TRUE(sameValue(fieldcodec::decode(field('C', width), almost.constData()), plainText(almost)));
        }
    }
}

TEST(FieldCodec, MemoTextKeepsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Three copies make 768 bytes, enough for the longest length, 600.
    for (int length : {0, 1, 7, 8, 9, 200, 256, 600})
        EXPECT_TRUE(sameValue(fieldcodec::decodeMemo(all.repeated(3).left(length)), plainText(all.repeated(3).left(length))));
    // An empty memo still decodes to a QVariant holding a text, not to an invalid one as a blank
    // number does.
    EXPECT_TRUE(sameValue(fieldcodec::decodeMemo(QByteArrayView()), QString()));
    // Null and empty input are checked apart, and in both cases the result must be null exactly
    // when cp1252::decode gives null. The comparison above cannot show this, as null and empty
    // texts are equal.
    EXPECT_EQ(fieldcodec::decodeMemo(QByteArrayView()).toString().isNull(), cp1252::decode(QByteArray()).isNull());
    EXPECT_EQ(fieldcodec::decodeMemo(QByteArrayView("", 0)).toString().isNull(),
              cp1252::decode(QByteArray(0, Qt::Uninitialized)).isNull());
}
