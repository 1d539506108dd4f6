/*
 * Holds the table schemas to figures and names written out in the tests: field counts, record
 * lengths, index tags, single fields, captions, help ids and lookups. Many tests are tables of
 * cases, where a case holds a pointer to a schema function and the test body calls it to get the
 * schema. Seven tables are checked closely; the six exam plan tables that data::allSchemas() also
 * lists take part in the naming rule, the list order and one lookup by class name. An intended
 * change to a schema has to be repeated in the cases that state the old figure.
 */
#include "data/schemabuilder.h"
#include "data/schemaregistry.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

namespace {

using data::TableSchema;

// A test name of letters, digits and underscores from a case's own words.
std::string caseName(const QString &text, size_t index)
{
    // gtest accepts ASCII letters, digits and underscores in a test name and wants names to be
    // distinct within a suite. isLetterOrNumber() is also true for letters such as ä, so the check
    // against 128 is needed to turn those into underscores. The index separates cases with the
    // same words: KL_NR of DBQVPW_HS as case 0 becomes DBQVPW_HS_KL_NR_0, and an empty text as
    // case 7 becomes none_7.
    std::string name;
    for (QChar c : text)
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? char(c.unicode()) : '_';
    return name.empty() ? "none_" + std::to_string(index) : name + "_" + std::to_string(index);
}

// ---- the shape of each table ---------------------------------------------

struct ShapeCase {
    const char *name;
    const TableSchema &(*schema)();
    const char *className;
    const char *thinClassName;
    const char *openedName;
    const char *label;
    int fieldCount;
    int recordLength;
    int memoCount;
    int tagCount;
    int uniqueTags;
    int defaultOrder;
    const char *indexFile;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

class SchemaShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SchemaShape, HasTheLayoutOfItsTable)
{
    const ShapeCase &c = GetParam();
    const TableSchema &schema = c.schema();
    EXPECT_EQ(schema.className, QLatin1String(c.className));
    EXPECT_EQ(schema.thinClassName, QLatin1String(c.thinClassName));
    EXPECT_EQ(schema.openedName, QLatin1String(c.openedName));
    EXPECT_EQ(schema.label, QLatin1String(c.label));
    EXPECT_EQ(schema.fields.size(), c.fieldCount);
    EXPECT_EQ(schema.recordLength(), c.recordLength);
    int memos = 0;
    for (const data::FieldDescription &f : schema.fields)
        memos += f.spec.type == 'M';
    EXPECT_EQ(memos, c.memoCount);
    // Fatal, because the lines below read indexFiles[0], which an empty list does not have.
    ASSERT_EQ(schema.indexFiles.size(), 1);
    EXPECT_EQ(schema.indexFiles[0].name, QLatin1String(c.indexFile));
    EXPECT_TRUE(schema.indexFiles[0].folder.isEmpty());
    const QList<dbf::TagSpec> &tags = schema.indexFiles[0].tags;
    EXPECT_EQ(tags.size(), c.tagCount);
    int unique = 0;
    for (const dbf::TagSpec &tag : tags) {
        unique += tag.unique;
        EXPECT_FALSE(tag.descending) << tag.name.toStdString();
        EXPECT_TRUE(tag.forCondition.isEmpty()) << tag.name.toStdString();
        // The index file format limits a tag name to ten characters.
        EXPECT_LE(tag.name.size(), 10);
        EXPECT_EQ(tag.name, tag.name.toUpper());
    }
    EXPECT_EQ(unique, c.uniqueTags);
    EXPECT_EQ(schema.defaultOrder, c.defaultOrder);
    EXPECT_EQ(schema.structure().size(), c.fieldCount);
}

TEST_P(SchemaShape, FieldNamesAreValidAndDistinct)
{
    const TableSchema &schema = GetParam().schema();
    // A DBF field descriptor has 11 bytes for the name including the closing zero, hence at most
    // ten characters. The set catches a name used twice: data::fieldIndex gives one index per
    // name, so one of the two fields could not be reached by name.
    QSet<QString> seen;
    for (const data::FieldDescription &f : schema.fields) {
        EXPECT_FALSE(f.spec.name.isEmpty());
        EXPECT_LE(f.spec.name.size(), 10) << f.spec.name.toStdString();
        EXPECT_EQ(f.spec.name, f.spec.name.toUpper());
        EXPECT_FALSE(seen.contains(f.spec.name)) << f.spec.name.toStdString();
        seen.insert(f.spec.name);
        EXPECT_TRUE(f.picture.isEmpty());
        // The DBF format fixes the widths of D, L and M: a date is stored as eight digits
        // YYYYMMDD, a logical as one character, a memo as a ten-character block number. The
        // decimals of an N field are part of its width, so width 3 with one decimal holds 2.7. A
        // type letter without a case here fails the test.
        switch (f.spec.type) {
        case 'D': EXPECT_EQ(f.spec.width, 8); break;
        case 'L': EXPECT_EQ(f.spec.width, 1); break;
        case 'M': EXPECT_EQ(f.spec.width, 10); break;
        case 'C': EXPECT_EQ(f.spec.decimals, 0); break;
        case 'N': EXPECT_LT(f.spec.decimals, f.spec.width); break;
        default: ADD_FAILURE() << "type " << f.spec.type;
        }
    }
}

// The opened file name does not follow from the class name: DBQVHS opens QVHSUser.dbf and
// DBPROJEKT opens Proj_Verbal.dbf. The numbers stand in the order of the struct, so klassen has 44
// fields, 875 bytes, no memo, 7 tags, one unique tag and default order 2.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaShape,
    ::testing::Values(
        ShapeCase{"qvpw_hs", data::qvpwHsSchema, "DBQVPW_HS_VO", "DBQVPW_HS", "QVPW_HS.dbf", "dbQVPW_HS_vo",
                  177, 1654, 4, 11, 0, 1, "QVPW_HS"},
        ShapeCase{"qvhs", data::qvhsSchema, "DBQVHS_VO", "DBQVHS", "QVHSUser.dbf", "dbQVHS_vo",
                  2, 102, 0, 1, 0, 1, "QVHSUSER"},
        ShapeCase{"projekt", data::projektSchema, "DBPROJEKT_VO", "DBPROJEKT", "Proj_Verbal.dbf", "dbProjekt_vo",
                  3, 372, 0, 1, 0, 1, "PROJ_VER"},
        ShapeCase{"klassen", data::klassenSchema, "DBKLASSEN_VO", "DBKLASSEN", "Klassen.dbf", "dbKlassen_vo",
                  44, 875, 0, 7, 1, 2, "Klassen.cdx"},
        ShapeCase{"barcode", data::barcodeSchema, "DBBARCODE_VO", "DBBARCODE", "Barcode.dbf", "dbBarcode_vo",
                  5, 69, 0, 1, 0, 1, "BARCODE.CDX"},
        ShapeCase{"pruefausdruck", data::pruefAusdruckSchema, "DBPRUEFAUSDRUCK_VO", "DBPRUEFAUSDRUCK",
                  "PruefAusdruck.dbf", "dbPruefAusdruck_vo", 4, 330, 0, 1, 0, 1, "Pruef_Ausdruck.CDX"},
        ShapeCase{"lehrer", data::lehrerSchema, "DBLEHRER_VO", "DBLEHRER", "Lehrer.dbf", "dbLehrer_vo",
                  130, 1710, 0, 8, 0, 1, "LEHRER.CDX"}),
    [](const ::testing::TestParamInfo<ShapeCase> &info) { return std::string(info.param.name); });

// ---- tags ----------------------------------------------------------------

QStringList tagLines(const TableSchema &schema)
{
    QStringList lines;
    // The loop binds to a member of the temporary that value(0) returns, which keeps the temporary
    // alive to the end of the loop; reaching the tags through a function call on it would not,
    // before C++23. Without an index file value(0) gives an empty entry and the result is an empty
    // list.
    for (const dbf::TagSpec &tag : schema.indexFiles.value(0).tags)
        lines << tag.name + u'=' + tag.key + (tag.unique ? QStringLiteral(" unique") : QString());
    return lines;
}

// The list is compared as a whole, so a missing, added or moved tag fails, and so does a change of
// letter case in a key. str(schnitt,3,1) writes a number as text of fixed width, 2.7 as "2.7", so
// that from 0 to 9.9 the order of the characters is also the order of the numbers.
TEST(SchemaTags, CandidatesFileHasElevenTagsInOrder)
{
    EXPECT_EQ(tagLines(data::qvpwHsSchema()),
              QStringList({
                  "KLASSE=KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S",
                  "ALPHA=KLASSE + ZUNAME_S + VORNAME_S",
                  "NAME=ZUNAME_S + VORNAME_S",
                  "SCHNITT=SCHNITT_2",
                  "RANG=R + str(schnitt,3,1) + Zuname_S + Vorname_S",
                  "ZUNAME=ZUNAME_S",
                  "VORNAME=VORNAME_S",
                  "PRNR=PRNR",
                  "RANGFACH=str(RangFach,3,1) + ZUNAME_S + VORNAME_S",
                  "BARCODE=Barcode",
                  "RANGSTATUS=Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S",
              }));
}

// ID_KLASSE and ID_KLASSE1 share one key, but only the first is unique. AUSDRUCK and ANZEIGE use
// the same three parts, with str(stufe,2,0) before or after klasse; padding to two characters puts
// " 9" ahead of "10".
TEST(SchemaTags, ClassDefinitionsHaveOneUniqueTag)
{
    EXPECT_EQ(tagLines(data::klassenSchema()),
              QStringList({
                  "ID_KLASSE=ID_KLASSE unique",
                  "KLASSE=Klasse",
                  "AUSDRUCK=art+str(stufe,2,0)+klasse",
                  "ES_KLASSE=ES_KLASSE",
                  "LEHRER1=LEHRER1_ID",
                  "ID_KLASSE1=ID_KLASSE",
                  "ANZEIGE=art+klasse+str(stufe,2,0)",
              }));
}

// GEBTAG orders by the day within the year: where dtoc() writes the day first, as in 03.05.2010,
// the two SUBSTR calls take "05" and "03" and join them to "0503", so the birth year plays no
// part.
TEST(SchemaTags, TeachersFileHasEightTags)
{
    EXPECT_EQ(tagLines(data::lehrerSchema()),
              QStringList({
                  "LEHRER=ZUNAME+VORNAME",
                  "NUMMER=str(NR,3,0)",
                  "GEBTAG=SUBSTR(dtoc(GEB_DATUM),4,2)+SUBSTR(dtoc(GEB_DATUM),1,2)",
                  "VORNAME=Vorname",
                  "KLASSE=Klasse",
                  "BARCODE=BARCODE",
                  "ESTAT_ID=LEHRER_ID",
                  "ADRESSE_ID=Adresse_ID",
              }));
}

TEST(SchemaTags, SmallTables)
{
    EXPECT_EQ(tagLines(data::qvhsSchema()), QStringList({"USER=USER"}));
    EXPECT_EQ(tagLines(data::projektSchema()), QStringList({"TEXTE=SUBSTR(TEXTE,1,5)"}));
    EXPECT_EQ(tagLines(data::barcodeSchema()), QStringList({"BARCODE=barcode"}));
    EXPECT_EQ(tagLines(data::pruefAusdruckSchema()), QStringList({"AUSDRUCK=BESCHREIB"}));
}

// ---- single fields: position, layout, caption, help id --------------------

struct FieldCase {
    const TableSchema &(*schema)();
    int position;  // 1-based
    const char *name;
    char type;
    int width;
    int decimals;
    const char *caption;
    const char *helpId;
};

class SchemaField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SchemaField, StandsWhereTheFileHasIt)
{
    const FieldCase &c = GetParam();
    const TableSchema &schema = c.schema();
    // Fatal, since the next line indexes with position - 1: position 9 reads fields[8]. Positions
    // have to start at 1, as 0 would index before the list.
    ASSERT_LE(c.position, schema.fields.size());
    const data::FieldDescription &f = schema.fields[c.position - 1];
    EXPECT_EQ(f.spec, (dbf::FieldSpec{QString::fromLatin1(c.name), c.type, c.width, c.decimals}));
    EXPECT_EQ(f.caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(f.helpId, QString::fromUtf8(c.helpId));
}

// The 13 candidates fields that leave the naming rule are all among these cases. DEUPL has the
// caption Deusm but a regular help id, PROFFACH a regular caption but Proffach in its help id, and
// GES departs in both with Gesj and GESJ. Such spellings are expected as they stand, Paralell
// included, so tidying one in a schema fails here.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaField,
    ::testing::Values(
        FieldCase{data::qvpwHsSchema, 1, "KLASSE", 'C', 14, 0, "Klasse", "dbQVPW_HS_vo_KLASSE"},
        FieldCase{data::qvpwHsSchema, 2, "KL_NR", 'N', 2, 0, "Kl Nr", "dbQVPW_HS_vo_KL_NR"},
        FieldCase{data::qvpwHsSchema, 9, "GEB_DATUM", 'D', 8, 0, "Geb Datum", "dbQVPW_HS_vo_GEB_DATUM"},
        FieldCase{data::qvpwHsSchema, 13, "BEMERKZEIL", 'M', 10, 0, "Bemerkzeil", "dbQVPW_HS_vo_BEMERKZEIL"},
        FieldCase{data::qvpwHsSchema, 20, "DEUPL", 'N', 3, 1, "Deusm", "dbQVPW_HS_vo_DEUPL"},
        FieldCase{data::qvpwHsSchema, 34, "NO_ENGLISH", 'L', 1, 0, "No English", "dbQVPW_HS_vo_NO_ENGLISH"},
        FieldCase{data::qvpwHsSchema, 42, "GES", 'N', 3, 1, "Gesj", "dbQVPW_HS_vo_GESJ"},
        FieldCase{data::qvpwHsSchema, 43, "GEO", 'N', 3, 1, "Geoj", "dbQVPW_HS_vo_GEOJ"},
        FieldCase{data::qvpwHsSchema, 64, "PROFFACH", 'C', 30, 0, "Proffach", "dbQVPW_HS_vo_Proffach"},
        FieldCase{data::qvpwHsSchema, 66, "PROD", 'N', 3, 1, "Proj", "dbQVPW_HS_vo_PROJ"},
        FieldCase{data::qvpwHsSchema, 72, "HGES", 'C', 3, 0, "Hges", "dbQVPW_HS_vo_HGes"},
        FieldCase{data::qvpwHsSchema, 98, "XGK", 'C', 14, 0, "Xgk", "dbQVPW_HS_vo_xGK"},
        FieldCase{data::qvpwHsSchema, 122, "PRO_VERBAL", 'M', 10, 0, "Pro Verbal", "dbQVPW_HS_vo_PRO_VERBAL"},
        FieldCase{data::qvpwHsSchema, 133, "SCHNITT_2", 'N', 4, 2, "Schnitt 2", "dbQVPW_HS_vo_SCHNITT_2"},
        FieldCase{data::qvpwHsSchema, 137, "PROFGMSID", 'N', 10, 0, "Profgmsid", "dbQVPW_HS_vo_PROFGMSID"},
        FieldCase{data::qvpwHsSchema, 141, "VORNAMEN_S", 'C', 240, 0, "Vornamen S", "dbQVPW_HS_vo_VORNAMEN_S"},
        FieldCase{data::qvpwHsSchema, 160, "WPF_SPORT", 'N', 3, 1, "Wpf Sport", "dbQVPW_HS_vo_WPF_Sport"},
        FieldCase{data::qvpwHsSchema, 162, "SPOPL", 'N', 3, 1, "Spopl", "dbQVPW_HS_vo_SpoPL"},
        FieldCase{data::qvpwHsSchema, 164, "HSPO_WPF", 'C', 3, 0, "Hspo Wpf", "dbQVPW_HS_vo_HSpo_WPF"},
        FieldCase{data::qvpwHsSchema, 167, "SPO_PRAKT", 'N', 3, 1, "Spo Prakt", "dbQVPW_HS_vo_Spo_Prakt"},
        FieldCase{data::qvpwHsSchema, 172, "DEZ_ENGLBK", 'N', 3, 1, "Dez Englbk", "dbQVPW_HS_vo_DEZ_EnglBK"},
        FieldCase{data::qvpwHsSchema, 173, "ENGJ_BK", 'N', 3, 1, "Engj Bk", "dbQVPW_HS_vo_EngJ_BK"},
        FieldCase{data::qvpwHsSchema, 177, "HENGL_BK", 'C', 3, 0, "Hengl Bk", "dbQVPW_HS_vo_HENGL_BK"},
        FieldCase{data::qvhsSchema, 2, "CHECKED_IN", 'L', 1, 0, "Checked In", "dbQVHS_vo_CHECKED_IN"},
        FieldCase{data::projektSchema, 2, "TEXTE", 'C', 300, 0, "Texte", "dbProjekt_vo_TEXTE"},
        FieldCase{data::barcodeSchema, 2, "BARNR", 'N', 7, 0, "Barnr", "dbBarcode_vo_BARNR"},
        FieldCase{data::barcodeSchema, 4, "ZUNAME_S", 'C', 20, 0, "Zuname S", "dbBarcode_vo_ZUNAME_S"},
        FieldCase{data::pruefAusdruckSchema, 2, "DATEINAME", 'C', 255, 0, "Dateiname",
                  "dbPruefAusdruck_vo_DATEINAME"},
        FieldCase{data::pruefAusdruckSchema, 4, "ID", 'N', 16, 0, "Id", "dbPruefAusdruck_vo_ID"},
        FieldCase{data::klassenSchema, 3, "STUFE", 'N', 2, 0, "Stufe", "dbKlassen_vo_STUFE"},
        FieldCase{data::klassenSchema, 13, "PARALLEL", 'C', 10, 0, "Paralell", "dbKlassen_vo_PARALLEL"},
        FieldCase{data::klassenSchema, 43, "KL_LEHRER1", 'C', 50, 0, "Kl Lehrer1", "dbKlassen_vo_KL_LEHRER1"},
        FieldCase{data::lehrerSchema, 1, "LEHRER_ID", 'N', 16, 0, "Lehrer Id", "dbLehrer_vo_LEHRER_ID"},
        FieldCase{data::lehrerSchema, 57, "KRANK_STD", 'N', 8, 2, "Krank Std", "dbLehrer_vo_KRANK_STD"},
        FieldCase{data::lehrerSchema, 85, "MASERN_T7", 'C', 100, 0, "Masern T7", "dbLehrer_vo_MASERN_T7"},
        FieldCase{data::lehrerSchema, 119, "BEMERK4B", 'C', 10, 0, "Bemerk4b", "dbLehrer_vo_BEMERK4B"},
        FieldCase{data::lehrerSchema, 130, "SCHULE2ST1", 'N', 4, 1, "Schule2st1", "dbLehrer_vo_SCHULE2ST1"}),
    [](const ::testing::TestParamInfo<FieldCase> &info) {
        return caseName(info.param.schema().thinClassName + u'_' + QLatin1String(info.param.name), info.index);
    });

// Captions and help ids follow the naming rule except where the layout
// carries its own spelling; no other field departs from it.
TEST(SchemaNaming, OnlyTheListedFieldsDepartFromTheRule)
{
    QStringList departures;
    for (const TableSchema *schema : data::allSchemas()) {
        for (const data::FieldDescription &f : schema->fields) {
            // A field is listed once even if both its caption and its help id depart. The regular
            // help id is the schema's label, an underscore and the field name, as in
            // dbQVPW_HS_vo_KL_NR. Letter case counts, which is why HGES with dbQVPW_HS_vo_HGes is
            // a departure.
            if (f.caption != data::captionFromFieldName(f.spec.name)
                || f.helpId != schema->label + u'_' + f.spec.name)
                departures << schema->thinClassName + u'.' + f.spec.name;
        }
    }
    // The order matters: tables as allSchemas() lists them, and fields in file order within a
    // table. The last four entries belong to exam plan tables, which have no field cases above.
    EXPECT_EQ(departures, QStringList({
                              "DBQVPW_HS.DEUPL", "DBQVPW_HS.GES", "DBQVPW_HS.GEO", "DBQVPW_HS.PROFFACH",
                              "DBQVPW_HS.PROD", "DBQVPW_HS.HGES", "DBQVPW_HS.XGK", "DBQVPW_HS.WPF_SPORT",
                              "DBQVPW_HS.SPOPL", "DBQVPW_HS.HSPO_WPF", "DBQVPW_HS.SPO_PRAKT",
                              "DBQVPW_HS.DEZ_ENGLBK", "DBQVPW_HS.ENGJ_BK", "DBKLASSEN.PARALLEL",
                              "DBPRUEFKOMMLEHRER.FUNKTNR", "DBPRUEFSCHUELER.PRKOMM", "DBPRUEFSCHUELER.SLOT",
                              "DBPRUEFSCHUELER.FACH",
                          }));
}

// An underscore becomes a blank and the next letter a capital. A digit does not start a new word,
// so SCHULE2STD gives Schule2std and not Schule2Std.
TEST(SchemaNaming, CaptionRule)
{
    EXPECT_EQ(data::captionFromFieldName("KL_NR"), "Kl Nr");
    EXPECT_EQ(data::captionFromFieldName("SCHULE2STD"), "Schule2std");
    EXPECT_EQ(data::captionFromFieldName("MASERN_T7"), "Masern T7");
    EXPECT_EQ(data::captionFromFieldName("R"), "R");
}

// These names are endings of field-specification classes, not fields: the class of GES ends in
// GESJ and that of DEUPL in DEULP. The lookup must answer -1 for them instead of leading back to
// the field.
TEST(SchemaNaming, CandidatesFileKeepsNoFieldNamedAfterItsDepartingClasses)
{
    for (const char *name : {"GESJ", "GEOJ", "DEULP", "PROJ"})
        EXPECT_EQ(data::fieldIndex(data::qvpwHsSchema(), name), -1) << name;
}

struct SpecClassCase {
    const TableSchema &(*schema)();
    const char *field;
    const char *specClass;
    const char *labelName;
};

class SchemaSpecClass : public ::testing::TestWithParam<SpecClassCase> {};

TEST_P(SchemaSpecClass, NamesTheFieldSpecificationClass)
{
    const SpecClassCase &c = GetParam();
    EXPECT_EQ(data::fieldSpecClassName(c.schema(), c.field), QLatin1String(c.specClass));
    EXPECT_EQ(data::fieldLabelName(c.schema(), c.field), QLatin1String(c.labelName));
}

// The regular class name is the schema's class name, an underscore and the field name, as in
// DBQVPW_HS_VO_KL_NR. DEUPL departs in the class name but keeps its label, while GES, GEO and PROD
// depart in both. The lower-case geo shows that letter case is ignored. GES asked of the teachers
// file gives empty names, so its departure belongs to the candidates file alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaSpecClass,
    ::testing::Values(SpecClassCase{data::qvpwHsSchema, "KL_NR", "DBQVPW_HS_VO_KL_NR", "KL_NR"},
                      SpecClassCase{data::qvpwHsSchema, "DEUPL", "DBQVPW_HS_VO_DEULP", "DEUPL"},
                      SpecClassCase{data::qvpwHsSchema, "GES", "DBQVPW_HS_VO_GESJ", "GESJ"},
                      SpecClassCase{data::qvpwHsSchema, "geo", "DBQVPW_HS_VO_GEOJ", "GEOJ"},
                      SpecClassCase{data::qvpwHsSchema, "PROD", "DBQVPW_HS_VO_PROJ", "PROJ"},
                      SpecClassCase{data::klassenSchema, "STUFE", "DBKLASSEN_VO_STUFE", "STUFE"},
                      SpecClassCase{data::lehrerSchema, "ZUNAME", "DBLEHRER_VO_ZUNAME", "ZUNAME"},
                      SpecClassCase{data::lehrerSchema, "GES", "", ""},
                      SpecClassCase{data::barcodeSchema, "NOFIELD", "", ""}),
    [](const ::testing::TestParamInfo<SpecClassCase> &info) {
        return caseName(info.param.schema().thinClassName + u'_' + QLatin1String(info.param.field), info.index);
    });

// ---- offsets of the class definitions ---------------------------------------

TEST(SchemaLayout, ClassDefinitionsOffsets)
{
    const TableSchema &schema = data::klassenSchema();
    QMap<QString, int> offsets;
    // Starts at 1 because byte 0 of a DBF record is the deletion flag. An offset is the sum of the
    // widths in front of a field, so a wrong width shifts the fields after it: KL_LEHRER1 at 775
    // is 50 wide, which puts KL_LEHRER2 at 825.
    int offset = 1;
    for (const data::FieldDescription &f : schema.fields) {
        offsets.insert(f.spec.name, offset);
        offset += f.spec.width;
    }
    EXPECT_EQ(offsets.value("ES_KLASSE"), 15);
    EXPECT_EQ(offsets.value("ID_KLASSE"), 56);
    EXPECT_EQ(offsets.value("BEMERKUNG"), 271);
    EXPECT_EQ(offsets.value("LEHRER1_ID"), 697);
    EXPECT_EQ(offsets.value("KL_LEHRER1"), 775);
    EXPECT_EQ(offsets.value("KL_LEHRER2"), 825);
}

// ---- the registry --------------------------------------------------------------

TEST(SchemaRegistry, ListsTheTablesInTheCheckOrder)
{
    QStringList names;
    for (const TableSchema *schema : data::allSchemas())
        names << schema->thinClassName;
    EXPECT_EQ(names, QStringList({"DBQVPW_HS", "DBQVHS", "DBPROJEKT", "DBKLASSEN", "DBBARCODE",
                                  "DBPRUEFAUSDRUCK", "DBPRUEFTAGE", "DBPRUEFKOMMISSION", "DBPRUEFKOMMLEHRER",
                                  "DBPRUEFSCHUELER", "DBPRUEFTMPSCHUELER", "DBPRUEFPLAN", "DBLEHRER"}));
}

struct LookupCase {
    const char *name;
    const char *expectedThinClass;  // "" for none
};

class SchemaLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SchemaLookup, ByClassName)
{
    const LookupCase &c = GetParam();
    const TableSchema *schema = data::schemaByClassName(c.name);
    // A lookup without a match returns a null pointer, which becomes a null QString here; that
    // compares equal to the empty text used for "none".
    EXPECT_EQ(schema ? schema->thinClassName : QString(), QLatin1String(c.expectedThinClass));
}

// The thin name and the name ending in _VO lead to the same schema, and letter case does not
// matter. DBQVPW shows that the beginning of a name is not enough.
INSTANTIATE_TEST_SUITE_P(Table, SchemaLookup,
                         ::testing::Values(LookupCase{"DBQVPW_HS", "DBQVPW_HS"},
                                           LookupCase{"DBQVPW_HS_VO", "DBQVPW_HS"},
                                           LookupCase{"dbKlassen", "DBKLASSEN"},
                                           LookupCase{"DBLEHRER_VO", "DBLEHRER"},
                                           LookupCase{"DBQVHS", "DBQVHS"},
                                           LookupCase{"DBPRUEFAUSDRUCK_VO", "DBPRUEFAUSDRUCK"},
                                           LookupCase{"DBPRUEFTAGE", "DBPRUEFTAGE"},
                                           LookupCase{"", ""},
                                           LookupCase{"DBQVPW", ""}),
                         [](const ::testing::TestParamInfo<LookupCase> &info) {
                             return caseName(QLatin1String(info.param.name), info.index);
                         });

TEST(SchemaRegistry, ByFileName)
{
    // The extension may be left out, as with Proj_Verbal, and letter case is ignored.
    // Pruef_Ausdruck.dbf must find nothing: that spelling belongs to the index file
    // Pruef_Ausdruck.CDX, while the table is PruefAusdruck.dbf.
    struct Case {
        const char *file;
        const char *thin;
    } cases[] = {
        {"QVPW_HS.DBF", "DBQVPW_HS"}, {"qvpw_hs.dbf", "DBQVPW_HS"}, {"Proj_Verbal", "DBPROJEKT"},
        {"PRUEFAUSDRUCK.DBF", "DBPRUEFAUSDRUCK"}, {"Lehrer.dbf", "DBLEHRER"}, {"QVHSUSER.DBF", "DBQVHS"},
        {"Pruef_Ausdruck.dbf", ""}, {"Schueler.dbf", ""},
    };
    for (const Case &c : cases) {
        const TableSchema *schema = data::schemaByFileName(c.file);
        EXPECT_EQ(schema ? schema->thinClassName : QString(), QLatin1String(c.thin)) << c.file;
    }
}

TEST(SchemaRegistry, FieldLookupIgnoresCase)
{
    const TableSchema &schema = data::qvpwHsSchema();
    // Indexes count from 0, one less than the positions in the field cases: HENGL_BK is position
    // 177 and index 176. A name that is not found gives -1.
    EXPECT_EQ(data::fieldIndex(schema, "DeuJ"), 16);
    EXPECT_EQ(data::fieldIndex(schema, "pdeu"), 22);
    EXPECT_EQ(data::fieldIndex(schema, "KLASSE"), 0);
    EXPECT_EQ(data::fieldIndex(schema, "HENGL_BK"), 176);
    EXPECT_EQ(data::fieldIndex(schema, "GESJ"), -1);
    EXPECT_EQ(data::fieldIndex(schema, ""), -1);
}

} // namespace
