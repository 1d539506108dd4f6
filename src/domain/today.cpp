/*
 * Reads the day from one process-wide override and falls back to the system clock without one.
 */
#include "today.h"

namespace domain {

namespace {

std::optional<QDate> &fixedDay()
{
    static std::optional<QDate> day;
    return day;
}

} // namespace

QDate today()
{
    return fixedDay().value_or(QDate::currentDate());
}

void setToday(std::optional<QDate> day)
{
    fixedDay() = day;
}

} // namespace domain
