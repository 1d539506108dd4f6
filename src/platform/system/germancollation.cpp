/*
 * Compares UTF-16 texts by the weights of their Windows-1252 bytes.
 */
#include "germancollation.h"

#include "cp1252.h"

#include <algorithm>
#include <cstring>

namespace germancollation {

std::uint32_t charWeight(char16_t unit)
{
    // Latin-1 letters outside 0x80..0x9F are their own Windows-1252 byte.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return kByteWeights[unit];
    const int byte = cp1252::byteFor(unit);
    if (byte >= 0)
        return kByteWeights[byte];
    // Byte weights end below 512, so these characters sort after them: U+0416 gives 512 + 1046 =
    // 1558.
    return 512u + unit;
}

int compareText(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < common; ++i) {
        // The first differing position decides alone; the lengths count only when the common part
        // is equal.
        if (pa[i] != pb[i]) {
            const std::uint32_t wa = charWeight(pa[i]);
            const std::uint32_t wb = charWeight(pb[i]);
            return wa < wb ? -1 : (wa > wb ? 1 : 0);
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace germancollation
