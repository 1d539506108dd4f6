// The school-internal weighted averages: weights, means, order and the
// stored SCHNITT_2.
#include "print/weightedaverages.h"

#include "data/schemaregistry.h"
#include "print/candidatefields.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using print::Record;

namespace {

// Starts with weight 0 for each subject and sets those named. Keys are compared exactly, case
// included, and a key that matches no subject is dropped without notice, so a misspelt key shows
// up only as a wrong mean.
print::Weights weights(std::initializer_list<std::pair<const char *, int>> given)
{
    print::Weights w{};
    for (const auto &[key, value] : given)
        for (int i = 0; i < print::kWeightedSubjects; ++i)
            if (qstrcmp(print::weightedSubjects()[static_cast<std::size_t>(i)].key, key) == 0)
                w[static_cast<std::size_t>(i)] = value;
    return w;
}

// Builds a record from whole marks as text, the form in which the H fields hold them, blanks and
// "---" included.
Record marks(std::initializer_list<std::pair<const char *, const char *>> given)
{
    Record r;
    for (const auto &[field, value] : given)
        r.insert(QString::fromLatin1(field), QString::fromLatin1(value));
    return r;
}

// Replaces the whole file. A failed ASSERT leaves only this helper, and the calling test runs on.
void writeIni(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(WeightedAverages, MeansOfTheWholeFinalMarks)
{
    // The sum of mark times weight is divided by the weights of the subjects that have a mark,
    // then cut after two decimals. (2*2 + 3*2 + 1*1) / 5 gives 2.20, and 5 / 3 = 1.666 gives 1.66.
    // A missing mark takes its weight out of the divisor, so 2 and "---" give 2.00, not 1.00. With
    // no usable mark the result is 0.
    struct Case {
        print::Weights w;
        Record r;
        double expected;
    } cases[] = {
        {weights({{"Deutsch", 2}, {"Mathematik", 2}, {"Englisch", 1}}),
         marks({{"HDEUTSCH", "2"}, {"HMATHE", "3"}, {"HENGLISCH", "1"}}), 2.20},
        {weights({{"Deutsch", 1}, {"Mathematik", 1}, {"Englisch", 1}}),
         marks({{"HDEUTSCH", "1"}, {"HMATHE", "2"}, {"HENGLISCH", "2"}}), 1.66},
        {weights({{"Deutsch", 1}, {"Mathematik", 1}}), marks({{"HDEUTSCH", "2"}, {"HMATHE", "---"}}), 2.00},
        {weights({{"Deutsch", 1}, {"Mathematik", 1}}), marks({{"HDEUTSCH", " 2"}, {"HMATHE", ""}}), 2.00},
        {weights({{"Sport", 3}}), marks({{"HSPO", "2"}, {"HDEUTSCH", "5"}}), 2.00},
        {weights({{"Sport", 3}}), marks({{"HDEUTSCH", "5"}}), 0},
        // A negative weight counts as 0 and cannot cancel another weight.
        {weights({{"Deutsch", -1}, {"Mathematik", 1}}), marks({{"HDEUTSCH", "1"}, {"HMATHE", "4"}}), 4.00},
        // A mark outside 1 to 6 is no mark.
        {weights({{"Deutsch", 1}, {"Mathematik", 1}}), marks({{"HDEUTSCH", "9"}, {"HMATHE", "4"}}), 4.00},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(print::weightedAverage(c.r, c.w), c.expected);
}

TEST(WeightedAverages, WeightsFromTheIniFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("QVPW_HS.INI"));
    EXPECT_TRUE(print::noWeights(print::readWeights(ini)));  // no INI at all
    // Keys are found whatever their case, a negative value or one without a leading number becomes
    // 0, and "1x" counts as 1.
    writeIni(ini, "[Notengewichtung]\r\nDEUTSCH=2\r\nmathematik=-3\r\nEnglisch=abc\r\nSport=1x\r\nInformatik=4\r\n");
    const print::Weights w = print::readWeights(ini);
    EXPECT_EQ(w, weights({{"Deutsch", 2}, {"Sport", 1}, {"Informatik", 4}}));
    // Sport=3 stands under [Setup] and must not be taken for a weight, so the weights still count
    // as unset.
    writeIni(ini, "[Notengewichtung]\r\nDeutsch=0\r\nMathematik=-1\r\n[Setup]\r\nSport=3\r\n");
    EXPECT_TRUE(print::noWeights(print::readWeights(ini)));
    EXPECT_EQ(print::weightsWarningText(),
              QStringLiteral("Die Gewichtung der Noten steht noch auf 0.\r\n\r\nBitte geben Sie die gewünschte "
                             "Gewichtung unter dem\r\nMenü DATEN - SETUP (Notengewichtung) ein."));
}

TEST(WeightedAverages, OrderAscendingWithoutValueLastEqualInRecordOrder)
{
    // With German as the only weight the average equals the mark, and the order can be read off
    // the list.
    const print::Weights w = weights({{"Deutsch", 1}});
    const std::vector<Record> list = {marks({{"HDEUTSCH", "3"}}), marks({{"HDEUTSCH", "---"}}),
                                      marks({{"HDEUTSCH", "2"}}), marks({{"HDEUTSCH", "3"}}),
                                      marks({{"HDEUTSCH", ""}}),  marks({{"HDEUTSCH", "1"}})};
    const auto order = print::weightedOrder(list, w);
    std::vector<std::size_t> indices;
    for (const auto &e : order)
        indices.push_back(e.index);
    // The marks 1 and 2 lead with records 5 and 2. Records 0 and 3 share the 3 and keep their
    // order, as do 1 and 4, which have no value.
    EXPECT_EQ(indices, (std::vector<std::size_t>{5, 2, 0, 3, 1, 4}));
    EXPECT_FALSE(order[4].average.has_value());
    EXPECT_EQ(order[0].average, 1.0);
}

TEST(WeightedAverages, StoredOnlyWhereChangedSoASecondRunWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_FALSE(dbf::TableFile::create(file, data::qvpwHsSchema().structure()).failed());
    {
        // The inner block ends the server's life before the averages are written, so that the
        // table is closed by then.
        dbf::DBSERVER server(file);
        const char *d[] = {"2", "3", "---", "1"};
        for (const char *mark : d) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("HDEUTSCH"), QString::fromLatin1(mark));
            server.FIELDPUT(QStringLiteral("HMATHE"), QStringLiteral("2"));
        }
        ASSERT_TRUE(server.CLOSE());
    }
    // Hashes the whole file, so that a changed header would be noticed as well as a changed
    // record.
    auto hash = [&file] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QString folder = dir.path() + QLatin1Char('/');
    // As the school-internal list reads and writes them.
    auto store = [&folder](int *written) {
        const auto candidates = print::readCandidateFields(folder, QString(), print::weightedFields());
        return candidates.has_value()
               && print::writeWeightedAverages(folder, *candidates, weights({{"Deutsch", 2}, {"Mathematik", 1}}),
                                               written);
    };
    // Starts at -1, so that a count that was not set cannot pass for a number of records.
    int written = -1;
    ASSERT_TRUE(store(&written));
    EXPECT_EQ(written, 4);
    {
        dbf::DBSERVER server(file, true, true);
        // Weights 2 and 1 with mathematics fixed at 2: (2*2 + 2) / 3 = 2.0, (3*2 + 2) / 3 = 2.66
        // after cutting, the mathematics mark alone for "---", and (1*2 + 2) / 3 = 1.33.
        const double expected[] = {2.0, 2.66, 2.0, 1.33};
        for (double e : expected) {
            EXPECT_DOUBLE_EQ(server.FIELDGET(QStringLiteral("SCHNITT_2")).toDouble(), e);
            server.SKIP(1);
        }
    }
    const QByteArray before = hash();
    // The second run computes the same cut values and finds them stored. A comparison with the
    // uncut 2.666 would write again on each run.
    ASSERT_TRUE(store(&written));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hash(), before);
}
