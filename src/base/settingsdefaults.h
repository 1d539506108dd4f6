// Defaults of new settings files, the settings the store keeps, the school
// name taken over from the school-records program and the version file for
// the maker's other programs.
//
//   QVPW_HS.INI (data directory) [Setup]:
//     Notenfarbe (1 when new)         -> FARBDARSTELLUNG (value = 1)
//     Verschluesseln (0 when new)     -> CRYPTEN (value = 1)
//     Zentriert (0 when new)
//     Notendarstellung ("4,1" when new) -> FARBNOTE (decimal comma)
//     Sortierung ("1" unless "1" or "2") -> DATSORT
//     CheckVollstaendigkeitAktiv (1 at every start)
//     Schulname1, Schulname2 (taken over when both are empty)
//   ZODidar_OD.ini (per-machine folder) [Setup] Datenverzeichnis (empty when new)
//   QVVersion.ini (<common>/Ostwerk/) [<QVPRGNAME> HS]:
//     Version, InstallPfad, <school>_DatenPfad, Datum
//
// The functions return the German texts of writes that failed (empty when
// all went well); the caller decides whether to show them.
#pragma once

#include <QString>
#include <QStringList>

// Name of the shared settings file in the data directory.
inline constexpr const char *kSharedSettingsFile = "QVPW_HS.ini";

// Full name of the data directory's QVPW_HS.INI (existing spelling when present).
QString sharedSettingsFile();

// Writes the defaults into a new QVPW_HS.INI of the data directory and a new
// ZODidar_OD.ini of the per-machine folder; sets FARBNOTE, FARBDARSTELLUNG and CRYPTEN.
QStringList INIDATEI();

// The list-order step: writes Sortierung "1" when it is neither "1" nor "2",
// then sets DATSORT from the file.
QStringList applyListOrder();

// Takes Schulname1 and Schulname2 over from [Schuladresse] Zeile1 and Zeile2
// of the school-records program's QVSystem.INI when both are empty. That
// program's data folder comes from [Pfad] LetzterPfad of
// <common>/Ostwerk/QV/001/QVGlobal.INI; QVSystem.INI is looked for in that
// folder, then in its parent, and read from where it was found.
QStringList GETSCHULNAME();

// Writes CheckVollstaendigkeitAktiv = 1.
QStringList UEBERPRUEFUNGEINSCHALTEN();

// Sets CRYPTEN again from Verschluesseln.
void GETCRYPTENSTATUSAKTUELL();

// Writes QVVersion.ini; true when every entry was written.
bool SCHREIBEVERSION();

// Reads a number written with the decimal comma ("4,1" gives 4.1); the
// leading number counts, an empty or non-numeric text gives 0.
double numberFromSettingsText(const QString &text);
