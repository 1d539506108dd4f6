// The rows of the user list window "Info Benutzer": the check-in table
// QVHSUser.dbf walked by workstation identity (USER) in German order.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

namespace userlist {

// Sets the walking order of server (an open QVHSUser.dbf) to USER in German
// order, as the records stand now (equal names by record number; records
// appended later by other workstations come in with the next call), and
// goes to the first record. False when the table cannot be read.
bool orderByUser(dbf::DBSERVER &server);

// The number of entries checked in under another identity than identity
// (compared without surrounding blanks); deleted entries do not count.
// Nothing when the table exists but cannot be read; 0 when it is missing.
std::optional<int> othersCheckedIn(const QString &dataFolder, const QString &identity);

} // namespace userlist
