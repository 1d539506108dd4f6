/*
 * Checks the calculations that run over a whole candidates file, and the record adapter that reads
 * and writes fields through a dbf server. The fixture writes three records that differ only in
 * their German and maths marks and closes the file. The tests open it again, and results are
 * compared record by record in the order of appending. A missing file is tested apart, in an empty
 * folder.
 */
#include "domain/candidatefile.h"
#include "domain/resultcalculation.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace domain;

namespace {

// A candidates file with three candidates in a fresh data folder.
class CandidateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_FALSE(dbf::TableFile::create(path(), data::qvpwHsSchema().structure()).failed());
        dbf::DBSERVER server(path());
        ASSERT_TRUE(server.USED());
        // The first number goes to DEUJ and MATJ, the second to DEUS and MATS.
        const double marks[][2] = {{2.0, 3.0}, {1.0, 1.2}, {6.0, 6.0}};
        for (const auto &m : marks) {
            ASSERT_TRUE(server.APPEND());
            for (const char *field : {"RELJ", "GES", "GEO", "GK", "WBS", "PHY", "CH", "BIO", "MUS", "BK", "SPO",
                                      "ENGJ", "ENGS", "DEZ_ENGL", "FRZ"})
                server.FIELDPUT(QString::fromLatin1(field), 3.0);
            server.FIELDPUT("DEUJ", m[0]);
            server.FIELDPUT("DEUS", m[1]);
            server.FIELDPUT("MATJ", m[0]);
            server.FIELDPUT("MATS", m[1]);
            server.FIELDPUT("PROFIL_ID", 9211.0);
            // All three start as passed, so the false expected for the third can only come from
            // the recalculation.
            server.FIELDPUT("BESTANDEN", true);
        }
        ASSERT_TRUE(server.CLOSE());
    }
    QString path() const { return mDir.filePath("QVPW_HS.DBF"); }

    QTemporaryDir mDir;
};

TEST_F(CandidateFile, RecalculatesEveryRecordOfTheFile)
{
    dbf::DBSERVER server(path());
    MemoryIniValues settings;
    ASSERT_TRUE(recalculateAll(server, settings, true));
    ASSERT_TRUE(server.CLOSE());

    dbf::DBSERVER check(path());
    // DEUD is the mean of the two German marks: 2.0 and 3.0 give 2.5, 1.0 and 1.2 give 1.1.
    const struct { const char *deud; const char *xgdg; bool passed; } expected[] = {
        {"2.5", "befriedigend", true}, {"1.1", "befriedigend", true}, {"6.0", "befriedigend", false}};
    for (const auto &e : expected) {
        // Stops the test if records are missing, before fields are read past the end.
        ASSERT_FALSE(check.ISEOF());
        EXPECT_EQ(QString::number(check.FIELDGET("DEUD").toDouble(), 'f', 1), e.deud);
        EXPECT_EQ(check.FIELDGET("XGDG").toString().trimmed(), e.xgdg);
        EXPECT_EQ(check.FIELDGET("BESTANDEN").toBool(), e.passed);
        EXPECT_EQ(check.FIELDGET("R").toString(), e.passed ? "0" : "1");
        check.SKIP(1);
    }
}

TEST_F(CandidateFile, RecordOverTheServerRefusesWhatTheFieldCannotHold)
{
    dbf::DBSERVER server(path());
    // The adapter works on the server's current record, here the first one, whose DEUJ is 2.0.
    DbServerCandidateRecord record(server);
    EXPECT_TRUE(record.put("HDEUTSCH", QStringLiteral("2")));
    // The field is three characters wide, so "2" comes back padded. Four characters are refused
    // and the old value stays, as it does when 10.0 does not fit DEUJ.
    EXPECT_EQ(record.get("HDEUTSCH"), QVariant(QStringLiteral("2  ")));
    EXPECT_FALSE(record.put("HDEUTSCH", QStringLiteral("2345")));
    EXPECT_EQ(record.get("HDEUTSCH"), QVariant(QStringLiteral("2  ")));
    EXPECT_FALSE(record.put("DEUJ", 10.0));
    EXPECT_EQ(record.number("DEUJ"), 2.0);
    EXPECT_FALSE(record.put("NOSUCHFIELD", 1.0));
    // Surplus decimals are rounded, not refused. As a double, 2.55 lies just below the half, yet
    // 2.6 is expected.
    EXPECT_TRUE(record.put("DEUD", 2.55));
    EXPECT_EQ(record.number("DEUD"), 2.6);
}

TEST_F(CandidateFile, ImprovementHintsForEveryCandidate)
{
    ASSERT_TRUE(VERBESSERUNGEINTRAGEN(mDir.path()));
    dbf::DBSERVER check(path());
    const char *hints[] = {"2,9 --> 2", "---", "1,9 --> 5"};
    for (const char *hint : hints) {
        ASSERT_FALSE(check.ISEOF());
        // German and maths have the same marks in each record, so one hint serves for both fields;
        // "---" stands where there is none to give.
        EXPECT_EQ(check.FIELDGET("VERBESS_D").toString().trimmed(), hint);
        EXPECT_EQ(check.FIELDGET("VERBESS_M").toString().trimmed(), hint);
        check.SKIP(1);
    }
}

TEST(CandidateFileMissing, ImprovementHintsReportAMissingFile)
{
    // The folder exists but holds no candidates file, which must give false and a message.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(VERBESSERUNGEINTRAGEN(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
