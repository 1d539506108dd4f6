// How the database check reaches the compound index files (.cdx) of the
// tables: reading the tags an existing production index holds, whatever
// program wrote it, and building a new production index. The table
// engine's compound indexes serve unless another service is installed
// (tests install one of their own).
//
// A build never works on an index another workstation uses: it opens the
// table exclusively (InUse, OS code 32, otherwise), writes the new index
// beside the old one and renames it over the old one, so that a failure
// leaves the old index in place.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>

#include <functional>

namespace dbcheck {

// What the production index of a table holds.
struct StoredIndex {
    enum class State {
        Missing,    // no index file beside the table
        Unreadable, // the file is damaged or of a kind the reader does not know
        Read        // tags holds every tag of the file
    };
    State state = State::Missing;
    QList<dbf::TagSpec> tags;
    QString detail; // why the file could not be read, for the log
};

class IndexService {
public:
    virtual ~IndexService() = default;

    // The production index file of the table at tablePath, whether it
    // exists or not (resolved in any letter case where it does).
    virtual QString indexFileFor(const QString &tablePath) const = 0;

    // The tags of the production index of the table at tablePath (the .cdx
    // of the same base name, any letter case). Never fails: a file that
    // cannot be read is reported as Unreadable.
    virtual StoredIndex readTags(const QString &tablePath) = 0;

    // Compares every tag of the production index of the table at tablePath
    // with the keys computed from the table's records (a killed writer or
    // another program may have left entries missing, too many or under old
    // keys). Corrupt describing the first disagreement; nothing when they
    // agree or when there is no index to compare. The default finds nothing.
    virtual dbf::Status compareWithTable(const QString &tablePath)
    {
        (void)tablePath;
        return {};
    }

    // Builds the production index of the table at tablePath anew with
    // exactly tags, in their order, replacing the old index file as a whole.
    // tick is called every 100 records of each tag while it is built (may be
    // empty). Fails with InUse when anybody else has the table open, and
    // with the engine's error when a key cannot be built; the old index file
    // is then left as it was.
    virtual dbf::Status build(const QString &tablePath, const QList<dbf::TagSpec> &tags,
                              const std::function<void()> &tick) = 0;
};

// The service in force: the installed one, else the compound-index service
// over the table engine. Never null.
IndexService *indexService();
// Installs service (not owned); nullptr restores the compound-index service.
void installIndexService(IndexService *service);

} // namespace dbcheck
