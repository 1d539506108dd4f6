// The pages of one index file that an open holds in memory.
//
// A page is found by its number (offset / 512) in a table as long as the
// file has pages, so a look-up is one load and no hashing, and the table
// alone tells whether the page is held. Pages live in slots that are handed
// out again when the cache is emptied: a slot keeps the memory its decoded
// node took, so decoding a page anew allocates nothing. Emptying takes
// constant time: the cache's generation is raised and every entry and slot
// of an older one counts as free.
//
// Addresses of slots stay valid until the slot is erased or the cache is
// emptied.
#pragma once

#include "platform/dbf/cdxkey.h"
#include "platform/dbf/cdxnode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace dbf {

struct CdxCachedPage {
    // The page as on file, or as written under the write lock: a decoded
    // node is always the decoding of these bytes.
    std::array<unsigned char, kCdxPageSize> bytes{};
    std::uint32_t page = 0;        // offset in the file
    std::uint32_t generation = 0;  // of the cache when the slot was taken; 0 when free
    bool decoded = false;   // node holds the decoding of bytes (set through the cache)
    bool readAhead = false; // came with the read of another page and was never asked for
    CdxKeyType type = CdxKeyType::Character;
    CdxNode node; // when decoded
};

class CdxPageCache {
public:
    // The slot of the page at offset, or nullptr when it is not cached.
    CdxCachedPage *find(std::uint32_t offset)
    {
        const std::size_t number = offset / kCdxPageSize;
        if (number >= mIndex.size() || mIndex[number].generation != mGeneration)
            return nullptr;
        return &mSlots[mIndex[number].slot];
    }
    // The slot of the page at offset; a new one, not decoded, when it was
    // not cached.
    CdxCachedPage &take(std::uint32_t offset);
    // Forgets the page at offset.
    void erase(std::uint32_t offset);
    // Forgets every page that was read ahead and never asked for.
    void eraseReadAhead();
    // Forgets every page.
    void clear();
    // Says whether the slot's node is the decoding of its bytes.
    void setDecoded(CdxCachedPage &slot, bool decoded)
    {
        if (slot.decoded != decoded)
            decoded ? ++mDecoded : --mDecoded;
        slot.decoded = decoded;
    }

    // Pages held.
    std::size_t size() const { return mHeld; }
    // What the pages held take, in pages' bytes: a decoded node takes about
    // three times as much again as its bytes.
    std::size_t weight() const { return mHeld + 3 * mDecoded; }

private:
    struct Entry {
        std::uint32_t slot = 0;
        std::uint32_t generation = 0; // the entry holds when it is the cache's
    };
    std::vector<Entry> mIndex; // by page number
    std::deque<CdxCachedPage> mSlots;
    std::vector<std::uint32_t> mFree; // slots of this generation given back
    std::size_t mNextUnused = 0;      // slots from here on belong to an older generation
    std::uint32_t mGeneration = 1;
    std::size_t mHeld = 0;
    std::size_t mDecoded = 0;
};

} // namespace dbf
