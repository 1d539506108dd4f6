#include "domain/markvalues.h"

#include <gtest/gtest.h>

TEST(MarkValues, Placeholder) { EXPECT_EQ(domain::KORREKT(2.76), 2.7); }
