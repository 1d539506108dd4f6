/*
 * Marks records of the shared table as deleted and undoes a partly finished run from two lists of
 * record numbers. deleteAllPresent fills one list, noteAppended the other, and rollBack replays
 * both against the same table.
 */
#include "transfer/importrollback.h"

namespace transfer {

bool ImportRollback::deleteAllPresent(QString *error)
{
    // GOTO reaches every record whatever filter or order the caller has set.
    const quint32 count = mTarget.RECCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (!mTarget.GOTO(recno) || mTarget.DELETED())
            continue;
        if (!mTarget.DELETE()) {
            if (error)
                *error = mTarget.lastError() ? mTarget.lastError()->message
                                             : QStringLiteral("Die vorhandenen Daten können nicht gelöscht werden.");
            return false;
        }
        // Noted only after DELETE succeeded, so rollBack never recalls a record that was already
        // marked before the run.
        mDeleted.append(recno);
    }
    if (!mTarget.COMMIT()) {
        if (error)
            *error = mTarget.lastError() ? mTarget.lastError()->message
                                         : QStringLiteral("Die vorhandenen Daten können nicht gelöscht werden.");
        return false;
    }
    return true;
}

bool ImportRollback::rollBack()
{
    // The table calls below stand before the final ok, so a refused record turns the result false
    // while the loops go on.
    bool ok = true;
    mTarget.clearError();
    for (const quint32 recno : std::as_const(mAppended))
        ok = mTarget.GOTO(recno) && (mTarget.DELETED() || mTarget.DELETE()) && ok;
    for (const quint32 recno : std::as_const(mDeleted))
        ok = mTarget.GOTO(recno) && (!mTarget.DELETED() || mTarget.RECALL()) && ok;
    ok = mTarget.COMMIT() && ok;
    mAppended.clear();
    mDeleted.clear();
    return ok;
}

} // namespace transfer
