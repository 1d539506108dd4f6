// Keeping the class data of the candidates file consistent: deleting all
// candidates of one class, copying the class ids of the class definitions
// into the candidates, filling in missing class levels, and checking the
// exam year of the certificate date. Class names are compared whole, without
// leading and trailing blanks. Messages go through UserInterface::current().
#pragma once

#include <QString>

#include <functional>

namespace classmaintenance {

// KILLKLASSE after the class choice: refuses "ALLE" and a candidates file
// that others have open, asks, deletes the class's candidates, packs the
// file and, once it is closed, rebuilds the class list (rebuildClassList,
// which the layer holding the list hands in). Returns true when the class
// was deleted.
bool KILLKLASSE(const QString &dataFolder, const QString &chosenClass,
                const std::function<void()> &rebuildClassList = {});

// KLASSEN_ID: asks, then writes the id of each candidate's class definition
// into the candidate where it differs (the later of two definitions of one
// name wins) and reports how many candidates were corrected. Returns that
// number, or -1 when the user said no or a table could not be opened.
int KLASSEN_ID(const QString &dataFolder);

// CHECKSTUFE: gives candidates without class level (KL_NR 0) the level of
// their class definition. Returns how many candidates got one; nothing is
// shown.
int CHECKSTUFE(const QString &dataFolder);

// CHECKJAHR: the exam year of the certificate date ([Setup] Zeugnisdatum of
// the shared settings), "????" when it is missing or no date, which first
// warns that the date is missing. A year other than the release's exam year
// ("????" included) then gets its own warning. Returns the year (stored
// under CPRUEFJAHR by the caller).
QString CHECKJAHR(const QString &sharedSettingsFile, const QString &releaseExamYear);

} // namespace classmaintenance
