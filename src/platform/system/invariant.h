// A check of what the program itself keeps true (a lock taken before it is
// given back, a state changed only along its table), as opposed to a
// failure of outside data, which is returned as an error. On in the Debug
// build and in the sanitizer build the tests run (Qt's Q_ASSERT is not),
// off in Release (NDEBUG), where it costs nothing. A failed check is a
// fault of the program: it goes to the message handler as a fatal message
// naming file, line and what was broken, and the process aborts.
#pragma once

#ifdef NDEBUG
#define QV_INVARIANT(condition, what) static_cast<void>(0)
#else
#define QV_INVARIANT(condition, what)                                                                                 \
    ((condition) ? static_cast<void>(0) : ::invariant::broken(what, __FILE__, __LINE__))
#endif

namespace invariant {

// Reports the broken invariant and aborts.
[[noreturn]] void broken(const char *what, const char *file, int line);

} // namespace invariant
