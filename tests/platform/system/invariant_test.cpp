// The program's own checks run in the build the tests use, and a broken one
// stops the program naming what was broken.
#include "platform/system/invariant.h"

#include <gtest/gtest.h>

namespace {

TEST(InvariantDeathTest, ABrokenCheckStopsTheProgramNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int locks = 1;
    QV_INVARIANT(locks == 1, "kept");
    EXPECT_DEATH(QV_INVARIANT(locks == 0, "probe of a broken invariant"),
                 "Interner Fehler: probe of a broken invariant");
}

} // namespace
