#include "candidatefolder.h"

#include "domain/inivalues.h"
#include "storedresults.h"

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

// One workstation recalculates every candidate; it has read the first one
// when the other workstation types marks into the grid and closes it (which
// recalculates what it typed), and writes its results after that. When both
// are done, every candidate's stored results are the ones its stored marks
// give, and every mark typed is there, in every run of the table.
TEST_F(TwoWorkstations, ResultsAgreeWithTheMarksAfterEntryAndRecalculation)
{
    const struct {
        const char *field;
        const char *records;
        int rounds;
    } runs[] = {
        {"DEUS", "1,2,3,5", 20}, {"MATS", "1,2", 40}, {"DEUJ", "1,3,5", 30},
        {"MATJ", "1", 50},       {"DEUS", "1,5", 25}, {"MATS", "1,2,3,5", 10},
    };
    const domain::MemoryIniValues settings;
    for (const auto &run : runs) {
        SCOPED_TRACE(std::string(run.field) + " " + run.records);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        writeCandidates(data.path());
        const QString file = data.filePath(QStringLiteral("QVPW_HS.dbf"));

        QProcess recalculating;
        recalculating.start(QStringLiteral(MARK_ENTRY_HELPER), {QStringLiteral("--recalculate"), file});
        ASSERT_TRUE(recalculating.waitForStarted(30000));
        while (!recalculating.canReadLine() && recalculating.state() == QProcess::Running)
            recalculating.waitForReadyRead(30000);
        ASSERT_EQ(recalculating.readLine().trimmed(), QByteArray("read"))
            << recalculating.readAllStandardError().toStdString();

        QProcess typing;
        typing.start(QStringLiteral(MARK_ENTRY_HELPER),
                     {file, QString::fromLatin1(run.field), QString::fromLatin1(run.records),
                      QString::number(run.rounds), QStringLiteral("--close")});
        ASSERT_TRUE(typing.waitForFinished(120000));
        EXPECT_EQ(typing.exitCode(), 0) << typing.readAllStandardError().toStdString();
        recalculating.closeWriteChannel();
        ASSERT_TRUE(recalculating.waitForFinished(120000));
        EXPECT_EQ(recalculating.exitCode(), 0) << recalculating.readAllStandardError().toStdString();

        for (quint32 recno = 1; recno <= 5; ++recno) {
            SCOPED_TRACE(recno);
            EXPECT_EQ(storedresults::disagreeing(file, recno, settings), "");
        }
        for (const QString &text : QString::fromLatin1(run.records).split(QLatin1Char(','))) {
            dbf::DBSERVER check(file, true, true);
            ASSERT_TRUE(check.GOTO(text.toUInt()));
            EXPECT_DOUBLE_EQ(check.FIELDGET(QString::fromLatin1(run.field)).toDouble(),
                             markFor(run.rounds, text.toInt()));
        }
    }
}

} // namespace
