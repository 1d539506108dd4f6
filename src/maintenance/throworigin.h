// Program counters recorded at the most recent throw of the calling thread
// (see throworigin.cpp). Used through callstack::lastThrowOrigin().
#pragma once

#include <cstdint>

namespace throworigin {

// Copies up to capacity recorded counters, innermost first; returns how many.
int recorded(std::uintptr_t *out, int capacity);

// The most counters a throw records.
int capacity();

} // namespace throworigin
