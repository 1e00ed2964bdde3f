// Expectations of the GoogleTest solver tests: the roots bit for bit against a table, with a
// stand-in for any written NaN. Brings in the sentinels and the hook recorder as well.
#ifndef ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H
#define ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/double_bits.h"
#include "support/hooks.h"
#include "support/sentinels.h"

// Stands for any NaN other than kUntouchedBits in a table of expected roots.
constexpr std::uint64_t kAnyNaNBits = 0x7FF8000000000000ull;

inline void ExpectRootBits(double root, std::uint64_t expected_bits) {
  if (expected_bits == kAnyNaNBits) {
    EXPECT_TRUE(std::isnan(root));
    EXPECT_NE(bits(root), kUntouchedBits) << "the NaN root must be written";
  } else {
    EXPECT_EQ(bits(root), expected_bits) << root;
  }
}

#endif  // ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H
