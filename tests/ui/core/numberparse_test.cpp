/*
 * Checks that a number shown under a picture can be read back, with the picture deciding how
 * brackets, suffixes and separators count.
 */
#include "ui/core/numberparse.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *text;
    const char *picture;
    double expected;
};

class ParseFormattedNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFormattedNumberTest, ReadsTheNumberBack)
{
    const auto &c = GetParam();
    EXPECT_DOUBLE_EQ(PARSEFORMATTEDNUMBER(QString::fromUtf8(c.text), QString::fromLatin1(c.picture)), c.expected);
}

// Brackets under "@(" and "DB" under "@X" make the number negative, while "CR" under "@C" leaves
// it positive. Points are skipped as grouping, so "123.45" reads as 12345. Foreign characters are
// passed over and do not end the number: "12a3,4" gives 123.4.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFormattedNumberTest,
    ::testing::Values(ParseCase{"1.234,50", "9,999.99", 1234.5}, ParseCase{"-1.234,50", "9,999.99", -1234.5},
                      ParseCase{"(1.234,50)", "@( 9,999.99", -1234.5},
                      ParseCase{"1.234,50 DB", "@X 9,999.99", -1234.5},
                      ParseCase{"1.234,50 CR", "@C 9,999.99", 1234.5}, ParseCase{"  12,5", "99999.99", 12.5},
                      ParseCase{"123.45", "999999999999999999.999999", 12345},
                      ParseCase{"125", "999.99", 125}, ParseCase{"", "999.99", 0},
                      ParseCase{"31.12.2025", "@D", 31122025}, ParseCase{"12a3,4", "9999.99", 123.4},
                      ParseCase{"-7,5", "", -7.5}));

}  // namespace
