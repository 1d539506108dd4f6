// The append of the imports and the clean-up of the export's marks.
#include "transfer/appenddb.h"

#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder with an empty source and an empty target whose layouts
// overlap only in name and number. fill() writes the source, the test runs MYAPPENDDB, and
// targetRows() reads the target through a fresh opening, so the checks see what reached the file.
// mUi is not handed to the append; the tests read from it what the append showed.
class AppendDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The source names its fields in other letter case; FREI has no
        // namesake in the target, ORT none in the source.
        ASSERT_TRUE(dbf::DBCREATE(source(), {{QStringLiteral("name"), 'C', 30, 0},
                                              {QStringLiteral("Zahl"), 'N', 6, 0},
                                              {QStringLiteral("FREI"), 'C', 5, 0}}).ok());
        // The target is narrower than the source: NAME holds 10 characters against 30, ZAHL 3
        // digits against 6. So 4711 is valid in the source and too wide here, which the refusal
        // test relies on.
        ASSERT_TRUE(dbf::DBCREATE(target(), {{QStringLiteral("NAME"), 'C', 10, 0},
                                              {QStringLiteral("ZAHL"), 'N', 3, 0},
                                              {QStringLiteral("ORT"), 'C', 10, 0}}).ok());
    }
    QString source() const { return mDir.filePath(QStringLiteral("quelle.dbf")); }
    QString target() const { return mDir.filePath(QStringLiteral("ziel.dbf")); }
    void fill(const QList<std::pair<const char *, int>> &rows)
    {
        dbf::DBSERVER s(source(), false);
        for (const auto &[name, number] : rows) {
            EXPECT_TRUE(s.APPEND());
            s.FIELDPUT(QStringLiteral("name"), QString::fromUtf8(name));
            s.FIELDPUT(QStringLiteral("Zahl"), number);
            s.FIELDPUT(QStringLiteral("FREI"), QStringLiteral("x"));
        }
        s.CLOSE();
    }
    // Gives each target record as NAME/ZAHL/ORT with the texts trimmed: Meier with 7 and a blank
    // ORT reads "Meier/7/". Tests close their own server on the target before calling this.
    QStringList targetRows()
    {
        QStringList rows;
        dbf::DBSERVER t(target(), true, true);
        for (bool m = t.GOTOP(); m && !t.ISEOF(); m = t.SKIP(1))
            rows << t.FIELDGET(QStringLiteral("NAME")).toString().trimmed() + u'/'
                    + QString::number(t.FIELDGET(QStringLiteral("ZAHL")).toLongLong()) + u'/'
                    + t.FIELDGET(QStringLiteral("ORT")).toString().trimmed();
        return rows;
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};

TEST_F(AppendDb, CopiesFieldsByNameWhateverTheirCase)
{
    // The second name has 22 characters, of which the first 10 are kept. The cut counts
    // characters, not UTF-8 bytes: the ten kept here would be 12 bytes.
    fill({{"Meier", 7}, {"Überlänge-Familienname", 12}, {"Ohne", 0}});
    transfer::MYDBSERVER t(target(), true);
    dbf::DBSERVER s(source(), true, true);
    QString error;
    QList<quint32> appended;
    EXPECT_EQ(t.MYAPPENDDB(s, {}, QString(), &error, &appended), 3u) << error.toStdString();
    t.CLOSE();
    // A text longer than its field is cut; the target's own field stays blank.
    EXPECT_EQ(targetRows(), (QStringList{"Meier/7/", "Überlänge-/12/", "Ohne/0/"}));
    EXPECT_EQ(appended, (QList<quint32>{1, 2, 3}));
    EXPECT_EQ(mUi.progressCaptions, QStringList{QStringLiteral("Lese Daten ein...")});
    EXPECT_FALSE(mUi.progressOpen);
}

TEST_F(AppendDb, EmptySourceOrAFilterThatLetsNothingThrough)
{
    transfer::MYDBSERVER t(target(), true);
    {
        // The inner scope ends this opening of the source before fill() opens the same file for
        // writing.
        dbf::DBSERVER s(source(), true, true);
        // The result is an optional, so comparing with 0u also proves that it holds a value:
        // nothing to append counts as success, while a failure returns no value.
        EXPECT_EQ(t.MYAPPENDDB(s, {}, QStringLiteral("Schülerdaten übertragen")), 0u);
    }
    fill({{"Meier", 7}, {"Kurz", 8}});
    dbf::DBSERVER s(source(), true, true);
    const dbf::RecordPredicate none = [](const dbf::DBSERVER &) { return false; };
    EXPECT_EQ(t.MYAPPENDDB(s, none), 0u);
    // The predicate sees the source record, whose field is called "name"; asking for NAME finds it
    // because field names are looked up without regard to case.
    const dbf::RecordPredicate kurz = [](const dbf::DBSERVER &r) {
        return r.FIELDGET(QStringLiteral("NAME")).toString().trimmed() == QLatin1String("Kurz");
    };
    // The same source server has just been used by the call before. Finding Kurz, its second
    // record, shows that the append does not depend on where the source stood.
    EXPECT_EQ(t.MYAPPENDDB(s, kurz), 1u);
    t.CLOSE();
    EXPECT_EQ(targetRows(), QStringList{QStringLiteral("Kurz/8/")});
    EXPECT_EQ(mUi.progressCaptions.value(0), QStringLiteral("Schülerdaten übertragen"));
    EXPECT_FALSE(mUi.progressOpen);
}

TEST_F(AppendDb, ANumberTooWideIsRefusedNamingTheField)
{
    fill({{"Meier", 7}, {"Groß", 4711}});
    transfer::MYDBSERVER t(target(), true);
    dbf::DBSERVER s(source(), true, true);
    QString error;
    QList<quint32> appended;
    EXPECT_FALSE(t.MYAPPENDDB(s, {}, QString(), &error, &appended));
    EXPECT_TRUE(error.contains(QStringLiteral("ZAHL"))) << error.toStdString();
    // The caller learns the record whose filling failed, to take it back.
    EXPECT_EQ(appended, (QList<quint32>{1, 2}));
    EXPECT_FALSE(mUi.progressOpen);
}

TEST_F(AppendDb, AFailingCompletionStopsTheAppendWithItsReason)
{
    fill({{"Meier", 7}});
    transfer::MYDBSERVER t(target(), true);
    dbf::DBSERVER s(source(), true, true);
    QString error;
    // The last argument is called with the target, the source and a place for a reason. Returning
    // false ends the append without a value, and the reason it wrote arrives in error.
    EXPECT_FALSE(t.MYAPPENDDB(s, {}, QString(), &error, nullptr,
                              [](dbf::DBSERVER &, const dbf::DBSERVER &, QString *why) {
                                  *why = QStringLiteral("Die Klasse fehlt.");
                                  return false;
                              })
                     .has_value());
    EXPECT_EQ(error, QStringLiteral("Die Klasse fehlt."));
    // Without a reason of its own the failure still has one.
    EXPECT_FALSE(t.MYAPPENDDB(s, {}, QString(), &error, nullptr,
                              [](dbf::DBSERVER &, const dbf::DBSERVER &, QString *) { return false; })
                     .has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(RemoveZero, EmptiesExactlyTheBareZeros)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.dbf"));
    dbf::Structure fields;
    for (int n = 1; n <= 50; ++n)
        fields.append({QStringLiteral("NOTE%1").arg(n, 2, 10, QLatin1Char('0')), 'C', 4, 0});
    ASSERT_TRUE(dbf::DBCREATE(file, fields).ok());
    const struct {
        const char *stored, *after;
    } cases[] = {{"0", ""},   {" 0 ", ""},  {"0   ", ""}, {"", ""},     {"1", "1"},   {"6", "6"},
                 {"05", "05"}, {"0,5", "0,5"}, {"00", "00"}, {"0-", "0-"}, {"10", "10"}, {"3", "3"}};
    {
        dbf::DBSERVER server(file, false);
        // The twelve cases go into fields 1 to 12 of the first record and, shifted by 20, into
        // fields 21 to 32 of the second. This shows that later fields and later records are
        // cleaned as well.
        for (int record = 0; record < 2; ++record) {
            EXPECT_TRUE(server.APPEND());
            for (int i = 0; i < int(std::size(cases)); ++i)
                server.FIELDPUT(i + 1 + record * 20, QString::fromLatin1(cases[i].stored));
        }
        EXPECT_TRUE(transfer::REMOVEZERO(server));
        server.CLOSE();
    }
    dbf::DBSERVER server(file, true, true);
    for (bool m = server.GOTOP(); m && !server.ISEOF(); m = server.SKIP(1)) {
        // RECNO counts from 1 and the loop that wrote the cases from 0, so one is taken off to
        // find the same field shift again.
        const int record = int(server.RECNO()) - 1;
        for (int i = 0; i < int(std::size(cases)); ++i) {
            EXPECT_EQ(server.FIELDGET(i + 1 + record * 20).toString().trimmed(), QString::fromLatin1(cases[i].after))
                << cases[i].stored;
        }
    }
    // A table without the fifty mark fields is not touched.
    const QString other = dir.filePath(QStringLiteral("kurz.dbf"));
    ASSERT_TRUE(dbf::DBCREATE(other, {{QStringLiteral("NOTE01"), 'C', 4, 0}}).ok());
    dbf::DBSERVER shortTable(other, false);
    EXPECT_FALSE(transfer::REMOVEZERO(shortTable));
}

} // namespace
