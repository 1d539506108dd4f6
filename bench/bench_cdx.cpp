// Compound index on a candidates-shaped table: building its eleven tags on
// 100,000 records, random exact seeks, appends that keep all eleven tags up
// to date, and walking a whole tag entry by entry.
#include "platform/dbf/cdxfile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <random>
#include <vector>
#include <stdexcept>

namespace {

using dbf::CdxEntry;
using dbf::CdxKeyType;

// Size of the starting table and also the base for appended records, whose numbers go on from
// kRecords + 1.
constexpr int kRecords = 100000;

// Values of one record, from which both the ready-made keys and the fields of the server table are
// filled. The two averages are drawn separately, so schnitt is not schnitt2 rounded.
struct Candidate {
    QString klasse, geschlecht, zuname, vorname, barcode, r;
    double schnitt, schnitt2, prnr, rangfach, rangstatus;
};

// Umlauts and ß make the character keys go through more than plain ASCII.
const QStringList kSurnames{QStringLiteral("Müller"), QStringLiteral("Özdemir"), QStringLiteral("Schmidt"),
                            QStringLiteral("Weiß"),   QStringLiteral("Bäcker"),  QStringLiteral("Yilmaz"),
                            QStringLiteral("Fischer"), QStringLiteral("Wagner"), QStringLiteral("Becker"),
                            QStringLiteral("Hoffmann")};

// The order of the draws is part of the data: moving, adding or dropping a call of rng changes the
// candidates that a given seed produces.
Candidate candidate(int i, std::mt19937 &rng)
{
    Candidate c;
    // Gives 9a to 9f and 10a to 10f.
    c.klasse = QStringLiteral("%1%2").arg(9 + int(rng() % 2)).arg(QChar(u'a' + int(rng() % 6)));
    c.geschlecht = rng() % 2 ? QStringLiteral("m") : QStringLiteral("w");
    // Ten surnames with 1,000 numbers and 500 first names allow five million combinations, so
    // equal full names can occur among 100,000 candidates and the tags have to cope with equal
    // keys.
    c.zuname = kSurnames[int(rng() % kSurnames.size())] + QString::number(rng() % 1000);
    c.vorname = QStringLiteral("Vorname%1").arg(rng() % 500);
    // Seven digits with leading zeros: i = 41 gives "0000042", so text order and number order
    // agree.
    c.barcode = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
    // The ranges fit the fields of ServerTable: 1.0 to 5.9 here, 1.00 to 5.99 for schnitt2, 0 to
    // 999 for prnr and 0.0 to 5.9 for rangfach.
    c.schnitt = double(10 + rng() % 50) / 10.0;
    c.schnitt2 = double(100 + rng() % 500) / 100.0;
    c.prnr = double(i % 1000);
    c.rangfach = double(rng() % 60) / 10.0;
    c.rangstatus = double(rng() % 4);
    c.r = rng() % 5 ? QStringLiteral("0") : QStringLiteral("1");
    return c;
}

// Builds the fixed-width text that the str() parts of the key expressions stand for: 7 with width
// 3 and no decimals gives two blanks and "7". The last argument cuts longer texts to the width, so
// 12.5 with width 3 and one decimal becomes "12.".
QString str(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).rightJustified(width, QLatin1Char(' '), true);
}

// Ties a tag's name, key length and type to the function that computes its key. The function is a
// plain pointer, so the lambdas in shapes() must not capture anything.
struct TagShape {
    const char *name;
    int length;
    CdxKeyType type;
    QByteArray (*key)(const Candidate &);
};

// Built once and then shared. The order matters: BM_ExactSeek takes NAME by index 2, and
// BM_AppendWithElevenTags pairs its tags with these shapes by position.
const std::vector<TagShape> &shapes()
{
    static const std::vector<TagShape> tags{
        {"KLASSE", 75, CdxKeyType::Character,
         [](const Candidate &c) {
             // Padding puts each part at a fixed offset: class at 0, sex at 14, surname at 15,
             // first name at 45, and 14 + 1 + 30 + 30 gives the length of 75. Without it a short
             // class name would shift the surname and spoil the order.
             return dbf::cdxCharacterKey(c.klasse.leftJustified(14) + c.geschlecht + c.zuname.leftJustified(30) + c.vorname, 75);
         }},
        {"ALPHA", 74, CdxKeyType::Character,
         [](const Candidate &c) {
             // As KLASSE but without the sex, which saves one byte and sorts boys and girls of a
             // class together by name.
             return dbf::cdxCharacterKey(c.klasse.leftJustified(14) + c.zuname.leftJustified(30) + c.vorname, 74);
         }},
        {"NAME", 60, CdxKeyType::Character,
         [](const Candidate &c) { return dbf::cdxCharacterKey(c.zuname.leftJustified(30) + c.vorname, 60); }},
        {"SCHNITT", 8, CdxKeyType::Numeric, [](const Candidate &c) { return dbf::cdxNumericKey(c.schnitt2); }},
        {"RANG", 64, CdxKeyType::Character,
         [](const Candidate &c) {
             // The flag r comes first, so it splits the tag into two groups, each sorted by
             // average and then by name: 1 + 3 + 30 + 30 = 64.
             return dbf::cdxCharacterKey(c.r + str(c.schnitt, 3, 1) + c.zuname.leftJustified(30) + c.vorname, 64);
         }},
        {"ZUNAME", 30, CdxKeyType::Character, [](const Candidate &c) { return dbf::cdxCharacterKey(c.zuname, 30); }},
        {"VORNAME", 30, CdxKeyType::Character, [](const Candidate &c) { return dbf::cdxCharacterKey(c.vorname, 30); }},
        {"PRNR", 8, CdxKeyType::Numeric, [](const Candidate &c) { return dbf::cdxNumericKey(c.prnr); }},
        {"RANGFACH", 63, CdxKeyType::Character,
         [](const Candidate &c) {
             return dbf::cdxCharacterKey(str(c.rangfach, 3, 1) + c.zuname.leftJustified(30) + c.vorname, 63);
         }},
        {"BARCODE", 8, CdxKeyType::Character, [](const Candidate &c) { return dbf::cdxCharacterKey(c.barcode, 8); }},
        {"RANGSTATUS", 64, CdxKeyType::Character,
         [](const Candidate &c) {
             // One digit of status, three characters of average and the two names again make 64.
             return dbf::cdxCharacterKey(str(c.rangstatus, 1, 0) + str(c.schnitt, 3, 1) + c.zuname.leftJustified(30) + c.vorname, 64);
         }},
    };
    return tags;
}

// The keys reach the tag ready-made, in createTag and insert, so the expression simply repeats the
// tag's name.
dbf::CdxTagDefinition definitionOf(const TagShape &shape)
{
    dbf::CdxTagDefinition d;
    d.name = QString::fromLatin1(shape.name);
    d.keyExpression = d.name;
    d.keyLength = shape.length;
    d.keyType = shape.type;
    return d;
}

// The fixed seed gives the same candidates on each run, and gives the CDX file and the server
// table the same data, which keeps their times comparable.
std::vector<Candidate> candidates(int count)
{
    std::mt19937 rng(4711);
    std::vector<Candidate> all;
    all.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        all.push_back(candidate(i, rng));
    return all;
}

// A file with the eleven tags over the first kRecords candidates.
std::unique_ptr<dbf::CdxFile> buildFile(const QString &path, const std::vector<Candidate> &all)
{
    // Returns null if the file or one of its tags cannot be created, so callers have to test the
    // pointer.
    auto file = dbf::CdxFile::create(path);
    if (!file)
        return nullptr;
    for (const TagShape &shape : shapes()) {
        std::vector<CdxEntry> entries;
        entries.reserve(all.size());
        // Record numbers count from 1, so element i belongs to record i + 1. The entries are
        // handed over in record order, not sorted by key.
        for (size_t i = 0; i < all.size(); ++i)
            entries.push_back({shape.key(all[i]), std::uint32_t(i + 1)});
        if ((*file)->createTag(definitionOf(shape), std::move(entries)).failed())
            return nullptr;
    }
    // Moves the file out of the result object, so the caller becomes its owner.
    return std::move(*file);
}

void BM_CreateElevenTags(benchmark::State &state)
{
    const std::vector<Candidate> all = candidates(kRecords);
    QTemporaryDir temp;
    for (auto _ : state) {
        // Computing the keys happens inside buildFile and is therefore timed, while drawing the
        // candidates above is not.
        auto file = buildFile(temp.filePath(QStringLiteral("create.cdx")), all);
        if (!file)
            state.SkipWithError("build failed");
    }
    // One item is one index entry, so a pass counts 100,000 * 11 = 1.1 million.
    state.SetItemsProcessed(state.iterations() * kRecords * int64_t(shapes().size()));
}
BENCHMARK(BM_CreateElevenTags)->Unit(benchmark::kMillisecond);

// The member order matters: file is built from temp and all, so both must be declared before it.
// On destruction the order is reversed, and the file is closed before its directory is removed.
struct Shared {
    QTemporaryDir temp;
    std::vector<Candidate> all = candidates(kRecords);
    std::unique_ptr<dbf::CdxFile> file = buildFile(temp.filePath(QStringLiteral("seek.cdx")), all);
};
// Built on the first call, which the benchmarks make before their timed loop. Seeks, appends and
// the walk share this one file, so a walk after the appends also visits the 10,000 new entries.
Shared &shared()
{
    static Shared s;
    return s;
}

void BM_ExactSeek(benchmark::State &state)
{
    Shared &s = shared();
    auto tag = s.file->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    std::mt19937 rng(1);
    std::vector<QByteArray> keys;
    // Index 2 is NAME and has to match the tag opened above. The keys are computed before the
    // loop, so only the seeks are timed.
    for (int i = 0; i < 100000; ++i)
        keys.push_back(shapes()[2].key(s.all[rng() % s.all.size()]));
    int64_t found = 0;
    for (auto _ : state) {
        for (const QByteArray &key : keys) {
            auto result = tag->seek(key);
            // The short circuit reads the found flag only after a successful call; the sum grows
            // by 1 for a hit and by 0 otherwise.
            found += result.ok() && result->found;
        }
    }
    // Each key comes from a stored candidate, so a single miss means a faulty index or seek, and
    // the time would be worthless.
    if (found != int64_t(state.iterations()) * int64_t(keys.size()))
        state.SkipWithError("a seek missed");
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_ExactSeek)->Unit(benchmark::kMillisecond);

void BM_AppendWithElevenTags(benchmark::State &state)
{
    Shared &s = shared();
    std::mt19937 rng(2);
    std::vector<Candidate> extra;
    // Starting at kRecords continues the barcodes without overlap, from 0100001 to 0110000.
    for (int i = 0; i < 10000; ++i)
        extra.push_back(candidate(kRecords + i, rng));
    // The eleven tags are looked up once, so the loop measures the inserts and not the search for
    // the tag names.
    std::vector<dbf::CdxTag> tags;
    for (const TagShape &shape : shapes())
        tags.push_back(*s.file->tag(QString::fromLatin1(shape.name), shape.type));
    // Raised before use, so the first new entry carries record number 100,001.
    std::uint32_t recno = std::uint32_t(kRecords);
    for (auto _ : state) {
        for (const Candidate &c : extra) {
            ++recno;
            // One index lock for the eleven tags of a record, as the data server takes it.
            auto lock = s.file->lock(true);
            // The same t serves both lists, which works because tags was filled in the order of
            // shapes(). The lock ends with the loop body and is taken anew for the next record.
            for (size_t t = 0; t < tags.size(); ++t)
                if (tags[t].insert(shapes()[t].key(c), recno).failed())
                    state.SkipWithError("insert failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(extra.size()));
}
// Held to one iteration: a second would insert the same keys again under new record numbers and
// measure a larger file.
BENCHMARK(BM_AppendWithElevenTags)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WalkTag(benchmark::State &state)
{
    Shared &s = shared();
    auto tag = s.file->tag(QStringLiteral("KLASSE"), CdxKeyType::Character);
    int64_t visited = 0;
    for (auto _ : state) {
        auto at = tag->first();
        // Two conditions end the walk: a failed call, or a successful one without an entry, which
        // marks the end of the tag.
        while (at.ok() && at->has_value()) {
            ++visited;
            at = tag->next(**at);
        }
    }
    state.SetItemsProcessed(visited);
}
BENCHMARK(BM_WalkTag)->Unit(benchmark::kMillisecond);

} // namespace

// The same through the data server: the candidates file's fields and its
// eleven key expressions, evaluated for every record.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

namespace {

// The same eleven tags in the same order as shapes(), but as expressions that the server evaluates
// itself. The names in them must be fields of the table created in ServerTable.
const char *const kServerTags[][2] = {
    {"KLASSE", "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S"},
    {"ALPHA", "KLASSE + ZUNAME_S + VORNAME_S"},
    {"NAME", "ZUNAME_S + VORNAME_S"},
    {"SCHNITT", "SCHNITT_2"},
    {"RANG", "R + str(schnitt,3,1) + Zuname_S + Vorname_S"},
    {"ZUNAME", "ZUNAME_S"},
    {"VORNAME", "VORNAME_S"},
    {"PRNR", "PRNR"},
    {"RANGFACH", "str(RangFach,3,1) + ZUNAME_S + VORNAME_S"},
    {"BARCODE", "Barcode"},
    {"RANGSTATUS", "Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S"},
};

// Writes to the current record, so the caller has to have a successful APPEND behind it.
void putCandidate(dbf::DBSERVER &server, const Candidate &c)
{
    server.FIELDPUT("KLASSE", c.klasse);
    server.FIELDPUT("GESCHLECHT", c.geschlecht);
    server.FIELDPUT("ZUNAME_S", c.zuname);
    server.FIELDPUT("VORNAME_S", c.vorname);
    server.FIELDPUT("SCHNITT_2", c.schnitt2);
    server.FIELDPUT("R", c.r);
    server.FIELDPUT("SCHNITT", c.schnitt);
    server.FIELDPUT("PRNR", c.prnr);
    server.FIELDPUT("RANGFACH", c.rangfach);
    server.FIELDPUT("BARCODE", c.barcode);
    server.FIELDPUT("RANGSTATUS", c.rangstatus);
}

// Holds the table for the server benchmarks. temp must be declared before path, which is derived
// from it.
struct ServerTable {
    QTemporaryDir temp;
    QString path = temp.filePath(QStringLiteral("QVPW_HS.dbf"));
    ServerTable()
    {
        // The field widths yield the key lengths of shapes(): for KLASSE 14 + 1 + 30 + 30 = 75.
        dbf::TableFile::create(path, {{"KLASSE", 'C', 14, 0},    {"GESCHLECHT", 'C', 1, 0}, {"ZUNAME_S", 'C', 30, 0},
                                      {"VORNAME_S", 'C', 30, 0}, {"SCHNITT_2", 'N', 5, 2},  {"R", 'C', 1, 0},
                                      {"SCHNITT", 'N', 3, 1},    {"PRNR", 'N', 3, 0},       {"RANGFACH", 'N', 3, 1},
                                      {"BARCODE", 'C', 8, 0},    {"RANGSTATUS", 'N', 1, 0}});
        dbf::DBSERVER server(path, false);
        const std::vector<Candidate> all = candidates(kRecords);
        // The records go in while no order exists yet, so that BM_ServerCreateElevenOrders has the
        // whole index work to do.
        for (const Candidate &c : all) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            putCandidate(server, c);
        }
        server.CLOSE();
    }
};
// The server benchmarks build on each other through this table: the first creates the orders, the
// second keeps them up to date while appending, and the third walks by KLASSE. Their order of
// registration has to stay as it is.
ServerTable &serverTable()
{
    static ServerTable table;
    return table;
}

void BM_ServerCreateElevenOrders(benchmark::State &state)
{
    ServerTable &table = serverTable();
    for (auto _ : state) {
        dbf::DBSERVER server(table.path, false);
        for (const auto &tag : kServerTags)
            if (!server.CREATEORDER(QString::fromLatin1(tag[0]), QString(), QString::fromLatin1(tag[1]), false))
                state.SkipWithError("CREATEORDER failed");
    }
    // The 11 is the number of rows in kServerTags and must change with it.
    state.SetItemsProcessed(state.iterations() * kRecords * 11);
}
BENCHMARK(BM_ServerCreateElevenOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ServerAppendWithElevenOrders(benchmark::State &state)
{
    ServerTable &table = serverTable();
    std::mt19937 rng(3);
    std::vector<Candidate> extra;
    for (int i = 0; i < 10000; ++i)
        extra.push_back(candidate(kRecords + i, rng));
    dbf::DBSERVER server(table.path);
    for (auto _ : state) {
        for (const Candidate &c : extra) {
            if (!server.APPEND())
                throw std::runtime_error("APPEND refused");
            putCandidate(server, c);
            // Committed record by record, so the time covers 10,000 separate saves and not one
            // large one.
            if (!server.COMMIT())
                state.SkipWithError("COMMIT failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(extra.size()));
}
BENCHMARK(BM_ServerAppendWithElevenOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ServerSeekAndWalk(benchmark::State &state)
{
    ServerTable &table = serverTable();
    dbf::DBSERVER server(table.path);
    server.SETORDER(QStringLiteral("KLASSE"));
    int64_t moves = 0;
    for (auto _ : state) {
        // SKIP() without an argument follows the order set above, so this reads the records by
        // class, sex and name instead of by record number.
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            ++moves;
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_ServerSeekAndWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
