// The check of the Word mail-merge data file in the per-user folder: the
// file is created when missing, rebuilt with its records when its fields do
// not begin with the layout, and always gets a freshly built index with the
// layout's tags. The file is a work file of the current user; the check
// shows no message and no progress.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QString>

namespace dbcheck {

// What the check did; the engine's errors have gone to the error handler.
struct MailMergeCheckResult {
    bool created = false;
    bool rebuilt = false;
    bool indexed = false;
    bool failed = false;
};

// Brings folder + name (".dbf", ".fpt", ".cdx") into the shape of structure
// and of the tags GETINDEX gives for name. A rebuild keeps every record,
// carried by field name, and never leaves the old file half replaced.
MailMergeCheckResult OWKCHECKDB(const QString &folder, const QString &name, const dbf::Structure &structure);

} // namespace dbcheck
