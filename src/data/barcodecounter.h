// The barcode counter of Barcode.dbf: one record whose BARNR is the number
// issued last. Every candidate and teacher created in the program gets the
// next number as a seven-digit barcode; after imports the counter is reset to
// the greatest barcode in use.
//
// Invariants: a draw reads and raises BARNR under a lock of the table, so two
// workstations never get the same number; the counter never goes down, not
// even on a reset (numbers of deleted people may still be referred to by the
// plan tables); it never passes 9999999, the largest seven-digit barcode.
#pragma once

#include <QString>
#include <QStringList>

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

// Issues the next barcode number from Barcode.dbf in dataFolder and returns
// it: appends the counter record when the table has none, raises BARNR by
// one (past the greatest barcode in QVPW_HS.dbf and Lehrer.dbf when a
// candidate or teacher already holds that number, so that no draw ever
// issues a barcode in use), writes the following number into BARCODE and mark into ZUNAME_S.
// Returns nothing, with nothing written, when the table cannot be opened
// (the error goes to the error listener), when another workstation holds
// the counter longer than the lock wait (message "Hinweis"), or when the
// counter stands at 9999999 (message "Hinweis").
std::optional<int> drawBarcode(const QString &dataFolder, const QString &mark = QString::fromLatin1(kBarcodeMarkProgram));
// The same in the data folder of the global value store.
std::optional<int> GETBARCODE();

// Resets the counter of Barcode.dbf in dataFolder after an import: BARNR
// becomes the greatest of its value and the numbers of every barcode in
// QVPW_HS.dbf and Lehrer.dbf (records marked as deleted included, barcodes
// that are not numbers passed over; a missing table counts as empty), at
// most 9999999, and BARCODE its barcode text; ZUNAME_S stays. Appends the
// counter record when the table has none. Returns false, with the counter
// unchanged, when a table cannot be opened or read or the counter cannot be
// locked (the error goes to the error listener).
bool resetBarcodeCounter(const QString &dataFolder);
// The same for the barcodes of the tables at tablePaths (an import's staged
// tables, before they replace the live ones). Writes only when the counter
// goes up; true without a counter table (nothing to raise).
bool raiseBarcodeCounter(const QString &dataFolder, const QStringList &tablePaths);
// The same in the data folder of the global value store.
void CHECKBARCODES();

} // namespace data
