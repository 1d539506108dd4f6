#include "invariant.h"

#include <QtGlobal>

#include <cstdlib>

namespace invariant {

void broken(const char *what, const char *file, int line)
{
    qFatal("Interner Fehler: %s (%s:%d)", what, file, line);
    std::abort(); // not reached: qFatal aborts
}

} // namespace invariant
