/*
 * Composes the field rows and index tags of one table; any other name gets an empty list from both
 * functions. GETSTRUCTURE puts the school rows first and then copies the leading field specs of
 * qvpwHsSchema, narrowing one of them. GETINDEX returns key expressions over the copied fields, so
 * renaming a candidate field means changing the keys here as well.
 */
#include "data/mailmergelayout.h"

#include "data/schemabuilder.h"
#include "data/schemaregistry.h"

namespace data {

namespace {

// The candidates file's fields that the mail-merge file carries: the first
// 156, from KLASSE to MERKER.
constexpr int kCarriedCandidateFields = 156;

// Blanks around the name are ignored too, so a padded name still matches.
bool isMailMergeTable(const QString &name)
{
    return name.trimmed().compare(QLatin1String(kMailMergeTableName), Qt::CaseInsensitive) == 0;
}

} // namespace

dbf::Structure GETSTRUCTURE(const QString &name)
{
    dbf::Structure rows;
    if (!isMailMergeTable(name))
        return rows;

    // The school fields, the same in every record of a merge.
    const FieldRow schoolFields[] = {
        {"SCHULNAME1", 'C', 50, 0}, {"SCHULNAME2", 'C', 50, 0}, {"PR_VORSITZ", 'C', 100, 0},
        {"SCHULLEIT", 'C', 100, 0}, {"ZEUG_DATUM", 'C', 10, 0}, {"SCHULJAHR", 'C', 10, 0},
        {"ORT_DATUM", 'C', 100, 0},
    };
    for (const FieldRow &row : schoolFields)
        rows.append(dbf::FieldSpec{QString::fromLatin1(row.name), row.type, row.width, row.decimals});

    const QList<FieldDescription> &candidates = qvpwHsSchema().fields;
    // 7 school rows plus 156 make the 163; a shorter candidates schema ends the loop early.
    for (int i = 0; i < kCarriedCandidateFields && i < candidates.size(); ++i) {
        // A copy, so the narrower width stays out of the shared schema.
        dbf::FieldSpec spec = candidates[i].spec;
        if (spec.name == QLatin1String("ZUNAME_S"))
            spec.width = kMailMergeSurnameWidth;
        rows.append(spec);
    }
    return rows;
}

QList<dbf::TagSpec> GETINDEX(const QString &name)
{
    if (!isMailMergeTable(name))
        return {};
    return {
        plainTag("KLASSE", "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S"),
        plainTag("ALPHA", "KLASSE + ZUNAME_S + VORNAME_S"),
        plainTag("SCHNITT", "SCHNITT + SCHNITT_2"),
        plainTag("RANG", "R + str(schnitt,3,1) + ZUNAME_S + VORNAME_S"),
        plainTag("RANGFACH", "str(RangFach,3,1) + ZUNAME_S + VORNAME_S"),
        plainTag("ZUNAME", "ZUNAME_S"),
        plainTag("VORNAME", "VORNAME_S"),
        plainTag("PRNR", "PRNR"),
    };
}

} // namespace data
