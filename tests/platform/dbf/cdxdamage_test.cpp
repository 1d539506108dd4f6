// Damaged compound indexes: every kind of damage gives a clear "damaged"
// error naming the file; nothing crashes, hangs or reads outside the file.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxfile.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using dbf::CdxKeyType;

// Each byte goes through quint8 because plain char may be signed: 0x80 and above would otherwise
// be extended with one bits and spoil the bytes beside it. The top byte is widened to 32 unsigned
// bits before its shift, so it can not run into an int's sign bit.
std::uint32_t le32(const QByteArray &d, qsizetype at)
{
    return quint8(d[at]) | quint8(d[at + 1]) << 8 | quint8(d[at + 2]) << 16 | std::uint32_t(quint8(d[at + 3])) << 24;
}
void putLe32(QByteArray &d, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Child pointers in interior pages are stored high byte first, unlike the root, sibling and free
// list pointers that putLe32 writes. Mixing the two up would still damage the file, but not in the
// way the case names.
void putBe32(QByteArray &d, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}

// A file with one two-level tag "T" (key length 60) and some free pages.
struct Sample {
    // The offsets below are byte positions in this image, so a damage can reach a page without
    // decoding the file again.
    QByteArray bytes;
    std::uint32_t tagHeader = 0;
    std::uint32_t root = 0;
    std::uint32_t firstChild = 0;
    std::uint32_t secondChild = 0;
};

// Builds the file through CdxFile, then reads it back raw and looks up the offsets the damages aim
// at. The block around the writing lets go of the writer before the bytes are read.
Sample makeSample(const QString &folder)
{
    const QString path = folder + QStringLiteral("/sample.cdx");
    {
        auto file = dbf::CdxFile::create(path);
        dbf::CdxTagDefinition d;
        d.name = QStringLiteral("T");
        d.keyExpression = QStringLiteral("NAME");
        d.keyLength = 60;
        std::vector<dbf::CdxEntry> entries;
        // 37 and 200 share no factor, so i * 37 % 200 gives each number from 0 to 199 once: record
        // 1 gets 37, record 200 gets 0. The keys are therefore distinct and arrive in record
        // order, not in key order.
        for (std::uint32_t i = 1; i <= 200; ++i)
            entries.push_back({dbf::cdxCharacterKey(QStringLiteral("Name %1 %2").arg(i * 37 % 200).arg(QString(30, u'y')), 60), i});
        (*file)->createTag(d, entries);
        // A second tag is made and deleted again so that its pages land on the free list. The free
        // list damages need a list that is not empty, since one of them writes into its first
        // page.
        d.name = QStringLiteral("GONE");
        (*file)->createTag(d, entries);
        (*file)->deleteTag(QStringLiteral("GONE"));
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    Sample s;
    s.bytes = f.readAll();
    // The directory's root leaf holds one tag: its record number is the header offset.
    auto file = dbf::CdxFile::open(path, true);
    auto info = (*file)->findTag(QStringLiteral("T"));
    s.tagHeader = (*info)->headerOffset;
    // The first four bytes of a tag header hold the offset of the tag's root page.
    s.root = le32(s.bytes, s.tagHeader);
    dbf::CdxNode root;
    dbf::cdxDecodeNode(reinterpret_cast<const unsigned char *>(s.bytes.constData()) + s.root, 60,
                       CdxKeyType::Character, root);
    // Both children must exist: several damages redirect the first or second child pointer of the
    // root.
    s.firstChild = root.children.at(0);
    s.secondChild = root.children.at(1);
    return s;
}

// apply gets the whole Sample rather than the bytes alone, because most damages need the page
// offsets too.
struct Damage {
    const char *what;
    std::function<void(Sample &)> apply;
};

TEST(CdxDamage, EveryDamageIsReportedAsCorruptNamingTheFile)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const Sample sample = makeSample(temp.path());
    // Offset 0 is the file header, so a root of 0 would mean that the sample was not built as
    // expected.
    ASSERT_GT(sample.root, 0u);
    // An interior page has a 12-byte head, then entries of 60 key bytes, 4 for the record number
    // and 4 for the child. The first child pointer is thus at root + 12 + 60 + 4 = root + 76, the
    // second 68 bytes further at root + 144.
    const std::vector<Damage> damages{
        {"root outside the file", [](Sample &s) { putLe32(s.bytes, s.tagHeader, 0x7FFF0000); }},
        {"root not on a page boundary", [](Sample &s) { putLe32(s.bytes, s.tagHeader, s.root + 3); }},
        {"child outside the file",
         [](Sample &s) { putBe32(s.bytes, s.root + 12 + 60 + 4, 0x00FFFE00); }},
        {"child is the root (loop)", [](Sample &s) { putBe32(s.bytes, s.root + 12 + 60 + 4, s.root); }},
        {"two entries share a child", [](Sample &s) { putBe32(s.bytes, s.root + 12 + 68 + 60 + 4, s.firstChild); }},
        {"key length differs from the pages", [](Sample &s) { s.bytes[s.tagHeader + 12] = 50; }},
        {"key length zero", [](Sample &s) { s.bytes[s.tagHeader + 12] = 0; s.bytes[s.tagHeader + 13] = 0; }},
        {"unknown page kind", [](Sample &s) { s.bytes[s.firstChild] = 9; }},
        {"leaf claims too many keys", [](Sample &s) { s.bytes[s.firstChild + 2] = char(0xFF); }},
        {"leaf bit layout broken", [](Sample &s) { s.bytes[s.firstChild + 20] = 40; }},
        {"keys out of order", [](Sample &s) {
             // Swap the two children: both subtrees stay valid, their order not.
             putBe32(s.bytes, s.root + 12 + 60 + 4, s.secondChild);
             // The value comes from the Sample, not from the page, so the write before it has not
             // lost it.
             putBe32(s.bytes, s.root + 12 + 68 + 60 + 4, s.firstChild);
         }},
        {"sibling loop", [](Sample &s) { putLe32(s.bytes, s.firstChild + 8, s.firstChild); }},
        {"free list loop", [](Sample &s) { putLe32(s.bytes, le32(s.bytes, 4), le32(s.bytes, 4)); }},
        {"free list outside the file", [](Sample &s) { putLe32(s.bytes, 4, 0x01000000); }},
        {"free page in use", [](Sample &s) { putLe32(s.bytes, 4, s.firstChild); }},
        {"truncated", [](Sample &s) { s.bytes.truncate(s.bytes.size() - 700); }},
        {"directory points at the file header", [](Sample &s) {
             dbf::CdxNode dir;
             const auto *p = reinterpret_cast<const unsigned char *>(s.bytes.constData());
             dbf::cdxDecodeNode(p + 1024, 10, CdxKeyType::Character, dir);
             // Record number field of the single entry: the low bits of its info bytes.
             const int infoBytes = quint8(s.bytes[1024 + 23]);
             for (int b = 0; b < infoBytes && b < 2; ++b)
                 s.bytes[1024 + 24 + b] = 0;
         }},
        {"not compact", [](Sample &s) { s.bytes[s.tagHeader + 14] = 0x40; }},
        {"header only", [](Sample &s) { s.bytes.truncate(600); }},
        {"garbage", [](Sample &s) { for (qsizetype i = 0; i < s.bytes.size(); ++i) s.bytes[i] = char((i * 131 + 7) & 0xFF); }},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        // A fresh copy for each case keeps damages from adding up.
        Sample s = sample;
        damage.apply(s);
        const QString path = temp.filePath(QStringLiteral("damaged.cdx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s.bytes);
        // Closing writes out what QFile still buffers; the check below opens the file by its path.
        f.close();

        // The full check must find each damage, while the ordinary use further down may miss it.
        const dbf::CdxStatus check = dbf::cdxCheckFile(path);
        ASSERT_FALSE(check.ok());
        EXPECT_EQ(check.error().kind, dbf::CdxError::Kind::Corrupt);
        EXPECT_TRUE(check.error().message.contains(QStringLiteral("damaged.cdx"))) << check.error().message.toStdString();
        EXPECT_TRUE(check.error().message.contains(QStringLiteral("beschädigt"))) << check.error().message.toStdString();

        // Ordinary use fails or gives some answer, but always returns.
        auto file = dbf::CdxFile::open(path);
        // Opening may refuse the file or not, depending on where the damage lies, but a refusal
        // has to be of the Corrupt kind.
        if (!file.ok()) {
            EXPECT_EQ(file.error().kind, dbf::CdxError::Kind::Corrupt);
            continue;
        }
        auto tag = (*file)->tag(QStringLiteral("T"), CdxKeyType::Character);
        if (!tag.ok())
            continue;
        (void)tag->entries();
        (void)tag->seek("Name 1");
        (void)tag->seekLast("Name 1");
        auto at = tag->first();
        // A sound tag has 200 entries. The limit of 1000 steps ends the walk when damaged links
        // lead it round in a circle.
        for (int steps = 0; at.ok() && at->has_value() && steps < 1000; ++steps)
            at = tag->next(**at);
        (void)tag->insert(dbf::cdxCharacterKey(QStringLiteral("Neu"), 60), 999);
        (void)tag->remove(dbf::cdxCharacterKey(QStringLiteral("Neu"), 60), 999);
    }
}

} // namespace
