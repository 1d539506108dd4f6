// The teachers file taken over from the data folder of the school-records
// program (EINLESEN2 of the teachers window).
//
// The records program's Lehrer.dbf, .cdx and .fpt are copied into a staging
// folder beside the live files, read back in full there and given an index
// of our own; only then are the three files put in place of the data
// folder's together, under sole use of the live teachers file and a swap
// journal that the database check undoes after a crash. A failure at any
// step leaves the data folder's teachers file as it was.
#pragma once

#include <QString>

namespace transfer {

// True when the teachers file was taken over; false after a cancel or a
// failure, whose message has been shown. dataFolder defaults to CDATPFAD.
bool takeOverTeachers(const QString &dataFolder = QString());

} // namespace transfer
