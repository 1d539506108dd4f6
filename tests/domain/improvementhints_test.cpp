/*
 * Checks the hints on oral exams against a brute-force search that tries each oral mark under the
 * full rules. wholeFinalMark writes the marks into a record, runs PRUEFUNGSLEISTUNG and then
 * ENDNOTE, and reads back the whole mark. Marks are counted in whole tenths and divided by ten
 * only for the calls, so the loops step exactly.
 */
#include "domain/examresults.h"
#include "domain/improvementhints.h"

#include <gtest/gtest.h>

using namespace domain;

namespace {

// The whole German final mark by the exam rules, with or without an oral mark.
int wholeFinalMark(int yearTenths, int writtenTenths, std::optional<int> oralTenths)
{
    static MemoryCandidateRecord record;  // every field used is written anew below
    record.put(QStringLiteral("DEUJ"), yearTenths / 10.0);
    record.put(QStringLiteral("DEUS"), writtenTenths / 10.0);
    // DEUM is written even without an oral exam, so that the mark of an earlier call cannot stay
    // in the shared record.
    record.put(QStringLiteral("PDEU"), oralTenths.has_value());
    record.put(QStringLiteral("DEUM"), oralTenths ? *oralTenths / 10.0 : 0.0);
    PRUEFUNGSLEISTUNG(record);
    ENDNOTE(record);
    return record.text(QStringLiteral("HDEUTSCH")).toInt();
}

QString oralText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// For every year and written mark from 1,0 to 6,0 the hint names the largest
// oral mark that still gives the next better whole final mark, or "---".
TEST(ImprovementHints, NameTheLargestOralMarkThatReachesTheBetterMark)
{
    for (int j = 10; j <= 60; ++j) {
        for (int s = 10; s <= 60; ++s) {
            const int without = wholeFinalMark(j, s, std::nullopt);
            std::optional<int> largest;
            // A final mark of 1 cannot improve, so nothing is searched and the hint must be "---".
            if (without > 1) {
                // Runs from 6,0 downwards, so the first hit is the largest oral mark.
                for (int m = 60; m >= 10 && !largest; --m) {
                    if (wholeFinalMark(j, s, m) <= without - 1)
                        largest = m;
                }
            }
            const QString expected = largest ? oralText(*largest) + QStringLiteral(" --> ") + QString::number(without - 1)
                                             : QStringLiteral("---");
            const QString hint = VERBESSERUNG(j / 10.0, s / 10.0, (j / 10.0 + s / 10.0) / 2);
            ASSERT_EQ(hint, expected) << "J " << j << " S " << s;
            if (largest) {
                // The search also accepts a jump of two marks, but the hint names the mark just
                // one better, so the exact result is checked.
                EXPECT_EQ(wholeFinalMark(j, s, *largest), without - 1) << "J " << j << " S " << s;
            }
        }
    }
}

TEST(ImprovementHints, AreWrittenForDeutschAndMathematik)
{
    MemoryCandidateRecord record;
    record.put(QStringLiteral("DEUJ"), 2.0);
    record.put(QStringLiteral("DEUS"), 3.0);
    record.put(QStringLiteral("MATJ"), 3.0);
    record.put(QStringLiteral("VERBESS_M"), QStringLiteral("old"));
    ASSERT_TRUE(VERBESSERUNGEINTRAGEN(record));
    // Year 2,0 and written 3,0 average 2,5, which makes a 3; an oral 2,9 is the largest that gives
    // a 2. get returns the field padded to ten characters, hence the blank at the end.
    EXPECT_EQ(record.get(QStringLiteral("VERBESS_D")).toString(), QStringLiteral("2,9 --> 2 "));
    EXPECT_EQ(record.text(QStringLiteral("VERBESS_M")), QStringLiteral("---"));
}

TEST(ImprovementHints, FitTheirTenCharacterFields)
{
    // Starts at 0, the number a blank mark field reads as, so incomplete pairs are covered too.
    for (int j = 0; j <= 60; ++j)
        for (int s = 0; s <= 60; ++s)
            EXPECT_LE(VERBESSERUNG(j / 10.0, s / 10.0, (j + s) / 20.0).size(), 9);
}

} // namespace
