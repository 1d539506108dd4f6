/*
 * Turns step counts and seconds into the percentages and texts that progress windows and stopwatch
 * fields show.
 */
#include "ui/core/progresssteps.h"

#include "platform/system/decimalrounding.h"
#include "ui/core/numberformat.h"

#include <cmath>

std::optional<int> progressPercent(double n, unsigned count)
{
    if (count == 0)
        return std::nullopt;
    // Rounds down, so 100 appears only once n reaches count: 199 of 200 gives 99.5 and shows 99.
    // The clamp lifts step 0 to 1.
    const double p = std::floor(n * 100.0 / count);
    return static_cast<int>(std::clamp(p, 1.0, 100.0));
}

QString percentLabel(int percent) { return QString::number(percent) + QStringLiteral(" %"); }

std::optional<QString> timerDisplay(int style, double elapsedSeconds, int secondsOfDay)
{
    const long long whole = static_cast<long long>(std::floor(elapsedSeconds));
    switch (style) {
    case 0:
        return QStringLiteral("%1:%2:%3")
            .arg(secondsOfDay / 3600, 2, 10, QLatin1Char('0'))
            .arg(secondsOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(secondsOfDay % 60, 2, 10, QLatin1Char('0'));
    case 1: return QString::number(whole);
    case 2: return QString::number(whole / 60);
    case 3: {
        // Style 2 drops the started minute, this one keeps it as a fraction: 119 seconds give 1
        // there and 1.98 here.
        const double minutes = decimalrounding::roundedValue(elapsedSeconds / 60.0, 2);
        return QString::number(minutes, 'f', 2).replace(QLatin1Char('.'), numberSettings().decimalSeparator);
    }
    default: return std::nullopt;
    }
}
