/*
 * Checks RoundAway against a table: ties go away from zero, results beyond the signed 32-bit range
 * are held at its ends, and NaN gives 0.
 */
#include "core/plotfile/label_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorlax {
namespace {

TEST(LabelRoundingTest, RoundAwayRoundsHalvesAwayFromZeroWithinThirtyTwoBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int64_t expected;
    };
    // Adding 0.5 and truncating would fail for 0.49999999999999994, because that sum is already
    // 1.0 in double arithmetic.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999999999999996, 2},
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {-0.0, 0},
        {1e-300, 0},
        {4503599627370495.5, 2147483647},
        {2147483646.5, 2147483647},
        {2147483647.7, 2147483647},
        {-2147483648.7, -2147483648},
        {inf, 2147483647},
        {-inf, -2147483648},
        {nan, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundAway(c.v), c.expected) << c.v;
    }
}

}  // namespace
}  // namespace quorlax
