// The certificate variables: every field of a work-file record under its
// group name, and the fixed school, class and layout values. The names are
// the contract with the certificate templates, which refer to them exactly
// ("Noten.1FS", "Sonstiges.SCHNITT_HS", "Sprachniveau.HS_Englisch_1").
//
// Groups follow from the structure, not from a list of names: with n fields,
// c character fields of width 20 and m memo fields from the 12th field on,
// field k goes to
//   Schuelerdaten.  k <= 6            Sonstiges.  7 <= k <= 11
//   Kopfnoten.      k = 12, 13        Noten.      14 <= k <= 2c+10 (no memo)
//   Texte.          2c+10 <= k <= 2c+9+3m
//   Noten.          2c+10+3m <= k <= 2c+13+3m
//   Sonstiges.      k >= n-20
// (a field may be in two groups). For the work file that gives 99 field
// variables; 24 fixed ones follow, then three derived from the record and
// the run. The language levels among the fixed ones ("Sprachniveau.") are
// the school's settings, but only for a language the candidate takes; for
// any other language they are empty, so that a form showing a level row
// only for a non-empty level states no level of a language not taken. The
// derived ones:
//   Noten.Projektpruefung     the project exam's mark word (from PROJEKTDEZ),
//                             "---" without a mark
//   Sonstiges.OrtDatum_Zeile  place and date of issue in one line
//   Sonstiges.Status          the candidate's result status (RANGSTATUS),
//                             which the work file does not hold
#pragma once

#include "platform/dbf/dbfstructure.h"
#include "platform/report/reportexpression.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace report {
class FormJob;
}

namespace print {

enum class VariableType { Text, Number, Date, Logical };

// The variable type of a field of type letter type: N and F numbers, D
// dates, L logicals, every other type text.
VariableType variableType(char type);

struct CertificateVariable {
    QString name;   // "Noten.1FS"
    VariableType type = VariableType::Text;
    QString value;  // as the templates receive it
    friend bool operator==(const CertificateVariable &, const CertificateVariable &) = default;
};

// What the variables of one certificate say about its candidate that the
// work file does not hold.
struct CertificateCandidate {
    int status = 0;        // RANGSTATUS
    bool english = true;   // takes English: not exempt from it (NO_ENGLISH)
    bool french = false;   // takes French
    bool spanish = false;  // takes Spanish
};

// The candidate's own facts from their record of the candidates file: a
// language is taken when it is one of the foreign languages (SPRACHE1 to
// SPRACHE3) or the candidate's elective (PROFIL_ID 9211, the language named
// by PROFIL) or, for Spanish, the profile subject (PROFFACH or PROFGMSID
// 200014); English unless NO_ENGLISH is set.
CertificateCandidate certificateCandidate(const report::Record &candidate);

// The values a certificate run hands on in memory from the command to the
// variables, so another workstation writing the shared settings cannot
// change them under a running print.
struct CertificateRun {
    QString klasse;           // the class as chosen (or of the current candidate)
    int ausdruck = 0;         // 0 original, 2 or 3 copy
    int bildungsgangId = 0;   // 592, 594, 9268, 9291
    QString klassenlehrer;    // the class teacher
    int klassenstufe = 0;     // the class level
    QList<CertificateCandidate> candidates{}; // the candidate of work-file record k at k - 1
};

// The settings the variables read, from QVPW_HS.INI.
struct CertificateSettings {
    QString schulname1, schulname2, schulname3, sbbzFoerderschwerpunkt, schulleiter, vorsitz;
    QString zeugnisdatum, schuljahr, ortDatum;
    QString zentriert, wappen, fontname;
    int fontsize = 0;
    QString e1, e2, f1, f2, s1, s2;
};

// Reads the settings from QVPW_HS.INI of dataFolder; missing keys give empty
// texts and 0.
CertificateSettings readCertificateSettings(const QString &dataFolder);

// The day number of a date: 11 December 1998 is 2451158. An empty date gives
// the empty text.
QString dayNumberText(const QVariant &date);

// The value text of a field value of type letter type with the given decimals.
QString fieldValueText(char type, int decimals, const QVariant &value);

// The line of place and date of issue: "Stuttgart, 15.07.2026"; the place
// alone when it already holds a date or no date is set; the date alone
// without a place.
QString placeAndDateLine(const QString &place, const QString &date);

// Every variable of one record: the field variables in field order, then the
// fixed ones, then the derived ones. values holds the record's values by
// position (empty: a server on no record, every field blank); candidate is
// the record's candidate.
QList<CertificateVariable> LLDEFINEDATA(const dbf::Structure &structure, const QVariantList &values,
                                        const CertificateSettings &settings, const CertificateRun &run,
                                        const CertificateCandidate &candidate = {});

// Hands one record's variables to job: a new record, then every variable
// with its type.
void defineRecord(report::FormJob &job, const QList<CertificateVariable> &vars);

} // namespace print
