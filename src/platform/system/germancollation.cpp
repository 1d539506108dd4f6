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
    return 512u + unit;
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
    qsizetype i = 0;
    // Index keys share long prefixes: equal bytes are passed eight at a time.
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, pa + i, 8);
        std::memcpy(&y, pb + i, 8);
        if (x != y)
            break;
    }
    for (; i < common; ++i) {
        if (pa[i] != pb[i])
            return int(kByteWeights[pa[i]]) - int(kByteWeights[pb[i]]);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareText(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < common; ++i) {
        if (pa[i] != pb[i]) {
            const std::uint32_t wa = charWeight(pa[i]);
            const std::uint32_t wb = charWeight(pb[i]);
            return wa < wb ? -1 : (wa > wb ? 1 : 0);
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace germancollation
