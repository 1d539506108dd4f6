// The teachers file Lehrer.dbf: the staff table of the school-records
// program, from which it is normally copied whole. The program works with
// surname, first name, barcode and the selection mark and carries the other
// 126 fields unchanged. 130 fields, records of 1710 bytes, no memo field,
// eight tags in LEHRER.CDX.
#include "data/schemaregistry.h"
#include "data/schemabuilder.h"

namespace data {

namespace {

// Describes the table from top to bottom: names first, then the fields, then the one index file.
// The order of the field rows is the order in the file. A DBF record is a deletion mark followed
// by the fields without separators, so a changed width or a moved row shifts the place of every
// field after it. The label has to be set before the fields, because describeFields receives it.
TableSchema buildLehrerSchema()
{
    TableSchema schema;
    schema.className = QStringLiteral("DBLEHRER_VO");
    schema.thinClassName = QStringLiteral("DBLEHRER");
    schema.defaultName = QStringLiteral("LEHRER.DBF");
    schema.openedName = QStringLiteral("Lehrer.dbf");
    schema.label = QStringLiteral("dbLehrer_vo");
    // Counted from 1 in the tag list below, where LEHRER orders by surname and first name. A tag
    // put in front of it would change the order this number selects.
    schema.defaultOrder = 1;  // LEHRER

    // Widths as the school-records program keeps them (BEMERK4B has 10, its
    // neighbours 17; MASERN_T7 is text among logicals).
    schema.fields = describeFields({
        {"LEHRER_ID", 'N', 16, 0},
        {"BARCODE", 'C', 7, 0},
        {"ZUNAME", 'C', 30, 0},
        {"VORNAME", 'C', 30, 0},
        {"SEX", 'N', 1, 0},
        {"KUERZEL", 'C', 10, 0},
        {"N_ZUSATZ", 'C', 30, 0},
        {"GEB_DATUM", 'D', 8, 0},
        {"KINDER", 'N', 2, 0},
        {"S_EINTRITT", 'D', 8, 0},
        {"NR", 'N', 3, 0},
        {"MERKER", 'C', 1, 0},
        {"REGEL", 'N', 2, 0},
        {"MEHRARB", 'N', 4, 1},
        {"TEILZEIT", 'L', 1, 0},
        {"GESAMT", 'N', 4, 1},
        {"KLASSE", 'C', 14, 0},
        {"KLASSE2", 'C', 14, 0},
        {"ZUSATZ1", 'C', 50, 0},
        {"ZUSATZ2", 'C', 50, 0},
        {"ZUSATZ3", 'C', 50, 0},
        {"ZUSATZ4", 'C', 50, 0},
        {"ZUSATZ5", 'C', 50, 0},
        {"STAAT1_ID", 'N', 8, 0},
        {"PERS_NR", 'N', 8, 0},
        {"GEBIET_LBV", 'C', 4, 0},
        {"PERS_NR2", 'N', 8, 0},
        {"GEB_NAME", 'C', 100, 0},
        {"ANSPAR_VON", 'D', 8, 0},
        {"ANSPAR_BIS", 'D', 8, 0},
        {"GEBTERMIN1", 'D', 8, 0},
        {"GEBTERMIN2", 'D', 8, 0},
        {"MSCHUTZ1", 'D', 8, 0},
        {"MSCHUTZ2", 'D', 8, 0},
        {"BESOND_ID", 'N', 8, 0},
        {"AUSFALL1", 'D', 8, 0},
        {"AUSFALL2", 'D', 8, 0},
        {"KOMMENTAR", 'C', 240, 0},
        {"AUS_ART_ID", 'N', 8, 0},
        {"BESCH_SEIT", 'D', 8, 0},
        {"ZEITKONTO", 'N', 5, 0},
        {"TITEL_ID", 'N', 8, 0},
        {"PROF_ID", 'N', 8, 0},
        {"ADRESSE_ID", 'N', 16, 0},
        {"F_STAND_ID", 'N', 8, 0},
        {"KONFESS_ID", 'N', 8, 0},
        {"BEH_GRAD", 'N', 3, 0},
        {"BEHKAT_ID", 'N', 8, 0},
        {"AUSWEIS", 'D', 8, 0},
        {"PERS_PK", 'C', 100, 0},
        {"LBV_LEHRER", 'L', 1, 0},
        {"GEBURTSORT", 'C', 100, 0},
        {"KONTAKT", 'D', 8, 0},
        {"BEURTEIL", 'D', 8, 0},
        {"EINTRITT", 'D', 8, 0},
        {"AUSTRITT", 'D', 8, 0},
        {"KRANK_STD", 'N', 8, 2},
        {"EINTR_ID", 'N', 8, 0},
        {"ANSPAR", 'C', 5, 0},
        {"UE_STD", 'N', 4, 1},
        {"DEPUTAT", 'N', 4, 1},
        {"RED_SONST", 'N', 5, 1},
        {"RED_DIENST", 'N', 5, 1},
        {"EXTERN_STD", 'N', 4, 1},
        {"IST_STD", 'N', 4, 1},
        {"RGMASS_STD", 'N', 2, 0},
        {"RGMASS_VON", 'D', 8, 0},
        {"RGMASS_BIS", 'D', 8, 0},
        {"KARTEN_ID", 'C', 10, 0},
        {"BILDNAME", 'C', 30, 0},
        {"ABLAGE", 'L', 1, 0},
        {"D_SCHUTZ1", 'L', 1, 0},
        {"D_SCHUTZ2", 'L', 1, 0},
        {"D_SCHUTZ3", 'L', 1, 0},
        {"D_SCHUTZ4", 'L', 1, 0},
        {"D_SCHUTZ5", 'L', 1, 0},
        {"MASERN_D0", 'D', 8, 0},
        {"MASERN_1", 'L', 1, 0},
        {"MASERN_2", 'L', 1, 0},
        {"MASERN_3", 'L', 1, 0},
        {"MASERN_4", 'L', 1, 0},
        {"MASERN_5", 'L', 1, 0},
        {"MASERN_6", 'L', 1, 0},
        {"MASERN_7", 'L', 1, 0},
        {"MASERN_T7", 'C', 100, 0},
        {"MASERN_8", 'L', 1, 0},
        {"MASERN_D8", 'D', 8, 0},
        {"MASERN_9", 'L', 1, 0},
        {"MASERN_10", 'L', 1, 0},
        {"MASERN_D10", 'D', 8, 0},
        {"MASERN_11", 'L', 1, 0},
        {"MASERN_D11", 'D', 8, 0},
        {"MASERN_12", 'L', 1, 0},
        {"MASERN_D13", 'D', 8, 0},
        {"MASERN_D14", 'D', 8, 0},
        {"NOCOVTEST", 'L', 1, 0},
        {"NOCOVTESTD", 'D', 8, 0},
        {"NOCOVTESTB", 'D', 8, 0},
        {"AUSBILD1", 'C', 8, 0},
        {"AUSBILD2", 'C', 8, 0},
        {"AUSBILD3", 'C', 8, 0},
        {"AUSBILD4", 'C', 8, 0},
        {"ERMAESS", 'N', 4, 1},
        {"ERMAESS2", 'N', 4, 1},
        {"ERMAESS3", 'N', 4, 1},
        {"ERMAESS4", 'N', 4, 1},
        {"GRUND1", 'C', 2, 0},
        {"GRUND2", 'C', 2, 0},
        {"GRUND3", 'C', 2, 0},
        {"GRUND4", 'C', 2, 0},
        {"SCHULE2STD", 'N', 4, 1},
        {"BEMERK1", 'C', 17, 0},
        {"BEMERK2", 'C', 17, 0},
        {"BEMERK3", 'C', 17, 0},
        {"BEMERK4", 'C', 17, 0},
        {"BEMERK1B", 'C', 17, 0},
        {"BEMERK2B", 'C', 17, 0},
        {"BEMERK3B", 'C', 17, 0},
        {"BEMERK4B", 'C', 10, 0},
        {"ERMAESSB", 'N', 4, 1},
        {"ERMAESS2B", 'N', 4, 1},
        {"ERMAESS3B", 'N', 4, 1},
        {"ERMAESS4B", 'N', 4, 1},
        {"GRUND1B", 'C', 2, 0},
        {"GRUND2B", 'C', 2, 0},
        {"GRUND3B", 'C', 2, 0},
        {"GRUND4B", 'C', 2, 0},
        {"GESAMT1", 'N', 4, 1},
        {"MEHRARB1", 'N', 4, 1},
        {"SCHULE2ST1", 'N', 4, 1},
    }, schema.label);

    // All tags go into this one index file. None is marked unique here, unlike ID_KLASSE in the
    // class table, so teachers with the same name, class or birthday each keep their entry.
    IndexFile index;
    index.name = QStringLiteral("LEHRER.CDX");
    // LEHRER joins two fields of 30 characters into a key of 60; the padding sorts equal surnames
    // by first name. NUMMER turns NR into text of fixed width, so 7 becomes a 7 with two leading
    // blanks and sorts before 12. GEBTAG takes characters 4 to 5 of the date text and then 1 to 2:
    // with day-first dates 24.12.1980 gives 1224, an order by month and day whatever the year.
    // With a month-first date format the key would come out as day and month. ESTAT_ID is the tag
    // name for the field LEHRER_ID.
    index.tags = {
        plainTag("LEHRER", "ZUNAME+VORNAME"),
        plainTag("NUMMER", "str(NR,3,0)"),
        plainTag("GEBTAG", "SUBSTR(dtoc(GEB_DATUM),4,2)+SUBSTR(dtoc(GEB_DATUM),1,2)"),
        plainTag("VORNAME", "Vorname"),
        plainTag("KLASSE", "Klasse"),
        plainTag("BARCODE", "BARCODE"),
        plainTag("ESTAT_ID", "LEHRER_ID"),
        plainTag("ADRESSE_ID", "Adresse_ID"),
    };
    // The list holds a single index file, so the position in defaultOrder can only refer to the
    // tags above.
    schema.indexFiles = {index};
    return schema;
}

} // namespace

// Callers share one read-only schema and may keep the reference for as long as the program runs.
const TableSchema &lehrerSchema()
{
    // Built once, on the first call, so the long field list is not set up again each time the
    // table is opened.
    static const TableSchema schema = buildLehrerSchema();
    return schema;
}

} // namespace data
