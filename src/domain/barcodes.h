// The barcode text of a number, under the name the rest of the program
// uses. Drawing and resetting the counter: data/barcodecounter.h.
#pragma once

#include <QString>

namespace domain {

// n as seven digits padded with "0" ("0000042" for 42); an empty text when
// n lies outside 0 to 9999999, which no barcode can hold.
QString MAKEBARCODES(qint64 n);

} // namespace domain
