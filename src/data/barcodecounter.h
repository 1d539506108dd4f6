// The barcode counter of Barcode.dbf: one record whose BARNR is the number
// issued last. Every candidate and teacher created in the program gets the
// next number as a seven-digit barcode; after imports the counter is reset to
// the greatest barcode in use.
//
// Invariants: a draw reads and raises BARNR under the record's lock, so two
// workstations never get the same number; the counter never goes down, not
// even on a reset (numbers of deleted people may still be referred to by the
// plan tables); it never passes 9999999, the largest seven-digit barcode.
#pragma once

#include <QString>

#include <optional>

namespace data {

// Marks written into ZUNAME_S by the draws: the master-data windows and the
// teachers' import, and the ASV-BW import.
inline const char kBarcodeMarkProgram[] = "Duzaz2EZ";
inline const char kBarcodeMarkAsvImport[] = "VED2IV";

// The number a draw issues when the counter stands at barnr: barnr + 1.
// Nothing when that would pass the largest seven-digit barcode.
std::optional<int> nextBarcodeNumber(qint64 barnr);

// The counter after a reset: the greatest of barnr and topInUse, at most
// the largest seven-digit barcode. Negative values count as 0.
int counterAfterReset(qint64 barnr, qint64 topInUse);

// The message shown when no further barcode can be issued.
QString barcodeLimitMessage();

} // namespace data
