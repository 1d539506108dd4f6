// A reader of the candidates file for the statistics: only the fields a
// computation needs, on a cursor of its own, so ten thousand candidates are
// read in a fraction of a second and the candidate window's server keeps its
// record, filter and order.
#pragma once

#include "print/candidatesource.h"

#include <QStringList>

namespace print {

// The candidates (deleted records left out) of QVPW_HS.DBF in dataFolder in
// the order of tag of QVPW_HS.CDX, or in record order when tag is empty, each
// with the named fields (upper-case names; a name the file lacks is left
// out) and, under kRecnoKey, the record number. Nothing when the file
// cannot be opened or the tag is missing; the table engine has then
// reported its error.
std::optional<std::vector<Record>> readCandidateFields(const QString &dataFolder, const QString &tag,
                                                       const QStringList &fields);

// The key of the record number in the records read above (no field name can
// hold "#").
inline constexpr char kRecnoKey[] = "#RECNO";

// The fields the computations read.
const QStringList &examStatisticsFields();
const QStringList &stateReportFields();

} // namespace print
