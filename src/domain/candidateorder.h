// The record order of the candidates file in the windows that list
// candidates: the tag ALPHA (class, surname, first name) when the store key
// DATSORT is "2", otherwise the tag KLASSE (class, sex, surname, first name).
//
// The tag comes from the production index QVPW_HS.cdx, which opens with the
// table. Where that index is missing or lacks the tag (a data folder whose
// index has not been rebuilt yet), the order is a snapshot instead: the
// tag's key expression is evaluated on every record when the order is
// selected, and the records are sorted by key in German order (equal keys
// by record number). Records appended afterwards are not part of the
// snapshot; a new selection takes them in.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

namespace domain {

// "ALPHA" for datsort "2", "KLASSE" for anything else.
QString candidateOrderTag(const QString &datsort);

// Selects the order of the tag for datsort on server (a candidates file) and
// goes to the first record. False, with the server's lastError() or
// *error set, when the tag's key cannot be formed on this table.
bool selectCandidateOrder(dbf::DBSERVER &server, const QString &datsort, QString *error = nullptr);

} // namespace domain
