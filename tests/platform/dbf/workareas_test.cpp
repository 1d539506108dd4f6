/*
 * Copies records from one table to another through the work area functions, which act on whichever
 * area is selected. The field is found by name, since NAME is second in the old table and first in
 * the new one. For each record the loop reads in the old area, appends in the new one and must go
 * back before it skips.
 */
#include "dbftestsupport.h"

#include "platform/dbf/workareas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dbf;

TEST(WorkAreas, AppendFromAnOldTableByFieldName)
{
    QTemporaryDir dir;
    const QString oldPath = dbftest::createTable(dir, "alt.dbf", {{"NAME_S", 'C', 10, 0}, {"NAME", 'C', 10, 0}});
    const QString newPath = dbftest::createTable(dir, "neu.dbf", {{"NAME", 'C', 10, 0}, {"NR", 'N', 3, 0}});
    {
        DBSERVER old(oldPath);
        for (const char *name : {"eins", "zwei"}) {
            EXPECT_TRUE(old.APPEND());
            old.FIELDPUT("NAME_S", "falsch");
            old.FIELDPUT("NAME", name);
        }
    }
    ASSERT_TRUE(DBUSEAREA(true, newPath, "ZIEL"));
    ASSERT_TRUE(DBUSEAREA(true, oldPath, "OLD", true));
    EXPECT_EQ(ALIASSELECTED(), "OLD");
    EXPECT_FALSE(DBUSEAREA(true, oldPath, "old"));
    ASSERT_TRUE(DBSETORDER(0));
    EXPECT_EQ(LASTREC(), 2u);
    QStringList names;
    for (int i = 1; i <= DBFCOUNT(); ++i)
        names << DBFIELDNAME(i);
    for (DBGOTOP(); !DBEOF(); DBSKIP(1)) {
        // indexOf counts from 0, field numbers from 1.
        const QVariant name = DBFIELDGET(names.indexOf("NAME") + 1);
        // Aliases match without regard to case: the area was opened as ZIEL.
        ASSERT_TRUE(DBSELECTAREA("ziel"));
        ASSERT_TRUE(DBAPPEND());
        DBFIELDPUT(1, name);
        ASSERT_TRUE(DBSELECTAREA("OLD"));
    }
    EXPECT_TRUE(DBCLOSEAREA());
    EXPECT_FALSE(DBSELECTAREA("OLD"));
    ASSERT_TRUE(DBSELECTAREA("ZIEL"));
    DBGOTOP();
    EXPECT_EQ(DBFIELDGET(1).toString().trimmed(), "eins");
    DBSKIP(1);
    EXPECT_EQ(DBFIELDGET(1).toString().trimmed(), "zwei");
    DBCLOSEALL();
    EXPECT_EQ(DBSELECTED(), nullptr);
    EXPECT_FALSE(DBGOTOP());
}
