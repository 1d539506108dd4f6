// The six tables of the oral exam plan, in the database check's order: the
// exam days PruefTage, the commissions PruefKommission and their members
// PruefKommLehrer, the plan proper PruefSchueler (one row per candidate and
// planned exam), the work table of the plan lists PruefTmpSchueler and the
// plan table by cell PruefPlan, which only the database check touches.
//
// None has a memo file; all numbers are whole. The tag lists leave out the
// pseudo-tag "_ID" that names no field. PruefTmpSchueler carries a tag ALPHA
// (class, surname, first name) for the lists in alphabetical order.
#include "data/schemaregistry.h"
#include "data/schemabuilder.h"

namespace data {

namespace {

// The tags keep the order in which they are passed. That order matters, because defaultOrder in
// the schemas below counts tags by position, starting at 1.
IndexFile indexFile(const char *name, std::initializer_list<dbf::TagSpec> tags)
{
    IndexFile index;
    index.name = QString::fromLatin1(name);
    index.tags = tags;
    return index;
}

// Finds the field by its exact upper-case name and changes the schema in place. A name that
// matches no field changes nothing and gives no sign of it, so a field renamed in the list must be
// renamed in the setPicture call too.
void setPicture(TableSchema &schema, const char *field, const char *picture)
{
    for (FieldDescription &f : schema.fields)
        if (f.spec.name == QLatin1String(field))
            f.picture = QString::fromLatin1(picture);
}

TableSchema buildPruefTageSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFTAGE_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFTAGE");
    schema.defaultName = QStringLiteral("PruefTage.DBF");
    schema.openedName = QStringLiteral("PruefTage.dbf");
    schema.label = QStringLiteral("dbPruefTage_VO");
    // Position in the tag list, counted from 1; inserting a tag in front of DATUM would make this
    // number select another order.
    schema.defaultOrder = 1;  // DATUM
    // schema.label is passed in here, so it has to be assigned before this call. The times are
    // kept as text: START_ZEIT has the 5 characters of a time such as 08:30, each PAUSE field the
    // 11 of a span such as 10:00-10:20.
    schema.fields = describeFields({
        {"DATUM", 'D', 8, 0},
        {"START_ZEIT", 'C', 5, 0},
        {"DAUER_MIN", 'N', 3, 0},
        {"ANZ_SLOTS", 'N', 3, 0},
        {"PAUSE1", 'C', 11, 0},
        {"PAUSE2", 'C', 11, 0},
        {"PAUSE3", 'C', 11, 0},
    }, schema.label);
    // The pictures can be set only once schema.fields is filled, since setPicture searches that
    // list. Their lengths, 5 and 11 characters, match the field widths.
    setPicture(schema, "START_ZEIT", "99:99");
    for (const char *field : {"PAUSE1", "PAUSE2", "PAUSE3"})
        setPicture(schema, field, "99:99-99:99");
    // Both index files carry the same single tag, so order 1 means DATUM in either of them.
    schema.indexFiles = {indexFile("PRUEFTAG", {plainTag("DATUM", "DATUM")}),
                         indexFile("PruefTage.cdx", {plainTag("DATUM", "DATUM")})};
    return schema;
}

// The commission number PRKOM is 8 digits wide without decimals, which programType reads as a
// 32-bit integer. The number fields for the commission in the other exam plan tables have the same
// width; a change here has to be made there as well.
TableSchema buildPruefKommissionSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFKOMMISSION_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFKOMMISSION");
    schema.defaultName = QStringLiteral("PruefKommission.DBF");
    schema.openedName = QStringLiteral("PruefKommission.dbf");
    schema.label = QStringLiteral("dbPruefKommission_VO");
    schema.defaultOrder = 1;  // PRKOM
    schema.fields = describeFields({
        {"PRKOM", 'N', 8, 0},
        {"FACH", 'N', 1, 0},
        {"BEZEICH", 'C', 50, 0},
        {"TAGE", 'C', 100, 0},
    }, schema.label);
    // The two index files differ: the first also orders by FACH, the second has PRKOM alone. PRKOM
    // stands first in both, so defaultOrder 1 fits either one.
    schema.indexFiles = {indexFile("PRUEFKOM", {plainTag("PRKOM", "PRKOM"), plainTag("FACH", "FACH")}),
                         indexFile("PRUEFKOMMISSION.CDX", {plainTag("PRKOM", "PRKOM")})};
    return schema;
}

// PRKOM repeats in this table, once for each member of a commission, so its tag has to allow
// duplicates.
TableSchema buildPruefKommLehrerSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFKOMMLEHRER_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFKOMMLEHRER");
    schema.defaultName = QStringLiteral("PruefKommLehrer.DBF");
    schema.openedName = QStringLiteral("PruefKommLehrer.dbf");
    schema.label = QStringLiteral("dbPruefKommLehrer_vo");
    schema.defaultOrder = 1;  // PRKOM
    schema.fields = describeFields({
        {"PRKOM", 'N', 8, 0},
        {"BARCODE", 'C', 7, 0},
        {"LEHRER", 'C', 50, 0},
        {"FUNKTION", 'C', 20, 0},
        {"FUNKTNR", 'N', 1, 0},
    }, schema.label, {{"FUNKTNR", nullptr, "dbPruefKommLehrer_vo_FunktNr"}});
    // The key funktnr is in lower case while the field is FUNKTNR; xBase expressions read field
    // names in any letter case.
    schema.indexFiles = {indexFile("PRUEFKOM", {plainTag("PRKOM", "PRKOM"), plainTag("LEHRER", "LEHRER"),
                                                plainTag("BARCODE", "BARCODE"), plainTag("FUNKTNR", "funktnr")})};
    return schema;
}

TableSchema buildPruefSchuelerSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFSCHUELER_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFSCHUELER");
    schema.defaultName = QStringLiteral("PruefSchueler.DBF");
    schema.openedName = QStringLiteral("PruefSchueler.dbf");
    schema.label = QStringLiteral("dbPruefSchueler_vo");
    // The third tag of PRUEFSCH: VORNAME is 1, ZUNAME 2, PRFPLID 3. Reordering the tag list below
    // means adjusting this number.
    schema.defaultOrder = 3;  // PRFPLID
    // SLOT has two digits, so 99 is the highest slot number a row can hold. The commission field
    // is spelled PRKOMM here, but PRKOM in the commission tables, so code that matches the tables
    // has to use both spellings.
    schema.fields = describeFields({
        {"PRFPLID", 'C', 50, 0},
        {"BARCODE", 'C', 7, 0},
        {"VORNAME", 'C', 30, 0},
        {"ZUNAME", 'C', 30, 0},
        {"DATUM", 'D', 8, 0},
        {"PRKOMM", 'N', 8, 0},
        {"SLOT", 'N', 2, 0},
        {"FACH", 'N', 1, 0},
    }, schema.label, {{"PRKOMM", nullptr, "dbPruefSchueler_vo_PrKomm"},
                      {"SLOT", nullptr, "dbPruefSchueler_vo_Slot"},
                      {"FACH", nullptr, "dbPruefSchueler_vo_Fach"}});
    schema.indexFiles = {indexFile("PRUEFSCH", {plainTag("VORNAME", "VORNAME"), plainTag("ZUNAME", "ZUNAME"),
                                                plainTag("PRFPLID", "PRFPLID"), plainTag("BARCODE", "BARCODE")})};
    return schema;
}

// A row holds two parallel groups of four fields, prefixed D_ and M_, each with plan id, date,
// time and commission. One candidate's two exams thus stand side by side in one row, while
// PruefSchueler has a row for each exam.
TableSchema buildPruefTmpSchuelerSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFTMPSCHUELER_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFTMPSCHUELER");
    schema.defaultName = QStringLiteral("PruefTmpSchueler.DBF");
    schema.openedName = QStringLiteral("PruefTmpSchueler.dbf");
    schema.label = QStringLiteral("PruefTmpSchueler");
    schema.defaultOrder = 1;  // BARCODE
    schema.fields = describeFields({
        {"KLASSE", 'C', 14, 0},
        {"BARCODE", 'C', 7, 0},
        {"VORNAME", 'C', 30, 0},
        {"ZUNAME", 'C', 30, 0},
        {"D_PRFPLID", 'C', 50, 0},
        {"D_DATUM", 'D', 8, 0},
        {"D_ZEIT", 'C', 5, 0},
        {"D_PRKOMM", 'N', 8, 0},
        {"M_PRFPLID", 'C', 50, 0},
        {"M_DATUM", 'D', 8, 0},
        {"M_ZEIT", 'C', 5, 0},
        {"M_PRKOMM", 'N', 8, 0},
    }, schema.label);
    // The list is shared so that both index files get the same tags in the same order, with
    // BARCODE as order 1. ALPHA joins fixed-width fields into a key of 14 + 30 + 30 = 74
    // characters; the blanks that pad each field keep the surnames sorted within their class.
    const auto tags = {plainTag("BARCODE", "BARCODE"), plainTag("KLASSE", "KLASSE"), plainTag("VORNAME", "VORNAME"),
                       plainTag("ZUNAME", "ZUNAME"), plainTag("ALPHA", "KLASSE + ZUNAME + VORNAME")};
    schema.indexFiles = {indexFile("PruefTmpSchueler.cdx", tags), indexFile("PRUEFTMP", tags)};
    return schema;
}

TableSchema buildPruefPlanSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFPLAN_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFPLAN");
    schema.defaultName = QStringLiteral("PruefPlan.DBF");
    schema.openedName = QStringLiteral("PruefPlan.dbf");
    schema.label = QStringLiteral("dbPruefPlan_vo");
    schema.defaultOrder = 1;  // DATUM
    schema.fields = describeFields({
        {"PRFPLID", 'C', 50, 0},
        {"FACH", 'N', 1, 0},
        {"DATUM", 'D', 8, 0},
        {"PRKOM", 'N', 8, 0},
        {"ZEITSLOT", 'N', 2, 0},
    }, schema.label);
    // One tag for each of the five fields. DATUM comes first because defaultOrder is 1, although
    // it is only the third field of the table.
    schema.indexFiles = {indexFile("PruefPlan.cdx", {plainTag("DATUM", "DATUM"), plainTag("PRKOM", "PRKOM"),
                                                     plainTag("ZEITSLOT", "ZEITSLOT"), plainTag("FACH", "FACH"),
                                                     plainTag("PRFPLID", "PRFPLID")})};
    return schema;
}

} // namespace

// The schema is built on the first call and kept in a function-local static, whose initialisation
// C++ makes thread-safe. Later calls return the same object, so callers may hold the reference
// until the program ends. The accessors below work in the same way.
const TableSchema &pruefTageSchema()
{
    static const TableSchema schema = buildPruefTageSchema();
    return schema;
}

const TableSchema &pruefKommissionSchema()
{
    static const TableSchema schema = buildPruefKommissionSchema();
    return schema;
}

const TableSchema &pruefKommLehrerSchema()
{
    static const TableSchema schema = buildPruefKommLehrerSchema();
    return schema;
}

const TableSchema &pruefSchuelerSchema()
{
    static const TableSchema schema = buildPruefSchuelerSchema();
    return schema;
}

const TableSchema &pruefTmpSchuelerSchema()
{
    static const TableSchema schema = buildPruefTmpSchuelerSchema();
    return schema;
}

const TableSchema &pruefPlanSchema()
{
    static const TableSchema schema = buildPruefPlanSchema();
    return schema;
}

// Builds whichever of the schemas do not exist yet. The pointers lead to the accessors' static
// objects, so the caller must not delete them. A further exam plan table has to be added here as
// well to be part of the list, at the place where the check should reach it.
QList<const TableSchema *> examPlanSchemas()
{
    return {&pruefTageSchema(),       &pruefKommissionSchema(),  &pruefKommLehrerSchema(),
            &pruefSchuelerSchema(),   &pruefTmpSchuelerSchema(), &pruefPlanSchema()};
}

} // namespace data
