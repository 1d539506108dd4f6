// The keys of one tag gathered for building it: keys of the tag's fixed
// length one after the other in one buffer, each with its record number.
// A build gathers hundreds of thousands of them; one buffer instead of a
// small array per key saves the allocations and keeps neighbouring keys in
// neighbouring memory while they are sorted and written into leaves.
#pragma once

#include "platform/dbf/cdxkey.h"

#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <vector>

namespace dbf {

class CdxKeyList {
public:
    CdxKeyList(int keyLength, CdxKeyType type) : mKeyLength(keyLength), mType(type) {}

    int keyLength() const { return mKeyLength; }
    CdxKeyType type() const { return mType; }
    size_t size() const { return mRecnos.size(); }
    bool empty() const { return mRecnos.empty(); }

    void reserve(size_t count);
    // Room for the key of record recno (keyLength bytes), for the caller to fill.
    char *add(std::uint32_t recno);
    // Adds a key of keyLength bytes.
    void add(QByteArrayView key, std::uint32_t recno);

    const char *keyData(size_t i) const { return mBytes.get() + i * size_t(mKeyLength); }
    QByteArrayView key(size_t i) const { return QByteArrayView(keyData(i), mKeyLength); }
    std::uint32_t recno(size_t i) const { return mRecnos[i]; }
    const std::uint32_t *recnos() const { return mRecnos.data(); }

    // Puts the entries in tag order, by key (character keys in the German
    // order, the others byte by byte) and then by record number, and drops
    // repeated entries: an entry equal to the one before it, and in a
    // unique tag every entry whose key the one before it has (so the
    // lowest record number of each key stays).
    void sortForTag(bool unique);

private:
    int mKeyLength = 0;
    CdxKeyType mType = CdxKeyType::Character;
    std::unique_ptr<char[]> mBytes;
    size_t mCapacity = 0; // keys mBytes has room for
    std::vector<std::uint32_t> mRecnos;
};

} // namespace dbf
