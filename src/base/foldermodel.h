// Where the program keeps its files, and the folders made at start-up.
//
//   common folder     $QVPRUEF_COMMON_DATA, else $XDG_DATA_HOME, else ~/.local/share
//   CINIPFAD          <common>/Ostwerk/ZODidar_OD_X/<school>/   (ZODidar_OD.ini, window positions)
//   CDATPFAD          [Setup] Datenverzeichnis of ZODidar_OD.ini, else CINIPFAD/QVDaten/
//   CREPPFAD, CFORMPFAD, CTEXTPFAD, CUPDATEPFAD, CZEUGNISPFAD
//                     CDATPFAD + Report/, Formulare/, Texte/, Update/, Zeugnisse/
//   CPRGPFAD          the program folder (installation.h)
//   per-user root     CINIPFAD, or <[Setup] IniPfad of QVStart.ini>/Ostwerk/ZODidar_OD_X/<school>/
//   CBENUTZERPFAD     <per-user root>User_<workstation user>/
//
// Every folder is held with a "/" at its end. Folder names are resolved
// without regard to letter case, so a folder that exists as "QVDATEN" is used
// under that spelling; a new one is created with the spelling above.
#pragma once

#include <QString>
#include <QStringList>

// The common application-data folder, without "/" at its end. Never empty:
// the home folder's .local/share serves when nothing is set.
QString commonDataFolder();

// The platform folder of the given special-folder number: only 35 (common
// application data) is known, giving commonDataFolder() (created when
// create is true); other numbers give an empty text.
QString GETSPECIALFOLDER(int folder, bool create = false, int token = 0, int flags = 0);

// CINIPFAD of school: the per-machine school folder, ending in "/".
QString perMachineFolder(const QString &school);

// The per-user root of school: under [Setup] IniPfad of QVStart.ini when that
// names a folder, else the per-machine school folder; ends in "/".
QString perUserRoot(const QString &school);

// Result of PFADE.
struct PathSetup {
    bool dataFolderFromSettings = false;  // Datenverzeichnis held a folder
    QString settingsError;                // the default could not be written (German text), else empty
};

// Sets CINIPFAD, CDATPFAD, CREPPFAD, CFORMPFAD, CUPDATEPFAD, CTEXTPFAD,
// CZEUGNISPFAD and CPRGPFAD for school (three digits). An empty Datenverzeichnis
// gives the default data folder, which is written back into ZODidar_OD.ini.
PathSetup PFADE(const QString &school);

// Result of VERZEICHNIS_VISTA.
struct FolderTreeSetup {
    QStringList created;        // folders made now
    QStringList failed;         // folders that could not be made
    QStringList copiedFiles;    // template files copied into new folders
    QStringList failedCopies;   // template files that could not be copied
};

// Creates the per-machine folder tree of school: Ostwerk, ZODidar_OD_X, the
// school folder, QVDaten and in it Report, Formulare, Texte and Zeugnisse.
// Only into Report, Formulare and Texte made now are the plain files of the
// program folder's 000/Report, 000/Formulare and 000/Texte copied.
FolderTreeSetup VERZEICHNIS_VISTA(const QString &school);

// The program's change history: BitteLesen.txt of the program folder's
// 000/Update copied into the data folder's update folder (CUPDATEPFAD, made
// when missing) when that has none; one there (an update's newer one) is
// kept. False, with the reason in German, only when it was missing and could
// not be put there; true also when the program folder ships none.
bool provideChangeHistory(QString *problem = nullptr);

// Creates every missing folder of path from its root on. False when path is
// not absolute or a folder cannot be created; true when the whole path exists.
bool MAKEPATH(const QString &path);

// The parent folder of path with "/" at its end: the last character is
// dropped, then everything after the last "/". Empty when no "/" is left.
QString GETROOT(const QString &path);

// Copies source (a file, or a folder followed by "*.*" or "*") into the folder
// target, folders with their contents. Asks through the user interface before
// it replaces a file. True when everything asked for was copied.
bool COPYDIR(const QString &source, const QString &target);

// Makes the program folder the current directory.
void DIRPROGRAMM();

// CUPDATEPFAD and CZEUGNISPFAD from the current CDATPFAD (the update folder
// under its existing spelling, "UPDATE" for a new one).
void setUpdateAndCertificateFolders();

// Folder path with its existing spelling, ending in "/".
QString resolvedFolder(const QString &folder);
