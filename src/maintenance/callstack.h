// The call-stack list of the error log and the error dialog: one text per
// active routine, innermost first, "routine (Zeile: n)", read from the
// program's debug information. Exceptions remember the stack of the place
// where they were thrown, so that the handler at the event loop can still
// name the command that failed after the stack has been unwound.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace callstack {

using Frames = std::vector<std::uintptr_t>;

// Program counters of the calling thread, innermost first, beginning with
// the caller of capture(). Empty when the stack cannot be walked.
Frames capture();

// Program counters recorded when the most recent exception of this thread
// was thrown (rethrows keep the original). Empty before the first throw.
Frames lastThrowOrigin();

// One level of a stack as the debug information names it.
struct Level {
    QString routine;  // as routineName() gives it; empty when unknown
    QString file;
    int line = 0;     // 0 when the level has no line information
};

// Every level of the frames, inlined routines included, innermost first.
std::vector<Level> resolve(const Frames &frames);

// The call-stack list of the frames: levels of the error machinery itself
// and levels without line information at the innermost end (the library
// routine that raised the error) are passed over; from there one text per
// level, ending before the first level without a line number.
QStringList describe(const Frames &frames);

// "routine (Zeile: line)".
QString formatLevel(const QString &routine, int line);

// The routine's name from a demangled C++ name: without return type,
// parameter list and qualifiers ("WinShell::ende()" gives "WinShell::ende").
QString routineName(const QString &demangled);

} // namespace callstack
