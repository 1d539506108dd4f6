#include "improvementhints.h"

#include "domain/markvalues.h"

#include <cmath>

namespace domain {

QString VERBESSERUNG(double yearMark, double writtenMark, double mean)
{
    const QString none = QStringLiteral("---");
    if (!isValidMark(yearMark) || !isValidMark(writtenMark) || yearMark == 0 || writtenMark == 0
        || !std::isfinite(mean))
        return none;
    // Whole final mark without oral exam: integer part of m + 0.51, worked in
    // hundredths so that no binary rest moves it.
    const long long meanHundredths = std::llround(mean * 100.0);
    const long long w = (meanHundredths + 51) / 100;
    if (w <= 1)
        return none;
    // The largest oral mark (in tenths) that brings the final mark below
    // w - 0.5: B = 8w - 4.1 - 4J - 3S.
    const long long b = 80 * w - 41 - 4 * markTenths(yearMark) - 3 * markTenths(writtenMark);
    if (b < 10)
        return none;
    const QString oral = QStringLiteral("%1,%2").arg(b / 10).arg(b % 10);
    return oral.rightJustified(3, QLatin1Char(' ')) + QStringLiteral(" --> ") + QString::number(w - 1);
}

bool VERBESSERUNGEINTRAGEN(CandidateRecord &record)
{
    const double deuj = record.number(QStringLiteral("DEUJ"));
    const double deus = record.number(QStringLiteral("DEUS"));
    const double matj = record.number(QStringLiteral("MATJ"));
    const double mats = record.number(QStringLiteral("MATS"));
    bool ok = record.put(QStringLiteral("VERBESS_D"), VERBESSERUNG(deuj, deus, (deuj + deus) / 2));
    ok = record.put(QStringLiteral("VERBESS_M"), VERBESSERUNG(matj, mats, (matj + mats) / 2)) && ok;
    return ok;
}

} // namespace domain
