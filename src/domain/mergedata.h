// Preparation of a mail merge: the candidates chosen in a master-data list
// are copied into the mail-merge data file QVPW_HS_Word.DBF of the per-user
// folder together with the school's header data from the settings, and
// written as a ";"-separated control file that the word processor merges.
//
// Control file format (one definition, used by the writer and its tests):
// - a header line with the field names in field order, separated by ";";
// - one line per record in record order, one value per field;
// - every line ends with CR LF, no ";" after the last value, no byte-order
//   mark, text in Windows-1252;
// - C: the text (first 255 characters, trailing blanks removed) in double
//   quotes, a double quote written twice; M: the same with the whole memo,
//   line breaks kept; N: the number with its field's decimals and a decimal
//   comma, unquoted (blank reads as 0); D: "DD.MM.YYYY" quoted, blanks in
//   place of the digits for an empty date; L: "wahr" or "falsch" quoted;
//   other types: nothing.
//
// Only the chosen candidates reach the mail-merge data file: it holds no
// copy of the others' personal data. The control file is written beside
// its place and renamed over it when complete, so a failed write leaves
// any earlier control file as it was and never half a file.
#pragma once

#include "base/globalstore.h"
#include "data/serverclasses.h"
#include "platform/dbf/dbserver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace domain {

// File name of the mail-merge data file in the per-user folder.
inline const char kMergeDataFile[] = "QVPW_HS_Word.DBF";
// File name of the control file in the per-user folder.
inline const char kControlFile[] = "QVText.doc";

// The candidates marked in a master-data list: MERKER is "X".
dbf::RecordPredicate markedCandidates();

// One value of a field of type (C, M, N, D, L ...) with decimals, as the
// control file holds it.
QString controlFileValue(QChar type, int decimals, const QVariant &value);

// Writes the control file at path from every record that server walks
// (from its first record, with its filter): header line and one line per
// record. Calls progress(k) before line k. False, with path left as it was
// and a German reason in *error when given, when the file cannot be written
// or a move of the server fails.
bool writeControlFile(dbf::DBSERVER &server, const QString &path, const std::function<void(int)> &progress = {},
                      QString *error = nullptr);

// The control file read back: the field names of its header line and the
// values of each record (quotes removed, doubled quotes made single, line
// breaks inside quotes kept). Teachers' own data files in the same format
// read as well, whatever fields their header line names.
struct ControlFileData {
    QStringList fields;
    QList<QStringList> records;
};

// Reads the control file at path; false with a German reason in *error when
// it cannot be read or is larger than maxBytes.
bool readControlFile(const QString &path, ControlFileData &data, QString *error = nullptr,
                     qint64 maxBytes = qint64(64) << 20);

// Prepares the mail merge for the candidates of QVPW_HS.dbf in dataFolder
// that pass filter: empties the mail-merge data file of userFolder
// (creating it from its layout when it is missing), appends those
// candidates, writes the school fields from section Setup of qvpw_hs.ini in
// dataFolder into them and writes the control file controlFile under a
// progress window. True when the control file was written completely; false
// otherwise (table errors go to the table engine's error listener; nothing
// else is shown).
bool MSWORD_PRUEF(const QString &controlFile, const dbf::RecordPredicate &filter,
                  const QString &dataFolder = data::currentDataFolder(),
                  const QString &userFolder = globalText(QStringLiteral("CBENUTZERPFAD")));

} // namespace domain
