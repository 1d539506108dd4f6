// The program's roundings, side by side.
//
// One rule rounds a number to a number of decimal places as a person reads
// it: half away from zero on the decimal digits of the value, not on its
// binary approximation. 2.675 becomes 2.68 although the double just below
// 2.675 is stored; 555525525 with six decimals stays 555525525.000000; a
// computed 1.1499999999999999 (binary noise of 1.15) becomes 1.2, while
// 1.0049999999 holds a digit below the half and becomes 1.00.
//
// The table engine stores numbers with it, the edit fields show and read them
// with it, a typed mark is rounded by it, the calculation's results are
// brought to their fields' decimals by it, and xBase STR() formats with it;
// so what a field shows is what the file holds, a shown number reads back as
// the same value, and an index key on STR() agrees with the stored digits.
//
// The result calculation's own rule differs on purpose: a computed mark is
// rounded to thousandths and then cut, not rounded, to tenths or hundredths
// (thousandthsCutToTenths, thousandthsCutToHundredths below; KORREKT and
// KORREKT2 of the calculation are these two).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace decimalrounding {

// A rounded number as decimal digits.
struct Digits {
    bool negative = false;   // never set for a value that rounds to zero
    QString integerPart;     // at least one digit, no leading zeros ("0" for zero)
    QString decimalPart;     // exactly the asked number of decimals
};

// value rounded half away from zero to decimals places (0 to 30). Values
// with more than fifteen significant digits beyond the rounding place are
// first read to fifteen significant digits, which takes away the noise of
// binary arithmetic but never a digit the value holds at or before the
// rounding place. Nothing for infinities and NaN.
std::optional<Digits> round(double value, int decimals);

// The digits round() gives for the magnitude of value as one integer (the
// magnitude times 10^decimals), when value holds no digit beyond the
// decimals and that integer stays below 2^52; nothing otherwise. Numbers a
// program stores are mostly such, and their digits need no text.
std::optional<std::uint64_t> exactDigits(double value, int decimals);

// The value of the rounded digits; the value itself when it is not finite.
// Never a negative zero.
double roundedValue(double value, int decimals);

// value rounded to thousandths (value times 1000 rounded half away from zero
// in binary arithmetic, as the calculation always did), then cut towards zero
// to tenths: 2.76 gives 2.7, 2.7996 gives 2.8, 2.69999999 gives 2.7, -0.55
// gives -0.5. Nothing when the thousandths need more than four places
// (value >= 9.9995 or value <= -0.9995), which no mark or average reaches.
std::optional<double> thousandthsCutToTenths(double value);

// As thousandthsCutToTenths, but cut to hundredths: 5/3 gives 1.66, 2.7996
// gives 2.8.
std::optional<double> thousandthsCutToHundredths(double value);

} // namespace decimalrounding
