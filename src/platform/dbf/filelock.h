// Byte-range locks on open file descriptions (F_OFD_SETLK). Classic POSIX
// locks belong to the process and vanish when any descriptor of the file is
// closed; the program opens one table several times, so every lock here
// belongs to the descriptor that took it.
//
// Lock regions of a table lie far past the end of any real data, so that
// reading and writing are never blocked by them:
//   ShareRegion      shared lock for a shared open, exclusive for an exclusive open
//   HeaderRegion     held while appending (record count and end of file)
//   MemoRegion       held while allocating blocks in the memo file
//   RecordRegion + n held while record n is written
//   UserFileRegion, UserRecordRegion + n   explicit locks (RLOCK, FLOCK)
#pragma once

#include <QtGlobal>

namespace dbf::filelock {

inline constexpr qint64 ShareRegion = qint64(1) << 62;
inline constexpr qint64 HeaderRegion = ShareRegion + 1;
inline constexpr qint64 MemoRegion = ShareRegion + 2;
inline constexpr qint64 IndexRegion = ShareRegion + 3; // for the index layer
inline constexpr qint64 RecordRegion = ShareRegion + 16;
// Explicit locks of callers (RLOCK, FLOCK), apart from the engine's own
// write locks so that releasing one never drops the other: FLOCK holds
// UserFileRegion exclusively, RLOCK holds it shared plus the record's byte.
inline constexpr qint64 UserFileRegion = ShareRegion + 8;
inline constexpr qint64 UserRecordRegion = ShareRegion + (qint64(1) << 40);

enum class Mode { Shared, Exclusive };

// Tries once. Returns 0 on success, else the errno (EAGAIN/EACCES when
// another description holds a conflicting lock).
int tryLock(int fd, qint64 offset, qint64 length, Mode mode);

// Tries repeatedly with short pauses for up to timeoutMs milliseconds.
// Returns 0 on success, else the errno of the last attempt.
int lock(int fd, qint64 offset, qint64 length, Mode mode, int timeoutMs);

// Whether another open file description holds a lock on any byte of the
// region (asked without taking it).
bool isHeld(int fd, qint64 offset, qint64 length);

// Releases a region; failures are ignored (the descriptor's close releases
// everything anyway).
void unlock(int fd, qint64 offset, qint64 length);

// Milliseconds the engine waits for a record or header lock before it
// reports a lock failure: 5000 unless set otherwise (tests shorten it).
int timeoutMs();
void setTimeoutMs(int milliseconds);

} // namespace dbf::filelock
