// Reading a number back from a text that was formatted under a picture.
#pragma once

#include "ui/core/numberformat.h"

#include <QString>

// The number of text formatted under picture: literal characters and thousands
// marks of the picture are skipped, the decimal part is found by the decimal
// separator, and the picture functions for negative numbers (trailing "DB" with
// @X, parentheses with @(, trailing "CR" with @C) are understood; with @D the
// digit groups of a date give a number (31.12.2025 gives 31122025). Text and
// template are aligned at the decimal point. An empty text gives 0; characters
// that are no digits are dropped.
double PARSEFORMATTEDNUMBER(const QString &text, const QString &picture, const QString &type = QStringLiteral("N"),
                            const NumberSettings &settings = numberSettings());
