// The variables of one exam-form record: every field under its bare name
// (ZUNAME_S, KLASSE, ID_BILD ...) with the value texts of the certificate
// variables, then the six fixed school variables. The forms refer to the
// fields by their own names, not by group.
//
// Printing a form writes nothing: the course id ID_BILD of the record's
// class is computed for the variable only, so a print over the candidates
// file never changes a candidate, and no settings key is written per record.
#pragma once

#include "platform/dbf/dbfstructure.h"
#include "print/certificatevariables.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace print {

// [Setup] Schulname1, Schulname2 and Schuljahr of the data folder's
// QVPW_HS.INI, read once per print (missing keys give empty texts).
struct FormSchoolLines {
    QString zeile1, zeile2, schuljahr;
};
FormSchoolLines readFormSchoolLines(const QString &dataFolder);

// The course of education (ID_BILD of Klassen.dbf) of the class with the id
// idKlasse in dataFolder: 0 for a class the file lacks, 592 when there is no
// Klassen.dbf. Only reads.
int formCourseId(const QString &dataFolder, int idKlasse);

// The variables of one record: the field variables in field order (values
// by position; empty: every field blank), with ID_BILD replaced by courseId,
// then Schuladresse.Zeile1, Schuladresse.Zeile2, Sonstiges.Schuljahr and the
// always empty Sonstiges.Schulleiter, Sonstiges.Klasse and
// Sonstiges.Klassenlehrer.
QList<CertificateVariable> LLDEFINEDATA_X(const dbf::Structure &structure, const QVariantList &values,
                                          const FormSchoolLines &school, int courseId);

} // namespace print
