#include "domain/markvalues.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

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

TEST(MarkValues, TonesGoThroughTheUserInterface)
{
    RecordingUserInterface ui;
    ERRORBEEP();
    SYSTEMERRORBEEP();
    EXPECT_EQ(ui.errorTones, 2);
}

} // namespace
