/*
 * Checks the built-in layout of the mail merge table: its field list, its index tags and a real
 * table made from it. Structure and tags are both looked up by table name, and a name without an
 * entry gives an empty list.
 */
#include "data/mergedatalayout.h"

#include "sharedfixture.h"

namespace {

TEST(MergeDataLayout, FieldsOfTheMailMergeFile)
{
    const dbf::Structure rows = data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD"));
    ASSERT_EQ(rows.size(), 163);
    const struct {
        int position;
        dbf::FieldSpec spec;
    } cases[] = {
        {1, {"SCHULNAME1", 'C', 50, 0}}, {3, {"PR_VORSITZ", 'C', 100, 0}}, {6, {"SCHULJAHR", 'C', 10, 0}},
        {7, {"ORT_DATUM", 'C', 100, 0}}, {8, {"KLASSE", 'C', 14, 0}},       {13, {"VORNAME_S", 'C', 30, 0}},
        {14, {"ZUNAME_S", 'C', 30, 0}},  // as wide as in the candidates file
        {16, {"GEB_DATUM", 'D', 8, 0}},  {20, {"BEMERKZEIL", 'M', 10, 0}},   {129, {"PRO_VERBAL", 'M', 10, 0}},
        {140, {"SCHNITT_2", 'N', 4, 2}}, {148, {"VORNAMEN_S", 'C', 240, 0}}, {163, {"MERKER", 'C', 1, 0}},
    };
    // Positions count from 1, list indexes from 0.
    for (const auto &c : cases)
        EXPECT_EQ(rows.at(c.position - 1), c.spec) << c.position;
    int memo = 0;
    int dates = 0;
    int width = 0;
    // The totals cover all 163 fields, so a changed width or type is noticed even in a field the
    // samples above leave out.
    for (const dbf::FieldSpec &row : rows) {
        memo += row.type == 'M';
        dates += row.type == 'D';
        width += row.width;
    }
    EXPECT_EQ(memo, 4);
    EXPECT_EQ(dates, 1);
    EXPECT_EQ(width, 1904 + 10);
    // Letter case in the name does not matter, but the whole name has to match: QVPW_HS alone
    // finds nothing.
    EXPECT_TRUE(data::GETSTRUCTURE(QStringLiteral("qvpw_hs_word")) == rows);
    EXPECT_TRUE(data::GETSTRUCTURE(QStringLiteral("QVPW_HS")).isEmpty());
}

TEST(MergeDataLayout, Tags)
{
    const QList<dbf::TagSpec> tags = data::GETINDEX(QStringLiteral("QVPW_HS_WORD"));
    ASSERT_EQ(tags.size(), 8);
    EXPECT_EQ(tags.first().name, "KLASSE");
    EXPECT_EQ(tags.first().key, "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S");
    EXPECT_EQ(tags.at(3).key, "R + str(schnitt,3,1) + ZUNAME_S + VORNAME_S");
    EXPECT_EQ(tags.last().name, "PRNR");
    EXPECT_TRUE(data::GETINDEX(QStringLiteral("Klassen")).isEmpty());
}

// The structure goes to disk and is read back from the file's own header, so a name, type or width
// that the format could not hold would show up as a difference.
TEST(MergeDataLayout, TableMadeFromItReportsTheSameStructure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QVPW_HS_Word.DBF"));
    ASSERT_FALSE(dbf::DBCREATE(path, data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD"))).failed());
    dbf::DBSERVER server(path, true, true);
    ASSERT_TRUE(server.USED());
    EXPECT_EQ(server.DBSTRUCT(), data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD")));
}

} // namespace
