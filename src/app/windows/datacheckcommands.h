// The shell's data-file check: FILECHECK after every start (and after a
// restore or reorganisation), FILECHECKMENU from the menu item
// "Datenbanken &überprüfen", and CHECKWORDDBF, which recreates the
// mail-merge data file of the current user at every start.
#pragma once

#include <QString>

class WINSHELL;

// Registers FILECHECK and FILECHECKMENU on the shell.
void installDataCheckCommands(WINSHELL &shell);

// Checks every table of the data folder under a busy box. Returns false when
// the user chose to end the program during the check.
bool runDataCheck(bool fromMenu);

// Deletes name (".dbf", ".cdx", ".fpt") in folder and creates it anew with the
// mail-merge layout. Returns false when the new file could not be made.
bool recreateMergeDataFile(const QString &folder, const QString &name);
