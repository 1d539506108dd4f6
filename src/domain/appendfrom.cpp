/*
 * Pairs the fields of two tables by name once, then walks the old table and appends one target
 * record for each old one, with a single commit at the end. A failure on the way returns false
 * before that commit.
 */
#include "appendfrom.h"

#include <QList>
#include <QPair>

namespace domain {

bool APPFROM(const QString &oldFile, dbf::DBSERVER &target, const std::function<bool(const dbf::DBSERVER &)> &goOn)
{
    dbf::DBSERVER old(oldFile, false, true);
    if (!old.USED() || !target.USED())
        return false;
    // Target position -> old position, for the fields of the same name.
    QList<QPair<int, int>> pairs;
    for (int t = 1; t <= target.FCOUNT(); ++t) {
        const int o = old.FIELDPOS(target.FIELDNAME(t));
        if (o > 0 && old.FIELDNAME(o).compare(target.FIELDNAME(t), Qt::CaseInsensitive) == 0)
            pairs.append({t, o});
    }
    for (bool ok = old.GOTOP(); !old.ISEOF(); ok = old.SKIP()) {
        if (!ok)
            return false;
        // Ends the whole copy, not just this record; what was appended so far is still committed.
        if (goOn && !goOn(old))
            break;
        if (!target.APPEND())
            return false;
        for (const auto &[t, o] : pairs) {
            const QVariant value = old.FIELDGET(o);
            if (value.isValid() && !target.FIELDPUT(t, value).isValid())
                return false;
        }
    }
    return target.COMMIT();
}

} // namespace domain
