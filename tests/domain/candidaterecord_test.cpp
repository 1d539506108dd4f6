/*
 * Checks how an in-memory candidate record takes, refuses and returns field values. Tests write
 * through put and read back either the raw value with get, padded or rounded as the field stores
 * it, or a converted one with number, logical and text. The last test pins down the type, width
 * and decimals of the fields, because those limits decide what a put accepts.
 */
#include "domain/candidaterecord.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace domain;

namespace {

TEST(MemoryCandidateRecord, StartsBlankInTheEngineConvention)
{
    // Blank depends on the field type: a character field reads as spaces to its full width, here
    // three, while numeric and logical fields read as an invalid QVariant. The typed getters turn
    // these into 0.0, false and an empty text.
    MemoryCandidateRecord record;
    EXPECT_EQ(record.get("HDEUTSCH"), QVariant(QStringLiteral("   ")));
    EXPECT_FALSE(record.get("DEUJ").isValid());
    EXPECT_FALSE(record.get("BESTANDEN").isValid());
    EXPECT_EQ(record.number("DEUJ"), 0.0);
    EXPECT_FALSE(record.logical("BESTANDEN"));
    EXPECT_EQ(record.text("HDEUTSCH"), QString());
}

TEST(MemoryCandidateRecord, FieldNamesAreCaseInsensitive)
{
    MemoryCandidateRecord record;
    ASSERT_TRUE(record.put("deuj", 2.5));
    EXPECT_EQ(record.number("DeuJ"), 2.5);
}

TEST(MemoryCandidateRecord, RefusesWhatTheFieldCannotHold)
{
    // The stored column counts only where taken is true. DEUJ has width 3 with one decimal, so
    // 9.96 would round to 10.0, four characters, and is refused, while 9.9 fits. The double
    // nearest to 2.55 lies slightly below it, yet 2.6 is expected, so plain printf rounding to one
    // decimal would fail here.
    const struct { const char *field; QVariant value; bool taken; QVariant stored; } cases[] = {
        {"HDEUTSCH", QStringLiteral("2"), true, QStringLiteral("2  ")},
        {"HDEUTSCH", QStringLiteral("1234"), false, QVariant()},
        {"HDEUTSCH", 2.0, false, QVariant()},
        {"XGDG", QStringLiteral("ungenügend"), true, QStringLiteral("ungenügend    ")},
        {"DEUJ", 2.55, true, 2.6},
        {"DEUJ", 2.549, true, 2.5},
        {"DEUJ", 9.9, true, 9.9},
        {"DEUJ", 9.96, false, QVariant()},
        {"DEUJ", 10.0, false, QVariant()},
        {"DEUJ", -0.5, true, -0.5},
        {"DEUJ", -1.0, false, QVariant()},
        {"DEUJ", std::nan(""), false, QVariant()},
        {"DEUJ", QStringLiteral("2,5"), false, QVariant()},
        {"NSUMME", 999.0, true, 999.0},
        {"NSUMME", 1000.0, false, QVariant()},
        {"FAKTOR", 14.0, true, 14.0},
        {"RANGSTATUS", 4.0, true, 4.0},
        {"RANGSTATUS", 10.0, false, QVariant()},
        {"PROFIL_ID", 210002.0, true, 210002.0},
        {"BESTANDEN", true, true, true},
        {"BESTANDEN", QStringLiteral("T"), false, QVariant()},
        {"NOSUCHFIELD", 1.0, false, QVariant()},
    };
    for (const auto &c : cases) {
        MemoryCandidateRecord record;
        // Read before the put, since a refused value must leave the field exactly as it was and
        // blank looks different for each type.
        const QVariant before = record.get(QString::fromLatin1(c.field));
        EXPECT_EQ(record.put(QString::fromLatin1(c.field), c.value), c.taken) << c.field << " " << c.value.toString().toStdString();
        EXPECT_EQ(record.get(QString::fromLatin1(c.field)), c.taken ? c.stored : before) << c.field;
    }
}

TEST(MemoryCandidateRecord, AnInvalidValueBlanksTheField)
{
    MemoryCandidateRecord record;
    // Both fields are filled first, so that the blanks read below come from the invalid QVariant
    // and not from the fresh record.
    record.put("DUGL", 2.7);
    record.put("HWP", QStringLiteral("3"));
    ASSERT_TRUE(record.put("DUGL", QVariant()));
    ASSERT_TRUE(record.put("HWP", QVariant()));
    EXPECT_FALSE(record.get("DUGL").isValid());
    EXPECT_EQ(record.get("HWP"), QVariant(QStringLiteral("   ")));
}

TEST(MemoryCandidateRecord, TakesOtherFieldRows)
{
    // Rows given to the constructor replace the candidates layout, which is why DEUJ is an unknown
    // field at the end of this test.
    MemoryCandidateRecord record({{"GEB_DATUM", 'D', 8, 0}, {"BEMERKZEIL", 'M', 10, 0}});
    EXPECT_TRUE(record.put("GEB_DATUM", QDate(2010, 5, 3)));
    EXPECT_EQ(record.get("GEB_DATUM"), QVariant(QDate(2010, 5, 3)));
    // The width of 10 does not limit a memo field: 300 characters are taken, where a character
    // field refuses text longer than its width.
    EXPECT_TRUE(record.put("BEMERKZEIL", QString(300, QLatin1Char('x'))));
    // A null date counts as blank, so the put succeeds and the field then reads as invalid.
    EXPECT_TRUE(record.put("GEB_DATUM", QDate()));
    EXPECT_FALSE(record.get("GEB_DATUM").isValid());
    EXPECT_FALSE(record.put("DEUJ", 1.0));
}

TEST(CandidateResultFields, HaveTheCandidatesFileLayout)
{
    const struct { const char *name; char type; int width; int decimals; } cases[] = {
        {"DEUJ", 'N', 3, 1}, {"HDEUTSCH", 'C', 3, 0}, {"XGDG", 'C', 14, 0}, {"NSUMME", 'N', 3, 0},
        {"FAKTOR", 'N', 2, 0}, {"RANGSTATUS", 'N', 1, 0}, {"R", 'C', 1, 0}, {"PROFIL_ID", 'N', 8, 0},
        {"VERBESS_D", 'C', 10, 0}, {"BESTANDEN", 'L', 1, 0}};
    MemoryCandidateRecord record;
    for (const auto &c : cases) {
        const dbf::FieldSpec *spec = record.fieldSpec(QString::fromLatin1(c.name));
        // Stops the test here, before a null pointer is dereferenced in the comparison.
        ASSERT_NE(spec, nullptr) << c.name;
        EXPECT_EQ(*spec, (dbf::FieldSpec{QString::fromLatin1(c.name), c.type, c.width, c.decimals}));
    }
}

} // namespace
