// The workstation check-in table QVHSUser.dbf: one record per workstation
// identity (computer and user) with the flag CHECKED_IN, true while the
// program runs there on this data folder.
#pragma once

#include <QString>

#include <optional>

namespace data {

// The number of checked-in workstations of dataFolder: records not marked as
// deleted whose CHECKED_IN is true (a record recalled after a deletion counts
// again); 0 when the table does not exist. Nothing when the table exists but
// cannot be read (the error goes to the error listener), so that callers
// asking whether others are at work do not take a failure for "nobody".
// Entries of exceptIdentity (the workstation identity CUSERNAME, compared
// without surrounding blanks) are not counted when it is given.
std::optional<int> countCheckedIn(const QString &dataFolder, const QString &exceptIdentity = QString());

} // namespace data
