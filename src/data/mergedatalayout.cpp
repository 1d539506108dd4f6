/*
 * Builds the rows and tags of the merge file from fixed school rows and the start of the
 * candidates structure. Both functions first ask isMergeData and return an empty list when it says
 * no. The tag keys name fields that come from the candidates part, so the two must stay in step.
 */
#include "mergedatalayout.h"

#include "data/schemabuilder.h"
#include "data/schemaregistry.h"

namespace data {

namespace {

// Letter case is ignored but blanks are not: a padded name gets the empty lists.
bool isMergeData(const QString &name)
{
    return name.compare(QLatin1String(kMergeDataName), Qt::CaseInsensitive) == 0;
}

} // namespace

dbf::Structure GETSTRUCTURE(const QString &name)
{
    if (!isMergeData(name))
        return {};
    dbf::Structure rows = {
        {QStringLiteral("SCHULNAME1"), 'C', 50, 0}, {QStringLiteral("SCHULNAME2"), 'C', 50, 0},
        {QStringLiteral("PR_VORSITZ"), 'C', 100, 0}, {QStringLiteral("SCHULLEIT"), 'C', 100, 0},
        {QStringLiteral("ZEUG_DATUM"), 'C', 10, 0}, {QStringLiteral("SCHULJAHR"), 'C', 10, 0},
        {QStringLiteral("ORT_DATUM"), 'C', 100, 0},
    };
    const dbf::Structure candidates = qvpwHsSchema().structure();
    // Rows go in unchanged; a shorter structure ends the loop early.
    for (int i = 0; i < kMergeCandidateFieldCount && i < candidates.size(); ++i)
        rows.append(candidates.at(i));
    return rows;
}

QList<dbf::TagSpec> GETINDEX(const QString &name)
{
    if (!isMergeData(name))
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
