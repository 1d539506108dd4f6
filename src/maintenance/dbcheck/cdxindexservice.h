// The index service over the table engine's compound index files: reads
// the tag directory of any FoxPro-style .cdx (ours or another program's)
// and builds a production index anew under an exclusive open of the table.
#pragma once

#include "maintenance/dbcheck/indexservice.h"

namespace dbcheck {

class CdxIndexService : public IndexService {
public:
    // The .cdx of the table's base name.
    QString indexFileFor(const QString &tablePath) const override;

    // Missing when no .cdx lies beside the table; Unreadable when the file
    // fails the structure check or its tag directory cannot be read.
    StoredIndex readTags(const QString &tablePath) override;

    // Opens the table shared and read-only with its production index and
    // compares every tag with the records (CdxIndexSet::compareWithTable).
    dbf::Status compareWithTable(const QString &tablePath) override;

    // Opens the table exclusively (InUse otherwise), creates every tag in a
    // new index file beside the table and, once all are built, renames it
    // over the production index while the table is still held. On failure
    // the new file is removed and the old index stays.
    dbf::Status build(const QString &tablePath, const QList<dbf::TagSpec> &tags,
                      const std::function<void()> &tick) override;
};

} // namespace dbcheck
