#include "cdxkeylist.h"

#include "platform/system/germancollation.h"

#include <algorithm>
#include <array>
#include <utility>
#include <bit>
#include <cstring>

namespace dbf {

void CdxKeyList::reserve(size_t count)
{
    if (count <= mCapacity)
        return;
    auto bytes = std::make_unique_for_overwrite<char[]>(count * size_t(mKeyLength));
    if (!mRecnos.empty())
        std::memcpy(bytes.get(), mBytes.get(), mRecnos.size() * size_t(mKeyLength));
    mBytes = std::move(bytes);
    mCapacity = count;
    mRecnos.reserve(count);
}

char *CdxKeyList::add(std::uint32_t recno)
{
    if (mRecnos.size() == mCapacity)
        reserve(std::max<size_t>(64, mCapacity * 2));
    char *slot = mBytes.get() + mRecnos.size() * size_t(mKeyLength);
    mRecnos.push_back(recno);
    return slot;
}

void CdxKeyList::add(QByteArrayView key, std::uint32_t recno)
{
    std::memcpy(add(recno), key.data(), size_t(mKeyLength));
}

namespace {

// A key during the sort: eight of its bytes at the depth being sorted, as
// one number that orders like them, with its record number and its place
// in the buffer.
struct Item {
    std::uint64_t chunk;
    std::uint32_t recno;
    std::uint32_t index;
};

// The keys being sorted. Character keys are sorted by the ranks of their
// bytes (see germancollation::kByteRanks), which order byte by byte as the
// keys do in the German order.
struct SortedKeys {
    const unsigned char *bytes;
    int length;
    bool ranked;

    std::uint64_t chunk(std::uint32_t index, int depth) const
    {
        const unsigned char *key = bytes + size_t(index) * size_t(length);
        const int from = depth * 8;
        const int n = std::min(8, length - from);
        std::uint64_t value = 0;
        if (ranked) {
            for (int i = 0; i < n; ++i)
                value = value << 8 | germancollation::kByteRanks[key[from + i]];
        } else if (n == 8) {
            std::memcpy(&value, key + from, 8);
            if constexpr (std::endian::native == std::endian::little)
                value = __builtin_bswap64(value);
            return value;
        } else {
            for (int i = 0; i < n; ++i)
                value = value << 8 | key[from + i];
        }
        return n == 8 ? value : value << (8 * (8 - n));
    }
};

// Sorts [begin, end) by chunk, keeping the order of equal chunks: a radix
// sort a byte at a time from the lowest, passing over bytes all chunks
// share. spare has room for end - begin items.
void radixSort(Item *begin, Item *end, Item *spare)
{
    const size_t n = size_t(end - begin);
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Item *it = begin; it != end; ++it)
        for (int digit = 0; digit < 8; ++digit)
            ++counts[digit][(it->chunk >> (8 * digit)) & 0xFF];
    Item *from = begin;
    Item *to = spare;
    for (int digit = 0; digit < 8; ++digit) {
        std::array<std::uint32_t, 256> &count = counts[digit];
        if (count[(begin->chunk >> (8 * digit)) & 0xFF] == n)
            continue; // every chunk has this byte
        std::uint32_t offset = 0;
        for (std::uint32_t &c : count)
            offset += std::exchange(c, offset);
        for (const Item *it = from; it != from + n; ++it)
            to[count[(it->chunk >> (8 * digit)) & 0xFF]++] = *it;
        std::swap(from, to);
    }
    if (from != begin)
        std::copy(from, from + n, begin);
}

// Sorts [begin, end), whose items are in record number order within equal
// key bytes before depth * 8, by the key bytes from depth * 8 on and the
// record number; the chunks hold the bytes at depth. Keys are sorted eight
// bytes at a time: each run of equal chunks is sorted again by the next
// eight. spare has room for as many items as begin has before and after it.
void sortItems(Item *begin, Item *end, Item *spare, const SortedKeys &keys, int depth)
{
    const bool last = (depth + 1) * 8 >= keys.length;
    if (end - begin < 64) {
        std::sort(begin, end, [](const Item &a, const Item &b) {
            return a.chunk < b.chunk || (a.chunk == b.chunk && a.recno < b.recno);
        });
    } else {
        // Stable, so that equal chunks keep their record number order.
        radixSort(begin, end, spare);
    }
    if (last)
        return;
    for (Item *run = begin; run != end;) {
        Item *stop = run + 1;
        while (stop != end && stop->chunk == run->chunk)
            ++stop;
        if (stop - run > 1) {
            for (Item *it = run; it != stop; ++it)
                it->chunk = keys.chunk(it->index, depth + 1);
            sortItems(run, stop, spare + (run - begin), keys, depth + 1);
        }
        run = stop;
    }
}

} // namespace

void CdxKeyList::sortForTag(bool unique)
{
    const size_t count = mRecnos.size();
    if (count == 0)
        return;
    const size_t length = size_t(mKeyLength);
    const SortedKeys keys{reinterpret_cast<const unsigned char *>(mBytes.get()), mKeyLength,
                          mType == CdxKeyType::Character};
    std::vector<Item> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = Item{keys.chunk(std::uint32_t(i), 0), mRecnos[i], std::uint32_t(i)};
    // A build gathers the keys in record order; keys given otherwise are put in it first.
    if (!std::is_sorted(mRecnos.begin(), mRecnos.end()))
        std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.recno < b.recno; });
    std::vector<Item> spare(count);
    sortItems(items.data(), items.data() + count, spare.data(), keys, 0);

    // The keys in their new order; an entry equal to the one before it is
    // written over by the next.
    auto sorted = std::make_unique_for_overwrite<char[]>(count * length);
    std::vector<std::uint32_t> recnos;
    recnos.reserve(count);
    char *out = sorted.get();
    for (const Item &item : items) {
        std::memcpy(out, mBytes.get() + size_t(item.index) * length, length);
        if (!recnos.empty() && std::memcmp(out - length, out, length) == 0 && (unique || recnos.back() == item.recno))
            continue;
        out += length;
        recnos.push_back(item.recno);
    }
    mBytes = std::move(sorted);
    mCapacity = count;
    mRecnos = std::move(recnos);
}

} // namespace dbf
