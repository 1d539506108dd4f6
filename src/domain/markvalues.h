// Mark values: the rounding rule of the whole result calculation, the
// validity test of a typed mark and the two error tones.
//
// A mark is a number from 1.0 to 6.0 with one decimal; 0 means that no mark
// has been entered. Every computed mark (exam performance, final mark,
// average) goes through KORREKT before it is stored: rounded to thousandths,
// then cut (not rounded) to tenths.
#pragma once

#include <QList>
#include <QString>

namespace domain {

// v rounded to thousandths (halves away from zero), then cut towards zero to
// tenths (decimalrounding::thousandthsCutToTenths). Values whose thousandths
// need more than four places (v >= 9.9995 or v <= -0.9995) give 0, as the
// stored marks' domain never holds them.
double KORREKT(double v);

// As KORREKT, but cut to hundredths (decimalrounding::thousandthsCutToHundredths).
double KORREKT2(double v);

// True for 0 (no mark) and for every value from 1 to 6 inclusive; otherwise
// sounds the system error tone and returns false.
bool N_CHECK(double mark);

// The test of N_CHECK with the short tone of the mark-entry grids.
bool NOTE(double mark);

// The short low tone of the mark-entry grids.
void ERRORBEEP();

// The system's error sound (used by the mark test and the candidate window).
void SYSTEMERRORBEEP();

// True when mark is 0 or lies from 1 to 6 inclusive.
bool isValidMark(double mark);

// A stored input mark as the calculation uses it: the value when it is a
// valid mark, 0 (no mark) for anything else, so that an impossible value
// counts as missing instead of producing a plausible-looking result.
double usableMark(double mark);

// A mark with one decimal in tenths (2.7 gives 27); the value is rounded to
// the nearest tenth first, so binary noise of a stored value does not matter.
int markTenths(double mark);

// The whole mark of a valid mark: rounded to a whole number, halves up
// (2.5 gives 3, 2.4 gives 2); 0 for 0.
int wholeMarkOf(double mark);

// The value of a whole-mark field: its first character read as a digit. A
// digit from 1 to 6 gives that mark; an empty field, a blank, "0", a digit
// from 7 to 9 or any other character gives 0 (no mark).
int wholeMarkValue(const QString &field);

// The word of a whole mark: "sehr gut" ... "ungenügend" for 1 to 6, "---"
// for 0 and for anything else.
QString markWord(int wholeMark);

// DTAFENSTER:SCHNITT: 0 for an empty list, otherwise the mean of the marks
// (added in list order) passed through KORREKT.
double SCHNITT(const QList<double> &marks);

} // namespace domain
