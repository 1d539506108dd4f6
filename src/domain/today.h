// The date the domain functions take as "today". Ages, school years and
// dates written into files read it here, so that tests can fix the day.
#pragma once

#include <QDate>

#include <optional>

namespace domain {

// The fixed day when one is set, else the system's current date.
QDate today();

// Fixes the day that today() returns; nothing restores the system date.
void setToday(std::optional<QDate> day);

} // namespace domain
