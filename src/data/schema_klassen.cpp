// The class definitions file Klassen.dbf: one record per class with its
// name, id, level, school-type code, course of education and class teacher.
// Its 44 fields are those of the school-records program's class table, from
// which the file is usually copied whole; the program reads or writes nine of
// them and carries the rest. Records of 875 bytes, no memo file, seven tags
// in Klassen.cdx of which ID_Klasse alone is unique.
#include "data/schemaregistry.h"
#include "data/schemabuilder.h"

namespace data {

namespace {

TableSchema buildKlassenSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBKLASSEN_VO");
    schema.thinClassName = QStringLiteral("DBKLASSEN");
    schema.defaultName = QStringLiteral("Klassen.dbf");
    schema.openedName = QStringLiteral("Klassen.dbf");
    schema.label = QStringLiteral("dbKlassen_vo");
    schema.defaultOrder = 2;  // Klasse: the classes in the order of their names

    schema.fields = describeFields({
        {"KLASSE", 'C', 14, 0},
        {"ES_KLASSE", 'C', 14, 0},
        {"STUFE", 'N', 2, 0},
        {"FOLGEKL", 'C', 14, 0},
        {"ART", 'C', 1, 0},
        {"ZIMMER", 'C', 10, 0},
        {"ID_KLASSE", 'N', 8, 0},
        {"ID_BILD", 'N', 8, 0},
        {"BILDGANG", 'C', 35, 0},
        {"BGANGDAUER", 'N', 6, 1},
        {"ID_BASIS", 'N', 8, 0},
        {"PROFIL", 'C', 30, 0},
        {"PARALLEL", 'C', 10, 0},
        {"INTEGRATIV", 'N', 1, 0},
        {"PLAN_KLASS", 'N', 1, 0},
        {"PLAN_BEZ", 'C', 100, 0},
        {"ID_SCHULE", 'N', 8, 0},
        {"BEMERKUNG", 'C', 100, 0},
        {"U_WOCHEN", 'N', 10, 0},
        {"AKTIV_VON", 'D', 8, 0},
        {"AKTIV_BIS", 'D', 8, 0},
        {"KLASSENART", 'C', 35, 0},
        {"KL_ART_ID", 'N', 8, 0},
        {"UE", 'L', 1, 0},
        {"KL_AUSGEL", 'N', 1, 0},
        {"ORT_AUSGEL", 'C', 100, 0},
        {"AUSSEN_KL", 'N', 1, 0},
        {"KL_LEH_ID", 'N', 16, 0},
        {"BERUF", 'C', 30, 0},
        {"BERUF_ID", 'N', 16, 0},
        {"BERUFSFELD", 'C', 50, 0},
        {"AUSGELAGRT", 'N', 1, 0},
        {"AUSGEL_ORT", 'C', 40, 0},
        {"AUSSENKLAS", 'N', 1, 0},
        {"LEHRER1_ID", 'N', 16, 0},
        {"KUERZEL1", 'C', 10, 0},
        {"LEHRER2_ID", 'N', 16, 0},
        {"KUERZEL2", 'C', 30, 0},
        {"ABGANG", 'L', 1, 0},
        {"NOTCOUNTED", 'L', 1, 0},
        {"KLAMMER", 'C', 3, 0},
        {"STELLE", 'N', 1, 0},
        {"KL_LEHRER1", 'C', 50, 0},
        {"KL_LEHRER2", 'C', 50, 0},
    }, schema.label, {
        {"PARALLEL", "Paralell", nullptr},
    });

    // Tag names are stored in upper case in the index file; the program
    // selects them without regard to case ("ID_Klasse", "ID_KLASSE").
    IndexFile index;
    index.name = QStringLiteral("Klassen.cdx");
    dbf::TagSpec idKlasse = plainTag("ID_KLASSE", "ID_KLASSE");
    idKlasse.unique = true;
    index.tags = {
        idKlasse,
        plainTag("KLASSE", "Klasse"),
        plainTag("AUSDRUCK", "art+str(stufe,2,0)+klasse"),
        plainTag("ES_KLASSE", "ES_KLASSE"),
        plainTag("LEHRER1", "LEHRER1_ID"),
        plainTag("ID_KLASSE1", "ID_KLASSE"),
        plainTag("ANZEIGE", "art+klasse+str(stufe,2,0)"),
    };
    schema.indexFiles = {index};
    return schema;
}

} // namespace

const TableSchema &klassenSchema()
{
    static const TableSchema schema = buildKlassenSchema();
    return schema;
}

} // namespace data
