/*
 * Checks how index lists become the tags to create, when a stored index counts as different, and
 * how ticks of a build turn into a percentage. The lists and stored indexes are made up in memory,
 * and the table path is only a name. CREATEINDEX is not handed a service, so the ticking one has
 * to be installed before the call.
 */
#include "maintenance/dbcheck/indexcheck.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

namespace {

// Both flags are fixed to true. The first test shows that such a row gives a tag that is neither
// unique nor descending.
data::IndexTagEntry row(const char *name, const char *key)
{
    return data::IndexTagEntry{QString::fromLatin1(name), true, true, QString::fromLatin1(key), QString()};
}

// An index list with two entries whose tags overlap, as the commissions table has.
QList<data::IndexListEntry> overlappingList()
{
    // _ID and PRKOM stand in both entries with different keys, FACH only in the first.
    return {
        data::IndexListEntry{QStringLiteral("PruefKommission"), QString(),
                             {row("_ID", "_ID"), row("PRKOM", "PRKOM"), row("FACH", "FACH")}},
        data::IndexListEntry{QStringLiteral("PruefKommission2"), QString(),
                             {row("_ID", "STR(_ID)"), row("PRKOM", "PRKOM+FACH")}},
    };
}

TEST(IndexCheck, OverlappingEntriesGiveEachTagOnceWithTheLaterDefinition)
{
    // Five rows with two repeated names leave three tags. A repeated name keeps its first position
    // but takes the later key, so _ID stays at 0 with STR(_ID).
    const QList<dbf::TagSpec> tags = dbcheck::tagsToCreate(overlappingList());
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0], (dbf::TagSpec{QStringLiteral("_ID"), QStringLiteral("STR(_ID)"), QString(), false, false}));
    EXPECT_EQ(tags[1].key, QStringLiteral("PRKOM+FACH"));
    EXPECT_EQ(tags[2].name, QStringLiteral("FACH"));
}

TEST(IndexCheck, OnlyTheFirstEntryIsCompared)
{
    dbcheck::StoredIndex stored;
    stored.state = dbcheck::StoredIndex::State::Read;
    // The lower-case _id must still match, and its key is that of the first entry, not STR(_ID).
    stored.tags = {dbf::TagSpec{QStringLiteral("_id"), QStringLiteral("_id"), {}, false, false},
                   dbf::TagSpec{QStringLiteral("PRKOM"), QStringLiteral("PRKOM"), {}, false, false},
                   dbf::TagSpec{QStringLiteral("FACH"), QStringLiteral("FACH"), {}, false, false}};
    EXPECT_FALSE(dbcheck::ordersDiffer(overlappingList(), stored));
    stored.state = dbcheck::StoredIndex::State::Unreadable;
    EXPECT_TRUE(dbcheck::ordersDiffer(overlappingList(), stored));
    stored.state = dbcheck::StoredIndex::State::Missing;
    EXPECT_TRUE(dbcheck::ordersDiffer(overlappingList(), stored));
    // With no index list there is nothing to differ from, even when the stored index is missing.
    EXPECT_FALSE(dbcheck::ordersDiffer({}, stored));
}

// A service that only ticks as a build of the given size would.
class TickingService : public dbcheck::IndexService {
public:
    TickingService() { dbcheck::installIndexService(this); }
    ~TickingService() override { dbcheck::installIndexService(nullptr); }
    QString indexFileFor(const QString &tablePath) const override { return tablePath + QStringLiteral(".idx"); }
    dbcheck::StoredIndex readTags(const QString &) override { return {}; }
    dbf::Status build(const QString &, const QList<dbf::TagSpec> &, const std::function<void()> &tick) override
    {
        for (int i = 0; i < ticks; ++i)
            if (tick)
                tick();
        return {};
    }
    int ticks = 0;
};

TEST(IndexCheck, ProgressCountsHundredthsOfTheTagRecordPairs)
{
    RecordingUserInterface ui;
    TickingService service;
    // 11 tags times 5000 records are 55000 pairs. A tick stands for 100 of them, so 55 ticks are
    // 5500 pairs, or 10 percent.
    const QList<dbf::TagSpec> eleven(11, dbf::TagSpec{QStringLiteral("T"), QStringLiteral("A"), {}, false, false});
    service.ticks = 55;
    EXPECT_FALSE(dbcheck::CREATEINDEX(QStringLiteral("/x/t.dbf"), eleven, 5000, true).failed());
    EXPECT_EQ(ui.lastPercent, 10);

    // Without a window nothing is shown, and an empty table divides by nothing.
    ui.lastPercent = -1;
    EXPECT_FALSE(dbcheck::CREATEINDEX(QStringLiteral("/x/t.dbf"), eleven, 5000, false).failed());
    service.ticks = 0;
    EXPECT_FALSE(dbcheck::CREATEINDEX(QStringLiteral("/x/t.dbf"), eleven, 0, true).failed());
    // Covers both calls above: 55 ticks without a window and no ticks for the empty table each
    // leave the -1 untouched.
    EXPECT_EQ(ui.lastPercent, -1);
}

} // namespace
