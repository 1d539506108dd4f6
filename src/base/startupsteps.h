// The early start-up steps that need no window, in the order the start-up
// runs them. The start-up sequence calls them one after another and ends the
// program where one returns false (it has told the user why).
#pragma once

#include <QString>
#include <QStringList>

// The login name of the user running the program (USER, LOGNAME, else the
// password database).
QString loginName();

// The workstation user: computer name and login name, each trimmed, joined by "_".
QString workstationUserName();

// What the folder steps did.
struct FolderSteps {
    QString perUserRoot;      // ends in "/"
    QString perUserFolder;    // per-user root, "User_", workstation user, "/"
    QStringList problems;     // German texts of folders or settings that could not be written
};

// Stores CSCHULE, CUSERNAME, CPRGPFAD and ISBACKUP, makes the per-user folder
// and sets the path keys (PFADE). Writes nothing into the data folder, so
// that a restore cut short can be undone before anything else does.
FolderSteps runPathSteps(const QString &school, const QString &workstationUser);
// Builds the per-machine folder tree with its template folders
// (VERZEICHNIS_VISTA); its failures are added to steps.
void runFolderTree(const QString &school, FolderSteps &steps);
// Both, one after the other. Never shows anything.
FolderSteps runFolderSteps(const QString &school, const QString &workstationUser);

// The settings steps after the shell window exists: INIDATEI, the list order
// and GETSCHULNAME. Writes that failed are shown as one warning.
void runSettingsSteps();
