// The append that both imports use (MYAPPENDDB): fields go over by equal
// name, a longer text is cut to its field, a number that does not fit its
// field stops the append naming the field, the filter and the completion
// are applied; and REMOVEZERO, which empties exactly the bare "0" marks.
#include "transfer/appenddb.h"

#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppendDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_FALSE(dbf::DBCREATE(source(), {{QStringLiteral("KLASSE"), 'C', 14, 0},
                                             {QStringLiteral("ZUNAME_S"), 'C', 40, 0},
                                             {QStringLiteral("KL_NR"), 'N', 5, 0},
                                             {QStringLiteral("NUR_HIER"), 'C', 5, 0}}));
        ASSERT_FALSE(dbf::DBCREATE(target(), {{QStringLiteral("ZUNAME_S"), 'C', 10, 0},
                                             {QStringLiteral("KLASSE"), 'C', 14, 0},
                                             {QStringLiteral("KL_NR"), 'N', 2, 0},
                                             {QStringLiteral("FEST"), 'C', 3, 0}}));
    }
    QString source() const { return mDir.filePath(QStringLiteral("Quelle.dbf")); }
    QString target() const { return mDir.filePath(QStringLiteral("Ziel.dbf")); }

    void addSource(const char *klasse, const QString &name, double level)
    {
        dbf::DBSERVER s(source(), false);
        ASSERT_TRUE(s.APPEND());
        s.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(klasse));
        s.FIELDPUT(QStringLiteral("ZUNAME_S"), name);
        s.FIELDPUT(QStringLiteral("KL_NR"), level);
        s.FIELDPUT(QStringLiteral("NUR_HIER"), QStringLiteral("x"));
        ASSERT_TRUE(s.CLOSE());
    }
    QStringList targetRows()
    {
        QStringList rows;
        dbf::DBSERVER t(target(), true, true);
        for (bool moved = t.GOTOP(); moved && !t.ISEOF(); moved = t.SKIP(1))
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(t.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed(),
                             t.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed())
                        .arg(t.FIELDGET(QStringLiteral("KL_NR")).toInt())
                        .arg(t.FIELDGET(QStringLiteral("FEST")).toString().trimmed());
        return rows;
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};

} // namespace

TEST_F(AppendDb, FieldsOfEqualNameGoOverAndLongerTextsAreCut)
{
    addSource("9a", QStringLiteral("Meyer-Lüdenscheidt-Öztürk"), 9);
    addSource("10b", QStringLiteral("Weiß"), 10);
    addSource("8c", QStringLiteral("Ozan"), 8);
    dbf::DBSERVER from(source(), true, true);
    transfer::MYDBSERVER to(target(), false);
    ASSERT_TRUE(from.USED() && to.USED());
    QString error;
    QList<quint32> appended;
    const std::optional<quint32> n =
        to.MYAPPENDDB(from, [](const dbf::DBSERVER &s) { return s.FIELDGET(QStringLiteral("KL_NR")).toInt() >= 9; },
                      QStringLiteral("Daten übertragen"), &error, &appended,
                      [](dbf::DBSERVER &t, const dbf::DBSERVER &s, QString *) {
                          t.FIELDPUT(QStringLiteral("FEST"), s.FIELDGET(QStringLiteral("KLASSE")).toString().left(2));
                          return true;
                      });
    ASSERT_TRUE(n.has_value()) << error.toStdString();
    EXPECT_EQ(*n, 2u);
    EXPECT_EQ(appended, (QList<quint32>{1, 2}));
    EXPECT_EQ(mUi.progressCaptions, QStringList{QStringLiteral("Daten übertragen")});
    EXPECT_FALSE(mUi.progressOpen);
    ASSERT_TRUE(to.CLOSE());
    EXPECT_EQ(targetRows(), (QStringList{QStringLiteral("9a|Meyer-Lüde|9|9a"), QStringLiteral("10b|Weiß|10|10")}));
}

TEST_F(AppendDb, ANumberThatDoesNotFitStopsTheAppendNamingTheField)
{
    addSource("9a", QStringLiteral("Abel"), 9);
    addSource("9a", QStringLiteral("Brandt"), 123);
    addSource("9a", QStringLiteral("Celik"), 9);
    dbf::DBSERVER from(source(), true, true);
    transfer::MYDBSERVER to(target(), false);
    QString error;
    QList<quint32> appended;
    EXPECT_FALSE(to.MYAPPENDDB(from, {}, QString(), &error, &appended).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("KL_NR"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Ziel.dbf"), Qt::CaseInsensitive)) << error.toStdString();
    // The caller learns which records to take back; nothing after the refusal was added.
    EXPECT_EQ(appended, (QList<quint32>{1, 2}));
    EXPECT_EQ(mUi.progressCaptions, QStringList{QStringLiteral("Lese Daten ein...")});
    EXPECT_FALSE(mUi.progressOpen);
}

TEST_F(AppendDb, AFailingCompletionStopsTheAppendWithItsReason)
{
    addSource("9a", QStringLiteral("Abel"), 9);
    dbf::DBSERVER from(source(), true, true);
    transfer::MYDBSERVER to(target(), false);
    QString error;
    EXPECT_FALSE(to.MYAPPENDDB(from, {}, QString(), &error, nullptr,
                               [](dbf::DBSERVER &, const dbf::DBSERVER &, QString *why) {
                                   *why = QStringLiteral("Die Klasse fehlt.");
                                   return false;
                               })
                     .has_value());
    EXPECT_EQ(error, QStringLiteral("Die Klasse fehlt."));
    // Without a reason of its own the failure still has one.
    EXPECT_FALSE(to.MYAPPENDDB(from, {}, QString(), &error, nullptr,
                               [](dbf::DBSERVER &, const dbf::DBSERVER &, QString *) { return false; })
                     .has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(RemoveZero, EmptiesExactlyTheBareZeroMarks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Noten.dbf"));
    dbf::Structure fields;
    for (int i = 1; i <= 50; ++i)
        fields.append({QStringLiteral("NOTE%1").arg(i, 2, 10, QLatin1Char('0')), 'C', 4, 0});
    ASSERT_FALSE(dbf::DBCREATE(file, fields));
    const struct {
        const char *stored;
        const char *after;
    } rows[] = {{"0", ""}, {" 0", ""}, {"0  ", ""}, {"   0", ""}, {"00", "00"}, {"0,0", "0,0"},
                {"5", "5"}, {" 5", " 5"}, {"10", "10"}, {"", ""}};
    {
        dbf::DBSERVER server(file, false);
        for (const auto &r : rows) {
            ASSERT_TRUE(server.APPEND());
            // The mark in the first and the last of the fifty fields.
            server.FIELDPUT(QStringLiteral("NOTE01"), QString::fromLatin1(r.stored));
            server.FIELDPUT(QStringLiteral("NOTE50"), QString::fromLatin1(r.stored));
        }
        ASSERT_TRUE(server.CLOSE());
    }
    {
        dbf::DBSERVER server(file, false);
        ASSERT_TRUE(transfer::REMOVEZERO(server));
        ASSERT_TRUE(server.CLOSE());
    }
    dbf::DBSERVER server(file, true, true);
    int i = 0;
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1), ++i) {
        SCOPED_TRACE(rows[i].stored);
        for (const char *field : {"NOTE01", "NOTE50"})
            EXPECT_EQ(server.FIELDGET(QString::fromLatin1(field)).toString().trimmed(),
                      QString::fromLatin1(rows[i].after).trimmed());
    }
    EXPECT_EQ(i, int(std::size(rows)));

    // A table without the fifty mark fields is refused, not half done.
    const QString other = dir.filePath(QStringLiteral("Ohne.dbf"));
    ASSERT_FALSE(dbf::DBCREATE(other, {{QStringLiteral("NOTE01"), 'C', 4, 0}}));
    dbf::DBSERVER without(other, false);
    EXPECT_FALSE(transfer::REMOVEZERO(without));
}
