/*
 * Hands out, takes back and empties the slots of the page cache. A page number leads through the
 * index table to a slot, valid only while the generations match. A new page gets a slot given back
 * first, then one of an older generation, and only then a new one.
 */
#include "cdxpagecache.h"

#include <algorithm>

namespace dbf {

CdxCachedPage &CdxPageCache::take(std::uint32_t offset)
{
    if (CdxCachedPage *held = find(offset))
        return *held;
    std::uint32_t slotNumber;
    if (!mFree.empty()) {
        slotNumber = mFree.back();
        mFree.pop_back();
    } else if (mNextUnused < mSlots.size()) {
        slotNumber = std::uint32_t(mNextUnused++);
    } else {
        mSlots.emplace_back();
        slotNumber = std::uint32_t(mSlots.size() - 1);
        mNextUnused = mSlots.size();
    }
    const std::size_t number = offset / kCdxPageSize;
    // Grows by an eighth more than needed, so that rising page numbers do not resize the table
    // each time: page 800 gives 801 + 100 = 901 entries.
    if (number >= mIndex.size())
        mIndex.resize(number + 1 + number / 8);
    mIndex[number] = Entry{slotNumber, mGeneration};
    CdxCachedPage &slot = mSlots[slotNumber];
    slot.page = offset;
    slot.generation = mGeneration;
    slot.decoded = false;
    slot.readAhead = false;
    ++mHeld;
    return slot;
}

void CdxPageCache::erase(std::uint32_t offset)
{
    CdxCachedPage *slot = find(offset);
    if (!slot)
        return;
    Entry &entry = mIndex[offset / kCdxPageSize];
    // Clears the mark through the cache, so that the decoded count behind weight() falls with the
    // page.
    setDecoded(*slot, false);
    slot->generation = 0;
    mFree.push_back(entry.slot);
    entry.generation = 0;
    --mHeld;
}

void CdxPageCache::eraseReadAhead()
{
    for (std::size_t i = 0; i < mNextUnused; ++i) {
        CdxCachedPage &slot = mSlots[i];
        if (slot.generation == mGeneration && slot.readAhead)
            erase(slot.page);
    }
}

void CdxPageCache::clear()
{
    if (++mGeneration == 0) {
        // After four billion emptyings the generations start again.
        std::fill(mIndex.begin(), mIndex.end(), Entry{});
        for (CdxCachedPage &slot : mSlots)
            slot.generation = 0;
        mGeneration = 1;
    }
    mFree.clear();
    mNextUnused = 0;
    mHeld = 0;
    mDecoded = 0;
}

} // namespace dbf
