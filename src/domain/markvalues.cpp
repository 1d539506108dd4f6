/*
 * Implements the number rules of the marks: computed values go through the rounding helpers, typed
 * marks through isValidMark, and a whole mark comes either from a number by way of markTenths or
 * from the first character of a stored field. N_CHECK and NOTE share one test and differ in the
 * tone they sound.
 */
#include "markvalues.h"

#include "data/codetables.h"

#include "platform/system/decimalrounding.h"
#include "platform/system/userinterface.h"

#include <cmath>

namespace domain {

double KORREKT(double v)
{
    return decimalrounding::thousandthsCutToTenths(v).value_or(0.0);
}

double KORREKT2(double v)
{
    return decimalrounding::thousandthsCutToHundredths(v).value_or(0.0);
}

bool isValidMark(double mark)
{
    return mark == 0.0 || (mark >= 1.0 && mark <= 6.0);
}

bool N_CHECK(double mark)
{
    if (isValidMark(mark))
        return true;
    SYSTEMERRORBEEP();
    return false;
}

bool NOTE(double mark)
{
    if (isValidMark(mark))
        return true;
    ERRORBEEP();
    return false;
}

void ERRORBEEP()
{
    UserInterface::current().errorTone();
}

void SYSTEMERRORBEEP()
{
    UserInterface::current().systemErrorTone();
}

double usableMark(double mark)
{
    return isValidMark(mark) ? mark : 0.0;
}

int markTenths(double mark)
{
    // NaN and infinity have no tenths, and the bound keeps the product within int before the cast.
    if (!std::isfinite(mark) || std::fabs(mark) > 1e6)
        return 0;
    return static_cast<int>(std::llround(mark * 10.0));
}

int wholeMarkOf(double mark)
{
    const int tenths = markTenths(mark);
    if (tenths <= 0)
        return 0;
    // Halves go up on integers: 2.5 gives (25 + 5) / 10 = 3, while 2.4 gives 29 / 10 = 2.
    return (tenths + 5) / 10;
}

int wholeMarkValue(const QString &field)
{
    if (field.isEmpty())
        return 0;
    const QChar first = field.at(0);
    if (first >= QLatin1Char('1') && first <= QLatin1Char('6'))
        return first.unicode() - '0';
    return 0;
}

QString markWord(int wholeMark)
{
    const QStringList &words = data::markWords();
    return wholeMark >= 1 && wholeMark <= 6 ? words.at(wholeMark) : words.first();
}

double SCHNITT(const QList<double> &marks)
{
    if (marks.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double m : marks)
        sum += m;
    // Marks 1, 2 and 2 give 1.6667, rounded to 1.667 and cut to 1.6.
    return KORREKT(sum / marks.size());
}

} // namespace domain
