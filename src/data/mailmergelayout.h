// The layout of the Word mail-merge data file QVPW_HS_WORD in the per-user
// folder: 163 fields (seven school fields, then the candidates file's fields
// KLASSE to MERKER with ZUNAME_S cut to 20 characters) and eight tags in its
// production index. The file is a work file, deleted and rebuilt at every
// start; the check of that file takes its target from here.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>

namespace data {

// Base name of the mail-merge data file in the per-user folder.
inline constexpr const char *kMailMergeTableName = "QVPW_HS_WORD";

// Width of ZUNAME_S in the mail-merge file (the candidates file has 30).
inline constexpr int kMailMergeSurnameWidth = 20;

// The field rows of the table name in file order, built anew on every call:
// the 163 rows of QVPW_HS_WORD for that name (any letter case), an empty list
// for every other name.
dbf::Structure GETSTRUCTURE(const QString &name);

// The tags of the table name in their creation order, built anew on every
// call: the 8 tags of QVPW_HS_WORD (ascending, duplicates allowed, no
// condition; keys exactly as the mail-merge documents expect them) for that
// name, an empty list for every other name.
QList<dbf::TagSpec> GETINDEX(const QString &name);

} // namespace data
