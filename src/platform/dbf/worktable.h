// Work tables: tables the program builds anew for every use (the
// certificate and form work files, the statistics table, the export table,
// the plan list) and that nothing else keeps.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>

namespace dbf {

// Replaces the table at path (a name without folder in the default
// directory, ".dbf" added to a name without extension, any letter case) by
// an empty one of structure, with its memo file where a field needs one,
// and builds tags in its production index (no index file without tags).
// The table's old memo and index files go first, so that nothing of an
// earlier table, or of a build that a crash cut short (an index file cut to
// 0 bytes), is ever taken for the new one. The table is left closed. An
// error naming the file, with the system's reason, when a step fails; while
// anybody has the table open it is left as it is (InUse).
Status recreateWorkTable(const QString &path, const Structure &structure, const QList<TagSpec> &tags = {});

} // namespace dbf
