#include "barcodecounter.h"

#include "data/codetables.h"

#include <algorithm>

namespace data {

std::optional<int> nextBarcodeNumber(qint64 barnr)
{
    const qint64 next = std::max<qint64>(barnr, 0) + 1;
    if (next > kLargestBarcode)
        return std::nullopt;
    return int(next);
}

int counterAfterReset(qint64 barnr, qint64 topInUse)
{
    const qint64 top = std::max<qint64>({barnr, topInUse, 0});
    return int(std::min<qint64>(top, kLargestBarcode));
}

QString barcodeLimitMessage()
{
    return QStringLiteral("Der Barcode-Zähler hat die größte siebenstellige Nummer (9999999) erreicht. "
                          "Es kann kein neuer Barcode vergeben werden.");
}

} // namespace data
