// Tags of a compound index: creation, replacement, removal, information,
// insertion and removal of keys, moves and seeks, and shared use by two
// opens of one file.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxfile.h"
#include "platform/dbf/filelock.h"

#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace {

using dbf::CdxEntry;
using dbf::CdxKeyType;

// Builds a tag definition in which the name also serves as the key expression, so tests that look
// at expressions must pass a name that reads as one. The defaults give an ascending, non-unique
// character tag without a FOR condition.
dbf::CdxTagDefinition definition(const QString &name, int length, CdxKeyType type = CdxKeyType::Character,
                                 bool unique = false, bool descending = false, const QString &forText = {})
{
    dbf::CdxTagDefinition d;
    d.name = name;
    d.keyExpression = name;
    d.forExpression = forText;
    d.keyLength = length;
    d.keyType = type;
    d.unique = unique;
    d.descending = descending;
    return d;
}

// The default length of 10 matches the key length most tests give their tags. A key must be
// exactly as long as its tag's keyLength, otherwise createTag and insert refuse it.
QByteArray key(const char *text, int length = 10) { return dbf::cdxCharacterKey(QString::fromUtf8(text), length); }

// Gives each test an index file of its own in a fresh temporary directory and puts that file
// through expectSound once the test is over, whatever the test itself looked at.
class CdxFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use
        // mFile without checking it for null.
        ASSERT_TRUE(mTemp.isValid());
        mPath = mTemp.filePath(QStringLiteral("test.cdx"));
        auto created = dbf::CdxFile::create(mPath);
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        mFile = std::move(*created);
    }
    void TearDown() override
    {
        // Closes the fixture's open first, so the check that follows depends on what has reached
        // the file and not on pages still held by mFile.
        mFile.reset();
        cdxtest::expectSound(mPath);
    }

    // Returns the record numbers in the order the tag delivers its entries, which makes both
    // sorting and direction visible. It uses EXPECT because ASSERT cannot return from a function
    // with a result; after a failure the vector is empty.
    std::vector<std::uint32_t> recnos(dbf::CdxTag &tag)
    {
        std::vector<std::uint32_t> out;
        auto entries = tag.entries();
        EXPECT_TRUE(entries.ok());
        if (entries.ok())
            for (const CdxEntry &e : *entries)
                out.push_back(e.recno);
        return out;
    }

    // Members are destroyed in reverse order, so the directory must stay declared before mFile:
    // the file is then closed before its directory is removed.
    QTemporaryDir mTemp;
    QString mPath;
    std::unique_ptr<dbf::CdxFile> mFile;
};

TEST_F(CdxFileTest, NewFileHasNoTags)
{
    auto tags = mFile->tags();
    ASSERT_TRUE(tags.ok());
    EXPECT_TRUE(tags->isEmpty());
    // A missing tag is no error for findTag, which succeeds with an empty optional. The call to
    // tag() below needs a tag to work on and reports the same absence as Invalid.
    auto missing = mFile->findTag(QStringLiteral("NAME"));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
    auto tag = mFile->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    ASSERT_FALSE(tag.ok());
    EXPECT_EQ(tag.error().kind, dbf::CdxError::Kind::Invalid);
}

TEST_F(CdxFileTest, TagInformationIsStoredAndFoundInAnyCase)
{
    // The entries are handed over in ascending key order, 7a for record 2 and 7b for record 1,
    // although the tag is descending. The record numbers run against the keys so that the final
    // check can tell the two directions apart.
    ASSERT_TRUE(mFile->createTag(definition("KLASSE", 20, CdxKeyType::Character, true, true, "!EMPTY(KLASSE)"),
                                 {{key("7a", 20), 2}, {key("7b", 20), 1}})
                    .ok());
    ASSERT_TRUE(mFile->createTag(definition("Zuname", 10), {}).ok());
    // Closing before the reopen forces the checks below to work from stored data. The new open
    // goes back into mFile, so TearDown closes that one too.
    mFile.reset();
    auto reopened = dbf::CdxFile::open(mPath);
    ASSERT_TRUE(reopened.ok());
    mFile = std::move(*reopened);

    auto tags = mFile->tags();
    ASSERT_TRUE(tags.ok());
    ASSERT_EQ(tags->size(), 2);
    EXPECT_EQ(tags->at(0).name, QStringLiteral("KLASSE"));
    // The name was given as Zuname: tag names are stored in upper case, and lookups ignore case.
    EXPECT_EQ(tags->at(1).name, QStringLiteral("ZUNAME"));
    auto info = mFile->findTag(QStringLiteral("klasse"));
    ASSERT_TRUE(info.ok() && info->has_value());
    EXPECT_EQ((*info)->keyExpression, QStringLiteral("KLASSE"));
    EXPECT_EQ((*info)->forExpression, QStringLiteral("!EMPTY(KLASSE)"));
    EXPECT_TRUE((*info)->unique);
    EXPECT_TRUE((*info)->descending);
    EXPECT_EQ((*info)->keyLength, 20);
    auto tag = mFile->tag(QStringLiteral("Klasse"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    // Descending order puts 7b (record 1) before 7a (record 2), hence 1, 2. An ascending tag would
    // give 2, 1.
    EXPECT_EQ(recnos(*tag), (std::vector<std::uint32_t>{1, 2})); // descending
}

TEST_F(CdxFileTest, CreatingATagUnderAnExistingNameReplacesIt)
{
    // The keys come in as b, a: createTag does not need its entries sorted.
    ASSERT_TRUE(mFile->createTag(definition("NAME", 10), {{key("b"), 1}, {key("a"), 2}}).ok());
    auto old = mFile->tag(QStringLiteral("NAME"), CdxKeyType::Character);
    ASSERT_TRUE(old.ok());
    // The lower-case name still matches NAME. Both entries have the key x, and since the new tag
    // is unique only the lower record number, 2, stays.
    ASSERT_TRUE(mFile->createTag(definition("name", 4, CdxKeyType::Character, true), {{key("x", 4), 3}, {key("x", 4), 2}})
                    .ok());
    auto tags = mFile->tags();
    ASSERT_TRUE(tags.ok());
    ASSERT_EQ(tags->size(), 1);
    EXPECT_EQ(tags->at(0).keyLength, 4);
    EXPECT_TRUE(tags->at(0).unique);
    // A handle taken before finds the new tag.
    EXPECT_EQ(recnos(*old), (std::vector<std::uint32_t>{2}));
    // The replaced tag's pages went to the free list, so its head is no longer 0.
    EXPECT_NE(mFile->freeListHead(), 0u);
}

TEST_F(CdxFileTest, DeletedTagIsGoneAndItsPagesAreReused)
{
    // 7919 and 1000 have no common factor, so the 500 keys are all different and arrive unsorted:
    // 1 gives 919, 2 gives 838.
    std::vector<CdxEntry> entries;
    for (std::uint32_t i = 1; i <= 500; ++i)
        entries.push_back({key(QByteArray::number(i * 7919 % 1000).constData()), i});
    ASSERT_TRUE(mFile->createTag(definition("A", 10), entries).ok());
    ASSERT_TRUE(mFile->deleteTag(QStringLiteral("a")).ok());
    // The second removal must fail because the name is already gone; spelling it in the other case
    // shows that the first call matched without regard to case.
    EXPECT_FALSE(mFile->deleteTag(QStringLiteral("A")).ok());
    // Measured after the removal and before B is built. B gets the same entries and key length as
    // A, so it needs no more key pages than A has given back.
    const qint64 size = QFileInfo(mPath).size();
    ASSERT_TRUE(mFile->createTag(definition("B", 10), entries).ok());
    // Only the new tag's header goes to the end of the file.
    EXPECT_EQ(QFileInfo(mPath).size(), size + 1024);
    auto tags = mFile->tags();
    ASSERT_TRUE(tags.ok());
    ASSERT_EQ(tags->size(), 1);
    EXPECT_EQ(tags->at(0).name, QStringLiteral("B"));
}

// One refused call to createTag; the text in what names the case in failure messages.
struct BadDefinition {
    const char *what;
    dbf::CdxTagDefinition definition;
    std::vector<CdxEntry> entries;
};

TEST_F(CdxFileTest, BadDefinitionsAreRefused)
{
    // Each case breaks one rule and leaves the rest valid, so a refusal can be put down to that
    // rule. ELEVENCHARS has 11 characters, one more than a tag name may have. Only the case about
    // the key's own length needs an entry.
    const std::vector<BadDefinition> cases{
        {"empty name", definition("", 10), {}},
        {"name too long", definition("ELEVENCHARS", 10), {}},
        {"name starts with a digit", definition("1A", 10), {}},
        {"umlaut in name", definition(QStringLiteral("KÄSE"), 10), {}},
        {"key length 0", definition("A", 0), {}},
        {"key length 241", definition("A", 241), {}},
        {"key of other length", definition("A", 10), {{key("x", 9), 1}}},
        {"expression too long", [] {
             // The helper can't set a key expression apart from the name, so this case builds its
             // definition by hand: two expressions of 300 characters, 600 together, under a valid
             // name.
             auto d = definition("A", 10);
             d.keyExpression = QString(300, QLatin1Char('X'));
             d.forExpression = QString(300, QLatin1Char('Y'));
             return d;
         }(), {}},
    };
    for (const BadDefinition &c : cases) {
        const dbf::CdxStatus st = mFile->createTag(c.definition, c.entries);
        ASSERT_FALSE(st.ok()) << c.what;
        EXPECT_EQ(st.error().kind, dbf::CdxError::Kind::Invalid) << c.what;
    }
    // A refused definition must not leave a tag behind, not even a partly written one.
    auto tags = mFile->tags();
    ASSERT_TRUE(tags.ok());
    EXPECT_TRUE(tags->isEmpty());
}

TEST_F(CdxFileTest, UniqueTagKeepsTheLowestRecordNumber)
{
    ASSERT_TRUE(mFile->createTag(definition("U", 10, CdxKeyType::Character, true), {}).ok());
    auto tag = mFile->tag(QStringLiteral("U"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    // Record 5 goes in first, 3 takes its place as the lower number, and 7 is not kept. All three
    // calls succeed: a duplicate key in a unique tag is not an error for the caller.
    for (std::uint32_t r : {5u, 3u, 7u})
        ASSERT_TRUE(tag->insert(key("same"), r).ok());
    EXPECT_EQ(recnos(*tag), (std::vector<std::uint32_t>{3}));
    EXPECT_FALSE(tag->insert(key("short", 5), 1).ok());
}

TEST_F(CdxFileTest, DeepTreeGrowsAndShrinksBackToOneLeaf)
{
    // Keys of 120 bytes leave room for few of them in an index page, so 1500 entries are enough to
    // build several levels.
    ASSERT_TRUE(mFile->createTag(definition("LONG", 120), {}).ok());
    auto tag = mFile->tag(QStringLiteral("LONG"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    // The fixed seed gives the same random numbers on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<CdxEntry> entries;
    // The number in the key takes at most 400 values, so 1500 entries must include many equal
    // keys. Inserting and removing then have to tell entries apart by record number as well.
    for (std::uint32_t i = 1; i <= 1500; ++i)
        entries.push_back({dbf::cdxCharacterKey(QStringLiteral("K%1-%2").arg(rng() % 400).arg(QString(60, u'x')), 120), i});
    std::shuffle(entries.begin(), entries.end(), rng);
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(tag->insert(entries[i].key, entries[i].recno).ok());
        // Checks the file after 500, 1000 and 1500 inserts while mFile is still open, so each
        // change must have reached the file by then.
        if (i % 500 == 499)
            cdxtest::expectSound(mPath);
    }
    auto all = tag->entries();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), entries.size());
    // Entries are ordered by key and, among equal keys, by ascending record number.
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end(), [](const CdxEntry &a, const CdxEntry &b) {
        const int c = dbf::cdxCompareKeys(CdxKeyType::Character, a.key, b.key);
        return c < 0 || (c == 0 && a.recno < b.recno);
    }));
    const qint64 grown = QFileInfo(mPath).size();
    // Removing in a new random order empties pages all over the tree instead of from one end.
    std::shuffle(entries.begin(), entries.end(), rng);
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(tag->remove(entries[i].key, entries[i].recno).ok());
        // Stops after 251, 751 and 1251 removals, when the tree is partly emptied; the fully
        // emptied state is checked below through entries().
        if (i % 500 == 250)
            cdxtest::expectSound(mPath);
    }
    all = tag->entries();
    ASSERT_TRUE(all.ok());
    EXPECT_TRUE(all->empty());
    // Removing what is not there changes nothing; the freed pages serve the next growth.
    ASSERT_TRUE(tag->remove(entries[0].key, entries[0].recno).ok());
    for (const CdxEntry &e : entries)
        ASSERT_TRUE(tag->insert(e.key, e.recno).ok());
    // The entries go back in another order than at first, so pages split at other places and the
    // size need not be the same. A tenth more is allowed; a file that did not reuse its freed
    // pages would grow well past that.
    EXPECT_LE(QFileInfo(mPath).size(), grown + grown / 10);
}

TEST_F(CdxFileTest, EmptyTagHasNothingToFind)
{
    ASSERT_TRUE(mFile->createTag(definition("E", 10), {}).ok());
    auto tag = mFile->tag(QStringLiteral("E"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    auto first = tag->first();
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->has_value());
    // Seeking in an empty tag succeeds: it reports not found and has no entry to stop at, just as
    // first() does.
    auto seek = tag->seek("A");
    ASSERT_TRUE(seek.ok());
    EXPECT_FALSE(seek->found);
    EXPECT_FALSE(seek->entry.has_value());
}

// One seek and its expected result. The value 0 can stand for no entry because the record numbers
// in this test start at 1.
struct SeekCase {
    const char *value;
    bool descending;
    bool last;
    bool found;
    int recno; // 0: past the end
};

TEST_F(CdxFileTest, SeeksExactSoftAndLast)
{
    // Keys: Abel(1) Bäcker(2) Becker(3) Becker(4) Müller(5) Özdemir(6) Paul(7)
    const std::vector<CdxEntry> entries{{key("Abel"), 1},   {key("Bäcker"), 2},  {key("Becker"), 3}, {key("Becker"), 4},
                                        {key("Müller"), 5}, {key("Özdemir"), 6}, {key("Paul"), 7}};
    ASSERT_TRUE(mFile->createTag(definition("UP", 10), entries).ok());
    // The same entries in the other direction read 7, 6, 5, 4, 3, 2, 1, so the two Becker entries
    // come as 4, then 3.
    ASSERT_TRUE(mFile->createTag(definition("DOWN", 10, CdxKeyType::Character, false, true), entries).ok());
    // A shorter value matches as a prefix: Be finds record 3, and the empty value matches the
    // first entry. A miss stops at the next entry in the tag's direction: Bu gives Müller (5)
    // going up and Becker (4) going down, also with seekLast. Ö sorts after O and before P, so O
    // and Oz both miss and stop at Özdemir (6), while Z runs past the end.
    const std::vector<SeekCase> cases{
        {"Becker", false, false, true, 3},  {"Becker", false, true, true, 4},  {"Be", false, false, true, 3},
        {"B", false, true, true, 4},        {"Bu", false, false, false, 5},    {"O", false, false, false, 6},
        {"Oz", false, false, false, 6},     {"Ö", false, false, true, 6},      {"Z", false, false, false, 0},
        {"", false, false, true, 1},        {"Becker", true, false, true, 4},  {"Becker", true, true, true, 3},
        {"Bu", true, false, false, 4},      {"A", true, false, true, 1},       {"0", true, false, false, 0},
        {"Zz", true, false, false, 7},      {"Bu", true, true, false, 4},      {"Bu", false, true, false, 5},
    };
    for (const SeekCase &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.descending ? " down" : " up") + (c.last ? " last" : ""));
        auto tag = mFile->tag(c.descending ? QStringLiteral("DOWN") : QStringLiteral("UP"), CdxKeyType::Character);
        ASSERT_TRUE(tag.ok());
        // The value is built at its own length and not at the tag's 10, which lets it match as a
        // prefix. The length is counted on the QString, because Ö is one character there but two
        // bytes in UTF-8.
        const QByteArray value = dbf::cdxCharacterKey(QString::fromUtf8(c.value), int(QString::fromUtf8(c.value).size()));
        auto result = c.last ? tag->seekLast(value) : tag->seek(value);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->found, c.found);
        EXPECT_EQ(result->entry ? int(result->entry->recno) : 0, c.recno);
    }
}

TEST_F(CdxFileTest, ASecondOpenSeesChangesOnItsNextMove)
{
    ASSERT_TRUE(mFile->createTag(definition("N", 10), {{key("a"), 1}, {key("c"), 3}}).ok());
    auto other = dbf::CdxFile::open(mPath);
    ASSERT_TRUE(other.ok());
    auto otherTag = (*other)->tag(QStringLiteral("N"), CdxKeyType::Character);
    ASSERT_TRUE(otherTag.ok());
    auto at = otherTag->first();
    ASSERT_TRUE(at.ok() && at->has_value());
    EXPECT_EQ((*at)->recno, 1u);

    auto tag = mFile->tag(QStringLiteral("N"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    ASSERT_TRUE(tag->insert(key("b"), 2).ok());
    // next() is given the entry to go on from. It starts at a (1), read before the insert, and
    // must still find b (2), which the other open has added since.
    auto next = otherTag->next(**at);
    ASSERT_TRUE(next.ok() && next->has_value());
    EXPECT_EQ((*next)->recno, 2u);

    // The other open replaces the tag; the first open's handle follows.
    ASSERT_TRUE((*other)->createTag(definition("N", 10, CdxKeyType::Character, false, true), {{key("z"), 9}}).ok());
    EXPECT_EQ(recnos(*tag), (std::vector<std::uint32_t>{9}));
    // The old tag was ascending, so this shows that the handle took over the new definition and
    // not just the new keys. It is read after recnos() has made the handle go to the file.
    EXPECT_TRUE(tag->info().descending);
}

TEST_F(CdxFileTest, ManyChangesUnderOneLockHoldAreAllOnFileAtItsRelease)
{
    // Long keys: the tree splits, grows a level, frees pages and takes them
    // again, all within one hold of the lock.
    std::mt19937 rng(11);
    // Yields at most 700 different keys. The number is padded to four digits, so keys sort in
    // numeric order.
    auto longKey = [](std::uint32_t n) {
        return dbf::cdxCharacterKey(QStringLiteral("K%1-%2").arg(n % 700, 4, 10, QLatin1Char('0')).arg(QString(50, u'y')),
                                    100);
    };
    std::vector<CdxEntry> expected;
    // Multiples of 7 modulo 700 give 100 different keys, each used four times: records 1, 101, 201
    // and 301 all get number 0007.
    for (std::uint32_t i = 1; i <= 400; ++i)
        expected.push_back({longKey(i * 7), i});
    ASSERT_TRUE(mFile->createTag(definition("LONG", 100), expected).ok());
    auto other = dbf::CdxFile::open(mPath);
    ASSERT_TRUE(other.ok());
    auto otherTag = (*other)->tag(QStringLiteral("LONG"), CdxKeyType::Character);
    ASSERT_TRUE(otherTag.ok());
    ASSERT_EQ(otherTag->entries()->size(), expected.size()); // its pages are cached now

    auto tag = mFile->tag(QStringLiteral("LONG"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    {
        // The lock lasts until held goes out of scope at the end of this block; the checks through
        // the other opens must come after that.
        auto held = mFile->lock(true);
        ASSERT_TRUE(held.ok());
        std::shuffle(expected.begin(), expected.end(), rng);
        // Takes out 300 of the 400 entries in random order. The same 300 are then erased from
        // expected, which has to stay in step with the tag.
        for (size_t i = 0; i < 300; ++i)
            ASSERT_TRUE(tag->remove(expected[i].key, expected[i].recno).ok());
        expected.erase(expected.begin(), expected.begin() + 300);
        // Adds 1000 entries to the 100 left, so the tag ends with 1100. The new record numbers
        // start above the old ones and no pair of key and record occurs twice.
        for (std::uint32_t i = 401; i <= 1400; ++i) {
            expected.push_back({longKey(rng()), i});
            ASSERT_TRUE(tag->insert(expected.back().key, i).ok());
        }
        // The holder reads its own changes.
        auto mine = tag->entries();
        ASSERT_TRUE(mine.ok());
        EXPECT_EQ(mine->size(), expected.size());
    }
    // expected has been shuffled and appended to, while entries() delivers by key and then record
    // number. Without this sort the element-by-element comparisons below would fail.
    std::sort(expected.begin(), expected.end(), [](const CdxEntry &a, const CdxEntry &b) {
        const int c = dbf::cdxCompareKeys(CdxKeyType::Character, a.key, b.key);
        return c < 0 || (c == 0 && a.recno < b.recno);
    });
    // The other open drops its cached pages and reads the file; a new open
    // reads nothing but the file.
    auto seen = otherTag->entries();
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(*seen, expected);
    auto fresh = dbf::CdxFile::open(mPath);
    ASSERT_TRUE(fresh.ok());
    auto freshTag = (*fresh)->tag(QStringLiteral("LONG"), CdxKeyType::Character);
    ASSERT_TRUE(freshTag.ok());
    auto read = freshTag->entries();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, expected);
    EXPECT_EQ((*fresh)->changeCounter() % 2, 0u);
}

TEST_F(CdxFileTest, ReadOnlyOpenRefusesWrites)
{
    // The tag is created through the writing open, since the read-only one could not do it.
    ASSERT_TRUE(mFile->createTag(definition("N", 10), {}).ok());
    auto reader = dbf::CdxFile::open(mPath, true);
    ASSERT_TRUE(reader.ok());
    // Getting a tag handle works on a read-only open; only the changes tried below are refused.
    auto tag = (*reader)->tag(QStringLiteral("N"), CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    EXPECT_FALSE(tag->insert(key("a"), 1).ok());
    EXPECT_FALSE((*reader)->createTag(definition("M", 10), {}).ok());
}

TEST_F(CdxFileTest, HeldIndexLockMakesOthersWaitThenFail)
{
    ASSERT_TRUE(mFile->createTag(definition("N", 10), {}).ok());
    auto other = dbf::CdxFile::open(mPath);
    ASSERT_TRUE(other.ok());
    // The timeout is not tied to one open file, so the old value is kept and put back for the
    // tests that follow.
    const int before = dbf::filelock::timeoutMs();
    // A short wait is enough, as the lock is held by this same thread and cannot be released while
    // the other open waits.
    dbf::filelock::setTimeoutMs(50);
    {
        auto held = mFile->lock(true);
        ASSERT_TRUE(held.ok());
        // Even listing the tags needs the index lock, so a mere reader also fails with Locked once
        // the timeout has passed.
        auto tags = (*other)->tags();
        ASSERT_FALSE(tags.ok());
        EXPECT_EQ(tags.error().kind, dbf::CdxError::Kind::Locked);
        // The holder itself goes on under its lock.
        auto tag = mFile->tag(QStringLiteral("N"), CdxKeyType::Character);
        ASSERT_TRUE(tag.ok());
        EXPECT_TRUE(tag->insert(key("a"), 1).ok());
    }
    dbf::filelock::setTimeoutMs(before);
    // The block above has ended and released the lock, so the same call on the same open now
    // succeeds: the earlier failure left it usable.
    auto tags = (*other)->tags();
    EXPECT_TRUE(tags.ok());
}

TEST_F(CdxFileTest, MissingFileIsAnIoError)
{
    auto missing = dbf::CdxFile::open(mTemp.filePath(QStringLiteral("none.cdx")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, dbf::CdxError::Kind::Io);
    // The error also carries the system's own code, so callers can tell a file that does not exist
    // from other I/O failures.
    EXPECT_EQ(missing.error().osCode, ENOENT);
}

} // namespace
