// Model-based test of the index layer: random appends, key changes,
// deletions of records (pack), and zaps on a file with character, numeric,
// date, descending, unique and FOR tags. After every step each tag must hold
// exactly what sorting the computed keys gives, seeks must land where that
// sort says, and a second open of the file must see the same.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxfile.h"

#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

namespace {

using dbf::CdxEntry;
using dbf::CdxKeyType;

struct Record {
    QString name;
    double amount = 0;
    QDate date;
    bool active = false;
};

// What a tag should hold, next to the definition given to the file. The file is handed finished
// keys, so key and condition work out here, from the record, what goes in and whether it goes in
// at all.
struct TagModel {
    dbf::CdxTagDefinition definition;
    std::function<QByteArray(const Record &, std::uint32_t recno)> key;
    std::function<bool(const Record &)> condition; // empty: every record
};

// The names are close neighbours in German order (umlaut, ue and plain vowel, sharp s and ss), and
// the empty one gives a key of blanks only. With 18 names for hundreds of records, equal keys are
// common.
const QStringList kNames{QStringLiteral("Müller"),  QStringLiteral("Mueller"), QStringLiteral("Muller"),
                         QStringLiteral("Özdemir"), QStringLiteral("Ozan"),    QStringLiteral("Paul"),
                         QStringLiteral("Weiß"),    QStringLiteral("Weiss"),   QStringLiteral("Bäcker"),
                         QStringLiteral("Becker"),  QStringLiteral("Zander"),  QStringLiteral("Ünal"),
                         QStringLiteral("Uhl"),     QStringLiteral("äbel"),    QStringLiteral("Abel"),
                         QStringLiteral(""),        QStringLiteral("Groß"),    QStringLiteral("Gross")};

std::vector<TagModel> tagModels()
{
    // The length given here must match the one the key function pads to, as with the two 12s of
    // NAME.
    auto def = [](const char *name, int length, CdxKeyType type, bool unique = false, bool descending = false,
                  const char *forText = "") {
        dbf::CdxTagDefinition d;
        d.name = QString::fromLatin1(name);
        // A made-up text; the keys of this test come from the functions beside the definition, not
        // from evaluating it.
        d.keyExpression = d.name + QStringLiteral("_EXPR");
        d.forExpression = QString::fromLatin1(forText);
        d.keyLength = length;
        d.keyType = type;
        d.unique = unique;
        d.descending = descending;
        return d;
    };
    std::vector<TagModel> tags;
    tags.push_back({def("NAME", 12, CdxKeyType::Character), [](const Record &r, std::uint32_t) {
                        return dbf::cdxCharacterKey(r.name, 12);
                    }, {}});
    tags.push_back({def("NAME_D", 12, CdxKeyType::Character, false, true), [](const Record &r, std::uint32_t) {
                        return dbf::cdxCharacterKey(r.name, 12);
                    }, {}});
    tags.push_back({def("BETRAG", 8, CdxKeyType::Numeric), [](const Record &r, std::uint32_t) {
                        return dbf::cdxNumericKey(r.amount);
                    }, {}});
    tags.push_back({def("DATUM_D", 8, CdxKeyType::Date, false, true), [](const Record &r, std::uint32_t) {
                        return dbf::cdxDateKey(r.date);
                    }, {}});
    tags.push_back({def("NAME_U", 12, CdxKeyType::Character, true), [](const Record &r, std::uint32_t) {
                        return dbf::cdxCharacterKey(r.name, 12);
                    }, {}});
    tags.push_back({def("AKTIV_F", 12, CdxKeyType::Character, false, false, "AKTIV"),
                    [](const Record &r, std::uint32_t) { return dbf::cdxCharacterKey(r.name, 12); },
                    [](const Record &r) { return r.active; }});
    // Combines a condition, unique and descending, so that a change of amount can move a record in
    // or out and also free a key for another record.
    tags.push_back({def("BETRAG_UD", 8, CdxKeyType::Numeric, true, true, "BETRAG > 0"),
                    [](const Record &r, std::uint32_t) { return dbf::cdxNumericKey(r.amount); },
                    [](const Record &r) { return r.amount > 0; }});
    // Long keys make deep trees with few entries per page.
    tags.push_back({def("LANG", 100, CdxKeyType::Character), [](const Record &r, std::uint32_t) {
                        // Names repeat, so these keys share long beginnings and differ late, in
                        // the date. The longest is 7 + 2 + 40 + 8 = 57 characters, so nothing is
                        // cut at 100.
                        return dbf::cdxCharacterKey(r.name + QString(40, QLatin1Char('-')) + r.date.toString("yyyyMMdd"), 100);
                    }, {}});
    return tags;
}

// The reference the file is measured against. It holds plain records and works out a tag's content
// afresh on each call, so it keeps no order that could go stale.
class Model {
public:
    std::vector<Record> records; // record n at index n-1
    std::vector<TagModel> tags = tagModels();

    bool belongs(const TagModel &tag, const Record &r) const { return !tag.condition || tag.condition(r); }

    // The entries of a tag in its order, as sorting the computed keys gives.
    std::vector<CdxEntry> expected(const TagModel &tag) const
    {
        std::vector<CdxEntry> all;
        for (size_t i = 0; i < records.size(); ++i)
            if (belongs(tag, records[i]))
                all.push_back({tag.key(records[i], std::uint32_t(i + 1)), std::uint32_t(i + 1)});
        const CdxKeyType type = tag.definition.keyType;
        // Equal keys are ordered by record number, which makes the order total: two runs of the
        // sort cannot differ.
        std::sort(all.begin(), all.end(), [type](const CdxEntry &a, const CdxEntry &b) {
            const int c = dbf::cdxCompareKeys(type, a.key, b.key);
            return c < 0 || (c == 0 && a.recno < b.recno);
        });
        // Has to follow the sort and precede the reversal: the first of equal keys stays, which is
        // then the one with the lowest record number. Records 2 and 5 with the same name leave the
        // entry of record 2.
        if (tag.definition.unique)
            all.erase(std::unique(all.begin(), all.end(),
                                  [type](const CdxEntry &a, const CdxEntry &b) {
                                      return dbf::cdxCompareKeys(type, a.key, b.key) == 0;
                                  }),
                      all.end());
        // The whole list is turned round, record numbers included: A/1, A/4, B/2 becomes B/2, A/4,
        // A/1.
        if (tag.definition.descending)
            std::reverse(all.begin(), all.end());
        return all;
    }

    // The input for building a tag, in record order, with equal keys kept even for a unique tag.
    // Sorting and dropping them is left to createTag, and comparing with expected() shows whether
    // it did so.
    std::vector<CdxEntry> entriesFor(const TagModel &tag) const
    {
        std::vector<CdxEntry> all;
        for (size_t i = 0; i < records.size(); ++i)
            if (belongs(tag, records[i]))
                all.push_back({tag.key(records[i], std::uint32_t(i + 1)), std::uint32_t(i + 1)});
        return all;
    }
};

// The draws come from the test's one generator, so adding or removing a draw here changes the
// whole course of every seed.
Record randomRecord(std::mt19937 &rng)
{
    Record r;
    r.name = kNames[int(rng() % kNames.size())];
    // About a third of the names get a number from 0 to 49, so that names like "Paul" and "Paul7"
    // occur, one the beginning of the other.
    if (rng() % 3 == 0)
        r.name += QString::number(rng() % 50);
    const int amountKind = int(rng() % 4);
    // A quarter of the amounts are exactly 0, the rest run from -100.0 to 100.0 in steps of 0.1.
    // The remainder is unsigned and must become an int before 1000 is taken off, or it would wrap
    // round instead of going negative.
    r.amount = amountKind == 0 ? 0.0 : (double(int(rng() % 2001) - 1000) / 10.0);
    // One record in ten keeps an invalid date, which brings the key for a missing date into the
    // tags.
    if (rng() % 10 != 0)
        r.date = QDate(1990, 1, 1).addDays(int(rng() % 12000));
    r.active = rng() % 2;
    return r;
}

// Where a seek must land in the logical order: the first entry that does
// not sort before value, found when it begins with value; seekLast takes
// the last such entry that begins with value.
std::optional<CdxEntry> expectedSeek(const std::vector<CdxEntry> &order, CdxKeyType type, bool descending,
                                     const QByteArray &value, bool last, bool *found)
{
    // In a descending tag the sign is turned, so below zero means "comes earlier in the tag" in
    // both directions and the loops need no second case.
    auto cmp = [&](const CdxEntry &e) {
        const int c = dbf::cdxComparePrefix(type, e.key, value);
        return descending ? -c : c;
    };
    *found = false;
    // Searches from the back for a match. If there is none, the code falls through to the loop
    // below, so a failed seekLast is expected to land on the same entry as a failed seek.
    if (last) {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (cmp(*it) == 0) {
                *found = true;
                return *it;
            }
        }
    }
    // With Abel, Paul, Zander in ascending order, "P" gives Paul as found, "N" gives Paul as not
    // found, and "Zz" runs past the end and gives no entry.
    for (const CdxEntry &e : order) {
        const int c = cmp(e);
        if (c >= 0) {
            *found = c == 0;
            return e;
        }
    }
    return std::nullopt;
}

class CdxModel : public ::testing::TestWithParam<unsigned> {};

// The seed decides every step and every probe, so a failing run can be repeated exactly. The model
// is changed along with the file, and verify compares the two.
TEST_P(CdxModel, TagsFollowRandomChanges)
{
    std::mt19937 rng(GetParam());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("model.cdx"));
    Model model;

    auto created = dbf::CdxFile::create(path);
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    std::unique_ptr<dbf::CdxFile> file = std::move(*created);
    // The tags start empty, so their trees first grow entry by entry and not from a sorted build.
    for (const TagModel &tag : model.tags)
        ASSERT_TRUE(file->createTag(tag.definition, {}).ok());
    // This second open stays as it is for the whole run, even while the first is closed and opened
    // again, so it has to notice changes made through another open.
    auto reader = dbf::CdxFile::open(path, true);
    ASSERT_TRUE(reader.ok());

    // Handles are fetched anew for each use because the file object behind them is replaced when
    // the file is reopened.
    auto handle = [&](dbf::CdxFile &f, const TagModel &tag) {
        auto h = f.tag(tag.definition.name, tag.definition.keyType);
        EXPECT_TRUE(h.ok()) << (h.ok() ? std::string() : h.error().message.toStdString());
        return *h;
    };
    // Tells the soundness check the key type by tag name; a name the model does not know gives no
    // type.
    auto typeOf = [&](const dbf::CdxTagInfo &info) -> std::optional<CdxKeyType> {
        for (const TagModel &tag : model.tags)
            if (tag.definition.name == info.name)
                return tag.definition.keyType;
        return std::nullopt;
    };

    // An ASSERT in here leaves just this lambda, which is why the step loop asks for fatal
    // failures itself. The probes draw from the same generator as the changes, so altering their
    // number also alters the steps that follow.
    auto verify = [&](dbf::CdxFile &f, const char *when) {
        SCOPED_TRACE(when);
        for (const TagModel &tag : model.tags) {
            SCOPED_TRACE(tag.definition.name.toStdString());
            dbf::CdxTag h = handle(f, tag);
            auto got = h.entries();
            ASSERT_TRUE(got.ok()) << got.error().message.toStdString();
            const std::vector<CdxEntry> want = model.expected(tag);
            ASSERT_EQ(got->size(), want.size());
            ASSERT_TRUE(*got == want);
            auto first = h.first();
            auto last = h.last();
            ASSERT_TRUE(first.ok() && last.ok());
            // On an empty tag both calls must succeed and give no entry; that is not an error.
            EXPECT_EQ(first->has_value(), !want.empty());
            if (!want.empty()) {
                EXPECT_EQ(**first, want.front());
                EXPECT_EQ(**last, want.back());
            }
            // Moves from a few entries, and seeks of keys, prefixes and strays.
            for (int probe = 0; probe < 4 && !want.empty(); ++probe) {
                const size_t i = rng() % want.size();
                auto next = h.next(want[i]);
                auto previous = h.previous(want[i]);
                ASSERT_TRUE(next.ok() && previous.ok());
                // Moving beyond either end must succeed too and give no entry.
                EXPECT_EQ(*next, i + 1 < want.size() ? std::optional<CdxEntry>(want[i + 1]) : std::nullopt);
                EXPECT_EQ(*previous, i > 0 ? std::optional<CdxEntry>(want[i - 1]) : std::nullopt);
            }
            for (int probe = 0; probe < 6; ++probe) {
                QByteArray value;
                // Probes 0 to 3 take a key that is in the tag, the odd ones cutting character keys
                // to a random length, down to nothing. The other two, and all six on an empty tag,
                // are values that may not be there.
                if (!want.empty() && probe < 4) {
                    value = want[rng() % want.size()].key;
                    if (tag.definition.keyType == CdxKeyType::Character && probe % 2)
                        value.truncate(int(rng() % (value.size() + 1)));
                } else if (tag.definition.keyType == CdxKeyType::Character) {
                    // The added 7 makes names that are seldom in the table, such as "Paul7"; cut
                    // to between 0 and 5 bytes, some become real prefixes again.
                    value = dbf::cdxCharacterKey(kNames[int(rng() % kNames.size())] + QStringLiteral("7"), 5)
                                .left(int(rng() % 6));
                } else {
                    // Runs from -150.0 to 150.0 while the records stay within 100, so some seeks
                    // fall before the first or behind the last entry. The date tag gets these as
                    // well: its keys have the same form, and the values lie far below the records'
                    // day numbers.
                    value = dbf::cdxNumericKey(double(int(rng() % 3001) - 1500) / 10.0);
                }
                for (bool lastMatch : {false, true}) {
                    bool found = false;
                    const auto expect = expectedSeek(want, tag.definition.keyType, tag.definition.descending,
                                                     value, lastMatch, &found);
                    auto result = lastMatch ? h.seekLast(value) : h.seek(value);
                    ASSERT_TRUE(result.ok());
                    EXPECT_EQ(result->found, found) << value.toHex().toStdString() << " last " << lastMatch;
                    EXPECT_EQ(result->entry, expect) << value.toHex().toStdString() << " last " << lastMatch;
                }
            }
        }
    };

    // Brings the tags from one state of a record to the next. The caller must have put the new
    // state into the model already, since the search for a successor below reads it.
    auto applyChange = [&](std::uint32_t recno, const Record &before, const Record &after) {
        for (const TagModel &tag : model.tags) {
            dbf::CdxTag h = handle(*file, tag);
            const bool wasIn = model.belongs(tag, before);
            const bool isIn = model.belongs(tag, after);
            const QByteArray oldKey = tag.key(before, recno);
            const QByteArray newKey = tag.key(after, recno);
            // A record that stays in with the same key is not removed. In a unique tag the entry
            // may belong to another record with the same key; the removal must report success then
            // too.
            if (wasIn && (!isIn || oldKey != newKey)) {
                ASSERT_TRUE(h.remove(oldKey, recno).ok());
                if (tag.definition.unique) {
                    // Another record with the old key takes the freed place.
                    for (size_t i = 0; i < model.records.size(); ++i) {
                        // The search goes up from record 1 and stops at the first match, so the
                        // lowest record number gets the place, just as in expected(). The changed
                        // record itself has given up the key and is skipped.
                        if (i + 1 == recno || !model.belongs(tag, model.records[i]))
                            continue;
                        if (tag.key(model.records[i], std::uint32_t(i + 1)) == oldKey) {
                            ASSERT_TRUE(h.insert(oldKey, std::uint32_t(i + 1)).ok());
                            break;
                        }
                    }
                }
            }
            if (isIn) {
                // Runs even when nothing changed for this tag, so inserting an entry that is
                // already there must succeed without doubling it. In a unique tag the lower record
                // number has to win, whichever came first.
                ASSERT_TRUE(h.insert(newKey, recno).ok());
            }
        }
    };

    auto rebuild = [&] {
        // The tags exist already, so createTag has to replace the old content and not add to it.
        for (const TagModel &tag : model.tags)
            ASSERT_TRUE(file->createTag(tag.definition, model.entriesFor(tag)).ok());
    };

    for (int step = 0; step < 600; ++step) {
        const int op = int(rng() % 100);
        // Of 100 draws about 55 append, 33 change a record, 10 pack and 2 empty the table. An
        // empty table is always appended to, since the change below takes a remainder by the
        // number of records.
        if (op < 55 || model.records.empty()) {
            const Record r = randomRecord(rng);
            model.records.push_back(r);
            const auto recno = std::uint32_t(model.records.size());
            if (step % 2) {
                for (const TagModel &tag : model.tags)
                    if (model.belongs(tag, r)) {
                        ASSERT_TRUE(handle(*file, tag).insert(tag.key(r, recno), recno).ok());
                    }
            } else {
                // A new record's keys all at once, as a data server puts them in.
                std::vector<dbf::CdxTag> handles;
                std::vector<QByteArray> keys;
                // The entries in coming point at elements of this vector, so it must not move them
                // while growing. There is at most one handle per tag, so the reserved room is
                // enough.
                handles.reserve(model.tags.size());
                keys.reserve(model.tags.size());
                std::vector<dbf::CdxTag::Coming> coming;
                for (const TagModel &tag : model.tags) {
                    if (!model.belongs(tag, r))
                        continue;
                    handles.push_back(handle(*file, tag));
                    keys.push_back(tag.key(r, recno));
                    coming.push_back({&handles.back(), QByteArrayView(keys.back()), recno});
                }
                auto st = dbf::CdxTag::insertAll(coming);
                ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
            }
        } else if (op < 88) {
            const auto recno = std::uint32_t(rng() % model.records.size() + 1);
            const Record before = model.records[recno - 1];
            Record after = before;
            // One field changes, so some tags see a new key and others do not. The value drawn may
            // equal the old one, and then no entry has to be removed.
            switch (rng() % 4) {
            case 0: after.name = randomRecord(rng).name; break;
            case 1: after.amount = randomRecord(rng).amount; break;
            case 2: after.date = randomRecord(rng).date; break;
            default: after.active = !after.active; break;
            }
            // Must come before applyChange, which looks through the model for records that still
            // have the old key.
            model.records[recno - 1] = after;
            applyChange(recno, before, after);
        } else if (op < 98) {
            // Pack: some records go, the rest are numbered anew; tags are rebuilt.
            std::vector<Record> kept;
            for (const Record &r : model.records)
                if (rng() % 4)
                    kept.push_back(r);
            model.records = kept;
            rebuild();
        } else {
            model.records.clear();
            rebuild();
        }
        // Catches an ASSERT that failed inside one of the lambdas; without it the run would go on
        // with file and model out of step.
        if (HasFatalFailure())
            return;
        if (step % 5 == 0)
            verify(*file, "after a step");
        if (step % 20 == 0)
            verify(**reader, "seen by a second open");
        // Steps 39, 79 and so on up to 599. The first open is given up before the file is opened
        // again, so what is compared comes from the file and not from anything the old object held
        // in memory.
        if (step % 40 == 39) {
            file.reset();
            auto reopened = dbf::CdxFile::open(path);
            ASSERT_TRUE(reopened.ok());
            file = std::move(*reopened);
            verify(*file, "after reopening");
            cdxtest::expectSound(path, typeOf);
        }
        if (HasFatalFailure())
            return;
    }
    verify(*file, "at the end");
    cdxtest::expectSound(path, typeOf);
}

// Each seed is a test of its own with its own file, so one that fails does not stop the others.
INSTANTIATE_TEST_SUITE_P(Seeds, CdxModel, ::testing::Values(1u, 2u, 3u, 20261217u));

// Keys put in together go to tags of one file, each tag once: a second
// entry for a tag, whose path the first one changes, or a tag of another
// file is refused before anything is written.
TEST(CdxModelInsertAll, RefusesATagTwiceAndTagsOfTwoFiles)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    std::vector<std::unique_ptr<dbf::CdxFile>> files;
    for (const char *name : {"one.cdx", "two.cdx"}) {
        auto created = dbf::CdxFile::create(temp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(created.ok());
        dbf::CdxTagDefinition d;
        d.name = QStringLiteral("NAME");
        d.keyExpression = QStringLiteral("NAME");
        d.keyLength = 8;
        ASSERT_TRUE((*created)->createTag(d, {}).ok());
        files.push_back(std::move(*created));
    }
    auto one = files[0]->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    // A second handle to the same tag, so that comparing the addresses of the handles would not be
    // enough to notice the repetition.
    auto again = files[0]->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    auto two = files[1]->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    ASSERT_TRUE(one.ok() && again.ok() && two.ok());
    const QByteArray a = dbf::cdxCharacterKey(QStringLiteral("Abel"), 8);
    const QByteArray b = dbf::cdxCharacterKey(QStringLiteral("Bauer"), 8);
    // Both lists begin with an entry that would be fine by itself; the fault shows only at the
    // second. The whole list must therefore be checked before the first key goes in.
    for (const std::vector<dbf::CdxTag::Coming> &refused :
         {std::vector<dbf::CdxTag::Coming>{{&*one, a, 1}, {&*again, b, 2}},
          std::vector<dbf::CdxTag::Coming>{{&*one, a, 1}, {&*two, b, 1}}}) {
        auto st = dbf::CdxTag::insertAll(refused);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().kind, dbf::CdxError::Kind::Invalid);
        // Still being empty shows that the first, valid entry was not written either.
        auto entries = one->entries();
        ASSERT_TRUE(entries.ok());
        EXPECT_TRUE(entries->empty());
    }
}

} // namespace
