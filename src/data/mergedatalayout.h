// The layout of the mail-merge data file QVPW_HS_WORD in the per-user
// folder: seven school fields, then the candidates file's fields 1 to 156
// (KLASSE to MERKER) with their names, types, widths and decimals, and eight
// index tags. The file is rebuilt from this layout at every start and read
// only by the program's own mail-merge preparation.
//
// ZUNAME_S is as wide as in the candidates file (30), so that long surnames
// reach the documents whole.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>

namespace data {

// Name of the mail-merge data file's layout.
inline const char kMergeDataName[] = "QVPW_HS_WORD";
// Number of school fields in front of the candidate fields.
inline constexpr int kMergeSchoolFieldCount = 7;
// Number of the candidates file's fields carried over.
inline constexpr int kMergeCandidateFieldCount = 156;

// The structure rows of table name ("QVPW_HS_WORD", any letter case), built
// anew; an empty list for any other name.
dbf::Structure GETSTRUCTURE(const QString &name);

// The index tags of table name ("QVPW_HS_WORD", any letter case), built
// anew; an empty list for any other name.
QList<dbf::TagSpec> GETINDEX(const QString &name);

} // namespace data
