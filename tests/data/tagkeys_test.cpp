// The key expressions of every tag compile against their table's layout and
// give the keys the files are ordered by.
#include "data/schemaregistry.h"
#include "platform/dbf/expression.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// A record of a schema's table with given values; other fields are blank.
class SchemaRecord : public dbf::RecordContext {
public:
    // mValues runs parallel to schema.fields, so a field's position in the schema is also its
    // position here.
    SchemaRecord(const data::TableSchema &schema, const QVariantMap &values) : mValues(schema.fields.size())
    {
        for (auto it = values.begin(); it != values.end(); ++it) {
            const int index = data::fieldIndex(schema, it.key());
            EXPECT_GE(index, 0) << it.key().toStdString();
            // The failed expectation has already been recorded. Skipping the entry keeps an index
            // of -1 away from the two lists below, and the remaining values are still filled in.
            if (index < 0)
                continue;
            QVariant value = it.value();
            const dbf::FieldSpec &spec = schema.fields[index].spec;
            // Character values are padded with blanks to the field width, and cut when longer,
            // because key parts count on full-width fields. KLASSE "9a" becomes "9a" and 12
            // blanks.
            if (spec.type == 'C')
                value = value.toString().leftJustified(spec.width, u' ', true);
            mValues[index] = value;
        }
        // Second pass for the fields not given: character fields become blanks of their full
        // width, while other types keep an invalid QVariant. The GEBTAG case without a GEB_DATUM
        // relies on that to get four blanks.
        for (qsizetype i = 0; i < mValues.size(); ++i) {
            if (!mValues[i].isValid() && schema.fields[i].spec.type == 'C')
                mValues[i] = QString(schema.fields[i].spec.width, u' ');
        }
    }
    // An index outside the list gives an invalid QVariant instead of an assertion.
    QVariant fieldValue(int index) const override { return mValues.value(index); }
    int recordNumber() const override { return 1; }
    bool isDeleted() const override { return false; }

private:
    QList<QVariant> mValues;
};

// Looks the tag up in the table's first index file and compiles its key. A missing tag or a key
// that does not compile is recorded as a test failure, yet an expression still comes back, so
// callers need no check of their own.
dbf::Expression compiled(const data::TableSchema &schema, const QString &tag)
{
    for (const dbf::TagSpec &spec : schema.indexFiles.value(0).tags) {
        if (spec.name == tag) {
            QString error;
            std::optional<dbf::Expression> expression = dbf::Expression::compile(spec.key, schema.structure(), &error);
            if (expression)
                return *expression;
            ADD_FAILURE() << tag.toStdString() << ": " << error.toStdString();
        }
    }
    ADD_FAILURE() << "no tag " << tag.toStdString();
    // The constant 1 refers to no field and so does not depend on the table's layout, which the
    // unchecked dereference relies on.
    return *dbf::Expression::compile(QStringLiteral("1"), schema.structure());
}

// Date keys are the plan tables' (DATUM of PruefTage and PruefPlan).
TEST(TagKeys, EveryTagCompilesToACharacterOrNumericKey)
{
    for (const data::TableSchema *schema : data::allSchemas()) {
        for (const dbf::TagSpec &tag : schema->indexFiles.value(0).tags) {
            QString error;
            const std::optional<dbf::Expression> expression =
                dbf::Expression::compile(tag.key, schema->structure(), &error);
            // This has to be an assertion, since the checks below dereference the optional. The
            // first key that does not compile therefore ends the whole test.
            ASSERT_TRUE(expression.has_value())
                << schema->thinClassName.toStdString() << "." << tag.name.toStdString() << ": " << error.toStdString();
            EXPECT_TRUE(expression->resultType() == 'C' || expression->resultType() == 'N'
                        || expression->resultType() == 'D')
                << tag.name.toStdString();
            // Keys of a compound index are at most 240 bytes long.
            EXPECT_LE(expression->resultLength(), 240) << tag.name.toStdString();
        }
    }
}

TEST(TagKeys, KeyLengths)
{
    // The lengths are sums of the parts' widths. RANG is 1 for R, 3 for SCHNITT as "2.6" and 30
    // for each of the two names, together 64.
    struct Case {
        const data::TableSchema &(*schema)();
        const char *tag;
        int length;
    } cases[] = {
        {data::qvpwHsSchema, "KLASSE", 75}, {data::qvpwHsSchema, "RANG", 64},
        {data::qvpwHsSchema, "RANGSTATUS", 64}, {data::qvpwHsSchema, "RANGFACH", 63},
        {data::klassenSchema, "AUSDRUCK", 17}, {data::klassenSchema, "ANZEIGE", 17},
        {data::lehrerSchema, "GEBTAG", 4}, {data::lehrerSchema, "NUMMER", 3},
        {data::projektSchema, "TEXTE", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compiled(c.schema(), c.tag).resultLength(), c.length) << c.tag;
}

struct KeyCase {
    const char *name;
    const data::TableSchema &(*schema)();
    const char *tag;
    // Field names with their values; a field not named here counts as blank.
    QVariantMap values;
    // The complete expected key, padding blanks included.
    QString key;
};

class TagKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TagKey, IsFormedFromTheRecord)
{
    const KeyCase &c = GetParam();
    const data::TableSchema &schema = c.schema();
    EXPECT_EQ(compiled(schema, c.tag).evaluate(SchemaRecord(schema, c.values)).toString(), c.key);
}

// The two KLASSEN cases share one record and differ in the order of the parts: AUSDRUCK gives "2",
// " 9", "9a" padded to 14, while ANZEIGE moves " 9" to the end. Numbers are right-aligned, so 7 in
// NR becomes "  7" and text order agrees with numeric order. GEBTAG keeps only month and day, so
// 24 March 1970 gives "0324".
INSTANTIATE_TEST_SUITE_P(
    Table, TagKey,
    ::testing::Values(
        KeyCase{"klassen_ausdruck", data::klassenSchema, "AUSDRUCK",
                {{"ART", "2"}, {"STUFE", 9.0}, {"KLASSE", "9a"}}, QStringLiteral("2 99a") + QString(12, u' ')},
        KeyCase{"klassen_anzeige", data::klassenSchema, "ANZEIGE",
                {{"ART", "2"}, {"STUFE", 9.0}, {"KLASSE", "9a"}}, QStringLiteral("29a") + QString(12, u' ') + " 9"},
        KeyCase{"lehrer_nummer", data::lehrerSchema, "NUMMER", {{"NR", 7.0}}, QStringLiteral("  7")},
        KeyCase{"lehrer_gebtag_blank", data::lehrerSchema, "GEBTAG", {}, QStringLiteral("    ")},
        KeyCase{"lehrer_gebtag", data::lehrerSchema, "GEBTAG", {{"GEB_DATUM", QDate(1970, 3, 24)}},
                QStringLiteral("0324")},
        KeyCase{"rang_passed", data::qvpwHsSchema, "RANG",
                {{"R", "0"}, {"SCHNITT", 2.6}, {"ZUNAME_S", "Ozan"}, {"VORNAME_S", "Ali"}},
                QStringLiteral("02.6Ozan") + QString(26, u' ') + "Ali" + QString(27, u' ')},
        KeyCase{"rangstatus_open", data::qvpwHsSchema, "RANGSTATUS",
                {{"RANGSTATUS", 0.0}, {"SCHNITT", 0.0}, {"ZUNAME_S", "A"}, {"VORNAME_S", "B"}},
                QStringLiteral("00.0A") + QString(29, u' ') + "B" + QString(29, u' ')},
        KeyCase{"proposal_number", data::projektSchema, "TEXTE", {{"TEXTE", "01-02 Er arbeitete selbständig."}},
                QStringLiteral("01-02")}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
