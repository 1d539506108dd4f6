// Model-based test of the data server's orders: random appends, key
// changes, deletions, recalls, packs and zaps on a table with character,
// numeric, date, descending, unique and FOR tags. After every step, and
// after closing and reopening, every order visits exactly the visible
// records that sorting the computed keys gives, and seeks land where that
// sort says.
#include "cdxtesthelpers.h"
#include "dbftestsupport.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/cp1252.h"

#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

using namespace dbf;
using dbftest::createTable;
using dbftest::errorText;

namespace {

// One record as the model sees it. Record n lives at index n - 1 of the vector, and a deleted row
// keeps its place until a pack, so record numbers stay in step with the table.
struct Row {
    QString name;
    double betrag = 0;
    QDate datum;
    bool aktiv = false;
    QString klasse;
    bool deleted = false;
};

// One order described twice: the strings key and forCondition go to the server, while keyOf and
// condition compute the same in C++. Both halves must be changed together. An empty condition
// takes every record.
struct OrderModel {
    const char *name;
    const char *key;
    const char *forCondition;
    bool unique;
    bool descending;
    CdxKeyType type;
    std::function<QByteArray(const Row &)> keyOf;
    std::function<bool(const Row &)> condition;
};

// Few values for many records, so duplicate keys are frequent. The umlaut spellings probe the sort
// of near-equal names, and the null string gives a blank key.
const QStringList kNames{QStringLiteral("Müller"), QStringLiteral("Mueller"), QStringLiteral("Muller"),
                         QStringLiteral("Özdemir"), QStringLiteral("Ozan"),   QStringLiteral("Paul"),
                         QStringLiteral("Weiß"),    QStringLiteral("Weiss"),  QStringLiteral("Ünal"),
                         QStringLiteral("Abel"),    QStringLiteral("äbel"),   QString()};
const QStringList kClasses{QStringLiteral("9a"), QStringLiteral("9b"), QStringLiteral("10"), QString()};

std::vector<OrderModel> orders()
{
    // Pads to the field width as the table stores text, so the widths here must match the table:
    // 12 for NAME, 3 for KLASSE, 15 for both together.
    auto text = [](const QString &s, int width) { return dbf::cdxCharacterKey(s.leftJustified(width), width); };
    return {
        {"NAME", "NAME", "", false, false, CdxKeyType::Character, [=](const Row &r) { return text(r.name, 12); }, {}},
        {"NAME_D", "NAME", "", false, true, CdxKeyType::Character, [=](const Row &r) { return text(r.name, 12); }, {}},
        {"BETRAG", "BETRAG", "", false, false, CdxKeyType::Numeric,
         [](const Row &r) { return dbf::cdxNumericKey(r.betrag); }, {}},
        {"DATUM", "DATUM", "", false, false, CdxKeyType::Date, [](const Row &r) { return dbf::cdxDateKey(r.datum); }, {}},
        {"KL_U", "KLASSE", "", true, false, CdxKeyType::Character, [=](const Row &r) { return text(r.klasse, 3); }, {}},
        {"AKTIV_F", "NAME", "AKTIV", false, false, CdxKeyType::Character,
         [=](const Row &r) { return text(r.name, 12); }, [](const Row &r) { return r.aktiv; }},
        {"KL_NAME", "KLASSE+NAME", "", false, false, CdxKeyType::Character,
         [=](const Row &r) { return text(r.klasse.leftJustified(3) + r.name.leftJustified(12), 15); }, {}},
        {"DAT_D_F", "DATUM", "BETRAG > 0", false, true, CdxKeyType::Date,
         [](const Row &r) { return dbf::cdxDateKey(r.datum); }, [](const Row &r) { return r.betrag > 0; }},
        {"BET_UD", "BETRAG", "", true, true, CdxKeyType::Numeric, [](const Row &r) { return dbf::cdxNumericKey(r.betrag); },
         {}},
        {"AKTIV", "AKTIV", "", false, false, CdxKeyType::Logical, [](const Row &r) { return dbf::cdxLogicalKey(r.aktiv); },
         {}},
    };
}

// Visible records of an order, in order, as sorting the computed keys gives.
std::vector<std::pair<QByteArray, quint32>> expectedOrder(const OrderModel &order, const std::vector<Row> &rows)
{
    std::vector<std::pair<QByteArray, quint32>> all;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!order.condition || order.condition(rows[i]))
            all.emplace_back(order.keyOf(rows[i]), quint32(i + 1));
    // Equal keys fall back to the ascending record number, which makes the expected order
    // unambiguous.
    std::sort(all.begin(), all.end(), [&](const auto &a, const auto &b) {
        const int c = dbf::cdxCompareKeys(order.type, a.first, b.first);
        return c < 0 || (c == 0 && a.second < b.second);
    });
    // Of equal keys the lowest record number survives. This runs while deleted rows are still
    // present: if records 2 and 5 both hold 9a and record 2 is deleted, record 2 is kept here and
    // dropped below, so neither is visible.
    if (order.unique)
        all.erase(std::unique(all.begin(), all.end(),
                              [&](const auto &a, const auto &b) {
                                  return dbf::cdxCompareKeys(order.type, a.first, b.first) == 0;
                              }),
                  all.end());
    // Reversing the whole list also turns the ties round, so equal keys in a descending order come
    // with the highest record number first.
    if (order.descending)
        std::reverse(all.begin(), all.end());
    // Deleted rows go last because they still take part in choosing the record of a unique key.
    std::erase_if(all, [&](const auto &e) { return rows[e.second - 1].deleted; });
    return all;
}

Row randomRow(std::mt19937 &rng)
{
    Row r;
    r.name = kNames[int(rng() % kNames.size())];
    // A quarter of the amounts is exactly zero, the edge of the BETRAG > 0 condition. The rest
    // runs from -100.0 to 100.0 in tenths, matching the field's single decimal. The cast to int
    // comes before the subtraction, which would otherwise wrap in unsigned arithmetic.
    r.betrag = rng() % 4 == 0 ? 0.0 : double(int(rng() % 2001) - 1000) / 10.0;
    // One row in eight keeps an invalid date, which stands for a blank date field.
    if (rng() % 8)
        r.datum = QDate(2000, 1, 1).addDays(int(rng() % 3000));
    r.aktiv = rng() % 2;
    r.klasse = kClasses[int(rng() % kClasses.size())];
    return r;
}

// Writes into the record the server stands on, so the caller appends or moves first and commits
// afterwards.
void put(DBSERVER &server, const Row &r)
{
    server.FIELDPUT("NAME", r.name);
    server.FIELDPUT("BETRAG", r.betrag);
    server.FIELDPUT("DATUM", r.datum.isValid() ? QVariant(r.datum) : QVariant());
    server.FIELDPUT("AKTIV", r.aktiv);
    server.FIELDPUT("KLASSE", r.klasse);
}

class CdxServerModel : public ::testing::TestWithParam<unsigned> {};

TEST_P(CdxServerModel, OrdersFollowRandomChanges)
{
    // One generator drives the steps as well as the probes inside verify, so an added or removed
    // draw anywhere changes the rest of the run for that seed.
    std::mt19937 rng(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = createTable(dir, "Modell.dbf",
                                     {{"NAME", 'C', 12, 0}, {"BETRAG", 'N', 8, 1}, {"DATUM", 'D', 8, 0},
                                      {"AKTIV", 'L', 1, 0}, {"KLASSE", 'C', 3, 0}});
    const std::vector<OrderModel> models = orders();
    std::vector<Row> rows;
    auto server = std::make_unique<DBSERVER>(path, false);
    ASSERT_TRUE(server->USED()) << errorText(*server);
    for (const OrderModel &o : models) {
        // The condition and the direction are set before every creation, even when empty or
        // ascending, because CREATEORDER itself receives neither.
        ASSERT_TRUE(server->SETORDERCONDITION(QString::fromLatin1(o.forCondition), {}, 0, o.descending));
        ASSERT_TRUE(server->CREATEORDER(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.key), o.unique))
            << errorText(*server);
    }

    auto verify = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const OrderModel &o : models) {
            SCOPED_TRACE(o.name);
            ASSERT_TRUE(server->SETORDER(QString::fromLatin1(o.name)));
            const auto want = expectedOrder(o, rows);
            std::vector<quint32> wantRecnos;
            for (const auto &e : want)
                wantRecnos.push_back(e.second);
            std::vector<quint32> got;
            // The size limit ends the walk if SKIP never reaches the end. With 3 rows at most 4
            // numbers are collected, and the surplus one already makes the comparison fail.
            for (server->GOTOP(); !server->ISEOF() && got.size() <= rows.size(); server->SKIP())
                got.push_back(server->RECNO());
            ASSERT_EQ(got, wantRecnos);
            if (rng() % 4 == 0) {
                std::vector<quint32> back;
                server->GOBOTTOM();
                // ISEOF covers an order without visible records. Moving back past the first record
                // is reported by BOF instead, hence the break inside the loop.
                while (!server->ISEOF() && back.size() <= rows.size()) {
                    back.insert(back.begin(), server->RECNO());
                    server->SKIP(-1);
                    if (server->BOF())
                        break;
                }
                ASSERT_EQ(back, wantRecnos);
            }
            // Seeks of present keys, prefixes and strays, exact and soft.
            for (int probe = 0; probe < 3; ++probe) {
                QVariant value;
                QByteArray bytes;
                if (o.type == CdxKeyType::Character) {
                    QString text = kNames[int(rng() % kNames.size())];
                    if (o.key == QByteArray("KLASSE"))
                        text = kClasses[int(rng() % kClasses.size())];
                    else if (o.key == QByteArray("KLASSE+NAME"))
                        text = kClasses[int(rng() % kClasses.size())].leftJustified(3) + text;
                    // Keeps between none and all of the characters: Paul gives lengths 0 to 4. The
                    // added one also avoids a modulo by zero for an empty text.
                    text.truncate(int(rng() % (text.size() + 1)));
                    value = text;
                    bytes = cp1252::encode(text);
                } else if (o.type == CdxKeyType::Logical) {
                    const bool flag = rng() % 2;
                    value = flag;
                    bytes = dbf::cdxLogicalKey(flag);
                } else if (o.type == CdxKeyType::Numeric) {
                    const double number = double(int(rng() % 2001) - 1000) / 10.0;
                    value = number;
                    bytes = dbf::cdxNumericKey(number);
                } else {
                    const QDate date = QDate(2000, 1, 1).addDays(int(rng() % 3000));
                    value = date;
                    bytes = dbf::cdxDateKey(date);
                }
                const bool soft = rng() % 2;
                const bool last = rng() % 3 == 0;
                std::optional<quint32> expected;
                bool found = false;
                // Places an entry relative to the probe in walking order. For a descending order
                // probed with 5.0, the entry 7.0 compares as greater and is flipped to lie before
                // the probe, while 3.0 lies after it.
                auto lc = [&](const QByteArray &key) {
                    const int c = dbf::cdxComparePrefix(o.type, key, bytes);
                    return o.descending ? -c : c;
                };
                // A search for the last match scans from the end. Without a match it falls through
                // to the ordinary search, so a soft seek still has a landing place.
                if (last)
                    for (auto it = want.rbegin(); it != want.rend(); ++it)
                        if (lc(it->first) == 0) {
                            expected = it->second;
                            found = true;
                            break;
                        }
                // The first entry not before the probe decides: a match is found, a later key is
                // only a landing place for a soft seek. Otherwise expected stays empty, meaning
                // end of file.
                if (!found)
                    for (const auto &e : want)
                        if (lc(e.first) >= 0) {
                            found = lc(e.first) == 0;
                            if (found || soft)
                                expected = e.second;
                            break;
                        }
                SCOPED_TRACE(value.toString().toStdString() + (soft ? " soft" : "") + (last ? " last" : ""));
                EXPECT_EQ(server->SEEK(value, soft, last), found);
                EXPECT_EQ(server->ISEOF() ? std::optional<quint32>() : std::optional<quint32>(server->RECNO()), expected);
            }
        }
    };

    for (int step = 0; step < 160; ++step) {
        const int op = int(rng() % 100);
        // An empty table always gets an append, which also keeps the modulo by rows.size() below
        // from dividing by zero.
        if (op < 40 || rows.empty()) {
            const Row r = randomRow(rng);
            ASSERT_TRUE(server->APPEND()) << errorText(*server);
            put(*server, r);
            ASSERT_TRUE(server->COMMIT()) << errorText(*server);
            rows.push_back(r);
        } else if (op < 75) {
            const quint32 recno = quint32(rng() % rows.size() + 1);
            Row &r = rows[recno - 1];
            const Row other = randomRow(rng);
            ASSERT_TRUE(server->GOTO(recno));
            // One field changes at a time, so some orders must move the record while others stay
            // untouched. AKTIV, for example, puts a record into AKTIV_F or takes it out without
            // changing its NAME key.
            switch (rng() % 5) {
            case 0: r.name = other.name; server->FIELDPUT("NAME", r.name); break;
            case 1: r.betrag = other.betrag; server->FIELDPUT("BETRAG", r.betrag); break;
            case 2: r.datum = other.datum; server->FIELDPUT("DATUM", r.datum.isValid() ? QVariant(r.datum) : QVariant()); break;
            case 3: r.aktiv = !r.aktiv; server->FIELDPUT("AKTIV", r.aktiv); break;
            default: r.klasse = other.klasse; server->FIELDPUT("KLASSE", r.klasse); break;
            }
            ASSERT_TRUE(server->COMMIT()) << errorText(*server);
        } else if (op < 90) {
            const quint32 recno = quint32(rng() % rows.size() + 1);
            ASSERT_TRUE(server->GOTO(recno));
            if (rows[recno - 1].deleted)
                EXPECT_TRUE(server->RECALL());
            else
                EXPECT_TRUE(server->DELETE());
            rows[recno - 1].deleted = !rows[recno - 1].deleted;
            ASSERT_TRUE(server->COMMIT()) << errorText(*server);
        } else if (op < 98) {
            ASSERT_TRUE(server->PACK()) << errorText(*server);
            // Erasing keeps the sequence, so the rows renumber as the packed table does: with
            // record 2 of 4 gone, records 3 and 4 become 2 and 3.
            std::erase_if(rows, [](const Row &r) { return r.deleted; });
        } else {
            ASSERT_TRUE(server->ZAP()) << errorText(*server);
            rows.clear();
        }
        verify("after a step");
        // A fatal assertion inside verify leaves only the lambda, so the test has to stop here
        // itself.
        if (HasFatalFailure())
            return;
        if (step % 30 == 29) {
            // The server is closed before the index file is checked, and the new one must find the
            // orders again without their being recreated.
            server.reset();
            cdxtest::expectSound(dir.filePath("Modell.cdx"));
            server = std::make_unique<DBSERVER>(path, false);
            ASSERT_TRUE(server->USED());
            ASSERT_FALSE(server->lastError()) << errorText(*server);
            verify("after reopening");
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_TRUE(server->CHECKINDEX()) << errorText(*server);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CdxServerModel, ::testing::Values(11u, 12u, 13u));

} // namespace
