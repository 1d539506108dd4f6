// The eight exam-form commands of the candidate window's print selection as
// data: which entry sends which command, which form it prints, which
// candidates go into the form work file, how the form is printed and where
// the design switch is read. The candidates are chosen by typed predicates
// over the class choice and the profile subject, never by filter texts, so
// a class named "9'a" selects exactly that class and "9" never "9a".
#pragma once

#include "print/candidatesource.h"

#include <QString>

#include <span>

namespace print {

// Who goes into the work file.
enum class FormCandidates {
    Placeholder,  // no class asked; one record with ZUNAME_S "Tester"
    Class,        // every candidate of the chosen class, whatever the profile
    ClassTechnik, // of the chosen class with the profile subject Technik
    ClassAes,     // of the chosen class with the profile subject AES
    Direct,       // no work file: the candidates file is read directly
};

enum class FormPrintRoutine {
    WorkFile, // the records of REPORTDRUCK.dbf
    Direct,   // the records of QVPW_HS.DBF
};

// The records of the print routine's file that are printed.
enum class FormPrintFilter {
    All,   // every record
    Class, // the records of the chosen class
};

// Where the integer key Designer of [Setup] is read; not 0 opens the
// designer instead of the print.
enum class DesignSwitchSource {
    None,          // always print
    DataFolder,    // QVPW_HS.INI of the data folder
    MachineFolder, // ZODidar_OD.ini of the per-machine folder
};

struct FormCommand {
    const char *entry;   // the text of the print selection's entry
    const char *tabPage; // the caption of the candidate window's tab page
    int position;        // the entry's position in that page's list
    const char *command; // the candidate window's method
    int argument;        // its number; 0 for none
    const char *form;    // the template in the forms folder
    FormCandidates candidates;
    FormPrintRoutine routine;
    FormPrintFilter filter;
    bool singleCall; // one print call per record instead of two (first and second card)
    DesignSwitchSource designSwitch;
};

// All eight, in the order of the print selection's pages.
std::span<const FormCommand> formCommands();

// The command of an entry (tab page caption and entry text); nullptr for
// an entry that is no exam form.
const FormCommand *formCommandFor(const QString &tabPage, const QString &entry);

// The command sent with command name and argument (the number is compared
// only for KRITERIENKATALOGE; NIEDERSCHRIFT_AES_TE gives Technik for 2 and
// AES for any other number); nullptr when unknown.
const FormCommand *formCommandNamed(const QString &command, int argument = 0);

inline constexpr int kProfilTechnik = 9793;
inline constexpr int kProfilAes1 = 210001;
inline constexpr int kProfilAes2 = 26585;

// The profile selections over PROFIL_ID.
Selection technikSelection();
Selection aesSelection();

// The candidates a command puts into the work file (or prints directly)
// for the class chosen in the class dialog ("ALLE" for every class).
// Accepts everyone for Placeholder.
Selection formCandidateSelection(FormCandidates candidates, const QString &chosenClass);

// The selection the print routine applies to the records of its file.
Selection formPrintSelection(FormPrintFilter filter, const QString &chosenClass);

// True when the command opens the designer instead of printing: the key
// Designer of [Setup] read as an integer (missing, "abc" or "-1" read 0)
// from the file of the command's switch source.
bool designRequested(const FormCommand &command, const QString &dataFolder, const QString &machineFolder);

} // namespace print
