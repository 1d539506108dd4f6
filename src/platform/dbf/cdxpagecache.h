// The pages of one index file that an open holds in memory.
//
// A page is found by its number (offset / 512) in a table as long as the
// file has pages, so a look-up is one load and no hashing. Pages live in
// slots that are handed out again when the cache is emptied: a slot keeps
// the memory its decoded node took, so decoding a page anew allocates
// nothing. Emptying takes constant time: the cache's generation is raised
// and every slot of an older one counts as free.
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
    std::uint32_t page = 0;        // offset in the file
    std::uint64_t generation = 0;  // of the cache when the slot was taken; 0 when free
    bool decoded = false;   // node holds the decoding of bytes
    bool readAhead = false; // came with the read of another page and was never asked for
    CdxKeyType type = CdxKeyType::Character;
    CdxNode node; // when decoded
    // The page as on file, or as written under the write lock: a decoded
    // node is always the decoding of these bytes.
    std::array<unsigned char, kCdxPageSize> bytes{};
};

class CdxPageCache {
public:
    // The slot of the page at offset, or nullptr when it is not cached.
    CdxCachedPage *find(std::uint32_t offset)
    {
        const std::size_t number = offset / kCdxPageSize;
        if (number >= mIndex.size() || mIndex[number] == 0)
            return nullptr;
        CdxCachedPage &slot = mSlots[mIndex[number] - 1];
        return slot.generation == mGeneration && slot.page == offset ? &slot : nullptr;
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

    // Pages held.
    std::size_t size() const { return mHeld; }

private:
    std::vector<std::uint32_t> mIndex; // page number -> slot number + 1 (0: none)
    std::deque<CdxCachedPage> mSlots;
    std::vector<std::uint32_t> mFree; // slots of this generation given back
    std::size_t mNextUnused = 0;      // slots from here on belong to an older generation
    std::uint64_t mGeneration = 1;
    std::size_t mHeld = 0;
};

} // namespace dbf
