#include "domain/markvalues.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace domain;

namespace {

TEST(MarkValues, WholeMarkOfAMarkRoundsHalvesUp)
{
    const struct { double mark; int whole; } cases[] = {
        {0.0, 0}, {1.0, 1}, {1.4, 1}, {1.5, 2}, {2.4, 2}, {2.5, 3}, {4.4, 4}, {4.5, 5}, {5.5, 6}, {6.0, 6},
        {2.7000000000000002, 3}, {2.6999999999999997, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(wholeMarkOf(c.mark), c.whole) << c.mark;
}

TEST(MarkValues, WholeMarkFieldCountsOnlyTheDigitsOneToSix)
{
    const struct { const char *field; int value; } cases[] = {
        {"", 0}, {"   ", 0}, {"0  ", 0}, {"1  ", 1}, {"6", 6}, {"7", 0}, {"9", 0}, {"x", 0}, {" 3", 0},
        {"---", 0}, {"3x", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(wholeMarkValue(QString::fromLatin1(c.field)), c.value) << c.field;
}

TEST(MarkValues, MarkWords)
{
    const QStringList words{"---", "sehr gut", "gut", "befriedigend", "ausreichend", "mangelhaft", "ungenügend"};
    for (int m = 0; m <= 6; ++m)
        EXPECT_EQ(markWord(m), words.at(m));
    EXPECT_EQ(markWord(7), "---");
    EXPECT_EQ(markWord(-1), "---");
}

TEST(MarkValues, AnImpossibleMarkCountsAsNone)
{
    const struct { double mark; double usable; } cases[] = {
        {0, 0}, {1, 1}, {3.7, 3.7}, {6, 6}, {0.5, 0}, {6.1, 0}, {-1, 0}, {9.9, 0}, {std::nan(""), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(usableMark(c.mark), c.usable) << c.mark;
}

// The rounding rule as the old text method worked it out: thousandths as a
// text of four places, the first `kept` characters with a 0 appended, read
// back as a number (leading blanks skipped, reading stops at a non-digit).
double textMethod(double v, int kept, double divisor)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4.0f", std::round(v * 1000.0));
    std::string text = buffer;
    if (text.size() > 4)
        text = "****";
    const std::string head = text.substr(0, kept) + "0";
    std::size_t i = head.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0.0;
    bool negative = false;
    if (head[i] == '-' || head[i] == '+')
        negative = head[i++] == '-';
    long long n = 0;
    while (i < head.size() && head[i] >= '0' && head[i] <= '9')
        n = n * 10 + (head[i++] - '0');
    return (negative ? -n : n) / divisor;
}

void expectSameAsTextMethod(double v)
{
    EXPECT_EQ(KORREKT(v), textMethod(v, 2, 100.0) + 0.0) << "KORREKT " << v;
    EXPECT_EQ(KORREKT2(v), textMethod(v, 3, 1000.0) + 0.0) << "KORREKT2 " << v;
}

// Every value the calculation hands to the rounding rule (the quotients of its
// formulas over all marks from 1,0 to 6,0 and all averages), and a fine grid
// over the field range, round exactly as the text method did.
TEST(MarkValues, KorrektMatchesTheTextMethodOverTheMarksDomain)
{
    for (int a = 10; a <= 60; ++a) {
        for (int b = 10; b <= 60; ++b) {
            const double x = a / 10.0;
            const double y = b / 10.0;
            expectSameAsTextMethod((3 * x + y) / 4);      // exam performance with oral exam
            expectSameAsTextMethod((3 * x + 2 * y) / 5);  // Englisch with communication exam
            expectSameAsTextMethod((x + y) / 2);          // final mark, corrector mean
            expectSameAsTextMethod((x + 2 * y) / 3);      // elective with practical exam
        }
    }
    for (int sum = 0; sum <= 6 * 18; ++sum) {
        for (int counted = 1; counted <= 18; ++counted)
            expectSameAsTextMethod(double(sum) / counted);
    }
    for (int i = -20000; i <= 200000; ++i)
        expectSameAsTextMethod(i / 20000.0);
}

TEST(MarkValues, TonesGoThroughTheUserInterface)
{
    // Two calls, so that tests tell the two tones apart.
    RecordingUserInterface ui;
    ERRORBEEP();
    EXPECT_EQ(ui.errorTones, 1);
    EXPECT_EQ(ui.systemErrorTones, 0);
    SYSTEMERRORBEEP();
    EXPECT_EQ(ui.errorTones, 1);
    EXPECT_EQ(ui.systemErrorTones, 1);
    // N_CHECK sounds the system's error sound, NOTE the grids' tone.
    EXPECT_FALSE(N_CHECK(7.0));
    EXPECT_EQ(ui.systemErrorTones, 2);
    EXPECT_FALSE(NOTE(7.0));
    EXPECT_EQ(ui.errorTones, 2);
    EXPECT_TRUE(N_CHECK(0.0));
    EXPECT_TRUE(NOTE(6.0));
    EXPECT_EQ(ui.errorTones + ui.systemErrorTones, 4);
}

} // namespace
