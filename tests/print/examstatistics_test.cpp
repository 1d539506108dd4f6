// The exam statistics per class on small candidate lists.
#include "print/examstatistics.h"

#include <gtest/gtest.h>

using print::Record;

namespace {

// Texts are filled with blanks to a fixed width, like fields of a table, so the code under test
// has to cope with the padding. The defaults, status 1 and no WRS, give a candidate who counts in
// the normal figures.
Record cand(const char *klasse, const char *first, const char *last, double schnitt, bool passed, int status = 1,
            bool wrs = false)
{
    return Record{{QStringLiteral("KLASSE"), QString::fromUtf8(klasse).leftJustified(14)},
                  {QStringLiteral("VORNAME_S"), QString::fromUtf8(first).leftJustified(30)},
                  {QStringLiteral("ZUNAME_S"), QString::fromUtf8(last).leftJustified(30)},
                  {QStringLiteral("SCHNITT"), schnitt},
                  {QStringLiteral("BESTANDEN"), passed},
                  {QStringLiteral("RANGSTATUS"), static_cast<double>(status)},
                  {QStringLiteral("WRS"), wrs}};
}

// The names get the same padding to 14 as KLASSE in cand(), so that whole values match. "ALLE"
// closes the list but is no class and gets no row.
QStringList classes(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QString::fromUtf8(n).leftJustified(14);
    list << QStringLiteral("ALLE");
    return list;
}

} // namespace

TEST(ExamStatistics, RowTextsCharacterByCharacter)
{
    // A zero prints as "-" in the passed and grade columns and as "---" for the average, while the
    // failed count keeps its 0. The average has one decimal and a comma, with the half going up:
    // 2.25 gives "2,3", and 10/3 gives "3,3".
    struct Case {
        const char *label;
        int width, passed;
        std::array<int, 4> grades;
        double average;
        int failed;
        const char *expected;
    } cases[] = {
        {"9a", 7, 2, {1, 1, 0, 0}, 2.25, 0,
         "9a     |    2     |    1   |    1   |    -   |    -   |    2,3       |     0"},
        // No passed candidate: dashes in every figure but the failed count.
        {"9b", 7, 0, {0, 0, 0, 0}, 0, 2, "9b     |    -     |    -   |    -   |    -   |    -   |    ---       |     2"},
        {"Gesamt ", 7, 12, {3, 4, 5, 0}, 10.0 / 3, 10,
         "Gesamt |   12     |    3   |    4   |    5   |    -   |    3,3       |    10"},
        // Class names that look like figures stay as they are.
        {"0", 7, 0, {0, 0, 0, 0}, 0, 0, "0      |    -     |    -   |    -   |    -   |    -   |    ---       |     0"},
        {"R 0 A", 7, 1, {0, 0, 0, 0}, 0, 0, "R 0 A  |    1     |    -   |    -   |    -   |    -   |    ---       |     0"},
        {"Klasse9a", 8, 1, {1, 0, 0, 0}, 1.0, 0,
         "Klasse9a|    1     |    1   |    -   |    -   |    -   |    1,0       |     0"},
    };
    for (const Case &c : cases) {
        const QString text = print::statisticsRowText(QString::fromUtf8(c.label), c.width, c.passed, c.grades,
                                                      c.average, c.failed);
        EXPECT_EQ(text.toStdString(), c.expected) << c.label;
        // The columns with their bars take 11 characters for the passed, four times 9 for the
        // grades, 15 for the average and 7 for the failed, together 69. A label of 7 thus gives
        // 76.
        EXPECT_EQ(text.size(), 69 + c.width) << c.label;
    }
}

TEST(ExamStatistics, CandidateLines)
{
    // Average and class take 23 characters, the name 40 and the line break 2, together 65. Both
    // names are trimmed before they are joined: "Paul Zander" has 11 characters, so 29 blanks
    // follow.
    const QString passed = print::passedCandidateLine(2.4, QStringLiteral("9a            "),
                                                      QStringLiteral("  Paul   "), QStringLiteral("Zander   "));
    EXPECT_EQ(passed.toStdString(), std::string("2,4   9a               Paul Zander") + std::string(29, ' ') + "\r\n");
    EXPECT_EQ(passed.size(), 65);
    // Here the name comes first, then six blanks and the class, within 45 characters plus the line
    // break. "Ben Abel      9a" has 16, so 29 blanks follow.
    const QString failed = print::failedCandidateLine(QStringLiteral("9a"), QStringLiteral("Ben"), QStringLiteral("Abel"));
    EXPECT_EQ(failed.toStdString(), std::string("Ben Abel      9a") + std::string(29, ' ') + "\r\n");
    EXPECT_EQ(failed.size(), 47);
    // A long name is cut, never pushes the class out of place.
    const QString longName = print::passedCandidateLine(1.0, QStringLiteral("10 Übergangskl"), QString(30, QLatin1Char('V')),
                                                        QString(30, QLatin1Char('Z')));
    EXPECT_EQ(longName.size(), 65);
    EXPECT_EQ(print::failedCandidateLine(QStringLiteral("9a"), QString(30, 'V'), QString(30, 'Z')).size(), 47);
}

TEST(ExamStatistics, CountsAndEdgeCases)
{
    const std::vector<Record> list = {
        cand("9a", "Paul", "Zander", 2.4, true),
        cand("9a", "Aylin", "Özdemir", 0.0, true),    // passed with SCHNITT 0
        cand("9a", "Can", "Ozan", 4.5, true),         // rounds to 5: no grade column
        cand("9a", "Ben", "Abel", 4.2, false),
        cand("9b", "Jörg", "Groß", 4.8, false),       // class without passed candidates
        cand("9b", "Tom", "Status", 1.0, true, 3),    // status 3: in no figure
        cand("9b", "Eva", "Wrs", 1.0, true, 1, true),  // WRS: only in "WRS"
        cand("9b", "Ida", "Wrs", 1.0, false, 2, true),
    };
    const print::ExamStatistics s = print::computeExamStatistics(list, classes({"9a", "9b"}));
    // Four candidates of 9a and Groß of 9b make the five. The two WRS candidates count in wrs
    // alone, passed or not.
    EXPECT_EQ(s.gesamtzahl, 5);
    EXPECT_EQ(s.wrs, 2);
    EXPECT_EQ(s.bestanden, 3);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].passed, 3);
    // 2.4 rounds to 2 and falls into the second column. Neither 0.0 nor 4.5 has a column, so the
    // grades can add up to less than passed.
    EXPECT_EQ(s.rows[0].grades, (std::array<int, 4>{0, 1, 0, 0}));
    // The sum is 2.4 + 0.0 + 4.5 = 6.9. Divided by all three passed candidates it gives the 2,3 of
    // the row text: the candidate with SCHNITT 0 adds nothing to the sum but counts in the
    // divisor.
    EXPECT_DOUBLE_EQ(s.rows[0].averageSum, 6.9);
    EXPECT_EQ(s.rows[0].failed, 1);
    EXPECT_EQ(s.rows[0].text.toStdString(),
              "9a     |    3     |    -   |    1   |    -   |    -   |    2,3       |     1");
    EXPECT_EQ(s.rows[1].text.toStdString(),
              "9b     |    -     |    -   |    -   |    -   |    -   |    ---       |     1");
    EXPECT_EQ(s.totals.text.toStdString(),
              "Gesamt |    3     |    -   |    1   |    -   |    -   |    2,3       |     2");
    ASSERT_EQ(s.passedLines.size(), 2);  // the SCHNITT 0 candidate is not listed
    EXPECT_TRUE(s.passedLines[0].startsWith(QStringLiteral("2,4   9a")));
    EXPECT_TRUE(s.passedLines[1].startsWith(QStringLiteral("4,5   9a")));
    // fail() is one text of the failed lines in a row, each with its own line break. Ida failed
    // too but is WRS, so she is not in it.
    EXPECT_EQ(s.fail(), print::failedCandidateLine(QStringLiteral("9a"), QStringLiteral("Ben"), QStringLiteral("Abel")) +
                            print::failedCandidateLine(QStringLiteral("9b"), QStringLiteral("Jörg"), QStringLiteral("Groß")));
}

// The lines keep their widths; a name longer than its place ends with "…"
// and is never cut silently, and blanks of the stored class are all a cut
// may take without a mark.
TEST(ExamStatistics, LongNamesEndVisiblyInTheirFixedPlace)
{
    const QString first = QStringLiteral("Maximiliane-Theresia Ünzile Lu");
    const QString last = QStringLiteral("Schmidt-Müller-Lüdenscheidt-Öz");
    const QString passed = print::passedCandidateLine(2.0, QStringLiteral("9a            "), first, last);
    EXPECT_EQ(passed.size(), 65);
    // The name starts at character 23 and has 40 places. The first name and a blank take 31, so
    // "Schmidt-" with 8 and the mark fill the rest.
    EXPECT_EQ(passed.mid(23), QStringLiteral("Maximiliane-Theresia Ünzile Lu Schmidt-…\r\n"));
    const QString failed = print::failedCandidateLine(QStringLiteral("9a            "), first, last);
    EXPECT_EQ(failed.size(), 47);
    // Here 44 characters of the name and the mark fill all 45 places, so nothing of the class is
    // left.
    EXPECT_EQ(failed, QStringLiteral("Maximiliane-Theresia Ünzile Lu Schmidt-Mülle…\r\n"));
    // Only blanks of the class cut: no mark.
    const QString fits = print::failedCandidateLine(QStringLiteral("9a            "), QStringLiteral("Anna"),
                                                    QStringLiteral("Schmidt-Müller-Lüdenscheidt"));
    // A name of 32, six blanks and the padded class of 14 make 52 characters. The cut to 45 takes
    // seven of the twelve blanks behind "9a" and no letter.
    EXPECT_EQ(fits, QStringLiteral("Anna Schmidt-Müller-Lüdenscheidt      9a     \r\n"));
    EXPECT_EQ(print::passedCandidateLine(2.0, QStringLiteral("9a"), QStringLiteral("Anna"), QStringLiteral("Berg")),
              QStringLiteral("2,0   9a               Anna Berg") + QString(31, QLatin1Char(' ')) + QStringLiteral("\r\n"));
}

TEST(ExamStatistics, PassedLinesByAverageThenClassThenFirstNameInGermanOrder)
{
    const std::vector<Record> list = {
        cand("9b", "Anna", "B", 2.0, true), cand("9a", "Zoe", "C", 2.0, true), cand("9a", "Özil", "D", 2.0, true),
        cand("9a", "Ozan", "E", 2.0, true), cand("9a", "Paul", "F", 2.0, true), cand("9a", "Ali", "G", 1.9, true),
    };
    const print::ExamStatistics s = print::computeExamStatistics(list, classes({"9a", "9b"}));
    QStringList names;
    for (const QString &line : s.passedLines)
        names << line.mid(23).trimmed();
    // Ali leads with the better average 1.9. At 2.0 the class decides before the first name, so
    // Anna of 9b comes last. German order keeps Ö beside O, giving Ozan, Özil, Paul; by character
    // code Özil would follow Zoe.
    EXPECT_EQ(names, (QStringList{"Ali G", "Ozan E", "Özil D", "Paul F", "Zoe C", "Anna B"}));
}

TEST(ExamStatistics, ClassesMatchWholeAndEveryClassGetsItsRow)
{
    // Two classes sharing their first seven characters count apart; the
    // label column widens to the longest name.
    {
        const std::vector<Record> list = {cand("Klasse9a", "A", "A", 2.0, true), cand("Klasse9b", "B", "B", 3.0, true),
                                          cand("Klasse9b", "C", "C", 3.0, false)};
        const auto s = print::computeExamStatistics(list, classes({"Klasse9a", "Klasse9b"}));
        ASSERT_EQ(s.rows.size(), 2);
        // The label column is 7 wide for short names and grows with the longest one, here to 8.
        // The totals row takes the same width, so the bars stay in line.
        EXPECT_EQ(s.labelWidth, 8);
        EXPECT_EQ(s.rows[0].passed + s.rows[0].failed, 1);
        EXPECT_EQ(s.rows[1].passed + s.rows[1].failed, 2);
        EXPECT_TRUE(s.rows[1].text.startsWith(QStringLiteral("Klasse9b|")));
        EXPECT_TRUE(s.totals.text.startsWith(QStringLiteral("Gesamt  |")));
    }
    {
        const std::vector<Record> list = {cand("Klasse 10 Lang", "A", "A", 2.0, true)};
        const auto s = print::computeExamStatistics(list, classes({"Klasse 10 Lang"}));
        EXPECT_EQ(s.labelWidth, 14);
        EXPECT_EQ(s.rows[0].text.size(), 83);
        EXPECT_EQ(s.rows[0].passed, 1);
    }
    // Eleven classes: every row is there and the totals add them all.
    std::vector<Record> list;
    QStringList names;
    // K0 to K10 each get one passed and one failed candidate. The passed averages run 1, 2, 3 in
    // turn: 1 falls to i = 0, 3, 6, 9, then 2 to 1, 4, 7, 10 and 3 to 2, 5, 8. Hence the total
    // grades 4, 4, 3 and 0.
    for (int i = 0; i < 11; ++i) {
        const QByteArray name = QByteArray("K") + QByteArray::number(i);
        names << QString::fromLatin1(name).leftJustified(14);
        list.push_back(cand(name.constData(), "A", "A", 1.0 + (i % 3), true));
        list.push_back(cand(name.constData(), "B", "B", 4.0, false));
    }
    names << QStringLiteral("ALLE");
    const auto s = print::computeExamStatistics(list, names);
    ASSERT_EQ(s.rows.size(), 11);
    int passed = 0, failed = 0;
    for (const auto &row : s.rows) {
        passed += row.passed;
        failed += row.failed;
        EXPECT_EQ(row.text.size(), 76);
    }
    EXPECT_EQ(passed, 11);
    EXPECT_EQ(failed, 11);
    EXPECT_EQ(s.totals.passed, 11);
    EXPECT_EQ(s.totals.failed, 11);
    EXPECT_EQ(s.totals.grades, (std::array<int, 4>{4, 4, 3, 0}));
}

TEST(ExamStatistics, EmptyCandidatesGiveZeros)
{
    // With "ALLE" as the only entry there is no row, but the totals row is still made. With nobody
    // passed there is nothing to divide by, so the average prints as "---".
    const auto s = print::computeExamStatistics({}, QStringList{QStringLiteral("ALLE")});
    EXPECT_EQ(s.gesamtzahl, 0);
    EXPECT_TRUE(s.rows.isEmpty());
    EXPECT_EQ(s.totals.text.toStdString(),
              "Gesamt |    -     |    -   |    -   |    -   |    -   |    ---       |     0");
    EXPECT_TRUE(s.bester().isEmpty());
}
