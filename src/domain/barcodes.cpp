/*
 * Checks the range in 64 bits before narrowing to int, so a huge number cannot wrap into a valid
 * barcode.
 */
#include "barcodes.h"

#include "data/codetables.h"

namespace domain {

QString MAKEBARCODES(qint64 n)
{
    if (n < 0 || n > data::kLargestBarcode)
        return QString();
    return data::makeBarcode(int(n)).value_or(QString());
}

} // namespace domain
