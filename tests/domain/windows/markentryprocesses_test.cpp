#include "candidatefolder.h"

#include <QProcess>

using namespace windowtest;

namespace {

double markFor(int round, int recno)
{
    return 1.0 + ((round * 7 + recno * 3) % 50) / 10.0;
}

class TwoWorkstations : public CandidateFolderTest {};

// Two workstations type marks into one candidates file at the same time:
// one the written German marks of candidates 1 and 2, the other the written
// maths marks of candidates 2 and 3 (candidate 2 in both, other fields).
TEST_F(TwoWorkstations, EveryMarkArrives)
{
    const int rounds = 1500;
    QProcess german;
    QProcess maths;
    german.start(QStringLiteral(MARK_ENTRY_HELPER),
                 {candidatesFile(), QStringLiteral("DEUS"), QStringLiteral("1,2"), QString::number(rounds)});
    maths.start(QStringLiteral(MARK_ENTRY_HELPER),
                {candidatesFile(), QStringLiteral("MATS"), QStringLiteral("2,3"), QString::number(rounds)});
    ASSERT_TRUE(german.waitForFinished(120000));
    ASSERT_TRUE(maths.waitForFinished(120000));
    EXPECT_EQ(german.exitCode(), 0) << german.readAllStandardError().toStdString();
    EXPECT_EQ(maths.exitCode(), 0) << maths.readAllStandardError().toStdString();

    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), markFor(rounds, 1));
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUS")), markFor(rounds, 2));
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("MATS")), markFor(rounds, 2));
    EXPECT_DOUBLE_EQ(storedNumber(3, QStringLiteral("MATS")), markFor(rounds, 3));
    // Fields nobody typed keep their values.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("MATS")), 3.0);
    EXPECT_DOUBLE_EQ(storedNumber(3, QStringLiteral("DEUS")), 3.0);
    EXPECT_EQ(stored(2, QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Özdemir"));
}

} // namespace
