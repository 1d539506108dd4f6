// Waiting for a condition inside GoogleTest tests. QTest's QTRY_* macros
// report a failure through QTest's own channel and return from the function,
// which GoogleTest never sees: the test passes. These wait with
// QTest::qWaitFor (events are processed meanwhile) and then check through
// GoogleTest, so a condition that never comes true fails the test.
#pragma once

#include <QTest>
#include <gtest/gtest.h>

namespace qvtest {

// QTest's own default for QTRY_*.
constexpr int kWaitTimeoutMs = 5000;

template <typename Condition>
::testing::AssertionResult waitFor(Condition condition, int timeoutMs = kWaitTimeoutMs)
{
    if (QTest::qWaitFor([&] { return static_cast<bool>(condition()); }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not true within " << timeoutMs << " ms";
}

} // namespace qvtest

// The condition becomes true in time.
#define QV_EXPECT_EVENTUALLY_T(condition, timeoutMs)                                                             \
    EXPECT_TRUE(qvtest::waitFor([&] { return static_cast<bool>(condition); }, timeoutMs)) << #condition
#define QV_ASSERT_EVENTUALLY_T(condition, timeoutMs)                                                             \
    ASSERT_TRUE(qvtest::waitFor([&] { return static_cast<bool>(condition); }, timeoutMs)) << #condition
#define QV_EXPECT_EVENTUALLY(condition) QV_EXPECT_EVENTUALLY_T(condition, qvtest::kWaitTimeoutMs)
#define QV_ASSERT_EVENTUALLY(condition) QV_ASSERT_EVENTUALLY_T(condition, qvtest::kWaitTimeoutMs)

// actual becomes equal to expected in time; on failure both values are shown.
#define QV_EXPECT_EQ_EVENTUALLY_T(actual, expected, timeoutMs)                                                   \
    do {                                                                                                         \
        qvtest::waitFor([&] { return (actual) == (expected); }, timeoutMs);                                      \
        EXPECT_EQ(actual, expected);                                                                             \
    } while (false)
#define QV_ASSERT_EQ_EVENTUALLY_T(actual, expected, timeoutMs)                                                   \
    do {                                                                                                         \
        qvtest::waitFor([&] { return (actual) == (expected); }, timeoutMs);                                      \
        ASSERT_EQ(actual, expected);                                                                             \
    } while (false)
#define QV_EXPECT_EQ_EVENTUALLY(actual, expected) QV_EXPECT_EQ_EVENTUALLY_T(actual, expected, qvtest::kWaitTimeoutMs)
#define QV_ASSERT_EQ_EVENTUALLY(actual, expected) QV_ASSERT_EQ_EVENTUALLY_T(actual, expected, qvtest::kWaitTimeoutMs)
