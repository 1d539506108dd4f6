// The completeness check of the candidates' master data: the protocol
// "CheckVollständigkeit.txt" in the data folder lists every candidate with
// an empty mandatory field (birth place, birth date, religion class, foreign
// language, elective, class teacher and, in the Gemeinschaftsschule, the
// profile subject). The "Überprüfen" button of the master-data window and
// both candidate imports run it.
//
// The file is Windows-1252 text with CR LF line ends, written beside its
// place and renamed over it when complete.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace transfer {

inline constexpr const char *kCompletenessProtocol = "CheckVollständigkeit.txt";

// The protocol text for the visible records of candidates from its first
// record in its current order, stamped with now.
QByteArray completenessProtocol(dbf::DBSERVER &candidates, const QDateTime &now);

// Writes the protocol for QVPW_HS.dbf of dataFolder, read in the list order
// of datsort (ALPHA for "2", else KLASSE). Returns the protocol's path;
// nothing, with a German reason in *error, when the candidates file cannot
// be read or the protocol not be written (an earlier protocol stays).
std::optional<QString> writeCompletenessProtocol(const QString &dataFolder, const QString &datsort,
                                                 const QDateTime &now, QString *error = nullptr);

} // namespace transfer
