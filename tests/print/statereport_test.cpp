// The state statistics rows and the work table ASDBW_Meld.dbf.
#include "print/statereport.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/temporaryfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using print::Record;

namespace {

// The pupil has passed unless the caller says otherwise. The given fields are inserted after the
// two defaults, and insert replaces an existing key, so {"BESTANDEN", false} in the list turns the
// default round.
Record pupil(int level, QList<std::pair<const char *, QVariant>> fields)
{
    // KL_NR goes in as a double, the type of the marks in these tests, not as an int.
    Record r{{QStringLiteral("KL_NR"), static_cast<double>(level)}, {QStringLiteral("BESTANDEN"), true}};
    for (const auto &[name, value] : fields)
        r.insert(QString::fromLatin1(name), value);
    return r;
}

// Takes the number of the S column as the table names it, counted from 1, while the array behind
// it counts from 0: s(row, 8) reads row.s[7].
std::optional<double> s(const print::AsdRow &row, int n)
{
    return row.s[static_cast<std::size_t>(n - 1)];
}

// A cell that does not apply to its row. It differs from 0.0, which says that the cell applies but
// nothing was counted or averaged.
constexpr std::nullopt_t empty = std::nullopt;

} // namespace

TEST(StateReport, LeadingNumber)
{
    // Blanks before the number and anything after it are passed over, and a comma is the decimal
    // sign: "3-" gives 3 and "2,5" gives 2.5. Text that does not begin with a number, "x2" as well
    // as "---", gives 0 and no error.
    const std::pair<const char *, double> cases[] = {{"2", 2}, {" 2", 2}, {"2 ", 2}, {"---", 0}, {"", 0},
                                                     {"3-", 3}, {"2,5", 2.5}, {"x2", 0}, {"  ", 0}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(print::leadingNumber(QString::fromLatin1(text)), value) << text;
}

TEST(StateReport, LevelsWithdrawnAndRowsPresence)
{
    // Withdrawn candidates and levels other than 9 and 10 add nothing;
    // year marks without any final mark give no rows.
    const std::vector<Record> list = {
        pupil(9, {{"DEUJ", 2.0}, {"MATJ", 3.0}}),
        pupil(10, {{"DEUD", 2.0}, {"RUECKTRITT", true}, {"BESTANDEN", false}}),
        pupil(8, {{"DEUD", 3.0}}),
        pupil(0, {{"DEUD", 3.0}}),
    };
    // Each record fails for a reason of its own: the first has year marks only, the second has a
    // final mark but withdrew, the last two have final marks at levels that are not reported.
    EXPECT_TRUE(print::computeStateReport(list).empty());

    // One project mark (PROD) at level 10 is enough to bring the rows of all four subjects for
    // that level. The second pupil has no final mark and yet is averaged: the German row shows S1
    // = 0 beside S2 = 2.0, taken from that pupil's DEUJ.
    const auto rows = print::computeStateReport({pupil(10, {{"PROD", 2.0}}), pupil(10, {{"DEUJ", 2.0}})});
    ASSERT_EQ(rows.size(), 4u);
    const char *subjects[] = {"Deutsch", "Mathematik", "Englisch", "Projektarbeit"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].fach, QString::fromLatin1(subjects[i]));
        EXPECT_EQ(rows[i].stufe, 10);
        EXPECT_EQ(rows[i].schulart, QStringLiteral("Hauptschulabschluss"));
    }
    // S1 and the averages are independent.
    EXPECT_EQ(s(rows[0], 1), 0.0);
    EXPECT_EQ(s(rows[0], 2), 2.0);
}

TEST(StateReport, AveragesLeaveZerosOutAndAreCut)
{
    // The mean is taken over valid marks and cut after one decimal, not rounded: (2 + 3 + 3) / 3 =
    // 2.666 gives 2.6. In the first case the 0 adds nothing to the divisor either, so 5 / 2 = 2.5,
    // and in the last the 7.0 is no mark, which leaves 2.0.
    struct Case {
        QList<double> marks;
        double expected;
    } cases[] = {{{2.0, 0, 3.0}, 2.5}, {{2.0, 3.0, 3.0}, 2.6}, {{2.0, 2.0, 3.0}, 2.3}, {{7.0, 2.0}, 2.0}};
    // DEUD stays the same for each pupil, because without a final mark the level would have no
    // rows. Only DEUJ varies, and it shows up in S2.
    for (const Case &c : cases) {
        std::vector<Record> list;
        for (double m : c.marks)
            list.push_back(pupil(9, {{"DEUD", 2.0}, {"DEUJ", m}}));
        const auto rows = print::computeStateReport(list);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(s(rows[0], 2), c.expected);
    }
    // Whole marks by their leading number; "---" and empty are none.
    const auto rows = print::computeStateReport({pupil(9, {{"DEUD", 2.0}, {"HDEUTSCH", " 2"}}),
                                                 pupil(9, {{"DEUD", 3.0}, {"HDEUTSCH", "3 "}}),
                                                 pupil(9, {{"DEUD", 6.0}, {"HDEUTSCH", "---"}}),
                                                 pupil(9, {{"HDEUTSCH", ""}})});
    // S8 averages HDEUTSCH: " 2" and "3 " give (2 + 3) / 2 = 2.5, and the other two pupils do not
    // enter the divisor.
    EXPECT_EQ(s(rows[0], 8), 2.5);
    // S1 counts DEUD, so the pupil with "---" still belongs to it and the one without DEUD does
    // not: 3 of 4.
    EXPECT_EQ(s(rows[0], 1), 3.0);
}

TEST(StateReport, RowsOfBothLevelsFieldByField)
{
    // PENGM2 and ENGM are set at both levels, so a difference between the two English rows can
    // only come from the level. The second pupil has no marks at all and shows up in S9 alone.
    const std::vector<Record> list = {
        pupil(9, {{"DEUD", 2.0}, {"DEUJ", 2.0}, {"DEUS", 3.0}, {"PDEU", true}, {"DEUM", 2.0}, {"DEUPL", 2.5},
                  {"HDEUTSCH", "2"}, {"MATD", 3.0}, {"ENGD", 4.0}, {"ENGJ", 4.0}, {"DEZ_ENGL", 3.0},
                  {"PENGM2", true}, {"ENGM", 2.0}, {"ENGPL", 3.5}, {"PROD", 1.5}, {"HPRO", "2"}}),
        pupil(9, {{"BESTANDEN", false}}),
        pupil(10, {{"ENGD", 2.0}, {"PENGM2", true}, {"ENGM", 3.0}, {"BESTANDEN", false}}),
        pupil(10, {{"ENGD", 3.0}, {"PENGM2", true}, {"ENGM", 2.0}}),
    };
    const auto rows = print::computeStateReport(list);
    ASSERT_EQ(rows.size(), 8u);
    using Expected = std::array<std::optional<double>, 9>;
    // The cells are S1 to S9 in order. In the first row S1 counts DEUD, S2 and S3 average DEUJ and
    // DEUS, S5 counts PDEU with the DEUM average in S6, S7 and S8 come from DEUPL and HDEUTSCH. S9
    // counts the pupils with BESTANDEN false and stands in the German row only. At level 10 the
    // two oral marks give S5 = 2 and S6 = (3 + 2) / 2 = 2.5.
    const Expected expected[8] = {
        {1.0, 2.0, 3.0, empty, 1.0, 2.0, 2.5, 2.0, 1.0},  // 9 Deutsch
        {1.0, 0.0, 0.0, empty, 0.0, 0.0, 0.0, 0.0, 0.0},  // 9 Mathematik
        {1.0, 4.0, 0.0, 3.0, 0.0, 0.0, 3.5, 0.0, 0.0},    // 9 Englisch: no oral at level 9
        {1.0, 0.0, empty, empty, empty, empty, 1.5, 2.0, 0.0},  // 9 Projektarbeit
        {0.0, 0.0, 0.0, empty, 0.0, 0.0, 0.0, 0.0, 1.0},  // 10 Deutsch
        {0.0, 0.0, 0.0, empty, 0.0, 0.0, 0.0, 0.0, 0.0},
        {2.0, 0.0, 0.0, 0.0, 2.0, 2.5, 0.0, 0.0, 0.0},    // 10 Englisch counts the oral
        {0.0, 0.0, empty, empty, empty, empty, 0.0, 0.0, 0.0},
    };
    // The four rows of level 9 come before the four of level 10, each block in the same order of
    // subjects. The optionals are compared whole, so an empty cell does not pass for 0.0.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[i].stufe, i < 4 ? 9 : 10);
        EXPECT_EQ(rows[i].s, expected[i]) << "row " << i;
    }
    // The printed form keeps the same difference: an empty cell prints as nothing, an average of
    // zero as "0,0". Averages carry a decimal comma and one place, counts no places.
    const auto printed = print::asdPrintRecords(rows);
    EXPECT_EQ(printed[0].value(QStringLiteral("S4")).toString(), QString());
    EXPECT_EQ(printed[0].value(QStringLiteral("S7")).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(printed[0].value(QStringLiteral("S9")).toString(), QStringLiteral("1"));
    EXPECT_EQ(printed[1].value(QStringLiteral("S2")).toString(), QStringLiteral("0,0"));
}

namespace {

// Reads the table with a Python script instead of the program's own DBSERVER, so that an error
// shared by writer and reader cannot hide. A timeout after 60 seconds or an exit code other than 0
// gives an empty object.
QJsonObject dumpTable(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/platform/dbf/pydbf_tool.py"), QStringLiteral("dump"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

TEST(StateReport, TableWrittenBesideAndReadBackByAnotherReader)
{
    QTemporaryDir dir;
    // The folder is passed with its closing slash, the form in which the other tests here pass it
    // too.
    const QString folder = dir.path() + QLatin1Char('/');
    const std::vector<Record> list = {
        pupil(9, {{"DEUD", 2.0}, {"DEUJ", 2.0}, {"HDEUTSCH", "2"}, {"PROD", 1.5}}),
        pupil(10, {{"MATD", 3.0}, {"MATJ", 3.0}, {"BESTANDEN", false}}),
    };
    const auto rows = print::computeStateReport(list);
    ASSERT_EQ(rows.size(), 8u);
    // Two runs: the table holds the rows of the last, never both.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(print::writeAsdTable(folder, rows).written);
    // The table must be the only file left after two runs, so nothing used while building it
    // remains.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ASDBW_Meld.dbf")});

    const QJsonObject dump = dumpTable(dir.filePath(QStringLiteral("ASDBW_Meld.dbf")));
    ASSERT_FALSE(dump.isEmpty());
    const QJsonArray fields = dump.value(QStringLiteral("fields")).toArray();
    const char *names[] = {"SCHULART", "STUFE", "FACH", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"};
    // Three places hold an average such as 2.5 with its point, or a count up to 999. The counts
    // S1, S5 and S9 therefore have no decimals and the averages have one.
    const int widths[] = {20, 2, 20, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    const int decimals[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
    ASSERT_EQ(fields.size(), 12);
    // A field comes from the script as an array: name at 0, width at 2, decimals at 3.
    for (int i = 0; i < 12; ++i) {
        const QJsonArray f = fields.at(i).toArray();
        EXPECT_EQ(f.at(0).toString(), QString::fromLatin1(names[i]));
        EXPECT_EQ(f.at(2).toInt(), widths[i]);
        EXPECT_EQ(f.at(3).toInt(), decimals[i]);
    }
    const QJsonArray records = dump.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 8);
    const auto printed = print::asdPrintRecords(rows);
    for (int i = 0; i < 8; ++i) {
        const QJsonObject v = records.at(i).toObject().value(QStringLiteral("values")).toObject();
        EXPECT_EQ(v.value(QStringLiteral("SCHULART")).toString(), QStringLiteral("Hauptschulabschluss"));
        EXPECT_EQ(v.value(QStringLiteral("FACH")).toString(), rows[i].fach);
        EXPECT_EQ(v.value(QStringLiteral("STUFE")).toInt(), rows[i].stufe);
        for (int n = 0; n < 9; ++n) {
            const QString name = print::asdFieldName(n);
            const QJsonValue stored = v.value(name);
            const QString shown = printed[i].value(name).toString();
            // An empty cell must be stored as a null field. A stored 0 would read back as a
            // counted zero.
            if (shown.isEmpty()) {
                EXPECT_TRUE(stored.isNull()) << "row " << i << " " << name.toStdString();
            } else {
                // The stored number is put into the printed form before comparing: 2.5 becomes
                // "2.5" and then "2,5". Columns 0, 4 and 8 are the counts S1, S5 and S9, which
                // print without decimals.
                EXPECT_EQ(QString::number(stored.toDouble(), 'f', n == 0 || n == 4 || n == 8 ? 0 : 1)
                              .replace(QLatin1Char('.'), QLatin1Char(',')),
                          shown)
                    << "row " << i << " " << name.toStdString();
            }
        }
    }

    // No rows: an empty table of the twelve fields replaces the old one.
    ASSERT_TRUE(print::writeAsdTable(folder, {}).written);
    EXPECT_EQ(dumpTable(dir.filePath(QStringLiteral("ASDBW_Meld.dbf"))).value(QStringLiteral("records")).toArray().size(), 0);
}

TEST(StateReport, CountBeyondThreePlacesIsRefusedAndTheOldTableStays)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // A thousand final marks make S1 four digits long, one more than the field holds. 999 would
    // still fit.
    std::vector<Record> list(1000, pupil(9, {{"DEUD", 2.0}}));
    const auto rows = print::computeStateReport(list);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(s(rows[0], 1), 1000.0);
    // A valid table goes first, so that the refused write has something it could damage.
    ASSERT_TRUE(print::writeAsdTable(folder, print::computeStateReport({pupil(9, {{"DEUD", 2.0}})})).written);
    const auto result = print::writeAsdTable(folder, rows);
    EXPECT_FALSE(result.written);
    // The message names both the field and the value that did not fit.
    EXPECT_TRUE(result.message.contains(QStringLiteral("S1"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("1000")));
    dbf::DBSERVER table(dir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    EXPECT_EQ(table.RECCOUNT(), 4u);
    // S1 of the first record is still the 1 of the earlier table, so the refusal came before any
    // of its rows were replaced.
    EXPECT_EQ(table.FIELDGET(QStringLiteral("S1")).toInt(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(StateReport, FilesOfADeadRunAreRemovedOnlyWhenStale)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The flush has to come before the time is set. Data still in the buffer would be written on
    // closing and would bring the modification time back to now.
    auto leave = [&dir](const char *name, int daysOld) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write("half");
        f.flush();
        f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-daysOld), QFileDevice::FileModificationTime);
    };
    leave("ASDBW_Meld-deadbeef.tmp", 3);
    leave("ASDBW_Meld-building.tmp", 0);  // another workstation at work
    // Tidying up is part of writing the table, and an empty list of rows is enough to set it off.
    ASSERT_TRUE(print::writeAsdTable(folder, {}).written);
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"ASDBW_Meld-building.tmp", "ASDBW_Meld.dbf"}));
}

// A build killed on its way left its set (the table under a temporary name
// and the journal nobody holds) and an index of another table lies beside
// the table: the next run removes them and writes the table. Another
// workstation's build still going on holds its set, which stays.
TEST(StateReport, WhatAKilledBuildLeftGoesAndALiveBuildStays)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    auto leave = [&dir](const char *name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("halb");
    };
    // The journal and the table under one temporary name are the set of the killed build. No
    // TemporarySet is claimed for them, and that is what tells them from the live set below.
    leave("~ASDBW_Meld_0a1b2c.jrn");
    leave("~ASDBW_Meld_0a1b2c.dbf");
    leave("ASDBW_Meld.cdx");
    // The claim lasts as long as this object, so it has to outlive the write below. If it were
    // released earlier, its files would count as left behind.
    const std::unique_ptr<dbf::TemporarySet> live =
        dbf::TemporarySet::claim(dir.filePath(QStringLiteral("ASDBW_Meld.dbf")));
    ASSERT_TRUE(live);
    QFile building(live->path(QStringLiteral(".dbf")));
    ASSERT_TRUE(building.open(QIODevice::WriteOnly));
    building.write("im Bau");
    building.close();

    ASSERT_TRUE(print::writeAsdTable(folder, print::computeStateReport({pupil(9, {{"DEUD", 2.0}})})).written);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // The names of the live set are asked from the set itself. Its journal is expected although
    // the test writes only the .dbf, because the claim creates the journal.
    QStringList expected{QStringLiteral("ASDBW_Meld.dbf"), QFileInfo(live->path(QStringLiteral(".dbf"))).fileName(),
                         QFileInfo(live->path(QStringLiteral(".jrn"))).fileName()};
    expected.sort();
    EXPECT_EQ(left, expected);
    dbf::DBSERVER table(dir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    EXPECT_FALSE(table.lastError());
    EXPECT_EQ(table.RECCOUNT(), 4u);
}
