// ZvMfLinearEquation::solve: root counts, the sign of a zero root, out-parameters that stay
// untouched when there is no single root, and the results for non-finite coefficients.
#include <gtest/gtest.h>

#include <cstdint>

#include "ctb_assertion.h"
#include "reference/quad_reference.h"
#include "support/double_bits.h"
#include "support/solver_checks.h"
#include "zvmf_linear_equation.h"

namespace {

struct SolveResult {
  int n;
  double x;
};

SolveResult Solve(double c0, double c1) {
  SolveResult result{kUntouchedCount, from_bits(kUntouchedBits)};
  ZvMfLinearEquation::solve(c0, c1, result.n, result.x);
  return result;
}

// Expected root bits, or kUntouchedBits where x must not be written.
struct LinearCase {
  const char* name;
  double c0;
  double c1;
  int n;
  uint64_t x_bits;
};

const LinearCase kFiniteCases[] = {
    {"four_plus_two_x", 4.0, 2.0, 1, bits(-2.0)},
    {"zero_root_is_negative_zero", 0.0, 5.0, 1, bits(-0.0)},
    {"negative_zero_c0_gives_positive_zero", -0.0, 5.0, 1, bits(0.0)},
    {"zero_over_negative_c1_gives_positive_zero", 0.0, -5.0, 1, bits(0.0)},
    {"all_zero", 0.0, 0.0, -1, kUntouchedBits},
    {"all_zero_negative_c1", 0.0, -0.0, -1, kUntouchedBits},
    {"all_zero_negative_c0", -0.0, 0.0, -1, kUntouchedBits},
    {"no_solution", 3.0, 0.0, 0, kUntouchedBits},
    {"no_solution_negative_zero_c1", 3.0, -0.0, 0, kUntouchedBits},
    {"subnormal_root", 0x1p-1000, 0x1p60, 1, bits(-0x1p-1060)},
    {"root_underflows_to_zero", 0x1p-1000, -0x1p100, 1, bits(0.0)},
};

TEST(LinearEquationTest, FiniteCoefficientTable) {
  for (const LinearCase& c : kFiniteCases) {
    SCOPED_TRACE(c.name);
    ScopedHookRecorder hook;
    const SolveResult result = Solve(c.c0, c.c1);
    EXPECT_EQ(result.n, c.n);
    ExpectRootBits(result.x, c.x_bits);
    EXPECT_TRUE(hook.calls().empty()) << "a finite root must not call the hook";
  }
}

TEST(LinearEquationTest, ArrayOverloadReadsConstantTermFirst) {
  const double c[] = {4.0, 2.0};
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(c, n, x);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bits(x), bits(-2.0));

  const double no_root[] = {3.0, 0.0};
  x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(no_root, n, x);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(bits(x), kUntouchedBits);
}

// The quotient of doubles is rounded once, so the root is the correctly rounded exact root, as the
// quad reference gives it, over the whole range.
TEST(LinearEquationTest, RootIsTheCorrectlyRoundedQuotient) {
  const double pairs[][2] = {
      {1.0, 3.0},       {7.0, 3.0},      {-1e-300, 3e10}, {0x1.fffffffffffffp1023, 0x1.8p1},
      {0x1p-1074, 2.0}, {5e-324, -0.75}, {1e308, 1e-10},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << pair[0] << " + " << pair[1] << " x");
    const zvmf_test::LinearReference reference = zvmf_test::SolveLinearReference(pair[0], pair[1]);
    const SolveResult result = Solve(pair[0], pair[1]);
    ASSERT_EQ(result.n, reference.count);
    EXPECT_EQ(bits(result.x), bits(reference.root.rounded));
  }
}

// Non-finite coefficients, without a hook: the result is the one IEEE arithmetic gives, and a count
// without a single root leaves x unwritten. Which checks fail for them, and that a hook changes
// none of these results, is tested in test_hook_stress.cpp.
const LinearCase kNonFiniteCases[] = {
    {"root_overflows", 1e300, 1e-300, 1, bits(-kInf)},
    {"infinite_c0", kInf, 2.0, 1, bits(-kInf)},
    {"infinite_c1", 1.0, -kInf, 1, bits(0.0)},
    {"nan_c0_zero_c1", kNaN, 0.0, 0, kUntouchedBits},
    {"zero_c0_nan_c1", 0.0, kNaN, 1, kAnyNaNBits},
    {"infinite_c0_zero_c1", -kInf, 0.0, 0, kUntouchedBits},
};

TEST(LinearEquationTest, NonFiniteCoefficientTableWithoutHook) {
  ASSERT_EQ(ctb_assertion_handler, nullptr);
  for (const LinearCase& c : kNonFiniteCases) {
    SCOPED_TRACE(c.name);
    const SolveResult result = Solve(c.c0, c.c1);
    EXPECT_EQ(result.n, c.n);
    ExpectRootBits(result.x, c.x_bits);
  }
}

}  // namespace
