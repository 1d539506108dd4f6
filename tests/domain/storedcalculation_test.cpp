// Results stored only with the marks they come from, while another
// workstation (a second cursor: its own open file description, as the table
// engine sees another workstation) changes or deletes the candidate between
// the calculation's read and its write.
#include "domain/candidatefile.h"
#include "domain/resultcalculation.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "storedresults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace domain;

namespace {

class StoredCalculation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_FALSE(dbf::TableFile::create(path(), data::qvpwHsSchema().structure()).failed());
        dbf::DBSERVER server(path());
        for (const char *name : {"Abel", "Berg", "Cem"}) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("KLASSE", QStringLiteral("9a"));
            server.FIELDPUT("ZUNAME_S", QString::fromLatin1(name));
            for (const char *field : {"DEUJ", "DEUS", "MATJ", "MATS", "ENGJ", "ENGS", "DEZ_ENGL"})
                server.FIELDPUT(QString::fromLatin1(field), 6.0);
        }
        ASSERT_TRUE(server.CLOSE());
    }
    QString path() const { return mDir.filePath(QStringLiteral("QVPW_HS.DBF")); }
    void elsewhere(quint32 recno, const std::function<void(dbf::DBSERVER &)> &change)
    {
        dbf::DBSERVER other(path());
        ASSERT_TRUE(other.GOTO(recno));
        change(other);
        ASSERT_TRUE(other.CLOSE());
    }
    QVariant stored(quint32 recno, const char *field)
    {
        dbf::DBSERVER check(path(), true, true);
        check.GOTO(recno);
        return check.FIELDGET(QString::fromLatin1(field));
    }

    QTemporaryDir mDir;
    MemoryIniValues mSettings;
    RecordingUserInterface mUi;
};

} // namespace

// A mark typed here, the calculation run, and before the write another
// workstation stores the written German mark: the first write is refused,
// the record is read anew with the typed mark kept, the calculation runs
// once more, and the record holds both marks with the results they give.
TEST_F(StoredCalculation, ResultsOfAMarkChangedElsewhereAreComputedAgainBeforeTheWrite)
{
    dbf::DBSERVER server(path());
    ASSERT_TRUE(server.GOTO(1));
    server.FIELDPUT("DEUJ", 2.0);  // typed
    DbServerCandidateRecord record(server);
    int runs = 0;
    const auto calculate = [&](CandidateRecord &r) {
        ++runs;
        return runResultCalculation(r, mSettings, false);
    };
    ASSERT_TRUE(calculate(record));
    elsewhere(1, [](dbf::DBSERVER &other) { other.FIELDPUT("DEUS", 1.0); });

    EXPECT_EQ(storeCalculated(record, calculate), CalculatedWrite::Written);
    EXPECT_EQ(runs, 2);
    EXPECT_DOUBLE_EQ(stored(1, "DEUJ").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(stored(1, "DEUS").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(stored(1, "DEUD").toDouble(), 1.5);
    EXPECT_EQ(storedresults::disagreeing(path(), 1, mSettings), "");

    // Nothing changed elsewhere: one write, no second run.
    server.FIELDPUT("MATJ", 1.0);
    record.restartTracking();
    runs = 0;
    ASSERT_TRUE(calculate(record));
    EXPECT_EQ(storeCalculated(record, calculate), CalculatedWrite::Written);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedresults::disagreeing(path(), 1, mSettings), "");
}

// The pass/fail step read the status as open and would store its own; the
// other workstation ticks "Nachtermin" (status 3) before the write. The
// status ticked elsewhere stays: the calculation runs again on it.
TEST_F(StoredCalculation, AStatusSetElsewhereIsNotOverwrittenByAResultOfTheOldOne)
{
    dbf::DBSERVER server(path());
    ASSERT_TRUE(server.GOTO(2));
    // Every mark a pass needs: the calculation decides "passed".
    for (const char *field : {"RELJ", "GES", "GEO", "GK", "WBS", "PHY", "CH", "BIO", "MUS", "BK", "SPO", "ENGJ", "ENGS",
                              "DEZ_ENGL", "FRZ", "DEUS", "MATS"})
        server.FIELDPUT(QString::fromLatin1(field), 3.0);
    server.FIELDPUT("DEUJ", 2.0);
    server.FIELDPUT("MATJ", 2.0);
    server.FIELDPUT("PROFIL_ID", 9211.0);
    ASSERT_TRUE(server.COMMIT());
    DbServerCandidateRecord record(server);
    const auto calculate = [&](CandidateRecord &r) { return runResultCalculation(r, mSettings, true); };
    ASSERT_TRUE(calculate(record));
    // The calculation has a status of its own to store here.
    ASSERT_NE(server.FIELDGET("RANGSTATUS").toDouble(), 0.0);
    elsewhere(2, [](dbf::DBSERVER &other) { other.FIELDPUT("RANGSTATUS", 3.0); });

    EXPECT_EQ(storeCalculated(record, calculate), CalculatedWrite::Written);
    EXPECT_DOUBLE_EQ(stored(2, "RANGSTATUS").toDouble(), 3.0);
    EXPECT_EQ(storedresults::disagreeing(path(), 2, mSettings, true), "");
}

// A recalculation over every candidate while another workstation deletes the
// one being calculated: it is passed over without a word, nothing is written
// into it, and the others get their results.
TEST_F(StoredCalculation, ARecalculationPassesOverACandidateDeletedElsewhere)
{
    dbf::DBSERVER server(path());
    const QVariant before = stored(2, "DEUD");
    const bool ok = recalculateAll(server, mSettings, true, [&](int number) {
        if (number == 2)
            elsewhere(2, [](dbf::DBSERVER &other) { ASSERT_TRUE(other.DELETE()); });
    });
    EXPECT_TRUE(ok) << (server.lastError() ? server.lastError()->message.toStdString() : std::string());
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(stored(2, "DEUD"), before);
    for (quint32 recno : {1u, 3u}) {
        SCOPED_TRACE(recno);
        EXPECT_EQ(storedresults::disagreeing(path(), recno, mSettings, true), "");
    }
    // The pass leaves the server as it found it: a later write into a
    // deleted record is refused again.
    EXPECT_FALSE(server.passesOverDeletedElsewhere());
}
