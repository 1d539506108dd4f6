/*
 * Pins down how a value is turned into the type the program uses for a table field, and which
 * values are refused. A table of field layouts, inputs and expected results drives one
 * parameterised test of data::toProgramValue, and a second test checks what data::blankValue gives
 * for five of the same layouts. The layout decides the type: C and M give text, D a date, L a
 * bool, and N an int or a double depending on width and decimals.
 */
#include "data/fieldvalue.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

struct ConvertCase {
    const char *name;
    dbf::FieldSpec spec;
    QVariant in;
    // Invalid is not the same as blank: QVariant(QString()) is valid though null, so text_blank
    // expects a result while text_refuses_number expects a refusal.
    QVariant out;  // invalid: refused
};

void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class ToProgramValue : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ToProgramValue, ConvertsOrRefuses)
{
    const ConvertCase &c = GetParam();
    QString error;
    const std::optional<QVariant> result = data::toProgramValue(c.spec, c.in, &error);
    if (!c.out.isValid()) {
        EXPECT_FALSE(result.has_value());
        // A refusal must also fill the error text, and the message has to contain the field name.
        EXPECT_TRUE(error.contains(c.spec.name)) << error.toStdString();
        return;
    }
    ASSERT_TRUE(result.has_value()) << error.toStdString();
    // QVariant compares numbers of different types by value, so 3 would equal 3.0; this check is
    // what makes mark_from_int insist on a double.
    EXPECT_EQ(result->typeId(), c.out.typeId());
    EXPECT_EQ(*result, c.out);
}

const dbf::FieldSpec kText{"KLASSE", 'C', 14, 0};
const dbf::FieldSpec kMemo{"AGZEIL", 'M', 10, 0};
const dbf::FieldSpec kDate{"GEB_DATUM", 'D', 8, 0};
const dbf::FieldSpec kLogical{"PDEU", 'L', 1, 0};
// Three N layouts with different outcomes: 3 digits without decimals become an int, one decimal
// makes a double, and 16 digits go beyond the int limit of 2147483647, so kWide is a double even
// without decimals.
const dbf::FieldSpec kInteger{"PRNR", 'N', 3, 0};
const dbf::FieldSpec kMark{"DEUJ", 'N', 3, 1};
const dbf::FieldSpec kWide{"LEHRER_ID", 'N', 16, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, ToProgramValue,
    ::testing::Values(
        ConvertCase{"text", kText, QStringLiteral("9a"), QStringLiteral("9a")},
        ConvertCase{"text_blank", kText, QVariant(), QString()},
        ConvertCase{"text_refuses_number", kText, 9, QVariant()},
        ConvertCase{"memo", kMemo, QStringLiteral("AG Theater"), QStringLiteral("AG Theater")},
        ConvertCase{"date", kDate, QDate(2010, 5, 3), QDate(2010, 5, 3)},
        ConvertCase{"date_blank", kDate, QVariant(), QDate()},
        ConvertCase{"date_refuses_text", kDate, QStringLiteral("03.05.2010"), QVariant()},
        ConvertCase{"logical", kLogical, true, true},
        ConvertCase{"logical_refuses_text", kLogical, QStringLiteral("T"), QVariant()},
        ConvertCase{"logical_refuses_number", kLogical, 1, QVariant()},
        ConvertCase{"integer", kInteger, 7, 7},
        ConvertCase{"integer_from_whole_double", kInteger, 12.0, 12},
        ConvertCase{"integer_from_text", kInteger, QStringLiteral(" 42 "), 42},
        ConvertCase{"integer_refuses_fraction", kInteger, 2.5, QVariant()},
        ConvertCase{"integer_refuses_word", kInteger, QStringLiteral("zwölf"), QVariant()},
        ConvertCase{"integer_refuses_beyond_32_bits", kInteger, qlonglong(1) << 40, QVariant()},
        ConvertCase{"mark", kMark, 2.5, 2.5},
        ConvertCase{"mark_from_int", kMark, 3, 3.0},
        ConvertCase{"mark_from_comma_text", kMark, QStringLiteral("2,7"), 2.7},
        ConvertCase{"mark_from_point_text", kMark, QStringLiteral("2.7"), 2.7},
        ConvertCase{"mark_blank_text", kMark, QStringLiteral("  "), 0.0},
        ConvertCase{"mark_refuses_word", kMark, QStringLiteral("gut"), QVariant()},
        ConvertCase{"mark_refuses_two_separators", kMark, QStringLiteral("1,2.3"), QVariant()},
        ConvertCase{"mark_refuses_date", kMark, QDate(2020, 1, 1), QVariant()},
        ConvertCase{"mark_refuses_logical", kMark, true, QVariant()},
        ConvertCase{"wide_number_is_float", kWide, 1234567890123.0, 1234567890123.0}),
    [](const ::testing::TestParamInfo<ConvertCase> &info) { return std::string(info.param.name); });

TEST(BlankValue, PerProgramType)
{
    EXPECT_EQ(data::blankValue(kText), QVariant(QString()));
    EXPECT_EQ(data::blankValue(kDate), QVariant(QDate()));
    EXPECT_EQ(data::blankValue(kLogical), QVariant(false));
    EXPECT_EQ(data::blankValue(kInteger), QVariant(0));
    EXPECT_EQ(data::blankValue(kMark), QVariant(0.0));
}

} // namespace
