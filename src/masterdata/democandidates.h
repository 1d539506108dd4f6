// DEMODATEI: five sample candidates of class "9Z" in an empty candidates
// file, so that a new installation can be tried out before real data are
// imported.
#pragma once

#include <QString>

namespace masterdata {

// Appends the five candidates to QVPW_HS.dbf of dataFolder when the file
// holds no record (deleted ones count); each gets a barcode of its own
// from the counter and SEX matching GESCHLECHT. Refuses a file with
// records, and writes nothing when the barcodes cannot be drawn. Tells the
// user either way. True when the candidates were added.
bool DEMODATEI(const QString &dataFolder);

QString demoRefusedMessage();
QString demoDoneMessage();

} // namespace masterdata
