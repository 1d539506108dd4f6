// The backup layout on a storage medium and the names the backup and the
// restore share: QV-Backups/ZODidar_OD_X/<Wochentag>.QVZa_RI/ with the
// marker __BACKUP.Za_RI and Daten/ZODidar_OD_X_Komplett.zip and Stand.txt.
// A medium is a mounted volume, named by its mount point.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace backuplayout {

// German weekday name of day 1 (Montag) to 7 (Sonntag), whatever the locale.
QString weekdayName(int day);
// "<Wochentag>.QVZa_RI" of weekday number day.
QString slotNameOfDay(int day);

// <medium>/QV-Backups/ZODidar_OD_X
QString programFolder(const QString &medium);
// <medium>/QV-Backups/ZODidar_OD_X/<slot>
QString slotFolder(const QString &medium, int day);
// The archive of a slot folder: <slot>/Daten/ZODidar_OD_X_Komplett.zip
QString archiveOf(const QString &slotFolder);
QString archiveName();
QString markerName();

// The 27-byte marker record: start date "DD.MM.YYYY", time "hh:mm:ss", the
// medium letter and the trimmed program version, no line end.
QByteArray markerRecord(const QDateTime &start, QChar mediumLetter, const QString &version);
// Marker column 19 on a medium without drive letters: the first letter of
// the volume's name in capitals, "-" when it has none.
QChar mediumLetter(const QString &mountPoint);
// The slot text of the restore dialog from a marker ("07.03.2026  /  14:05:09");
// the empty slot's text is "--  /  --".
QString slotText(const QByteArray &marker);
QString emptySlotText();
// The program version recorded in a marker (columns 20 on, trimmed); empty
// when the record is too short to hold one.
QString markerVersion(const QByteArray &marker);

// The marker file of a slot folder in any letter case, when there is one.
std::optional<QString> findMarker(const QString &slotFolder);

// Whether an entry of the data folder (relative path) belongs into a backup:
// the names the program keeps for itself at its top level (journals, lock
// files, staging and safety folders, temporary files: datafoldernames.h)
// are left out, files and folders alike.
bool belongsToBackup(const QString &relativePath, bool isFolder);

// Folder and file names the restore keeps in the data folder.
QString safetyFolderPrefix();   // "_vor_Ruecksicherung_"
QString stagingFolderName();    // "_Ruecksicherung_neu"
QString journalFileName();      // "_Ruecksicherung.journal"

} // namespace backuplayout
