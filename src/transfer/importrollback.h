// All or nothing for imports that append to a shared table in place (other
// workstations keep working on it and may import at the same time): the
// records a run appended and those a confirmed deletion removed are noted,
// so that a failure part-way takes the new ones back and brings the old
// ones back.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QList>
#include <QString>

namespace transfer {

class ImportRollback {
public:
    explicit ImportRollback(dbf::DBSERVER &target) : mTarget(target) {}

    // Marks every record of the table that is not marked yet as deleted and
    // notes it. False with the reason in *error (what was marked is noted).
    bool deleteAllPresent(QString *error);
    // A record this run appended.
    void noteAppended(quint32 recno) { mAppended.append(recno); }
    QList<quint32> &appended() { return mAppended; }

    // Marks the appended records as deleted and recalls the deleted ones.
    // False when the table refused a step (the rest is still done).
    bool rollBack();

private:
    dbf::DBSERVER &mTarget;
    QList<quint32> mAppended;
    QList<quint32> mDeleted;
};

} // namespace transfer
