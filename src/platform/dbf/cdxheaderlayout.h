// Where a compound index file keeps what its opens share, and how its
// numbers are stored: the byte layout that the page code (cdxfile.cpp) and
// the locking code (cdxlocking.cpp) both read and write. For these two only.
#pragma once

#include "platform/dbf/cdxfile.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace dbf::cdxlayout {

inline constexpr int kHeaderSize = 1024;
// The index lock: one byte far past any real page of the file.
inline constexpr qint64 kLockOffset = 0x7FFFFFF0;
// Written into the unused bytes 20..23 of the file header of an index that
// is about to be replaced by a new file of its name (see CdxFile::retire).
inline constexpr std::uint64_t kRetiredOffset = 20;
inline constexpr unsigned char kRetiredMark[4] = {'Q', 'V', 'R', 'P'};
// The pending-keys state in further unused bytes of the file header: a
// flag for a writer's change under way while slots are taken (24..27), then
// one record number per slot (28..91, 0 for a free slot). Each slot has a
// lock byte of its own, held by the open that took it.
inline constexpr std::uint64_t kWriterFlagOffset = 24;
inline constexpr std::uint64_t kSlotsOffset = 28;
inline constexpr std::size_t kStateBytes = kSlotsOffset + 4 * CdxFile::kPendingSlots;
inline constexpr qint64 kSlotLockBase = (qint64(1) << 62) + 0x100;

inline std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
         | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
inline void putLe32(unsigned char *p, std::uint32_t v)
{
    p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = (v >> 24) & 0xFF;
}
inline void putLe16(unsigned char *p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
// Record numbers and child pages of interior entries are big-endian.
inline std::uint32_t be32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
inline void putBe32(unsigned char *p, std::uint32_t v)
{
    p[0] = (v >> 24) & 0xFF; p[1] = (v >> 16) & 0xFF; p[2] = (v >> 8) & 0xFF; p[3] = v & 0xFF;
}

} // namespace dbf::cdxlayout
