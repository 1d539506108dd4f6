// The candidates a printout prints: read from the candidates file QVPW_HS.DBF
// of the data folder in the order of one of its index tags, selected by a
// typed predicate. No text a user or an import supplied ever becomes a
// filter expression: a class named "9'a" selects exactly that class.
#pragma once

#include "platform/report/reportexpression.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace print {

using report::Record;
using Selection = std::function<bool(const Record &)>;

// Every candidate (deleted records left out) in the order of tag of
// QVPW_HS.CDX ("KLASSE", "ALPHA", "RANGSTATUS", any letter case), or in
// record order when tag is empty, that select accepts (all without select).
// Records carry every field, upper-case names, values as the engine reads
// them. Nothing when the file cannot be opened or the tag is missing; the
// table engine has then reported its error.
std::optional<std::vector<Record>> readCandidates(const QString &dataFolder, const QString &tag,
                                                  const Selection &select = {});

// The selection of a class choice: everyone for "ALLE" or no choice (empty),
// else the candidates whose class equals the chosen one, compared trimmed and
// whole ("9" never selects "9a").
Selection classSelection(const QString &chosenClass);

// Both selections (an empty one accepts all).
Selection both(Selection a, Selection b);

// Typed readers of a record.
QString textOf(const Record &record, const QString &field);  // without trailing blanks
double numberOf(const Record &record, const QString &field);
bool flagOf(const Record &record, const QString &field);

} // namespace print
