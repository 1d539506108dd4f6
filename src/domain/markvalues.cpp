#include "markvalues.h"

#include "data/codetables.h"

#include "platform/system/userinterface.h"

#include <cmath>

namespace domain {

namespace {

// v in thousandths, rounded halves away from zero; nothing when the result
// needs more than four places (the range of the original text method:
// -999 to 9999).
bool thousandths(double v, long long *t)
{
    const double scaled = std::round(v * 1000.0);
    if (!std::isfinite(scaled) || scaled >= 10000.0 || scaled <= -1000.0)
        return false;
    *t = static_cast<long long>(scaled);
    return true;
}

} // namespace

double KORREKT(double v)
{
    long long t = 0;
    if (!thousandths(v, &t))
        return 0.0;
    // Integer division cuts towards zero, as the text method does.
    return static_cast<double>(t / 100) / 10.0;
}

double KORREKT2(double v)
{
    long long t = 0;
    if (!thousandths(v, &t))
        return 0.0;
    return static_cast<double>(t / 10) / 100.0;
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
    if (!std::isfinite(mark) || std::fabs(mark) > 1e6)
        return 0;
    return static_cast<int>(std::llround(mark * 10.0));
}

int wholeMarkOf(double mark)
{
    const int tenths = markTenths(mark);
    if (tenths <= 0)
        return 0;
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
    return KORREKT(sum / marks.size());
}

} // namespace domain
