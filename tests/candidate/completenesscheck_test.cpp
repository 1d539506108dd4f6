// The completeness check: both row tables with their exemptions, and scans
// over a small candidates file.
#include "candidate/completenesscheck.h"

#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace candidate;

namespace {

using Fields = QHash<QString, QVariant>;

// Every mark of both tables entered, nothing exempt.
Fields complete()
{
    Fields f;
    // ETHJ, FRZ, WPF_SPORT, PROFJ, DEUM and MATM are left out on purpose: they count only in some
    // cases, which enter them themselves.
    for (const char *field : {"RELJ", "DEUJ", "ENGJ", "MATJ", "GES", "GEO", "GK", "WBS", "PHY", "CH", "MUS", "BK", "TE",
                              "SPO", "DEZ_ENGL", "DEUS", "ENGS", "MATS"})
        f.insert(QString::fromLatin1(field), 3.0);
    // These two ids and school type 1 set off none of the special rows. A case that wants one
    // replaces the value, such as RELUNT_ID 9806 or PROFIL_ID 210002.
    f.insert(QStringLiteral("RELUNT_ID"), 9681.0);
    f.insert(QStringLiteral("PROFIL_ID"), 9793.0);
    f.insert(QStringLiteral("SCHULART"), QStringLiteral("1"));
    return f;
}

// Lays the changes over the complete record, so a case names only what differs. Inserting an
// existing key replaces its value, which is how {"DEUJ", 0.0} takes the German mark away.
domain::MemoryCandidateRecord record(const Fields &changes)
{
    domain::MemoryCandidateRecord r;
    Fields f = complete();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        f.insert(it.key(), it.value());
    // A put that returns false fails the test and names the field; otherwise a misspelt name would
    // leave the record complete and the case would test nothing.
    for (auto it = f.begin(); it != f.end(); ++it)
        EXPECT_TRUE(r.put(it.key(), it.value())) << it.key().toStdString();
    return r;
}

// One set of changes with the answers of both row tables. A case written for one table thereby
// also shows that the other stays silent.
struct Case {
    const char *name;
    Fields changes;
    const char *annual;  // nullptr: complete
    const char *exam;
};

const char *const none = nullptr;

// A mark of 0.0 stands for one not entered. Many cases come in pairs, the gap and the exemption
// that closes it: SPO at 0 is reported, and with KEIN_SPO set it is not. With PROFIL_ID 210002 the
// sport elective needs WPF_SPORT: TE alone gives the sport message, while no elective mark at all
// gives the general elective message, because that row is met first.
std::vector<Case> cases()
{
    return {
        {"complete", {}, none, none},
        {"no religion, no ethics", {{"RELJ", 0.0}}, "Noten im Fach RELIGION / ETHIK unvollständig!", none},
        {"ethics only", {{"RELJ", 0.0}, {"ETHJ", 2.0}}, none, none},
        {"religion class 9806 without marks", {{"RELJ", 0.0}, {"RELUNT_ID", 9806.0}}, none, none},
        {"no German", {{"DEUJ", 0.0}}, "Noten im Fach DEUTSCH unvollständig!", none},
        {"no English", {{"ENGJ", 0.0}}, "Noten im Fach ENGLISCH unvollständig!", none},
        {"English excluded, no English marks",
         {{"NO_ENGLISH", true}, {"ENGJ", 0.0}, {"ENGS", 0.0}, {"DEZ_ENGL", 0.0}}, none, none},
        {"no mathematics", {{"MATJ", 0.0}}, "Noten im Fach MATHEMATIK unvollständig!", none},
        {"no history", {{"GES", 0.0}}, "Noten im Fach GESCHICHTE unvollständig!", none},
        {"no geography", {{"GEO", 0.0}}, "Noten im Fach GEOGRAPHIE unvollständig!", none},
        {"no civics", {{"GK", 0.0}}, "Noten im Fach GEMEINSCHAFTSKUNDE unvollständig!", none},
        {"no WBS", {{"WBS", 0.0}}, "Noten im Fach WBS unvollständig!", none},
        {"no physics", {{"PHY", 0.0}}, "Noten im Fach PHYSIK unvollständig!", none},
        {"no chemistry", {{"CH", 0.0}}, "Noten im Fach CHEMIE unvollständig!", none},
        {"a mark in BK only", {{"MUS", 0.0}}, none, none},
        {"neither music nor BK", {{"MUS", 0.0}, {"BK", 0.0}}, "Noten im Fach MUSIK oder BK unvollständig!", none},
        {"no elective", {{"TE", 0.0}}, "Noten im WAHLPFLICHTFACH unvollständig!", none},
        {"French as elective", {{"TE", 0.0}, {"FRZ", 2.0}}, none, none},
        {"no sport", {{"SPO", 0.0}}, "Noten im Fach SPORT unvollständig!", none},
        {"no sport, excused", {{"SPO", 0.0}, {"KEIN_SPO", true}}, none, none},
        {"sport elective without SPO", {{"PROFIL_ID", 210002.0}, {"SPO", 0.0}, {"TE", 0.0}, {"WPF_SPORT", 2.0}}, none,
         none},
        {"sport elective without its mark, TE given", {{"PROFIL_ID", 210002.0}},
         "Noten im Wahlpflichtfach SPORT unvollständig!", none},
        {"sport elective without any elective mark", {{"PROFIL_ID", 210002.0}, {"TE", 0.0}},
         "Noten im WAHLPFLICHTFACH unvollständig!", none},
        {"school type 7 without profile mark", {{"SCHULART", QStringLiteral("7")}},
         "Noten im PROFILFACH (GMS) unvollständig!", none},
        {"school type 7 with profile mark", {{"SCHULART", QStringLiteral("7")}, {"PROFJ", 2.0}}, none, none},
        {"other school type without profile mark", {{"SCHULART", QStringLiteral("2")}}, none, none},
        {"first row wins", {{"DEUJ", 0.0}, {"CH", 0.0}}, "Noten im Fach DEUTSCH unvollständig!", none},
        {"no communication exam", {{"DEZ_ENGL", 0.0}}, none, "Noten in der KOMMUNIKATIONS-PRÜFUNG unvollständig!"},
        {"no written German", {{"DEUS", 0.0}}, none, "Noten im Fach DEUTSCH (schriftlich) unvollständig!"},
        {"no written English", {{"ENGS", 0.0}}, none, "Noten im Fach ENGLISCH  (schriftlich) unvollständig!"},
        {"no written mathematics", {{"MATS", 0.0}}, none, "Noten im Fach MATHEMATIK  (schriftlich) unvollständig!"},
        {"oral German without mark", {{"PDEU", true}}, none, "Noten im Fach DEUTSCH (mündlich) unvollständig!"},
        {"oral German with mark", {{"PDEU", true}, {"DEUM", 2.0}}, none, none},
        {"oral mathematics without mark", {{"PMAT", true}}, none, "Noten im Fach MATHEMATIK (mündlich) unvollständig!"},
        {"oral mathematics with mark", {{"PMAT", true}, {"MATM", 2.0}}, none, none},
        {"no oral marks without oral exams", {{"DEUM", 0.0}, {"MATM", 0.0}}, none, none},
        {"biology, informatics, practical marks and project are not checked",
         {{"BIO", 0.0}, {"INF", 0.0}, {"TE_PRAKT", 0.0}, {"MIT_INF", true}}, none, none},
    };
}

// Makes an optional text comparable and printable in a failure. The word for "no gap" must match
// the one used for a null pointer in the test below.
std::string text(const std::optional<QString> &s)
{
    return s ? s->toStdString() : std::string("(none)");
}

TEST(CompletenessRows, EveryRowOfBothTablesWithItsExemptions)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const domain::MemoryCandidateRecord r = record(c.changes);
        // The annual and the exam function read the same record independently, so a gap in one
        // must not show up in the other.
        EXPECT_EQ(text(missingAnnualMark(r)), c.annual ? std::string(c.annual) : std::string("(none)"));
        EXPECT_EQ(text(missingExamMark(r)), c.exam ? std::string(c.exam) : std::string("(none)"));
    }
}

TEST(CompletenessRows, ProgressCountIsSixTimesTheRecords)
{
    // 50 records give 50 * 6 = 300. The scans below report at most two steps a record, so this
    // count is not the number of visits.
    EXPECT_EQ(completenessProgressCount(50), 300u);
    EXPECT_EQ(completenessProgressCount(0), 0u);
}

// A candidates file of the given records, in record order (no index).
class CompletenessScan : public ::testing::Test {
protected:
    // Builds the file with the real schema and appends one record a row, again as changes over the
    // complete record; an empty row is a complete candidate. The ASSERT macros leave only this
    // helper, not the test that called it.
    void write(const std::vector<Fields> &rows)
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("QVPW_HS.dbf"));
        ASSERT_FALSE(dbf::TableFile::create(file, data::qvpwHsSchema().structure()).failed());
        dbf::DBSERVER server(file);
        ASSERT_TRUE(server.USED());
        for (const Fields &changes : rows) {
            ASSERT_TRUE(server.APPEND());
            Fields f = complete();
            for (auto it = changes.begin(); it != changes.end(); ++it)
                f.insert(it.key(), it.value());
            for (auto it = f.begin(); it != f.end(); ++it)
                ASSERT_TRUE(server.FIELDPUT(it.key(), it.value()).isValid()) << it.key().toStdString();
        }
        // The file is closed before a scan opens it again, so the scan works on what was written
        // to disk.
        ASSERT_TRUE(server.CLOSE());
    }

    // Opens a fresh cursor for each call and collects the numbers passed to the progress callback.
    CompletenessResult scan(bool examMarks)
    {
        dbf::DBSERVER cursor(file, true, true);
        EXPECT_TRUE(cursor.USED());
        // A test may scan twice, and the second list must not carry on from the first.
        visits.clear();
        return scanCompleteness(cursor, examMarks, [this](unsigned n) { visits.push_back(n); });
    }

    QTemporaryDir dir;
    QString file;
    std::vector<unsigned> visits;
};

TEST_F(CompletenessScan, ExamGapIsReportedOnlyWithTheExamPass)
{
    // Record 2 of 3 lacks the written German mark, which belongs to the exam table.
    write({{}, {{"DEUS", 0.0}}, {}});
    const CompletenessResult annual = scan(false);
    EXPECT_FALSE(annual.gap);
    // Without the exam pass the three records are visited once and the scan ends without a gap.
    EXPECT_EQ(visits, (std::vector<unsigned>{1, 2, 3}));
    const CompletenessResult exam = scan(true);
    ASSERT_TRUE(exam.gap);
    EXPECT_EQ(exam.gap->recno, 2u);
    EXPECT_EQ(exam.gap->page, 3);
    EXPECT_EQ(exam.gap->message, QStringLiteral("Noten im Fach DEUTSCH (schriftlich) unvollständig!"));
    // The annual pass takes steps 1 to 3, and the exam pass stops at record 2, so 3 + 2 = 5 steps
    // are reported. The step that finds the gap is counted too.
    EXPECT_EQ(visits, (std::vector<unsigned>{1, 2, 3, 4, 5}));
}

TEST_F(CompletenessScan, AnnualGapOnTheLastComesBeforeExamGapOnTheFirst)
{
    // Record 1 has an exam gap and record 3 an annual one. The annual pass runs over all records
    // before the exam pass starts, so record 3 is reported although record 1 comes first in the
    // file.
    write({{{"MATS", 0.0}}, {}, {{"GEO", 0.0}}});
    const CompletenessResult result = scan(true);
    ASSERT_TRUE(result.gap);
    EXPECT_EQ(result.gap->recno, 3u);
    // Annual gaps lead to page 1, exam gaps to page 3 as in the test above.
    EXPECT_EQ(result.gap->page, 1);
    EXPECT_EQ(result.gap->message, QStringLiteral("Noten im Fach GEOGRAPHIE unvollständig!"));
}

TEST_F(CompletenessScan, LaterExamDatePassedOverWithdrawnNeverVisited)
{
    Fields empty;
    // Taking the keys from the complete record clears each field it fills, the ids included. A
    // record like this would be a gap in both passes if it were checked.
    for (const QString &field : complete().keys())
        empty.insert(field, 0.0);
    // The loop has put a number into this text field, so it gets a text again; type 7 adds the
    // profile mark to what is missing.
    empty.insert(QStringLiteral("SCHULART"), QStringLiteral("7"));
    Fields later = empty;
    // RANGSTATUS 3 and, further down, 5 exempt a record from the check, yet it still counts as a
    // step.
    later.insert(QStringLiteral("RANGSTATUS"), 3.0);
    Fields left = empty;
    left.insert(QStringLiteral("RUECKTRITT"), true);
    // The withdrawn records carry a RANGSTATUS as well, so it is RUECKTRITT that has to keep them
    // out of the count.
    left.insert(QStringLiteral("RANGSTATUS"), 4.0);
    Fields excused = empty;
    excused.insert(QStringLiteral("RANGSTATUS"), 5.0);
    write({later, left, {}, excused, left});
    EXPECT_FALSE(scan(true).gap);
    // Two of the five records are withdrawn. The other three are visited in both passes, 3 * 2 = 6
    // steps, although two of them are passed over.
    EXPECT_EQ(visits, (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));
}

TEST_F(CompletenessScan, AllWithdrawnFindsNothingAtOnce)
{
    write({{{"RUECKTRITT", true}, {"DEUJ", 0.0}}, {{"RUECKTRITT", true}, {"DEUS", 0.0}}});
    const CompletenessResult result = scan(true);
    EXPECT_FALSE(result.gap);
    // An empty error text tells "nothing to check" apart from a file that could not be read.
    EXPECT_TRUE(result.readError.isEmpty());
    // Both records have gaps, but with all of them withdrawn the callback is not called even once.
    EXPECT_TRUE(visits.empty());
}

TEST_F(CompletenessScan, FiftyCandidatesUpdateOneToHundred)
{
    // Fifty empty change sets are fifty complete candidates.
    write(std::vector<Fields>(50));
    EXPECT_FALSE(scan(true).gap);
    ASSERT_EQ(visits.size(), 100u);
    // The count runs on from the annual into the exam pass, so record 1 of the second pass is step
    // 51.
    for (unsigned i = 0; i < 100; ++i)
        EXPECT_EQ(visits[i], i + 1);
}

TEST_F(CompletenessScan, GapOnTheLastOfTwoThousand)
{
    std::vector<Fields> rows(2000);
    // The gap is an exam mark of the very last record, the longest way a scan can take.
    rows.back() = {{"ENGS", 0.0}};
    write(rows);
    const CompletenessResult result = scan(true);
    ASSERT_TRUE(result.gap);
    EXPECT_EQ(result.gap->recno, 2000u);
    EXPECT_EQ(result.gap->page, 3);
    // 2000 annual steps and 2000 exam steps, with nothing skipped before the gap.
    EXPECT_EQ(visits.back(), 4000u);
}

TEST_F(CompletenessScan, TheScanWritesNothing)
{
    write({{{"DEUJ", 0.0}}, {}});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of the whole file are kept, header included, so a changed date or flag there would
    // show as well as a changed record.
    const QByteArray before = f.readAll();
    f.close();
    scan(true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A file cut short under the scan (damaged, or truncated by another
// program): the scan stops with a message naming the file, and no gap.
TEST_F(CompletenessScan, AFileCutShortEndsWithAReadError)
{
    write(std::vector<Fields>(5));
    // The cursor is opened on the whole file and the cut comes afterwards. The helper scan()
    // cannot be used, as it would open the file only after the cut.
    dbf::DBSERVER cursor(file, true, true);
    ASSERT_TRUE(cursor.USED());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(12);
    ASSERT_EQ(header.size(), 12);
    // Bytes 10 and 11 of a dBASE header hold the record length, low byte first. The casts to
    // quint8 keep a byte above 127 from turning negative.
    const int recordLength = quint8(header[10]) | (quint8(header[11]) << 8);
    // Three of the five records are cut off the end, so the cursor runs into missing data after
    // the first two.
    ASSERT_TRUE(f.resize(f.size() - 3 * recordLength));
    f.close();
    visits.clear();
    const CompletenessResult result =
        scanCompleteness(cursor, true, [this](unsigned n) { visits.push_back(n); });
    EXPECT_FALSE(result.gap);
    // The case of the file name is left open, since the message may show the path in another case
    // than it was created with.
    EXPECT_TRUE(result.readError.contains(QStringLiteral("QVPW_HS.dbf"), Qt::CaseInsensitive))
        << result.readError.toStdString();
    EXPECT_TRUE(result.readError.startsWith(QStringLiteral("Die Datei "))) << result.readError.toStdString();
    // Fewer than five steps means that the scan gave up within the annual pass and did not go on
    // to the exam marks.
    EXPECT_LT(visits.size(), 5u);
}

} // namespace
