/*
 * Checks the rules for a commission's days and number, the role numbers and the texts shown for
 * them. The toggling of days is driven by a case file; the rest are plain calls with fixed values.
 */
#include "examplan/commissionrules.h"

#include "examplan/slottimes.h"
#include "planfixtures.h"

using namespace examplan;
using plantest::readCases;

TEST(CommissionRules, DaysToggleAsTheCaseFileSays)
{
    const auto cases = readCases(QStringLiteral("days_of_commission.txt"));
    // Stops if the file yields too few cases, as the loop would pass without checking anything.
    ASSERT_GT(cases.size(), 5);
    for (const auto &c : cases) {
        bool refused = false;
        const QString after = toggleDay(c.cell(0), dateFromDigits(c.cell(1)), &refused);
        EXPECT_EQ(after.trimmed(), c.cell(2)) << "line " << c.line;
        EXPECT_EQ(refused, c.cell(3) == QLatin1String("true")) << "line " << c.line;
        // The list may hold 100 characters. An entry such as 20260615; takes nine, so eleven days
        // fill 99 and a twelfth does not fit.
        EXPECT_LE(after.trimmed().size(), 100) << "line " << c.line;
    }
}

TEST(CommissionRules, NumbersRolesAndDisplayValues)
{
    EXPECT_EQ(nextCommissionNumber({}), 1);
    EXPECT_EQ(nextCommissionNumber({1, 2}), 3);
    // A gap is not filled: the result is the highest number plus one, whatever the order.
    EXPECT_EQ(nextCommissionNumber({1, 3}), 4);
    EXPECT_EQ(nextCommissionNumber({12, 1, 10}), 13);

    EXPECT_EQ(roleNumber("Vorsitz"), 1);
    EXPECT_EQ(roleNumber(" Fachlehrkraft  "), 2);
    EXPECT_EQ(roleNumber("Protokoll"), 3);
    EXPECT_EQ(roleNumber(""), 0);
    EXPECT_EQ(roleNumber("vorsitz"), 0);
    EXPECT_EQ(roleNumber("Chef"), 0);
    EXPECT_EQ(roleNames(), QStringList({"Vorsitz", "Fachlehrkraft", "Protokoll"}));

    EXPECT_EQ(subjectLetter(1), "D");
    EXPECT_EQ(subjectLetter(2), "M");
    EXPECT_EQ(subjectLetter(0), " ");
    EXPECT_EQ(dayMark("20260615;", QDate(2026, 6, 15)), "X");
    EXPECT_EQ(dayMark("20260616;", QDate(2026, 6, 15)), QString());
    EXPECT_EQ(dayColumnCaption(QDate(2026, 6, 15)), "Montag\r\n15.06.2026");
    EXPECT_EQ(memberName("  Müller ", " Anna  "), "Müller, Anna");
    EXPECT_EQ(memberName("Müller", ""), "Müller, ");
}
