// The work file of the exam forms, REPORTDRUCK.dbf with its memo file
// REPORTDRUCK.fpt and index file REPORTDRUCK.cdx in the per-machine folder
// (CINIPFAD): one broad student record per candidate a form is printed for,
// rebuilt before every form print or design run and read by nothing else.
//
// The 213-field layout is the one the exam-form templates are written
// against; the fill writes only class, names, topics, sex and the school
// lines, every other field stays empty.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbfstructure.h"
#include "print/candidatesource.h"

#include <QString>

#include <optional>

namespace print {

inline constexpr char kFormWorkFileName[] = "REPORTDRUCK.dbf";
inline constexpr char kFormWorkFileTag[] = "KLASSE";
inline constexpr char kFormWorkFileTagKey[] = "KLASSE + str(Sex,1,0)+Zuname_s+Vorname_s";

// The 213 fields in file order.
const dbf::Structure &reportDruckStructure();

// The work file's path in workFolder (an existing file of any letter case
// is found).
QString reportDruckPath(const QString &workFolder);

// Creates the empty work file in workFolder with its memo file, replacing a
// table of that name, and the tag KLASSE in REPORTDRUCK.cdx (a stale index
// file of an earlier table is replaced too). The file is left closed. When
// the file cannot be created or opened (another running copy of the program
// holds it, the folder is read-only) the user is told which file, and false
// is returned.
bool CREATE_LL_REPORTDRUCK(const QString &workFolder);

// The sex a form record carries: the candidate's own letter in lower case
// (m, w, d or o) and code 0 to 3, the code taken from SEX or, where SEX is
// blank, from the letter, and the letter from the code where the letter is
// blank or unknown. Both blank (invalid code) when neither is known.
struct FormSex {
    QString letter; // "m", "w", "d", "o" or empty
    int code = -1;  // 0 m, 1 w, 2 d, 3 o; -1 unknown
};
FormSex formSexOf(const Record &candidate);

// Replaces every record of the work file of workFolder by one record per
// candidate of the candidates file of dataFolder that select accepts (all
// without select), in the order of the candidates file's tag ZUNAME
// (surname order across classes). Copies KLASSE, ZUNAME_S, VORNAME_S,
// THEMA1 and THEMA2, writes the candidate's sex (formSexOf) and SADRESS1,
// SADRESS2 and SCHULJAHR from [Setup] Schulname1, Schulname2 and Schuljahr
// of the data folder's QVPW_HS.INI, cut to 100, 100 and 10 characters.
// The number of records written; nothing when the work file cannot be
// emptied or opened (the user is told which file) or the candidates file
// cannot be read (the table engine has reported that error). The
// candidates file is only read.
std::optional<int> FILLREPORTDRUCK_X(const QString &workFolder, const QString &dataFolder,
                                     const Selection &select = {});

// Appends the signature list's one record, ZUNAME_S "Tester" and every
// other field empty, to the work file of workFolder. False when the file
// cannot be opened or written (the user is told which file).
bool appendPlaceholderRecord(const QString &workFolder);

// The German message for a work file that cannot be used; action is
// "angelegt", "geleert", "geöffnet" or "gefüllt".
QString formWorkFileMessage(const QString &path, const QString &action);
// The same with the table engine's reason: a file held elsewhere gives the
// message above, any other failure (a full disk, a read-only folder) names
// its reason instead of guessing. kind is "Formulardatei" or "Zeugnisdatei".
QString workFileMessage(const QString &kind, const QString &path, const QString &action,
                        const std::optional<dbf::Error> &error);

} // namespace print
