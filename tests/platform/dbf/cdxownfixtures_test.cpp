// Writes our own golden sets into tests/fixtures/cdx when
// QVPRUEF_WRITE_CDX_FIXTURES is set: tables with German names, deleted
// records and every kind of tag, their index built partly at once and
// partly by appends and changes, and the orders that sorting the computed
// keys gives. The fixture test then reads them like the other writers' sets.
#include "cdxtesthelpers.h"
#include "dbftestsupport.h"

#include "platform/dbf/dbserver.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

using namespace dbf;

namespace {

// One row serves twice in writeSet: it creates the order in the index, and later it steers the
// separate computation of the record list that order should give. A field added here has to be
// handled in both loops.
struct TagDef {
    const char *name, *key, *forCondition;
    bool unique, descending;
};

// Neighbours differ by an umlaut, by ß against ss or by the case of the first letter, and the last
// entry is a blank name. Rows pick by rng() % size, so a changed list gives other tables for the
// same seed.
const QStringList kSurnames{QStringLiteral("Müller"), QStringLiteral("Mueller"), QStringLiteral("Muller"),
                            QStringLiteral("Özdemir"), QStringLiteral("Ozan"),   QStringLiteral("Paul"),
                            QStringLiteral("Weiß"),    QStringLiteral("Weiss"),  QStringLiteral("Ünal"),
                            QStringLiteral("Uhl"),     QStringLiteral("Bäcker"), QStringLiteral("Becker"),
                            QStringLiteral("Zander"),  QStringLiteral("äbel"),   QStringLiteral("Abel"),
                            QStringLiteral("Groß"),    QStringLiteral("Gross"),  QString()};

// Works in a temporary directory and copies to the fixtures last. A failed ASSERT leaves just this
// function, so the calling test goes on to its next set.
void writeSet(const QString &name, int records, int appendedAfterBuild, unsigned seed)
{
    // The standard fixes the sequence of mt19937, and plain % is used on it, so a seed gives the
    // same rows with any standard library. One more draw anywhere shifts all values after it.
    std::mt19937 rng(seed);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(name + QStringLiteral(".dbf"));
    ASSERT_TRUE(TableFile::create(path, {{"KLASSE", 'C', 4, 0},
                                          {"ZUNAME", 'C', 20, 0},
                                          {"VORNAME", 'C', 15, 0},
                                          {"PUNKTE", 'N', 5, 1},
                                          {"GEBURT", 'D', 8, 0},
                                          {"AKTIV", 'L', 1, 0}}).ok());
    const std::vector<TagDef> tags{
        {"KLASSE", "KLASSE+ZUNAME+VORNAME", "", false, false},
        {"ZUNAME", "ZUNAME", "", false, false},
        {"NAME_D", "ZUNAME+VORNAME", "", false, true},
        {"KL_U", "KLASSE", "", true, false},
        {"AKTIV_F", "ZUNAME", "AKTIV", false, false},
        {"PUNKTE_D", "PUNKTE", "", false, true},
        {"GEBURT", "GEBURT", "", false, false},
        {"PKT_NAME", "STR(PUNKTE,5,1)+ZUNAME", "PUNKTE > 2", false, false},
        {"NAME_UD", "ZUNAME", "", true, true},
        {"AKTIV", "AKTIV", "", false, false},
    };
    DBSERVER server(path, false);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    auto append = [&] {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("KLASSE", QStringLiteral("%1%2").arg(9 + int(rng() % 2)).arg(QChar(u'a' + int(rng() % 3))));
        server.FIELDPUT("ZUNAME", kSurnames[int(rng() % kSurnames.size())]);
        server.FIELDPUT("VORNAME", QStringLiteral("Vorname%1").arg(rng() % 7));
        // 0.0 to 6.0 in steps of 0.1; the PKT_NAME condition takes 2.1 and up, but not 2.0.
        server.FIELDPUT("PUNKTE", double(rng() % 61) / 10.0);
        // About one record in six keeps an empty date, and then the second draw is not made
        // either.
        if (rng() % 6)
            server.FIELDPUT("GEBURT", QDate(2008, 1, 1).addDays(int(rng() % 900)));
        server.FIELDPUT("AKTIV", bool(rng() % 2));
        ASSERT_TRUE(server.COMMIT());
    };
    for (int i = 0; i < records; ++i)
        append();
    for (const TagDef &t : tags) {
        // Condition and direction are handed over here, ahead of CREATEORDER, which gets only
        // name, key and uniqueness. So this runs for each tag, also for those without a condition.
        ASSERT_TRUE(server.SETORDERCONDITION(QString::fromLatin1(t.forCondition), {}, 0, t.descending));
        ASSERT_TRUE(server.CREATEORDER(QString::fromLatin1(t.name), QString(), QString::fromLatin1(t.key), t.unique))
            << dbftest::errorText(server);
    }
    // The orders exist by now, so these records reach the index one at a time.
    for (int i = 0; i < appendedAfterBuild; ++i)
        append();
    const quint32 count = server.RECCOUNT();
    // With 80 records this makes 16 rounds. The same record can be drawn more than once.
    for (quint32 i = 0; i < count / 5; ++i) {
        server.GOTO(quint32(rng() % count + 1));
        if (rng() % 2) {
            server.FIELDPUT("ZUNAME", kSurnames[int(rng() % kSurnames.size())]);
            // New points can cross the limit of PKT_NAME, so a record may enter or leave that
            // order as well as move within it.
            server.FIELDPUT("PUNKTE", double(rng() % 61) / 10.0);
        } else {
            EXPECT_TRUE(server.DELETE());
        }
        ASSERT_TRUE(server.COMMIT());
    }

    // The orders as sorting the computed keys gives them.
    QJsonObject orders;
    QJsonObject info;
    CdxIndexSet *set = server.indexes();
    for (const TagDef &t : tags) {
        CdxIndexSet::Tag *tag = set->find(QString::fromLatin1(t.name));
        ASSERT_TRUE(tag && tag->handle);
        std::vector<std::pair<QByteArray, quint32>> entries;
        // One longer than the table, since record numbers start at 1 and index it directly.
        std::vector<bool> deleted(count + 1);
        for (quint32 recno = 1; recno <= count; ++recno) {
            server.GOTO(recno);
            deleted[recno] = server.DELETED();
            if (set->belongs(*tag, server.recordBytes(), recno))
                entries.emplace_back(*set->keyOf(*tag, server.recordBytes(), recno), recno);
        }
        // Equal keys are ordered by record number, which decides the entry a unique tag keeps.
        std::sort(entries.begin(), entries.end(), [&](const auto &a, const auto &b) {
            const int c = cdxCompareKeys(tag->type, a.first, b.first);
            return c < 0 || (c == 0 && a.second < b.second);
        });
        // This must come before the reversal: of equal keys in records 4 and 9 it keeps 4, while
        // after a reversal it would keep 9. Without uniqueness, a descending tag lists them as 9,
        // 4.
        if (t.unique)
            entries.erase(std::unique(entries.begin(), entries.end(),
                                      [&](const auto &a, const auto &b) {
                                          return cdxCompareKeys(tag->type, a.first, b.first) == 0;
                                      }),
                          entries.end());
        if (t.descending)
            std::reverse(entries.begin(), entries.end());
        QJsonArray list;
        // Deleted records drop out only now, after the unique step. If record 4 stood for its key
        // and is deleted, record 9 does not take its place.
        for (const auto &e : entries)
            if (!deleted[e.second])
                list.append(int(e.second));
        orders.insert(QString::fromLatin1(t.name), list);
        info.insert(QString::fromLatin1(t.name), QJsonObject{{"key", QString::fromLatin1(t.key)},
                                                             {"for", QString::fromLatin1(t.forCondition)},
                                                             {"unique", t.unique},
                                                             {"descending", t.descending}});
    }
    // Shares the object with the record lists, so no tag may bear this name.
    orders.insert("_info", info);
    ASSERT_TRUE(server.CLOSE());
    cdxtest::expectSound(temp.filePath(name + QStringLiteral(".cdx")));

    const QString target = QStringLiteral(QV_TEST_FIXTURES "/cdx");
    QDir().mkpath(target);
    for (const char *suffix : {".dbf", ".cdx"}) {
        const QString to = target + QLatin1Char('/') + name + QLatin1String(suffix);
        // QFile::copy does not overwrite an existing file.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(temp.filePath(name + QLatin1String(suffix)), to));
    }
    QFile json(target + QLatin1Char('/') + name + QStringLiteral(".orders.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
    json.write(QJsonDocument(orders).toJson(QJsonDocument::Compact));
}

TEST(CdxOwnFixtures, WrittenWhenAsked)
{
    // A variable that is set but empty also skips, so ordinary runs leave the fixtures alone.
    if (qEnvironmentVariableIsEmpty("QVPRUEF_WRITE_CDX_FIXTURES"))
        GTEST_SKIP() << "set QVPRUEF_WRITE_CDX_FIXTURES=1 to write tests/fixtures/cdx anew";
    writeSet(QStringLiteral("own_namen"), 60, 20, 1);
    // Here more records come after the build than before it: 1500 in all, with 300 rounds of
    // changes.
    writeSet(QStringLiteral("own_gross"), 600, 900, 2);
}

} // namespace
