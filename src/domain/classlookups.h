// Look-ups in the class definitions file Klassen.dbf and the candidates file
// of the data folder, and the school-year and date texts of the settings.
//
// Class names are compared trimmed and whole. Where the program has always
// accepted a class that merely begins with the given name (the class teacher
// and the school type), a class of exactly that name wins over the first
// that begins with it, and an empty name finds nothing.
//
// Every function opens its file shared and read-only, reads and closes it;
// none writes. The data folder defaults to the global value CDATPFAD.
#pragma once

#include "data/serverclasses.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace domain {

// One class definition of Klassen.dbf, as stored.
struct ClassDefinition {
    quint32 recno = 0;
    QString klasse;    // KLASSE, padded
    QString art;       // ART, school type code
    int stufe = 0;     // STUFE, class level
    int idKlasse = 0;  // ID_KLASSE
    QString lehrer;    // KL_LEHRER1, padded
};

// The visible class definitions of Klassen.dbf in dataFolder, in record
// order. An empty list when the file does not exist; nothing when it exists
// but cannot be read (the error goes to the error listener).
std::optional<QList<ClassDefinition>> readClassDefinitions(const QString &dataFolder);

// How a class name is looked up among the definitions.
enum class ClassMatch {
    Exact,          // the trimmed names are equal
    ExactOrPrefix,  // equal, else the first whose trimmed name begins with the trimmed name
};

// The first definition (record order) that matches className; nullptr when
// none does or className is empty once trimmed.
const ClassDefinition *findClassDefinition(const QList<ClassDefinition> &definitions, const QString &className,
                                           ClassMatch match);

// KL_LEHRER1 of the class (full field width); "" when the class, its file
// or the name is missing.
QString GETKLASSENLEHRER(const QString &className, const QString &dataFolder = data::currentDataFolder());

// ART of the class; "" when the class, its file or the name is missing.
QString GETSCHULARTFROMKLASSE(const QString &className, const QString &dataFolder = data::currentDataFolder());

// ID_KLASSE of the class of exactly that (trimmed) name; 0 when there is none.
int GETKLASSENID(const QString &className, const QString &dataFolder = data::currentDataFolder());

// Record number of the first candidate (record order) of class klasse with
// surname zuname and first name vorname, each compared without trailing
// blanks; 0 when there is none or the file cannot be read.
quint32 ISDA(const QString &klasse, const QString &zuname, const QString &vorname,
             const QString &dataFolder = data::currentDataFolder());

// The date of a date text "DD.MM.YYYY" (day and month may have one digit;
// blanks around are ignored); nothing when the text is no valid date.
std::optional<QDate> parseDateText(const QString &text);

// The date text "DD.MM.YYYY" of day; "  .  .    " for a null date.
QString dateText(const QDate &day);

// The four-character school year of the certificate date (key Zeugnisdatum
// of section Setup of qvpw_hs.ini in the data folder): its last four
// characters once trimmed; "20" and the last two digits of today's year
// when the key is empty or missing.
QString GETSCHULJAHR(const QString &dataFolder = data::currentDataFolder());

// The school year of the date text: "2025/2026" for any date of 2026. An
// empty text when dateText is no valid date.
QString MAKESCHULJAHR(const QString &dateText);

// True for an empty or blank text and for a valid date text. Otherwise
// shows "Bitte korrektes Datum eingeben !" (title "Datumseingabe") and
// returns false.
bool DATUM_OK(const QString &text);

// Age in whole years on today() of someone born on birthDate, right-aligned
// in two characters (" 9", "14"); "**" from 100 years on. The age is 0 when
// birthDate does not lie in an earlier year than today.
QString DATEASAGE(const QDate &birthDate);

} // namespace domain
