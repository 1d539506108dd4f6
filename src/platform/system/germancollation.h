// The German sort order of the program: how character index keys, seeks and
// every sorted list compare text.
//
// The order is that of the German Windows-1252 code page of the xBase
// engines: bytes compare by their Windows-1252 code, except that each umlaut
// and the sharp s come directly after their base letter:
//   A < Ä < B,  O < Ö < P,  U < Ü < V,  a < ä < b,  o < ö < p,  s < ß < t,
//   u < ü < v.
// So "Ozan" < "Özdemir" < "Paul" < "Zander". Upper case comes before lower
// case ("Zander" < "abel"), as in the code page; nothing is folded. Two texts
// compare position by position; when one is a prefix of the other the
// shorter comes first. Distinct bytes have distinct weights, so texts
// compare equal only when they are equal.
//
// All functions are table lookups without allocation, fit for comparing
// index keys in tight loops.
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>

#include <array>
#include <cstdint>

namespace germancollation {

namespace detail {
constexpr std::array<std::uint16_t, 256> makeByteWeights()
{
    std::array<std::uint16_t, 256> weights{};
    for (int byte = 0; byte < 256; ++byte)
        weights[byte] = std::uint16_t(byte * 2);
    // Umlaut byte -> the letter it follows.
    constexpr unsigned char kFollows[][2] = {
        {0xC4, 'A'}, {0xD6, 'O'}, {0xDC, 'U'}, {0xE4, 'a'},
        {0xF6, 'o'}, {0xDF, 's'}, {0xFC, 'u'},
    };
    for (const auto &pair : kFollows)
        weights[pair[0]] = std::uint16_t(pair[1] * 2 + 1);
    return weights;
}

// Each byte's place among all bytes in the order of their weights.
constexpr std::array<std::uint8_t, 256> makeByteRanks()
{
    constexpr std::array<std::uint16_t, 256> weights = makeByteWeights();
    std::array<std::uint8_t, 256> ranks{};
    for (int byte = 0; byte < 256; ++byte) {
        int below = 0;
        for (int other = 0; other < 256; ++other)
            below += weights[other] < weights[byte] ? 1 : 0;
        ranks[byte] = std::uint8_t(below);
    }
    return ranks;
}

constexpr std::array<std::uint8_t, 256> invert(const std::array<std::uint8_t, 256> &ranks)
{
    std::array<std::uint8_t, 256> bytes{};
    for (int byte = 0; byte < 256; ++byte)
        bytes[ranks[byte]] = std::uint8_t(byte);
    return bytes;
}
} // namespace detail

// Sort weight of every Windows-1252 byte; all weights are distinct and
// below 512.
inline constexpr std::array<std::uint16_t, 256> kByteWeights = detail::makeByteWeights();

// Every byte's rank in the German order, a one-to-one map of the 256 bytes:
// strings of ranks compare with plain memcmp as compareBytes compares the
// bytes, which lets bulk sorts work on whole machine words.
inline constexpr std::array<std::uint8_t, 256> kByteRanks = detail::makeByteRanks();
// The byte of each rank (the inverse of kByteRanks).
inline constexpr std::array<std::uint8_t, 256> kRankBytes = detail::invert(kByteRanks);

// Sort weight of one Windows-1252 byte.
constexpr std::uint16_t byteWeight(unsigned char byte) { return kByteWeights[byte]; }

// Sort weight of one UTF-16 code unit: the weight of its Windows-1252 byte,
// or, for a character outside the code page, a weight above all bytes
// (ordered by code unit).
std::uint32_t charWeight(char16_t unit);

// Compares two Windows-1252 byte strings in German order. Returns a negative
// number, 0 or a positive number when a sorts before, equal to or after b.
// Inline: index searches compare keys in their innermost loops.
inline int compareBytes(QByteArrayView a, QByteArrayView b)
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

// Compares two texts in German order, as their Windows-1252 encodings would
// compare. Returns a negative number, 0 or a positive number.
int compareText(QStringView a, QStringView b);

// True when a sorts before b; a comparator for std::sort and sorted lists.
inline bool lessText(QStringView a, QStringView b) { return compareText(a, b) < 0; }

} // namespace germancollation
