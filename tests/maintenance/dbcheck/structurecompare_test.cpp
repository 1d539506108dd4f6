/*
 * Checks the two ways of comparing a stored table structure with an expected one, and the
 * conversion of field descriptions into a structure. AEQUAL wants the same fields in the same
 * order but ignores the case of names and types. beginsWithLayout accepts further fields at the
 * end but is strict about the case of names. Both run over tables of cases built around kBase.
 */
#include "maintenance/dbcheck/structurecompare.h"

#include "data/serverclasses.h"

#include <gtest/gtest.h>

using dbf::FieldSpec;
using dbf::Structure;

namespace {

// The expected side of both comparisons. The cases differ from it in one respect at a time, so a
// failure points to the property that was missed.
const Structure kBase{FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}};

struct CompareCase {
    const char *what;
    Structure stored;
    bool equal;
};

// NAMEX guards against a comparison that stops at the end of the shorter name, and the cases with
// a missing or extra field against one that stops at the end of the shorter list.
TEST(StructureCompare, AequalComparesNamesWithoutCaseAndEverythingElseExactly)
{
    const CompareCase cases[] = {
        {"same", kBase, true},
        {"names in other case", {FieldSpec{"name", 'c', 20, 0}, FieldSpec{"Punkte", 'N', 5, 1}, FieldSpec{"aktiv", 'l', 1, 0}}, true},
        {"longer name", {FieldSpec{"NAMEX", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"other order", {FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"other width", {FieldSpec{"NAME", 'C', 30, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"other decimals", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 2}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"other type", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'C', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"field missing", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}}, false},
        {"extra field", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}, FieldSpec{"MEHR", 'C', 1, 0}}, false},
        {"empty", {}, false},
    };
    for (const CompareCase &c : cases)
        EXPECT_EQ(dbcheck::AEQUAL(kBase, c.stored), c.equal) << c.what;
}

TEST(StructureCompare, LayoutComparisonLooksOnlyAtTheLayoutsFields)
{
    const CompareCase cases[] = {
        {"same", kBase, true},
        {"extra fields after the layout", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}, FieldSpec{"MEHR", 'C', 1, 0}}, true},
        {"fewer fields", {FieldSpec{"NAME", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}}, false},
        {"name in other case", {FieldSpec{"Name", 'C', 20, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
        {"other width", {FieldSpec{"NAME", 'C', 30, 0}, FieldSpec{"PUNKTE", 'N', 5, 1}, FieldSpec{"AKTIV", 'L', 1, 0}}, false},
    };
    // The stored structure comes first here, the layout second. Swapped, the case with fewer
    // fields would pass, since NAME and PUNKTE are the beginning of kBase.
    for (const CompareCase &c : cases)
        EXPECT_EQ(dbcheck::beginsWithLayout(c.stored, kBase), c.equal) << c.what;
}

TEST(StructureCompare, FieldDescriptionsGiveTheSchemasRows)
{
    // There is no such file, so the server stays unopened and its field descriptions must come
    // from the class, not from a table header.
    data::DBKLASSEN_VO server(QStringLiteral("/nonexistent/Klassen.dbf"));
    EXPECT_FALSE(server.USED());
    EXPECT_EQ(dbcheck::FIELDDESC2STRUCT(server.FIELDDESC()), data::klassenSchema().structure());
}

} // namespace
