/*
 * Checks the field layout and index tags that data::GETSTRUCTURE and data::GETINDEX return for the
 * mail merge table QVPW_HS_WORD. The layout is tested by its totals, by fields that are alone of
 * their kind, and field by field against data::qvpwHsSchema(). It consists of seven school fields
 * followed by the first 156 fields of the candidates schema, with ZUNAME_S set to a width of 20.
 * Other table names must give empty lists.
 */
#include "data/mailmergelayout.h"

#include "data/schemaregistry.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(MailMergeLayout, StructureHasTheLayoutsFieldsInFileOrder)
{
    const dbf::Structure rows = data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD"));
    ASSERT_EQ(rows.size(), 163);
    EXPECT_EQ(rows.first(), (dbf::FieldSpec{QStringLiteral("SCHULNAME1"), 'C', 50, 0}));
    EXPECT_EQ(rows.last(), (dbf::FieldSpec{QStringLiteral("MERKER"), 'C', 1, 0}));
    EXPECT_EQ(rows[13], (dbf::FieldSpec{QStringLiteral("ZUNAME_S"), 'C', 20, 0}));
    EXPECT_EQ(rows[7], (dbf::FieldSpec{QStringLiteral("KLASSE"), 'C', 14, 0}));

    QMap<char, int> perType;
    int width = 0;
    for (const dbf::FieldSpec &f : rows) {
        ++perType[f.type];
        width += f.width;
    }
    EXPECT_EQ(perType.value('C'), 80);
    EXPECT_EQ(perType.value('N'), 62);
    EXPECT_EQ(perType.value('L'), 16);
    EXPECT_EQ(perType.value('M'), 4);
    EXPECT_EQ(perType.value('D'), 1);
    // A DBF record begins with one byte for the deletion flag, so its length is the sum of the
    // widths plus 1: 1904 + 1 = 1905.
    EXPECT_EQ(width + 1, 1905);
}

TEST(MailMergeLayout, SingleFieldsOfTheirKind)
{
    const dbf::Structure rows = data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD"));
    QStringList dates, twoDecimals;
    const dbf::FieldSpec *widest = &rows.first();
    for (const dbf::FieldSpec &f : rows) {
        if (f.type == 'D')
            dates.append(f.name);
        if (f.decimals == 2)
            twoDecimals.append(f.name);
        if (f.width > widest->width)
            widest = &f;
    }
    EXPECT_EQ(dates, QStringList{QStringLiteral("GEB_DATUM")});
    // The seven school fields in front shift the index: GEB_DATUM is field 9 of the candidates
    // file, index 8, and 7 + 8 = 15. In the same way SCHNITT_2 comes to 7 + 132 = 139.
    EXPECT_EQ(rows.indexOf(dbf::FieldSpec{QStringLiteral("GEB_DATUM"), 'D', 8, 0}), 15);
    EXPECT_EQ(twoDecimals, QStringList{QStringLiteral("SCHNITT_2")});
    EXPECT_EQ(rows.indexOf(dbf::FieldSpec{QStringLiteral("SCHNITT_2"), 'N', 4, 2}), 139);
    EXPECT_EQ(widest->name, QStringLiteral("VORNAMEN_S"));
    EXPECT_EQ(widest->width, 240);
}

TEST(MailMergeLayout, CandidateFieldsFollowTheSchoolFieldsAsTheCandidatesFileHasThem)
{
    const dbf::Structure rows = data::GETSTRUCTURE(QStringLiteral("qvpw_hs_word"));
    const dbf::Structure candidates = data::qvpwHsSchema().structure();
    for (int i = 0; i < 156; ++i) {
        dbf::FieldSpec expected = candidates[i];
        if (expected.name == QLatin1String("ZUNAME_S"))
            expected.width = 20;
        EXPECT_EQ(rows[7 + i], expected) << i;
    }
    // The copied run ends just before this field, and 7 + 156 makes up the 163 rows.
    EXPECT_EQ(candidates[156].name, QStringLiteral("ID_BILD"));
}

TEST(MailMergeLayout, TagsInCreationOrder)
{
    const QList<dbf::TagSpec> tags = data::GETINDEX(QStringLiteral("QVPW_HS_WORD"));
    ASSERT_EQ(tags.size(), 8);
    EXPECT_EQ(tags.first().name, QStringLiteral("KLASSE"));
    EXPECT_EQ(tags.first().key, QStringLiteral("KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S"));
    EXPECT_EQ(tags[3].key, QStringLiteral("R + str(schnitt,3,1) + ZUNAME_S + VORNAME_S"));
    EXPECT_EQ(tags.last().name, QStringLiteral("PRNR"));
    for (const dbf::TagSpec &t : tags) {
        EXPECT_FALSE(t.unique);
        EXPECT_FALSE(t.descending);
        EXPECT_TRUE(t.forCondition.isEmpty());
    }
}

TEST(MailMergeLayout, OtherNamesHaveNoLayout)
{
    // A shorter and a longer name show that the whole name has to match, not just its beginning.
    for (const char *name : {"QVPW_HS", "", "QVPW_HS_WORDX"}) {
        EXPECT_TRUE(data::GETSTRUCTURE(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_TRUE(data::GETINDEX(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

} // namespace
