/*
 * Expands compact field rows into structures and field descriptions, keeping the row order.
 * describeFields() first applies the naming rule, with captionFromFieldName() for the caption, and
 * then lets departures overwrite it; structureOf() copies the rows without labels.
 */
#include "schemabuilder.h"

namespace data {

QString captionFromFieldName(const QString &name)
{
    QStringList parts = name.split(u'_');
    for (QString &part : parts) {
        // Doubled or outer underscores give empty parts, which stay in the list: "A__B" becomes
        // "A", two blanks, "B".
        if (!part.isEmpty())
            part = part.left(1).toUpper() + part.mid(1).toLower();
    }
    return parts.join(u' ');
}

dbf::Structure structureOf(std::span<const FieldRow> rows)
{
    dbf::Structure structure;
    structure.reserve(qsizetype(rows.size()));
    for (const FieldRow &row : rows)
        structure.append({QString::fromLatin1(row.name), row.type, row.width, row.decimals});
    return structure;
}

QList<FieldDescription> describeFields(std::initializer_list<FieldRow> rows, const QString &label,
                                       std::initializer_list<FieldLabelDeparture> departures)
{
    QList<FieldDescription> fields;
    fields.reserve(qsizetype(rows.size()));
    for (const FieldRow &row : rows) {
        FieldDescription field;
        field.spec = dbf::FieldSpec{QString::fromLatin1(row.name), row.type, row.width, row.decimals};
        field.caption = captionFromFieldName(field.spec.name);
        field.helpId = label + u'_' + field.spec.name;
        // The search does not stop at a match, so of two departures for one field the later
        // non-null text wins. A departure that names no row has no effect.
        for (const FieldLabelDeparture &departure : departures) {
            if (field.spec.name != QLatin1String(departure.field))
                continue;
            if (departure.caption)
                field.caption = QString::fromUtf8(departure.caption);
            if (departure.helpId)
                field.helpId = QString::fromUtf8(departure.helpId);
        }
        fields.append(field);
    }
    return fields;
}

dbf::TagSpec plainTag(const char *name, const char *key)
{
    return dbf::TagSpec{QString::fromLatin1(name), QString::fromLatin1(key), QString(), false, false};
}

} // namespace data
