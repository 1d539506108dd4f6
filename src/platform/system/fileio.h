// Complete reads and writes on file descriptors. The table, memo and
// settings files are read and written with plain descriptors (the locks
// they rely on belong to the open file description); these loops turn the
// short transfers and interruptions POSIX allows into all-or-nothing calls.
#pragma once

#include <QString>
#include <QtGlobal>

namespace fileio {

// Reads exactly size bytes at offset. False on an error or when the file
// ends first (errno is then EIO).
bool preadAll(int fd, char *buffer, qint64 size, qint64 offset);

// Writes exactly size bytes at offset. False on any error (errno kept).
bool pwriteAll(int fd, const char *buffer, qint64 size, qint64 offset);

// Writes exactly size bytes at the current position. False on any error.
bool writeAll(int fd, const char *buffer, qint64 size);

// open(2) for the data files: their reads need not update the access time,
// which costs a clock read and a time check on every read. Only the owner
// may ask for that (EPERM otherwise); then the file opens as usual.
// Returns the descriptor, or -1 with errno set.
int openWithoutAccessTime(const char *path, int flags, int mode = 0);

// Syncs the folder itself (fsync of its entry list), so that a file created,
// renamed or removed in it stays so after a power cut. False when the folder
// cannot be opened or synced (some network shares cannot sync folders).
bool syncFolder(const QString &folder);

} // namespace fileio
