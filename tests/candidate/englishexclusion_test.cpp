// Moving the English marks aside and back.
#include "candidate/englishexclusion.h"

#include <gtest/gtest.h>

using namespace candidate;

namespace {

// Carries the writes out in the order of the list. A field the record refuses ends this helper and
// is named in the failure.
void apply(domain::CandidateRecord &record, const FieldWrites &writes)
{
    for (const FieldWrite &w : writes)
        ASSERT_TRUE(record.put(w.field, w.value)) << qPrintable(w.field);
}

// The values differ where it matters, such as 4 for ENGS against 3 for ENGJ, so a mark moved to
// the wrong backup field can be noticed.
domain::MemoryCandidateRecord withEnglish()
{
    domain::MemoryCandidateRecord r;
    r.put(QStringLiteral("DEZ_ENGL"), 3.0);
    r.put(QStringLiteral("ENGJ"), 3.0);
    r.put(QStringLiteral("ENGS"), 4.0);
    r.put(QStringLiteral("ENGPL"), 3.6);
    r.put(QStringLiteral("ENGD"), 3.3);
    r.put(QStringLiteral("HENGLISCH"), QStringLiteral("3"));
    return r;
}

} // namespace

TEST(CandidateEnglishExclusion, WritesComeInTheOrderOfTheRule)
{
    // Excluding first copies the six values to their backup fields, then sets NO_ENGLISH, and
    // clears the originals last.
    const FieldWrites w = englishExclusionWrites(withEnglish());
    QStringList order;
    for (const FieldWrite &f : w)
        order << f.field;
    EXPECT_EQ(order, (QStringList{"DEZ_ENGLBK", "ENGJ_BK", "ENGS_BK", "ENGPL_BK", "ENGD_BK", "HENGL_BK", "NO_ENGLISH",
                                  "DEZ_ENGL", "ENGJ", "ENGS", "ENGPL", "ENGD", "HENGLISCH"}));
    QStringList back;
    for (const FieldWrite &f : englishRestoreWrites(withEnglish()))
        back << f.field;
    // Restoring fills the six fields and resets the flag at the end. No backup field is in the
    // list, so the backups are left as they are.
    EXPECT_EQ(back, (QStringList{"DEZ_ENGL", "ENGJ", "ENGS", "ENGPL", "ENGD", "HENGLISCH", "NO_ENGLISH"}));
}

TEST(CandidateEnglishExclusion, ExcludeAndRestoreRoundTrip)
{
    domain::MemoryCandidateRecord r = withEnglish();
    // The list is worked out from the record before the first write is applied, so clearing a
    // field cannot spoil its backup.
    apply(r, englishExclusionWrites(r));
    EXPECT_TRUE(r.logical(QStringLiteral("NO_ENGLISH")));
    for (const char *f : {"DEZ_ENGL", "ENGJ", "ENGS", "ENGPL", "ENGD"})
        EXPECT_EQ(r.number(QString::fromLatin1(f)), 0.0) << f;
    // HENGLISCH is a text field and is cleared to blank, where the marks become 0.
    EXPECT_EQ(r.text(QStringLiteral("HENGLISCH")), QString());
    EXPECT_EQ(r.number(QStringLiteral("ENGS_BK")), 4.0);
    EXPECT_EQ(r.text(QStringLiteral("HENGL_BK")), QStringLiteral("3"));
    // Directly after excluding there is no mark left to lose, so restoring needs no warning.
    EXPECT_FALSE(restoreOverwritesMarks(r));

    apply(r, englishRestoreWrites(r));
    const domain::MemoryCandidateRecord original = withEnglish();
    // Comparison is with a fresh record, through the same field list the rule uses, so a pair
    // added there is checked here too.
    for (const EnglishField &f : englishFields())
        EXPECT_EQ(r.get(f.field), original.get(f.field)) << qPrintable(f.field);
    EXPECT_FALSE(r.logical(QStringLiteral("NO_ENGLISH")));
    EXPECT_EQ(r.number(QStringLiteral("ENGJ_BK")), 3.0);  // backups keep their values
}

TEST(CandidateEnglishExclusion, NeverFilledBackupsRestoreZerosAndBlank)
{
    domain::MemoryCandidateRecord r;
    // The flag is set without the exclusion having run, so there are no backups to read. The
    // restore still has to work and gives zeros and a blank.
    r.put(QStringLiteral("NO_ENGLISH"), true);
    apply(r, englishRestoreWrites(r));
    for (const char *f : {"DEZ_ENGL", "ENGJ", "ENGS", "ENGPL", "ENGD"})
        EXPECT_EQ(r.number(QString::fromLatin1(f)), 0.0) << f;
    EXPECT_EQ(r.text(QStringLiteral("HENGLISCH")), QString());
}

// A warning is due when the field holds something that differs from its backup. 2 against 3 warns;
// 3 against 3 loses nothing, and 0 or a blank is no mark. A 2 with no backup warns as well, as the
// restore would replace it by 0.
TEST(CandidateEnglishExclusion, RestoreWarnsOnlyWhenAMarkWouldBeOverwritten)
{
    const struct {
        const char *field;
        QVariant now;
        QVariant backup;
        bool warns;
    } cases[] = {
        {"ENGJ", 2.0, 3.0, true},  {"ENGJ", 3.0, 3.0, false}, {"ENGJ", 0.0, 3.0, false},
        {"ENGS", 2.0, QVariant(), true}, {"HENGLISCH", QStringLiteral("2"), QStringLiteral("3"), true},
        {"HENGLISCH", QString(), QStringLiteral("3"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        domain::MemoryCandidateRecord r;
        const EnglishField *pair = nullptr;
        // The case names only the mark's field; its backup field comes from the rule's own list.
        // The assertion after the loop stops at a name that is not in it.
        for (const EnglishField &f : englishFields())
            if (f.field == QLatin1String(c.field))
                pair = &f;
        ASSERT_NE(pair, nullptr);
        r.put(pair->field, c.now);
        r.put(pair->backup, c.backup);
        EXPECT_EQ(restoreOverwritesMarks(r), c.warns);
    }
    // The argument is the answer of restoreOverwritesMarks: only with true does the question speak
    // of overwriting.
    EXPECT_TRUE(restoreQuestion(true).contains(QStringLiteral("überschrieben")));
    EXPECT_FALSE(restoreQuestion(false).contains(QStringLiteral("überschrieben")));
    EXPECT_TRUE(restoreQuestion(false).endsWith(QStringLiteral("\r\n\r\nSoll dies geschehen?")));
    EXPECT_TRUE(exclusionQuestion().endsWith(QStringLiteral("gelöscht.\r\n\r\nSoll dies geschehen?")));
}
