/*
 * Finds schemas by class or file name and fields by name, with linear searches that return the
 * first match. The two naming functions build on this: they check through fieldIndex() that the
 * field exists, then ask departureOf() for a special name, and otherwise use the field's own name.
 */
#include "schemaregistry.h"

namespace data {

QList<const TableSchema *> allSchemas()
{
    QList<const TableSchema *> schemas = {
        &qvpwHsSchema(), &qvhsSchema(), &projektSchema(), &klassenSchema(),
        &barcodeSchema(), &pruefAusdruckSchema(),
    };
    schemas.append(examPlanSchemas());
    schemas.append(&lehrerSchema());
    return schemas;
}

const TableSchema *schemaByClassName(const QString &className)
{
    const QString name = className.trimmed();
    // The list is a temporary, but its pointers aim at schemas that live as long as the program,
    // so a match may be returned.
    for (const TableSchema *schema : allSchemas()) {
        if (name.compare(schema->thinClassName, Qt::CaseInsensitive) == 0
            || name.compare(schema->className, Qt::CaseInsensitive) == 0)
            return schema;
    }
    return nullptr;
}

namespace {

QString withoutDbfExtension(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return fileName.chopped(4);
    return fileName;
}

} // namespace

const TableSchema *schemaByFileName(const QString &fileName)
{
    const QString base = withoutDbfExtension(fileName.trimmed());
    for (const TableSchema *schema : allSchemas()) {
        // Only openedName counts: "pruefausdruck" finds the document list, while its default name
        // "Pruef_Ausdruck.dbf" does not.
        if (base.compare(withoutDbfExtension(schema->openedName), Qt::CaseInsensitive) == 0)
            return schema;
    }
    return nullptr;
}

int fieldIndex(const TableSchema &schema, const QString &field)
{
    const QString name = field.trimmed();
    for (qsizetype i = 0; i < schema.fields.size(); ++i) {
        if (schema.fields[i].spec.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

namespace {

const FieldSpecClassDeparture *departureOf(const TableSchema &schema, const QString &field)
{
    for (const FieldSpecClassDeparture &departure : fieldSpecClassDepartures()) {
        if (departure.className == schema.className
            && departure.field.compare(field, Qt::CaseInsensitive) == 0)
            return &departure;
    }
    return nullptr;
}

} // namespace

QString fieldSpecClassName(const TableSchema &schema, const QString &field)
{
    // Checked before the departures so that an unknown field gives an empty string instead of an
    // invented class name.
    const int index = fieldIndex(schema, field);
    if (index < 0)
        return QString();
    if (const FieldSpecClassDeparture *departure = departureOf(schema, field))
        return schema.className + u'_' + departure->specSuffix;
    // Uses the schema's spelling, not the caller's: "DeuJ" gives DBQVPW_HS_VO_DEUJ.
    return schema.className + u'_' + schema.fields[index].spec.name;
}

QString fieldLabelName(const TableSchema &schema, const QString &field)
{
    const int index = fieldIndex(schema, field);
    if (index < 0)
        return QString();
    if (const FieldSpecClassDeparture *departure = departureOf(schema, field))
        return departure->labelName;
    return schema.fields[index].spec.name;
}

} // namespace data
