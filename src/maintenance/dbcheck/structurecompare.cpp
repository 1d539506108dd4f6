/*
 * Builds structure rows from field descriptions and compares two structures position by position.
 * One comparison folds the letter case of names and types and wants equal length; the other takes
 * both exactly and accepts extra fields at the end.
 */
#include "maintenance/dbcheck/structurecompare.h"

namespace dbcheck {

namespace {

// Folds only a to z, whatever the locale: 'c' becomes 'C', while 'C' or '0' pass through
// unchanged.
char upperType(char type)
{
    return (type >= 'a' && type <= 'z') ? char(type - 'a' + 'A') : type;
}

} // namespace

dbf::Structure FIELDDESC2STRUCT(const QList<data::FieldDescEntry> &descriptions)
{
    dbf::Structure rows;
    rows.reserve(descriptions.size());
    for (const data::FieldDescEntry &d : descriptions)
        rows.append(dbf::FieldSpec{d.dbfName, d.spec.VALTYPE(), d.spec.LENGTH(), d.spec.DECIMALS()});
    return rows;
}

bool AEQUAL(const dbf::Structure &a, const dbf::Structure &b)
{
    // Equal sizes keep b[i] in range below; two empty structures are equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const dbf::FieldSpec &x = a[i];
        const dbf::FieldSpec &y = b[i];
        if (x.name.compare(y.name, Qt::CaseInsensitive) != 0 || upperType(x.type) != upperType(y.type)
            || x.width != y.width || x.decimals != y.decimals)
            return false;
    }
    return true;
}

bool beginsWithLayout(const dbf::Structure &stored, const dbf::Structure &layout)
{
    if (stored.size() < layout.size())
        return false;
    // Bounded by the layout, so an empty layout matches any file.
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const dbf::FieldSpec &s = stored[i];
        const dbf::FieldSpec &l = layout[i];
        if (s.name != l.name || s.type != l.type || s.width != l.width || s.decimals != l.decimals)
            return false;
    }
    return true;
}

} // namespace dbcheck
