// The schemas of the program's permanent tables and the registry through
// which the database check, table creation and the server classes find them.
//
// The registry lists the schemas in the order in which the database check
// visits the tables at start-up: the candidates file, the check-in table, the
// project text proposals, the class definitions, the barcode counter, the
// document list, the six plan tables of the oral exam plan, and last the
// teachers file. Each schema is built once and lives as long as the program.
#pragma once

#include "data/tableschema.h"

#include <QList>
#include <QString>

namespace data {

// The schemas, one per table.
const TableSchema &qvpwHsSchema();         // QVPW_HS.dbf, candidates
const TableSchema &qvhsSchema();           // QVHSUser.dbf, workstation check-in
const TableSchema &projektSchema();        // Proj_Verbal.dbf, project text proposals
const TableSchema &klassenSchema();        // Klassen.dbf, class definitions
const TableSchema &barcodeSchema();        // Barcode.dbf, barcode counter
const TableSchema &pruefAusdruckSchema();  // PruefAusdruck.dbf, mail-merge documents
const TableSchema &lehrerSchema();         // Lehrer.dbf, teachers
const TableSchema &pruefTageSchema();        // PruefTage.dbf, exam days
const TableSchema &pruefKommissionSchema();  // PruefKommission.dbf, commissions
const TableSchema &pruefKommLehrerSchema();  // PruefKommLehrer.dbf, commission members
const TableSchema &pruefSchuelerSchema();    // PruefSchueler.dbf, the oral exam plan
const TableSchema &pruefTmpSchuelerSchema(); // PruefTmpSchueler.dbf, work table of the plan lists
const TableSchema &pruefPlanSchema();        // PruefPlan.dbf, plan by cell

// The plan tables of the oral exam plan in their check order.
QList<const TableSchema *> examPlanSchemas();

// Every schema in the database check's order. Never empty.
QList<const TableSchema *> allSchemas();

// The schema whose thin class ("DBKLASSEN") or generated class
// ("DBKLASSEN_VO") has the given name, compared without regard to letter
// case; nullptr when no table has a class of that name.
const TableSchema *schemaByClassName(const QString &className);

// The schema of the table that the data folder holds under fileName
// ("Klassen.dbf", "QVPW_HS.DBF"; letter case and a missing ".dbf" do not
// matter); nullptr when no schema opens such a file.
const TableSchema *schemaByFileName(const QString &fileName);

// A field-specification class that does not bear its field's name.
struct FieldSpecClassDeparture {
    QString className;  // generated server class
    QString field;      // "DEUPL"
    QString specSuffix; // "DEULP": the class is DBQVPW_HS_VO_DEULP
    QString labelName;  // symbol of the server's label
};
const QList<FieldSpecClassDeparture> &fieldSpecClassDepartures();

// Name of the field-specification class of a field: the generated class, "_"
// and the field name ("DBKLASSEN_VO_STUFE"), or the departing name
// ("DBQVPW_HS_VO_DEULP"). Empty when the schema has no such field.
QString fieldSpecClassName(const TableSchema &schema, const QString &field);

// Symbol of the field specification's label: the field name, except for the
// fields whose label carries their class's symbol (GESJ for GES). Empty when
// the schema has no such field.
QString fieldLabelName(const TableSchema &schema, const QString &field);

// Position (0-based) of a field in the schema, found without regard to
// letter case ("DeuJ" finds DEUJ); -1 when the schema has no such field.
int fieldIndex(const TableSchema &schema, const QString &field);

} // namespace data
