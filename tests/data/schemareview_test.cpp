// The schemas against an independent record of the file layouts: the JSON
// files under tests/fixtures/schemas were written down apart from our code,
// from the layout tables of the files, and are kept as fixtures of their own,
// so a width, decimal count, caption, help id or tag typed wrongly into a
// schema file shows up here by name.
#include "data/codetables.h"
#include "data/schemabuilder.h"
#include "data/schemaregistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

using data::TableSchema;

// Reads one fixture as a JSON object. The result is nullopt if the file cannot be opened, does not
// parse or holds something other than an object at the top; a failed parse leaves a null document,
// for which isObject() is false. QV_TEST_FIXTURES has to expand to a string literal, because it is
// joined with the path at compile time.
std::optional<QJsonObject> loadExpected(const char *file)
{
    QFile in(QStringLiteral(QV_TEST_FIXTURES "/schemas/") + QLatin1String(file));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::string str(const QString &text) { return text.toStdString(); }

struct ReviewCase {
    const char *name;
    const TableSchema &(*schema)();
    const char *file;
};

void PrintTo(const ReviewCase &c, std::ostream *os) { *os << c.name; }

// Loads the layout record of the case before the test body runs. gtest creates a new fixture
// object for each test, so mExpected is read afresh and no test sees changes made by another.
class SchemaReview : public ::testing::TestWithParam<ReviewCase> {
protected:
    void SetUp() override
    {
        const std::optional<QJsonObject> expected = loadExpected(GetParam().file);
        // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use mExpected
        // without checking it. It also keeps the next line from dereferencing an empty optional.
        ASSERT_TRUE(expected) << "cannot read " << GetParam().file;
        mExpected = *expected;
    }

    // A key that the JSON does not have reads as empty text, 0, false or an empty array, so it
    // shows up as a difference wherever the schema holds something else.
    QJsonObject mExpected;
};

TEST_P(SchemaReview, ServerPairAndFileNames)
{
    const TableSchema &schema = GetParam().schema();
    EXPECT_EQ(str(schema.className), str(mExpected["className"].toString()));
    EXPECT_EQ(str(schema.thinClassName), str(mExpected["thinClassName"].toString()));
    EXPECT_EQ(str(schema.defaultName), str(mExpected["defaultName"].toString()));
    EXPECT_EQ(str(schema.openedName), str(mExpected["openedName"].toString()));
    EXPECT_EQ(str(schema.label), str(mExpected["label"].toString()));
    EXPECT_EQ(schema.defaultOrder, mExpected["defaultOrder"].toInt());
    // Addresses are compared here: the lookups must hand out the very object that the schema
    // function refers to, not an equal copy. The thin name, the class name and the opened file
    // name all have to lead to it.
    EXPECT_EQ(data::schemaByClassName(schema.thinClassName), &schema);
    EXPECT_EQ(data::schemaByClassName(schema.className), &schema);
    EXPECT_EQ(data::schemaByFileName(schema.openedName), &schema);
}

// Field by field in file order; the first differing field is named with
// every attribute that differs, and the comparison stops there, since a
// missing or inserted field would make every later one differ as well.
TEST_P(SchemaReview, EveryFieldAsTheLayoutGivesIt)
{
    const TableSchema &schema = GetParam().schema();
    const QJsonArray fields = mExpected["fields"].toArray();
    EXPECT_EQ(schema.fields.size(), fields.size());
    // A differing count is reported above but does not end the test. The loop runs over the
    // shorter list, so the place where the two lists part is still named; if the surplus fields
    // are all at the end, the count alone tells.
    const qsizetype count = std::min(schema.fields.size(), fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        const data::FieldDescription &have = schema.fields[i];
        const QJsonObject want = fields[i].toObject();
        const QString name = want["name"].toString();
        std::string differences;
        // Collects differences instead of asserting, so that one failure shows all that is wrong
        // with a field. Numbers are passed as text: a width of 3 in the schema against 2 in the
        // record adds the line: width: schema has "3", layout says "2".
        auto compare = [&](const char *what, const QString &ours, const QString &theirs) {
            if (ours != theirs)
                differences += std::string("\n  ") + what + ": schema has \"" + str(ours) + "\", layout says \""
                               + str(theirs) + "\"";
        };
        compare("name", have.spec.name, name);
        compare("type", QString(QChar(have.spec.type)), want["type"].toString());
        compare("width", QString::number(have.spec.width), QString::number(want["width"].toInt()));
        compare("decimals", QString::number(have.spec.decimals), QString::number(want["decimals"].toInt()));
        compare("caption", have.caption, want["caption"].toString());
        compare("help id", have.helpId, want["helpId"].toString());
        compare("field-specification class", data::fieldSpecClassName(schema, have.spec.name),
                want["specClass"].toString());
        compare("label symbol", data::fieldLabelName(schema, have.spec.name), want["labelName"].toString());
        // The picture is held against an empty text, not against a value from the JSON.
        compare("picture", have.picture, QString());
        if (!differences.empty()) {
            ADD_FAILURE() << str(schema.thinClassName) << " field " << i + 1 << " (" << str(name)
                          << ") differs:" << differences;
            return;
        }
    }
}

// Tag names are compared without regard to letter case: the index file keeps
// them in upper case and the program selects them that way. Key expressions
// and FOR conditions are part of the file format, letter case included.
TEST_P(SchemaReview, IndexFileAndTags)
{
    const TableSchema &schema = GetParam().schema();
    const QJsonArray files = mExpected["indexFiles"].toArray();
    // Fatal, because the loop takes its index from the JSON list and uses it on the schema's list
    // as well.
    ASSERT_EQ(schema.indexFiles.size(), files.size());
    for (qsizetype f = 0; f < files.size(); ++f) {
        const data::IndexFile &have = schema.indexFiles[f];
        const QJsonObject want = files[f].toObject();
        EXPECT_EQ(str(have.name), str(want["name"].toString()));
        EXPECT_EQ(str(have.folder), str(want["folder"].toString()));
        const QJsonArray tags = want["tags"].toArray();
        EXPECT_EQ(have.tags.size(), tags.size());
        const qsizetype count = std::min(have.tags.size(), tags.size());
        for (qsizetype i = 0; i < count; ++i) {
            const dbf::TagSpec &tag = have.tags[i];
            const QJsonObject wantTag = tags[i].toObject();
            // Adds the table, the tag number and the tag name to failures within this pass of the
            // loop, since the checks below do not say which tag they concern. Unlike the fields,
            // the tags go on being compared after a difference.
            SCOPED_TRACE(str(schema.thinClassName) + " tag " + std::to_string(i + 1) + " ("
                         + str(wantTag["name"].toString()) + ")");
            EXPECT_EQ(tag.name.compare(wantTag["name"].toString(), Qt::CaseInsensitive), 0)
                << "schema has " << str(tag.name);
            EXPECT_EQ(str(tag.key), str(wantTag["key"].toString()));
            EXPECT_EQ(str(tag.forCondition), str(wantTag["forCondition"].toString()));
            EXPECT_EQ(tag.unique, wantTag["unique"].toBool());
            EXPECT_EQ(tag.descending, wantTag["descending"].toBool());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemaReview,
    ::testing::Values(ReviewCase{"qvpw_hs", data::qvpwHsSchema, "QVPW_HS.json"},
                      ReviewCase{"qvhs", data::qvhsSchema, "QVHS.json"},
                      ReviewCase{"projekt", data::projektSchema, "PROJEKT.json"},
                      ReviewCase{"klassen", data::klassenSchema, "KLASSEN.json"},
                      ReviewCase{"barcode", data::barcodeSchema, "BARCODE.json"},
                      ReviewCase{"pruefausdruck", data::pruefAusdruckSchema, "PRUEFAUSDRUCK.json"},
                      ReviewCase{"lehrer", data::lehrerSchema, "LEHRER.json"}),
    [](const ::testing::TestParamInfo<ReviewCase> &info) { return std::string(info.param.name); });

// The database check visits the tables in a fixed order, the plan tables of
// the oral exam plan between the document list and the teachers file.
TEST(SchemaCheckOrder, RegistryListsTheTablesInTheCheckOrder)
{
    QFile in(QStringLiteral(QV_TEST_FIXTURES "/schemas/CHECKORDER.json"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QJsonArray order = QJsonDocument::fromJson(in.readAll()).array();
    QStringList theirs;
    for (const QJsonValue &entry : order) {
        const QJsonObject table = entry.toObject();
        // An entry without a file name stands for the whole group of exam plan tables, which is
        // filled in from data::examPlanSchemas(). The order within the group is therefore compared
        // between two lists of our own code, while the place of the group among the other tables
        // comes from the JSON.
        if (table["file"].toString().isEmpty()) {
            for (const TableSchema *plan : data::examPlanSchemas())
                theirs << plan->openedName + u' ' + plan->thinClassName;
            continue;
        }
        theirs << table["file"].toString() + u' ' + table["thinClassName"].toString();
        const TableSchema *byFile = data::schemaByFileName(table["file"].toString());
        ASSERT_NE(byFile, nullptr) << str(table["file"].toString());
        EXPECT_EQ(str(byFile->thinClassName), str(table["thinClassName"].toString()));
    }
    QStringList ours;
    for (const TableSchema *schema : data::allSchemas())
        ours << schema->openedName + u' ' + schema->thinClassName;
    // Joining the names into one string makes the comparison cover order, number and spelling at
    // once. One entry reads "Klassen.dbf DBKLASSEN", letter case included.
    EXPECT_EQ(str(ours.join(u',')), str(theirs.join(u',')));
}

// ---- totals the tables are known by ----------------------------------------

struct TotalsCase {
    const char *name;
    const TableSchema &(*schema)();
    const char *file;
    int fields;
    int recordLength;
    int memoFields;
    int tags;
    int uniqueTags;
};

void PrintTo(const TotalsCase &c, std::ostream *os) { *os << c.name; }

// The totals typed in below are held against the schema and against the JSON, so the same slip
// made in both, such as a field left out of each, still fails. Unique tags are counted in the
// schema only; IndexFileAndTags compares that flag tag by tag.
class SchemaTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(SchemaTotals, SchemaAndLayoutAgreeWithTheKnownTotals)
{
    const TotalsCase &c = GetParam();
    const TableSchema &schema = c.schema();
    int memos = 0;
    for (const data::FieldDescription &f : schema.fields)
        memos += f.spec.type == 'M';
    int unique = 0;
    // value(0) gives an empty index file when the list is empty, so the counts come to 0 and the
    // test fails instead of reading past the end. The temporary lives as long as the loop, because
    // the loop binds to its member.
    for (const dbf::TagSpec &tag : schema.indexFiles.value(0).tags)
        unique += tag.unique;
    EXPECT_EQ(schema.fields.size(), c.fields);
    EXPECT_EQ(schema.recordLength(), c.recordLength);
    EXPECT_EQ(memos, c.memoFields);
    EXPECT_EQ(schema.indexFiles.value(0).tags.size(), c.tags);
    EXPECT_EQ(unique, c.uniqueTags);

    const std::optional<QJsonObject> expected = loadExpected(c.file);
    ASSERT_TRUE(expected);
    EXPECT_EQ((*expected)["fieldCount"].toInt(), c.fields);
    EXPECT_EQ((*expected)["recordLength"].toInt(), c.recordLength);
    EXPECT_EQ((*expected)["memoFields"].toInt(), c.memoFields);
    EXPECT_EQ((*expected)["indexFiles"].toArray().at(0).toObject()["tags"].toArray().size(), c.tags);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemaTotals,
    ::testing::Values(TotalsCase{"qvpw_hs", data::qvpwHsSchema, "QVPW_HS.json", 177, 1654, 4, 11, 0},
                      TotalsCase{"klassen", data::klassenSchema, "KLASSEN.json", 44, 875, 0, 7, 1},
                      TotalsCase{"lehrer", data::lehrerSchema, "LEHRER.json", 130, 1710, 0, 8, 0},
                      TotalsCase{"qvhs", data::qvhsSchema, "QVHS.json", 2, 102, 0, 1, 0}),
    [](const ::testing::TestParamInfo<TotalsCase> &info) { return std::string(info.param.name); });

// ---- captions and help ids by rule -------------------------------------------

TEST(SchemaCaptionRule, SplitsAtUnderscoresAndCapitalisesEachPart)
{
    // ERMAESS2B and FR_SPR1_ID show that a digit inside a part does not start a new capital. Parts
    // too short to have letters to lower, such as R and D1, come out unchanged.
    const struct {
        const char *field;
        const char *caption;
    } cases[] = {
        {"KL_NR", "Kl Nr"},           {"VORNAME_S", "Vorname S"},  {"NO_ENGLISH", "No English"},
        {"MASERN_T7", "Masern T7"},   {"SCHULE2STD", "Schule2std"}, {"ERMAESS2B", "Ermaess2b"},
        {"FR_SPR1_ID", "Fr Spr1 Id"}, {"R", "R"},                   {"D1", "D1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(data::captionFromFieldName(QLatin1String(c.field))), c.caption) << c.field;
}

// Only the fields that the layout names as departures leave the caption rule
// or the help-id rule; every other field follows both.
TEST(SchemaCaptionRule, OnlyTheNamedFieldsDepart)
{
    // There are two lists because a field can leave one rule and keep the other: DEUPL stands
    // under the captions only, PROFFACH under the help ids only, and GES under both. Names must be
    // given in field order, since the lists are joined and compared as text. An empty list states
    // that no field of that table departs.
    const struct {
        const TableSchema &(*schema)();
        QStringList captions;
        QStringList helpIds;
    } cases[] = {
        {data::qvpwHsSchema,
         {"DEUPL", "GES", "GEO", "PROD"},
         {"GES", "GEO", "PROFFACH", "PROD", "HGES", "XGK", "WPF_SPORT", "SPOPL", "HSPO_WPF", "SPO_PRAKT",
          "DEZ_ENGLBK", "ENGJ_BK"}},
        {data::klassenSchema, {"PARALLEL"}, {}},
        {data::lehrerSchema, {}, {}},
        {data::qvhsSchema, {}, {}},
        {data::projektSchema, {}, {}},
        {data::barcodeSchema, {}, {}},
        {data::pruefAusdruckSchema, {}, {}},
    };
    for (const auto &c : cases) {
        const TableSchema &schema = c.schema();
        QStringList captions;
        QStringList helpIds;
        for (const data::FieldDescription &f : schema.fields) {
            if (f.caption != data::captionFromFieldName(f.spec.name))
                captions << f.spec.name;
            if (f.helpId != schema.label + u'_' + f.spec.name)
                helpIds << f.spec.name;
        }
        EXPECT_EQ(str(captions.join(u' ')), str(c.captions.join(u' '))) << str(schema.thinClassName);
        EXPECT_EQ(str(helpIds.join(u' ')), str(c.helpIds.join(u' '))) << str(schema.thinClassName);
    }
}

// ---- code tables ---------------------------------------------------------------

// One line per entry, its values joined by "|", so that the first differing
// entry is named with all its values.
QStringList jsonLines(const QJsonArray &entries, const QStringList &keys)
{
    QStringList lines;
    for (const QJsonValue &entry : entries) {
        QStringList values;
        for (const QString &key : keys) {
            const QJsonValue value = entry.toObject().value(key);
            // JSON has a single number type, which Qt reports as double, so ids are turned into
            // whole-number text; a value that is neither number nor string becomes empty. An entry
            // with 3 and X under two keys gives "3|X". The order of the keys has to match the
            // order in which the caller joins the values of our own table.
            values << (value.isDouble() ? QString::number(value.toInt()) : value.toString());
        }
        lines << values.join(u'|');
    }
    return lines;
}

void expectSameLines(const char *table, const QStringList &ours, const QStringList &theirs)
{
    // Runs to the length of the longer list, and value(i) past the end gives an empty text: with
    // five entries in the code and four in the layout, entry 5 is reported against an empty one.
    // It stops at the first difference, as a missing entry would shift the later ones.
    for (qsizetype i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        if (ours.value(i) != theirs.value(i)) {
            ADD_FAILURE() << table << " entry " << i + 1 << ": code has \"" << str(ours.value(i))
                          << "\", layout says \"" << str(theirs.value(i)) << "\"";
            return;
        }
    }
}

class CodeTableReview : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::optional<QJsonObject> expected = loadExpected("CODETABLES.json");
        ASSERT_TRUE(expected) << "cannot read CODETABLES.json";
        mExpected = *expected;
    }

    // Gives an empty array if the JSON has no table of that name; the first entry of the code's
    // table is then reported as differing.
    QJsonArray table(const char *name) const { return mExpected[QLatin1String(name)].toArray(); }

    QJsonObject mExpected;
};

TEST_F(CodeTableReview, MarkWords)
{
    // This table is a plain list of strings rather than of objects, so jsonLines cannot read it.
    QStringList theirs;
    for (const QJsonValue &word : table("markWords"))
        theirs << word.toString();
    expectSameLines("markWords", data::markWords(), theirs);
}

TEST_F(CodeTableReview, SexAndSchoolTypes)
{
    QStringList sexes;
    for (const data::SexCode &c : data::sexCodes())
        sexes << QString::number(c.sex) + u'|' + c.letter;
    expectSameLines("sexCodes", sexes, jsonLines(table("sexCodes"), {"sex", "letter"}));
    QStringList types;
    for (const data::SchoolType &t : data::schoolTypes())
        types << t.code + u'|' + t.name;
    expectSameLines("schoolTypes", types, jsonLines(table("schoolTypes"), {"code", "name"}));
}

TEST_F(CodeTableReview, SubjectCodes)
{
    QStringList ours;
    for (const data::SubjectCode &c : data::subjectCodes())
        ours << c.code + u'|' + c.name;
    expectSameLines("subjectCodes", ours, jsonLines(table("subjectCodes"), {"code", "name"}));
}

// The elective choice writes for a foreign language a name that depends on
// the first foreign language; the layout gives that rule in words, so the
// entry is compared without it.
TEST_F(CodeTableReview, Electives)
{
    const QJsonArray theirs = table("electives");
    QStringList ours;
    QStringList expected;
    for (qsizetype i = 0; i < data::electives().size(); ++i) {
        const data::Elective &e = data::electives()[i];
        const QJsonObject want = theirs.at(i).toObject();
        // A null dialogName in the JSON marks an entry whose name follows the rule in words. Both
        // sides then get the same text "(rule)", which takes this value out of the comparison and
        // leaves the other six.
        const QString dialogName = want["dialogName"].isNull() ? QStringLiteral("(rule)") : e.dialogName;
        ours << QStringList{QString::number(e.id), dialogName, e.importName, e.yearMark, e.practicalMark,
                            e.finalMark, e.wholeMark}.join(u'|');
        expected << QStringList{QString::number(want["id"].toInt()),
                                want["dialogName"].isNull() ? QStringLiteral("(rule)") : want["dialogName"].toString(),
                                want["importName"].toString(), want["yearMark"].toString(),
                                want["practicalMark"].toString(), want["finalMark"].toString(),
                                want["wholeMark"].toString()}.join(u'|');
    }
    // The loop runs over our own electives, so a surplus entry in the JSON is noticed only here. A
    // surplus entry on our side meets an undefined JSON value, whose members read as empty, and
    // differs in the line comparison too.
    EXPECT_EQ(data::electives().size(), theirs.size());
    expectSameLines("electives", ours, expected);
}

TEST_F(CodeTableReview, ProfileSubjects)
{
    QStringList ours;
    for (const data::ProfileSubject &p : data::profileSubjects())
        ours << QString::number(p.id) + u'|' + p.name + u'|' + p.choice;
    expectSameLines("profileSubjects", ours, jsonLines(table("profileSubjects"), {"id", "name", "choice"}));
}

TEST_F(CodeTableReview, ReligionClassesAndLanguages)
{
    // Three tables share this test. expectSameLines reports a failure without ending the test, so
    // a difference in one table does not hide those in the next.
    QStringList religions;
    for (const data::ReligionClass &r : data::religionClasses())
        religions << QStringList{r.choice, r.listText, QString::number(r.id), r.shortText, r.importText}.join(u'|');
    expectSameLines("religionClasses", religions,
                    jsonLines(table("religionClasses"), {"choice", "listText", "id", "shortText", "importText"}));
    QStringList asv;
    for (const data::AsvReligion &r : data::asvReligions())
        asv << r.value + u'|' + r.shortText + u'|' + QString::number(r.id);
    expectSameLines("asvReligions", asv, jsonLines(table("asvReligions"), {"value", "shortText", "id"}));
    QStringList languages;
    for (const data::ForeignLanguage &l : data::foreignLanguages())
        languages << QStringList{l.choice, l.letter, l.name, QString::number(l.id)}.join(u'|');
    expectSameLines("foreignLanguages", languages,
                    jsonLines(table("foreignLanguages"), {"choice", "letter", "name", "id"}));
}

TEST_F(CodeTableReview, EnglishBackupsAndCourses)
{
    QStringList backups;
    for (const data::EnglishBackup &b : data::englishBackups())
        backups << b.field + u'|' + b.copy;
    expectSameLines("englishBackups", backups, jsonLines(table("englishBackups"), {"field", "copy"}));
    QStringList courses;
    // The id and the rank are numbers on both sides, so both are written as decimal text here,
    // just as jsonLines does.
    for (const data::CourseOfEducation &c : data::coursesOfEducation())
        courses << QStringList{QString::number(c.id), c.name, c.schoolType, QString::number(c.certificateRank)}
                       .join(u'|');
    expectSameLines("coursesOfEducation", courses,
                    jsonLines(table("coursesOfEducation"), {"id", "name", "schoolType", "certificateRank"}));
}

} // namespace
