// The arithmetic of the progress windows and the stopwatch field.
#pragma once

#include <QString>

#include <optional>

// The whole percentage of step n of count, between 1 and 100 as the bar shows
// it; none when count is 0 (the window then shows that it is busy).
std::optional<int> progressPercent(double n, unsigned count);

// The text of the percentage label: "37 %".
QString percentLabel(int percent);

// What a stopwatch field shows for its style: 0 the time of day "hh:mm:ss",
// 1 elapsed whole seconds, 2 elapsed whole minutes, 3 elapsed minutes with two
// decimals; none for any other style.
std::optional<QString> timerDisplay(int style, double elapsedSeconds, int secondsOfDay);
