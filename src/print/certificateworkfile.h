// The certificate work file HSPruef.DBF: one flat record per certificate,
// rebuilt before every certificate print, PDF export or design run and read
// by the certificate variables (certificatevariables.h).
//
// The file lives in the per-machine folder (CINIPFAD), beside the work file
// of the exam forms, not in the shared data folder: two workstations printing
// certificates at once must not rebuild one file under each other's print.
// Its layout, field names (1FS, 2FS, D, M, G, I included) and tags are those
// every certificate template has been written against.
#pragma once

#include "platform/dbf/dbfstructure.h"
#include "print/candidatesource.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace print {

inline constexpr char kWorkFileName[] = "HSPruef.DBF";
inline constexpr char kCurrentCandidateEntry[] = "aktueller Schüler";

// The 95 fields in file order.
const dbf::Structure &hsPruefStructure();
// BESTAND1 "geschlecht+zuname_s+vorname_s", BESTAND2 "zuname_s+vorname_s".
const QList<dbf::TagSpec> &hsPruefTags();

// The work file's path in workFolder.
QString hsPruefPath(const QString &workFolder);

// Replaces HSPruef.DBF of workFolder, with its memo and index files, by the
// empty table with its two tags (dbf::recreateWorkTable). False when that
// fails; the user is then told which file and why ("Zeugnisdruck").
bool CREATE_HSPRUEF(const QString &workFolder);

// The outcome of a fill.
struct FillResult {
    bool ok = false;
    int records = 0;
    int missingFirstNames = 0;  // candidates whose list of all first names was blank
    QString klassenlehrer;      // written to [TEMP] Klassenlehrer; empty without a class
    bool teacherWritten = false;
};

// Appends one work-file record per candidate (records as readCandidates
// gives them, in order) to the work file of workFolder; record k holds
// candidates[k - 1]. PROJEKTDEZ holds the whole mark of the project exam
// (HPRO; 0 without one); REL and ETH stay empty for a candidate without
// religion or ethics (RELUNT_ID 9806, "kE"). Reads [Setup]
// AlleVornamen and writes [TEMP] Klassenlehrer of QVPW_HS.INI in dataFolder
// (the teacher of the first candidate's class; nothing is written for an
// empty selection). Shows the "Info" message about missing first-name lists
// through UserInterface after the work file is complete; a work file that
// cannot be opened or written is said the same way as CREATE_HSPRUEF's.
FillResult FILLZEUGNISDBF(const QString &workFolder, const QString &dataFolder,
                          const std::vector<Record> &candidates);

// The text of that message for count candidates (count > 0).
QString missingFirstNamesText(int count);

// "aktueller Schüler", then each class of the candidates file of dataFolder
// once, as stored (padded), in the order of the program's class list.
QStringList GETEXISTKLASSEN2(const QString &dataFolder);

struct Bildungsgang {
    int id = 0;     // ID_BILD of the class definition
    int level = 0;  // its STUFE
};

// The course of education of the class with the id idKlasse: from Klassen.dbf
// of dataFolder (0 and 0 for a class it lacks), 592 and 9 when there is no
// Klassen.dbf. Writes the level to [TEMP] Klassenstufe of QVPW_HS.INI.
Bildungsgang GETBILDUNGSGANG(const QString &dataFolder, int idKlasse);

} // namespace print
