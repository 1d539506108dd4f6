// The small tables of the exam data: the workstation check-in table
// QVHSUser.dbf, the project text proposals Proj_Verbal.dbf, the barcode
// counter Barcode.dbf and the list of mail-merge documents PruefAusdruck.dbf.
// Each has one index file with one tag; none has a memo file.
//
// Two index lists name a file that the data folder never holds ("PROJ_VER",
// "Pruef_Ausdruck.CDX"); the tables' own compound indexes carry the tags
// all the same, since the database check builds them there.
#include "data/schemaregistry.h"
#include "data/schemabuilder.h"

namespace data {

namespace {

IndexFile singleTagIndex(const char *fileName, dbf::TagSpec tag)
{
    IndexFile index;
    index.name = QString::fromLatin1(fileName);
    index.tags = {tag};
    return index;
}

TableSchema buildQvhsSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBQVHS_VO");
    schema.thinClassName = QStringLiteral("DBQVHS");
    schema.defaultName = QStringLiteral("QVHSUSER.DBF");
    schema.openedName = QStringLiteral("QVHSUser.dbf");
    schema.label = QStringLiteral("dbQVHS_vo");
    schema.defaultOrder = 1;
    schema.fields = describeFields({
        {"USER", 'C', 100, 0},
        {"CHECKED_IN", 'L', 1, 0},
    }, schema.label);
    schema.indexFiles = {singleTagIndex("QVHSUSER", plainTag("USER", "USER"))};
    return schema;
}

TableSchema buildProjektSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPROJEKT_VO");
    schema.thinClassName = QStringLiteral("DBPROJEKT");
    schema.defaultName = QStringLiteral("PROJ_VERBAL.DBF");
    schema.openedName = QStringLiteral("Proj_Verbal.dbf");
    schema.label = QStringLiteral("dbProjekt_vo");
    schema.defaultOrder = 1;
    // TEXTE is longer than 255 characters: number "99-99", a blank, then the
    // proposal sentence.
    schema.fields = describeFields({
        {"BEREICH", 'C', 70, 0},
        {"TEXTE", 'C', 300, 0},
        {"VORGABE", 'N', 1, 0},
    }, schema.label);
    schema.indexFiles = {singleTagIndex("PROJ_VER", plainTag("TEXTE", "SUBSTR(TEXTE,1,5)"))};
    return schema;
}

TableSchema buildBarcodeSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBBARCODE_VO");
    schema.thinClassName = QStringLiteral("DBBARCODE");
    schema.defaultName = QStringLiteral("BARCODE.DBF");
    schema.openedName = QStringLiteral("Barcode.dbf");
    schema.label = QStringLiteral("dbBarcode_vo");
    schema.defaultOrder = 1;
    schema.fields = describeFields({
        {"BARCODE", 'C', 7, 0},
        {"BARNR", 'N', 7, 0},
        {"KLASSE", 'C', 14, 0},
        {"ZUNAME_S", 'C', 20, 0},
        {"VORNAME_S", 'C', 20, 0},
    }, schema.label);
    schema.indexFiles = {singleTagIndex("BARCODE.CDX", plainTag("BARCODE", "barcode"))};
    return schema;
}

TableSchema buildPruefAusdruckSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBPRUEFAUSDRUCK_VO");
    schema.thinClassName = QStringLiteral("DBPRUEFAUSDRUCK");
    schema.defaultName = QStringLiteral("Pruef_Ausdruck.dbf");
    schema.openedName = QStringLiteral("PruefAusdruck.dbf");
    schema.label = QStringLiteral("dbPruefAusdruck_vo");
    schema.defaultOrder = 1;
    schema.fields = describeFields({
        {"BESCHREIB", 'C', 50, 0},
        {"DATEINAME", 'C', 255, 0},
        {"DATEN", 'C', 8, 0},
        {"ID", 'N', 16, 0},
    }, schema.label);
    schema.indexFiles = {singleTagIndex("Pruef_Ausdruck.CDX", plainTag("AUSDRUCK", "BESCHREIB"))};
    return schema;
}

} // namespace

const TableSchema &qvhsSchema()
{
    static const TableSchema schema = buildQvhsSchema();
    return schema;
}

const TableSchema &projektSchema()
{
    static const TableSchema schema = buildProjektSchema();
    return schema;
}

const TableSchema &barcodeSchema()
{
    static const TableSchema schema = buildBarcodeSchema();
    return schema;
}

const TableSchema &pruefAusdruckSchema()
{
    static const TableSchema schema = buildPruefAusdruckSchema();
    return schema;
}

} // namespace data
