#include "platform/office/columnletters.h"

#include <gtest/gtest.h>

#include <limits>

using office::EXCELCOLUMN;

namespace {

// Reads letters back into the column number they stand for.
qint64 columnNumber(const QString &letters)
{
    qint64 n = 0;
    for (const QChar c : letters)
        n = n * 26 + (c.unicode() - u'A' + 1);
    return n;
}

} // namespace

TEST(ColumnLetters, Table)
{
    const struct {
        qint64 n;
        const char *letters;
    } cases[] = {
        {1, "A"},
        {2, "B"},
        {26, "Z"},
        {27, "AA"},
        {52, "AZ"},
        {53, "BA"},
        {701, "ZY"},
        {702, "ZZ"},
        {703, "AAA"},
        {728, "AAZ"},
        {729, "ABA"},
        {16384, "XFD"},  // the last column of today's spreadsheets
        {18278, "ZZZ"},
        {18279, "AAAA"},
        {std::numeric_limits<quint32>::max(), "MWLQKWU"},
        // No column: nothing, never a neighbour's letters or punctuation.
        {0, ""},
        {-1, ""},
        {-27, ""},
        {std::numeric_limits<qint64>::min(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EXCELCOLUMN(c.n), QString::fromLatin1(c.letters)) << c.n;
}

TEST(ColumnLetters, EveryColumnHasItsOwnLettersInOrder)
{
    QString previous;
    for (qint64 n = 1; n <= 20000; ++n) {
        const QString letters = EXCELCOLUMN(n);
        ASSERT_FALSE(letters.isEmpty()) << n;
        for (const QChar c : letters)
            ASSERT_TRUE(c >= u'A' && c <= u'Z') << n << " " << letters.toStdString();
        ASSERT_EQ(columnNumber(letters), n) << letters.toStdString();
        // Longer names come after shorter ones, names of one length in alphabetical order.
        ASSERT_TRUE(letters.size() > previous.size() || (letters.size() == previous.size() && letters > previous))
            << n;
        previous = letters;
    }
}
