// APPFROM: the records of one table appended to another of a different
// structure, field by field name.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

#include <functional>

namespace domain {

// Appends the records of the table oldFile (opened for sole use, record
// order, deleted records passed over) to target while goOn holds for the
// old record, copying each target field from the old field of the same name
// (any letter case); target fields without one stay blank. False when the
// old table cannot be opened or a record cannot be appended (the table
// engine's error listener hears why).
bool APPFROM(const QString &oldFile, dbf::DBSERVER &target,
             const std::function<bool(const dbf::DBSERVER &old)> &goOn = {});

} // namespace domain
