// ZvMfQuadraticEquation::solve: the edge cases of the algorithm (bit for bit, signs of zeros
// included), out-parameters written only when the count says so, the assertion checks, and
// coefficients whose products overflow or underflow, checked against the quad reference.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ctb_assertion.h"
#include "reference/quad_reference.h"
#include "support/double_bits.h"
#include "support/solver_checks.h"
#include "support/solver_contract.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::QuadraticReference;
using zvmf_test::SolveQuadraticReference;
using zvmf_test::UlpError;

using zvmf_test::kQuadraticRootUlpBound;

constexpr const char* kQuadraticSource = "src/zvmf_quadratic_equation.cpp";
constexpr const char* kLinearSource = "src/zvmf_linear_equation.cpp";

struct Roots {
  int n;
  double x1;
  double x2;
};

Roots Solve(double c0, double c1, double c2) {
  Roots roots{kUntouchedCount, from_bits(kUntouchedBits), from_bits(kUntouchedBits)};
  ZvMfQuadraticEquation::solve(c0, c1, c2, roots.n, roots.x1, roots.x2);
  return roots;
}

// Expected results bit for bit; kUntouchedBits where a root must not be written.
struct ExactCase {
  const char* name;
  double c0;
  double c1;
  double c2;
  int n;
  uint64_t x1_bits;
  uint64_t x2_bits;
};

const ExactCase kExactCases[] = {
    {"two_roots", 2.0, -3.0, 1.0, 2, bits(1.0), bits(2.0)},
    {"negative_roots", 6.0, 5.0, 1.0, 2, bits(-3.0), bits(-2.0)},
    {"negative_roots_all_signs_flipped", -6.0, -5.0, -1.0, 2, bits(-3.0), bits(-2.0)},
    {"symmetric_roots", -4.0, 0.0, 1.0, 2, bits(-2.0), bits(2.0)},
    {"symmetric_roots_negative_c2", 4.0, 0.0, -1.0, 2, bits(-2.0), bits(2.0)},
    {"double_root", 1.0, 2.0, 1.0, 2, bits(-1.0), bits(-1.0)},
    {"zero_double_root_is_negative", 0.0, 0.0, 1.0, 2, bits(-0.0), bits(-0.0)},
    {"zero_double_root_is_positive_for_negative_c2", 0.0, 0.0, -1.0, 2, bits(0.0), bits(0.0)},
    {"no_real_roots", 1.0, 0.0, 1.0, 0, kUntouchedBits, kUntouchedBits},
    {"no_real_roots_all_signs_flipped", -1.0, 0.0, -1.0, 0, kUntouchedBits, kUntouchedBits},
    {"zero_root_comes_back_negative", 0.0, 1.0, 1.0, 2, bits(-1.0), bits(-0.0)},
    {"zero_root_comes_back_positive", 0.0, -1.0, 1.0, 2, bits(0.0), bits(1.0)},
    {"linear_fallback", 4.0, 2.0, 0.0, 1, bits(-2.0), kUntouchedBits},
    {"linear_fallback_negative_zero_c2", 4.0, 2.0, -0.0, 1, bits(-2.0), kUntouchedBits},
    {"linear_fallback_zero_root", 0.0, 5.0, 0.0, 1, bits(-0.0), kUntouchedBits},
    {"linear_fallback_every_x", 0.0, 0.0, 0.0, -1, kUntouchedBits, kUntouchedBits},
    {"linear_fallback_no_solution", 3.0, 0.0, 0.0, 0, kUntouchedBits, kUntouchedBits},
    // 2x^2 + x - 3 = 0 scaled by 2^-1074: every coefficient subnormal, roots -1.5 and 1.
    {"all_coefficients_subnormal", -0x3p-1074, 0x1p-1074, 0x2p-1074, 2, bits(-1.5), bits(1.0)},
    // (x + 1)^2 scaled by 2^-1074 and by 2^1022.
    {"subnormal_double_root", 0x1p-1074, 0x2p-1074, 0x1p-1074, 2, bits(-1.0), bits(-1.0)},
    {"largest_binade_double_root", 0x1p1022, 0x1p1023, 0x1p1022, 2, bits(-1.0), bits(-1.0)},
};

TEST(QuadraticEquationTest, ExactCaseTable) {
  for (const ExactCase& c : kExactCases) {
    SCOPED_TRACE(c.name);
    ScopedHookRecorder hook;
    const Roots roots = Solve(c.c0, c.c1, c.c2);
    EXPECT_EQ(roots.n, c.n);
    ExpectRootBits(roots.x1, c.x1_bits);
    ExpectRootBits(roots.x2, c.x2_bits);
    EXPECT_TRUE(hook.calls().empty()) << "finite coefficients, ascending roots: no check fails";
  }
}

TEST(QuadraticEquationTest, ArrayOverloadReadsConstantTermFirst) {
  const double c[] = {2.0, -3.0, 1.0};
  Roots roots{kUntouchedCount, from_bits(kUntouchedBits), from_bits(kUntouchedBits)};
  ZvMfQuadraticEquation::solve(c, roots.n, roots.x1, roots.x2);
  EXPECT_EQ(roots.n, 2);
  EXPECT_EQ(bits(roots.x1), bits(1.0));
  EXPECT_EQ(bits(roots.x2), bits(2.0));

  const double linear[] = {4.0, 2.0, 0.0};
  roots = {kUntouchedCount, from_bits(kUntouchedBits), from_bits(kUntouchedBits)};
  ZvMfQuadraticEquation::solve(linear, roots.n, roots.x1, roots.x2);
  EXPECT_EQ(roots.n, 1);
  EXPECT_EQ(bits(roots.x1), bits(-2.0));
  EXPECT_EQ(bits(roots.x2), kUntouchedBits);
}

// c0 = 1, c1 = -2 (1 + 2^-27), c2 = 1 + 2^-26: B^2 and c0 c2 differ by 2^-54, below the rounding of
// either product, so a plain discriminant gives 0 and the double root 1 / (1 + 2^-27). The exact
// roots are 1 / (1 + 2^-26) and 1. The same equation with every coefficient multiplied by 2^scale
// and x replaced by x / 2^shift has the roots multiplied by 2^shift; with coefficients near 1e301
// the splitting of the unscaled discriminant would overflow.
TEST(QuadraticEquationTest, NearDoubleRootKeepsTwoRootsAcrossTheRange) {
  const double plain_double_root = 1.0 / (1.0 + 0x1p-27);
  const struct {
    int scale;
    int shift;
  } scalings[] = {{0, 0},     {1000, 0},  {1020, 0},    {-1000, 0},     {-1022, 0},    {0, 500},
                  {-1, -500}, {500, 250}, {1000, 1000}, {-1000, -1000}, {-1022, -1022}};
  for (const auto& scaling : scalings) {
    SCOPED_TRACE(testing::Message()
                 << "scale 2^" << scaling.scale << ", shift 2^" << scaling.shift);
    const double c0 = std::ldexp(1.0, scaling.scale);
    const double c1 = std::ldexp(-2.0 * (1.0 + 0x1p-27), scaling.scale - scaling.shift);
    const double c2 = std::ldexp(1.0 + 0x1p-26, scaling.scale - 2 * scaling.shift);
    const QuadraticReference reference = SolveQuadraticReference(c0, c1, c2);
    ASSERT_TRUE(reference.distinct);
    ScopedHookRecorder hook;
    const Roots roots = Solve(c0, c1, c2);
    ASSERT_EQ(roots.n, 2);
    EXPECT_LE(UlpError(roots.x1, reference.x1), kQuadraticRootUlpBound) << roots.x1;
    EXPECT_LE(UlpError(roots.x2, reference.x2), kQuadraticRootUlpBound) << roots.x2;
    EXPECT_NE(roots.x1, std::ldexp(plain_double_root, scaling.shift));
    EXPECT_LT(roots.x1, roots.x2);
    EXPECT_TRUE(hook.calls().empty());
  }
  const Roots unscaled = Solve(1.0, -2.0 * (1.0 + 0x1p-27), 1.0 + 0x1p-26);
  EXPECT_NEAR(unscaled.x1, 0.999999985098839, 1e-15);
  EXPECT_EQ(bits(unscaled.x2), bits(1.0));
}

// Coefficients whose products overflow or underflow, or that are subnormal: the count must be that
// of the exact equation and the roots within kQuadraticRootUlpBound of the exact ones, with no hook
// call beyond the order check, which fails only where the two roots round to the same double.
struct ReferenceCase {
  const char* name;
  double c0;
  double c1;
  double c2;
};

const ReferenceCase kRangeCases[] = {
    {"huge_linear_term", 1.0, 1e200, 1.0},  // roots near -1e200 and -1e-200
    {"huge_linear_term_negative", -1.0, -1e200, 1.0},
    {"tiny_coefficients_no_real_roots", 1e-200, 1e-200, 1e-200},
    {"tiny_coefficients_two_roots", -1e-200, 1e-200, 1e-200},
    {"huge_coefficients_no_real_roots", 1e200, 1e200, 1e200},
    {"largest_coefficients", -DBL_MAX, DBL_MAX, DBL_MAX},  // x^2 + x - 1 = 0
    {"coefficients_near_1e301", 1e301, -3e301, 2e301},
    // c2 (x + 2^-1040)(x - 3 * 2^-1030) with c2 = 2^1000: exact subnormal roots.
    {"subnormal_roots", -0x3p-1070, -(0x3p-30 - 0x1p-40), 0x1p1000},
    {"subnormal_c0_symmetric_roots", -0x1p-1074, 0.0, 0x1p1022},  // +-2^-1048
    {"subnormal_c0_no_real_roots", 0x1p-1074, 0.0, 0x1p-1074},
    {"subnormal_c1", -1.0, 0x1p-1074, 1.0},
    {"subnormal_c2_root_beyond_range", 1.0, -1.0, 0x1p-1074},  // roots near 1 and 2^1074
    {"subnormal_c2_negative_root_beyond_range", 1.0, 1.0, 0x1p-1074},
    {"tiny_root_underflows", 0x1p-1000, 0x1p100, 0x1p-60},  // roots near -2^-1100 and -2^160
    {"huge_and_tiny_roots_subnormal_c0", 0x1p-1060, -0x1p900, 0x1p-100},
    {"zero_c0_huge_quotient_root", 0.0, -0x1p1000, 0x1p-60},  // roots 0 and 2^1060
    {"zero_c0_subnormal_root", 0.0, 0x1p-1000, 0x1p60},
    {"zero_c1_wide_exponents", -0x1p-900, -0.0, 0x1p900},
    // A root 0.04 ulp below DBL_MAX, and its mirror image: rescaled, its computed value rounds up
    // to the top power of two.
    {"root_just_below_the_largest_double", -0x1.2cf1c4f0827fp+973, -0x1.5b9b7feddbe19p+3,
     0x1.5b9b7feddbe1ap-1021},
    {"root_just_above_minus_the_largest_double", -0x1.2cf1c4f0827fp+973, 0x1.5b9b7feddbe19p+3,
     0x1.5b9b7feddbe1ap-1021},
};

TEST(QuadraticEquationTest, OverflowAndUnderflowAreAvoided) {
  for (const ReferenceCase& c : kRangeCases) {
    SCOPED_TRACE(c.name);
    const zvmf_test::QuadraticOutcome outcome = zvmf_test::SolveQuadraticCounted(c.c0, c.c1, c.c2);
    const zvmf_test::QuadraticVerdict verdict =
        zvmf_test::CheckQuadraticContract(c.c0, c.c1, c.c2, outcome, kQuadraticRootUlpBound);
    EXPECT_EQ(verdict.violations, std::vector<std::string>{});
    EXPECT_EQ(verdict.roots_measured, SolveQuadraticReference(c.c0, c.c1, c.c2).count == 2);
  }
}

// The examples the unscaled algorithm got wrong, with the exact roots they must now give.
TEST(QuadraticEquationTest, FormerOverflowExamplesGiveTheExactRoots) {
  const Roots huge_linear = Solve(1.0, 1e200, 1.0);
  ASSERT_EQ(huge_linear.n, 2);
  EXPECT_TRUE(std::isfinite(huge_linear.x1));
  EXPECT_NEAR(huge_linear.x1 / -1e200, 1.0, 1e-15);
  EXPECT_NEAR(huge_linear.x2 / -1e-200, 1.0, 1e-15);

  const Roots tiny = Solve(1e-200, 1e-200, 1e-200);  // x^2 + x + 1: discriminant -3/4
  EXPECT_EQ(tiny.n, 0);
  EXPECT_EQ(bits(tiny.x1), kUntouchedBits);
  EXPECT_EQ(bits(tiny.x2), kUntouchedBits);
}

// A root whose exact value rounds to the largest double comes back as it, not as infinity.
TEST(QuadraticEquationTest, RootJustInsideTheRangeIsFinite) {
  const double c0 = -0x1.2cf1c4f0827fp+973, c1 = 0x1.5b9b7feddbe19p+3, c2 = 0x1.5b9b7feddbe1ap-1021;
  for (const double sign : {1.0, -1.0}) {  // the large root -DBL_MAX, then +DBL_MAX
    SCOPED_TRACE(sign);
    const Roots roots = Solve(c0, sign * c1, c2);
    const QuadraticReference reference = SolveQuadraticReference(c0, sign * c1, c2);
    ASSERT_EQ(roots.n, 2);
    EXPECT_EQ(bits(sign > 0 ? reference.x1.rounded : reference.x2.rounded), bits(-sign * DBL_MAX));
    EXPECT_EQ(bits(sign > 0 ? roots.x1 : roots.x2), bits(-sign * DBL_MAX));
  }
}

// Both exact roots, 2^1030 and 2^1044, lie beyond the largest double: both come back +inf, and the
// order check reports the equal pair.
TEST(QuadraticEquationTest, BothRootsBeyondTheRangeFailTheOrderCheck) {
  const double c0 = 0x1p1000;
  const double c1 = -(0x1p-44 + 0x1p-30);
  const double c2 = 0x1p-1074;
  ScopedHookRecorder hook;
  const Roots roots = Solve(c0, c1, c2);
  ASSERT_EQ(roots.n, 2);
  EXPECT_EQ(bits(roots.x1), bits(kInf));
  EXPECT_EQ(bits(roots.x2), bits(kInf));
  ASSERT_EQ(hook.calls().size(), 1u);
  EXPECT_TRUE(FromSource(hook.calls()[0], kQuadraticSource)) << hook.calls()[0].file;
}

// Lines of the solver's three finiteness checks and of the discriminant's three, found from a
// call in which all six fail, in this order.
struct FinitenessCheckLines {
  std::vector<int> solver;
  std::vector<int> discriminant;
};

FinitenessCheckLines FindFinitenessCheckLines() {
  Roots roots{};
  const std::vector<HookCall> sites = FailedCheckSites([&] { roots = Solve(kNaN, kNaN, kNaN); });
  EXPECT_EQ(roots.n, 0);
  FinitenessCheckLines lines;
  EXPECT_EQ(sites.size(), 6u);
  if (sites.size() != 6u) return lines;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(FromSource(sites[i], kQuadraticSource)) << sites[i].file;
    (i < 3 ? lines.solver : lines.discriminant).push_back(sites[i].line);
  }
  for (const std::vector<int>* group : {&lines.solver, &lines.discriminant}) {
    EXPECT_LT((*group)[0], (*group)[1]);
    EXPECT_LT((*group)[1], (*group)[2]);
  }
  return lines;
}

std::vector<int> Lines(const std::vector<HookCall>& calls) {
  std::vector<int> lines;
  for (const HookCall& call : calls) lines.push_back(call.line);
  return lines;
}

// A NaN coefficient (c2 nonzero) gives no roots and is reported by the solver's check of that
// coefficient, then by the discriminant's check of the argument it becomes.
TEST(QuadraticEquationTest, NanCoefficientGivesNoRootsAndCallsTheHook) {
  const FinitenessCheckLines lines = FindFinitenessCheckLines();
  ASSERT_EQ(lines.solver.size(), 3u);
  const double finite[] = {2.0, -3.0, 1.0};
  for (std::size_t position = 0; position < 3; ++position) {
    SCOPED_TRACE(testing::Message() << "NaN c" << position);
    double c[] = {finite[0], finite[1], finite[2]};
    c[position] = kNaN;
    ScopedHookRecorder hook;
    const Roots roots = Solve(c[0], c[1], c[2]);
    EXPECT_EQ(roots.n, 0);
    EXPECT_EQ(bits(roots.x1), kUntouchedBits);
    EXPECT_EQ(bits(roots.x2), kUntouchedBits);
    for (const HookCall& call : hook.calls()) {
      EXPECT_TRUE(FromSource(call, kQuadraticSource)) << call.file;
    }
    EXPECT_EQ(Lines(hook.calls()),
              (std::vector<int>{lines.solver[position], lines.discriminant[position]}));
  }
}

// Without a quadratic term the linear solver answers and runs its own checks.
TEST(QuadraticEquationTest, LinearFallbackRunsTheLinearChecks) {
  struct FallbackCase {
    const char* name;
    double c0;
    double c1;
    int n;
    uint64_t x1_bits;
    std::vector<const char*> sources;
  };
  const FallbackCase cases[] = {
      // The solver's check of c0, the linear solver's check of c0 and of its root -inf.
      {"infinite_c0", kInf, 1.0, 1, bits(-kInf), {kQuadraticSource, kLinearSource, kLinearSource}},
      // The solver's and the linear solver's check of c1, then the linear root check.
      {"nan_c1", 0.0, kNaN, 1, kAnyNaNBits, {kQuadraticSource, kLinearSource, kLinearSource}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHookRecorder hook;
    const Roots roots = Solve(c.c0, c.c1, 0.0);
    EXPECT_EQ(roots.n, c.n);
    ExpectRootBits(roots.x1, c.x1_bits);
    EXPECT_EQ(bits(roots.x2), kUntouchedBits);
    ASSERT_EQ(hook.calls().size(), c.sources.size());
    for (size_t i = 0; i < c.sources.size(); ++i) {
      EXPECT_TRUE(FromSource(hook.calls()[i], c.sources[i])) << hook.calls()[i].file;
    }
    EXPECT_NE(hook.calls()[1].line, hook.calls()[2].line);
  }
}

// An infinite c0 is reported by the solver and again by the discriminant it calls next.
TEST(QuadraticEquationTest, InfiniteC0IsReportedTwice) {
  const FinitenessCheckLines lines = FindFinitenessCheckLines();
  ASSERT_EQ(lines.solver.size(), 3u);
  ScopedHookRecorder hook;
  const Roots roots = Solve(kInf, 1.0, 1.0);  // the discriminant 1/4 - inf is -inf
  EXPECT_EQ(roots.n, 0);
  EXPECT_EQ(bits(roots.x1), kUntouchedBits);
  EXPECT_EQ(bits(roots.x2), kUntouchedBits);
  EXPECT_EQ(Lines(hook.calls()), (std::vector<int>{lines.solver[0], lines.discriminant[0]}));
}

// One variable for both roots holds the root stored last, and the order check reports it.
TEST(QuadraticEquationTest, AliasedRootsFailTheOrderCheck) {
  const FinitenessCheckLines lines = FindFinitenessCheckLines();
  ScopedHookRecorder hook;
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedBits);
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x, x);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(bits(x), bits(2.0));
  ASSERT_EQ(hook.calls().size(), 1u);
  EXPECT_TRUE(FromSource(hook.calls()[0], kQuadraticSource)) << hook.calls()[0].file;
  for (const std::vector<int>* group : {&lines.solver, &lines.discriminant}) {
    for (int line : *group) EXPECT_NE(hook.calls()[0].line, line);
  }
}

}  // namespace
