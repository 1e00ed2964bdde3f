// ZvMfQuadraticEquation::solve against the quad-precision reference on seeded random equations in
// seven categories. For every equation:
//   (a) the root count is that of the exact equation with the given double coefficients;
//   (b) each root lies within the category's ulp bound of the exact root (units of 2^-1074 for
//       subnormal roots; +-inf only for an exact root beyond the largest double);
//   (c) wherever the unscaled algorithm meets no overflow, underflow or subnormal value, the result
//       is bit for bit the unscaled algorithm's.
// Also: roots come back ascending, zero roots carry the sign of the reference's formula, roots are
// written only when the count says so, and the hook is called only by the order check, and only
// where two distinct roots round to the same double.
//
// ZVMF_REFERENCE_EQUATIONS sets the number of equations per category (default 20000). Each category
// prints its worst ulp error and records it as the test property worst_ulp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "ctb_assertion.h"
#include "reference/quad_reference.h"
#include "reference/unscaled_quadratic.h"
#include "support/double_bits.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Quad;
using zvmf_test::QuadraticReference;

constexpr uint64_t kUntouchedBits = 0x7FF85EED0BADF00Dull;
constexpr int kUntouchedCount = 12345;
constexpr int kDefaultEquationsPerCategory = 20000;
constexpr int kMaxReportedFailures = 5;

int EquationsPerCategory() {
  const char* text = std::getenv("ZVMF_REFERENCE_EQUATIONS");
  const int count = text == nullptr ? 0 : std::atoi(text);
  return count > 0 ? count : kDefaultEquationsPerCategory;
}

// Random test data built from the raw output of std::mt19937_64, which the standard fixes bit for
// bit, so the equations do not depend on a library's distributions. Draws are sequenced statement
// by statement (or in braced lists), never as unsequenced function arguments, so that they do not
// depend on the compiler's order of evaluation either.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}

  uint64_t Bits() { return engine_(); }
  // Uniform in [lo, hi]; the modulo bias is far below anything the tests could notice.
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Bits() % static_cast<uint64_t>(hi - lo + 1));
  }
  double Sign() { return (Bits() & 1) != 0 ? -1.0 : 1.0; }
  // Uniform in [1, 2) with all 52 fraction bits random.
  double Significand() { return from_bits(0x3FF0000000000000ull | (Bits() >> 12)); }
  // A random sign and significand with a binary exponent in [lo, hi], exact in quad.
  Quad Scaled(int lo, int hi) {
    const double sign = Sign();
    const double significand = Significand();
    return sign * scalbnq(significand, Int(lo, hi));
  }
  // A normal double with a binary exponent in [lo, hi] (within -1022 to 1023).
  double Normal(int lo, int hi) { return static_cast<double>(Scaled(lo, hi)); }
  // A finite nonzero double with every binade equally likely; one in eight is subnormal.
  double AnyFinite() {
    const uint64_t exponent_field = Bits() % 8 == 0 ? 0 : 1 + Bits() % 2046;
    const uint64_t fraction = (Bits() >> 12) | (exponent_field == 0 ? 1 : 0);
    const uint64_t sign = Bits() & 0x8000000000000000ull;
    return from_bits(sign | exponent_field << 52 | fraction);
  }

 private:
  std::mt19937_64 engine_;
};

struct Coefficients {
  double c0;
  double c1;
  double c2;
};

std::string Describe(const Coefficients& c) {
  char text[160];
  std::snprintf(text, sizeof text, "c0 = %a, c1 = %a, c2 = %a", c.c0, c.c1, c.c2);
  return text;
}

bool AllFiniteAndNonzero(const Coefficients& c) {
  for (const double v : {c.c0, c.c1, c.c2}) {
    if (v == 0.0 || !std::isfinite(v)) return false;
  }
  return true;
}

// The equation c2 (x - r1)(x - r2) = 0 with its coefficients rounded to double (which moves the
// exact roots; the reference solves the rounded equation).
Coefficients FromRoots(Quad c2, Quad r1, Quad r2) {
  return {static_cast<double>(c2 * r1 * r2), static_cast<double>(-c2 * (r1 + r2)),
          static_cast<double>(c2)};
}

// Coefficients of moderate size: the roots are mostly well separated or absent.
Coefficients WellConditioned(Random& random) {
  return {random.Normal(-30, 30), random.Normal(-30, 30), random.Normal(-30, 30)};
}

// Roots r and r (1 + g) with g from 2^-52 to 2^-20, multiplied out and rounded; the rounding
// moves the roots by about 2^-27 relative, so the rounded equations have close pairs of roots or
// none. r and c2 have binary exponents in [-exponent_range, exponent_range].
Coefficients RoundedNearDoubleRoot(Random& random, int exponent_range) {
  const Quad r = random.Scaled(-exponent_range, exponent_range);
  const double gap_significand = random.Significand();
  const Quad gap = scalbnq(gap_significand, -random.Int(20, 52));
  const Quad c2 = random.Scaled(-exponent_range, exponent_range);
  return FromRoots(c2, r, r * (1 + gap));
}

// (B - d) - 2 B x + (B + d) x^2 with an integer B of 21 to 53 bits and d from 1 to 3 has the roots
// 1 and (B - d) / (B + d), a relative gap of 2d / (B + d) from 2^-52 to 2^-19, and exact
// coefficients below 2^53. It is multiplied by 2^scale, x is replaced by x / 2^shift, the ends are
// swapped (roots 1 and (B + d) / (B - d)) and signs flipped at random; coefficients that leave the
// normal range are rounded.
Coefficients ExactNearDoubleRoot(Random& random, int scale_range, int shift_range) {
  const int bits = random.Int(21, 53);
  const double d = random.Bits() % 2 == 0 ? 1.0 : random.Int(2, 3);
  const double b = std::min(
      std::ldexp(1.0, bits - 1) + static_cast<double>(random.Bits() >> (65 - bits)), 0x1p53 - d);
  const bool swap_ends = random.Bits() % 2 == 0;
  const double low = swap_ends ? b + d : b - d;
  const double high = swap_ends ? b - d : b + d;
  const int scale = random.Int(-scale_range, scale_range);
  const int shift = random.Int(-shift_range, shift_range);
  const double sign = random.Sign();
  const double x_sign = random.Sign();
  return {sign * std::ldexp(low, scale), sign * x_sign * std::ldexp(-2.0 * b, scale - shift),
          sign * std::ldexp(high, scale - 2 * shift)};
}

// The two constructions alternately, with coefficients between 2^-250 and 2^250.
Coefficients NearDoubleRoot(Random& random) {
  if (random.Bits() % 2 == 0) return RoundedNearDoubleRoot(random, 40);
  return ExactNearDoubleRoot(random, 100, 40);
}

// The same over the whole exponent range, where the unscaled discriminant's products and splitting
// overflow or underflow; equations with a coefficient rounded to zero or infinity are drawn again.
Coefficients NearDoubleRootAnyScale(Random& random) {
  for (;;) {
    const Coefficients c = random.Bits() % 2 == 0 ? RoundedNearDoubleRoot(random, 1000)
                                                  : ExactNearDoubleRoot(random, 1100, 1100);
    if (AllFiniteAndNonzero(c)) return c;
  }
}

// One root of magnitude 2^100 to 2^1100 (beyond the largest double from 2^1024 on) and one of
// 2^-1100 to 2^-100 (subnormal or zero once rounded below 2^-1022), with c2 chosen so that the
// coefficients stay finite and nonzero.
Coefficients HugeAndTinyRoot(Random& random) {
  for (;;) {
    const int huge_exponent = random.Int(100, 1100);
    const int tiny_exponent = random.Int(-1100, -100);
    const int c2_lo = std::max(-1074, -1064 - huge_exponent - tiny_exponent);
    const int c2_hi = std::min(1022, 1022 - huge_exponent);
    if (c2_lo > c2_hi) continue;
    const Quad c2 = random.Scaled(c2_lo, c2_hi);
    const Quad huge_root = random.Scaled(huge_exponent, huge_exponent);
    const Quad tiny_root = random.Scaled(tiny_exponent, tiny_exponent);
    const Coefficients c = FromRoots(c2, huge_root, tiny_root);
    if (AllFiniteAndNonzero(c)) return c;
  }
}

Coefficients WholeExponentRange(Random& random) {
  return {random.AnyFinite(), random.AnyFinite(), random.AnyFinite()};
}

Coefficients ZeroConstantTerm(Random& random) {
  return {random.Sign() * 0.0, random.AnyFinite(), random.AnyFinite()};
}

Coefficients ZeroLinearTerm(Random& random) {
  return {random.AnyFinite(), random.Sign() * 0.0, random.AnyFinite()};
}

struct Category {
  const char* name;
  uint64_t seed;
  Coefficients (*generate)(Random&);
  double ulp_bound;
  // Coefficients within [2^-250, 2^250], where the unscaled algorithm never leaves the normal
  // range, so (c) applies to every equation.
  bool tame;
};

// The bounds, to first order in u = 2^-53, each rounding contributing at most u relative:
// - Plain discriminant: when it is taken, B^2 and c0 c2 cancel by less than a factor 3, so D is
//   within 4u; the square root halves that and adds u, the sum q = B + sign(B) sqrt(D) and the
//   quotient add u each: 4u in all, at most 4 ulps.
// - Corrected discriminant with nearly double roots: sqrt(D) is far smaller than |B|, so q and
//   the roots carry little more than the rounding of the sum and of the quotient: 2u, plus a
//   margin for sqrt(D): 2.5 ulps.
// - c1 = 0: D = -c0 c2 rounded once, then the square root and the quotient: 2.5u.
// - c0 = 0, or B^2 beyond 2^190 |c0 c2|: D rounds to B^2, whose square root is |B| exactly, so
//   q = 2B and each root is a single correctly rounded quotient: 0.5 ulp, and a margin for the
//   reference's own error of about 2^-57 ulp.
// Subnormal roots stay within these bounds in units of 2^-1074: the final rounding adds 0.5 unit,
// and the relative error of the scaled root shrinks to at most half as many units.
const Category kCategories[] = {
    {"WellConditioned", 0x5EED0001, WellConditioned, 4.0, true},
    {"NearDoubleRoot", 0x5EED0002, NearDoubleRoot, 2.5, true},
    {"NearDoubleRootAnyScale", 0x5EED0007, NearDoubleRootAnyScale, 2.5, false},
    {"HugeAndTinyRoot", 0x5EED0003, HugeAndTinyRoot, 0.51, false},
    {"WholeExponentRange", 0x5EED0004, WholeExponentRange, 4.0, false},
    {"ZeroConstantTerm", 0x5EED0005, ZeroConstantTerm, 0.51, false},
    {"ZeroLinearTerm", 0x5EED0006, ZeroLinearTerm, 2.5, false},
};

// The reference itself, on values whose correct results are known exactly.
Quad TwoTo(int exponent) { return scalbnq(1, exponent); }

TEST(QuadReferenceTest, ConversionToDoubleRoundsToNearestEven) {
  const struct {
    const char* name;
    Quad value;
    double rounded;
  } cases[] = {
      {"midpoint_above_one_to_even", 1 + TwoTo(-53), 1.0},
      {"just_above_midpoint", 1 + TwoTo(-53) + TwoTo(-110), 1.0 + 0x1p-52},
      {"half_smallest_subnormal_to_zero", TwoTo(-1075), 0.0},
      {"just_above_half_smallest_subnormal", TwoTo(-1075) + TwoTo(-1120), 0x1p-1074},
      {"subnormal_midpoint_to_even", 3 * TwoTo(-1075), 0x1p-1073},
      {"below_the_overflow_threshold", DBL_MAX + TwoTo(970) - TwoTo(950), DBL_MAX},
      {"overflow_threshold", DBL_MAX + TwoTo(970), std::numeric_limits<double>::infinity()},
      {"negative_beyond_the_range", -TwoTo(1100), -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bits(static_cast<double>(c.value)), bits(c.rounded));
    EXPECT_EQ(bits(zvmf_test::MakeReferenceRoot(c.value).rounded), bits(c.rounded));
  }
}

TEST(QuadReferenceTest, SolvesEquationsWithKnownRoots) {
  const double kUnset = -99.0;
  const struct {
    const char* name;
    Coefficients c;
    int count;
    bool distinct;
    double x1;
    double x2;
  } cases[] = {
      {"two_roots", {2.0, -3.0, 1.0}, 2, true, 1.0, 2.0},
      {"roots_of_negative_c2", {-6.0, -5.0, -1.0}, 2, true, -3.0, -2.0},
      {"double_root", {1.0, 2.0, 1.0}, 2, false, -1.0, -1.0},
      {"zero_double_root", {0.0, 0.0, 1.0}, 2, false, -0.0, -0.0},
      {"no_roots", {1.0, 0.0, 1.0}, 0, false, kUnset, kUnset},
      {"zero_root_negative", {0.0, 1.0, 1.0}, 2, true, -1.0, -0.0},
      {"zero_root_positive", {0.0, -1.0, 1.0}, 2, true, 0.0, 1.0},
      {"near_double_root",
       {1.0, -2.0 * (1.0 + 0x1p-27), 1.0 + 0x1p-26},
       2,
       true,
       static_cast<double>(1 / (1 + TwoTo(-26))),
       1.0},
      {"subnormal_roots",
       {-0x3p-1070, -(0x3p-30 - 0x1p-40), 0x1p1000},
       2,
       true,
       -0x1p-1040,
       0x3p-1030},
      {"linear", {4.0, 2.0, 0.0}, 1, false, -2.0, kUnset},
      {"linear_every_x", {0.0, 0.0, 0.0}, -1, false, kUnset, kUnset},
      {"linear_no_solution", {3.0, 0.0, 0.0}, 0, false, kUnset, kUnset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c.c0, c.c.c1, c.c.c2);
    EXPECT_EQ(reference.count, c.count);
    EXPECT_EQ(reference.distinct, c.distinct);
    if (c.x1 != kUnset) EXPECT_EQ(bits(reference.x1.rounded), bits(c.x1));
    if (c.x2 != kUnset) EXPECT_EQ(bits(reference.x2.rounded), bits(c.x2));
  }
}

TEST(QuadReferenceTest, UlpErrorCountsUnitsOfTheExactRoot) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    double computed;
    Quad exact;
    double error;
  } cases[] = {
      {"exact", 1.5, 1.5, 0.0},
      {"one_ulp_above_one", 1.0 + 0x1p-52, 1, 1.0},
      {"half_ulp", 1.0, 1 + TwoTo(-53), 0.5},
      {"units_of_the_exact_binade", 1.0 - 0x1p-53, 1, 1.0 / 2},
      {"subnormal_unit", 0x3p-1074, 0x1p-1074, 2.0},
      {"zero_against_tiny_root", 0.0, TwoTo(-1080), 1.0 / 64},
      {"signed_zeros_agree", -0.0, 0, 0.0},
      {"largest_double_for_root_beyond", DBL_MAX, TwoTo(1024), 1.0},
      {"infinity_for_root_beyond", inf, TwoTo(1024), 0.0},
      {"infinity_for_negative_root_beyond", -inf, -TwoTo(1100), 0.0},
      {"infinity_of_wrong_sign", -inf, TwoTo(1100), inf},
      {"infinity_for_largest_double", inf, DBL_MAX, inf},
      {"nan", std::numeric_limits<double>::quiet_NaN(), 1, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zvmf_test::UlpError(c.computed, zvmf_test::MakeReferenceRoot(c.exact)), c.error);
  }
}

int hook_calls = 0;
void CountHookCall(const char*, int) { ++hook_calls; }

class ScopedHookCounter {
 public:
  ScopedHookCounter() : previous_(ctb_assertion_handler) {
    hook_calls = 0;
    ctb_assertion_handler = &CountHookCall;
  }
  ~ScopedHookCounter() { ctb_assertion_handler = previous_; }

 private:
  ctb_assertion_handler_type previous_;
};

struct Tally {
  int equations = 0;
  int with_roots = 0;
  int compared_with_unscaled = 0;
  int out_of_order = 0;
  int equal_distinct_roots = 0;
  double worst_ulp = 0.0;
  Coefficients worst{};
  int failures = 0;
};

// Checks one equation, adding to the tally; reports the first few failures with their
// coefficients in hexadecimal.
void CheckEquation(const Coefficients& c, double ulp_bound, bool tame, Tally& tally) {
  const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedBits);
  double x2 = from_bits(kUntouchedBits);
  {
    ScopedHookCounter counter;
    ZvMfQuadraticEquation::solve(c.c0, c.c1, c.c2, n, x1, x2);
  }
  ++tally.equations;
  std::string problems;
  const auto fail = [&](const std::string& what) { problems += "\n  " + what; };

  if (n != reference.count)
    fail("count " + std::to_string(n) + ", exact count " + std::to_string(reference.count));
  if (n == 2 && reference.count == 2) {
    ++tally.with_roots;
    const std::pair<double, zvmf_test::ReferenceRoot> roots[] = {{x1, reference.x1},
                                                                 {x2, reference.x2}};
    for (const auto& [computed, exact] : roots) {
      const double error = zvmf_test::UlpError(computed, exact);
      if (error > tally.worst_ulp) {
        tally.worst_ulp = error;
        tally.worst = c;
      }
      if (!(error <= ulp_bound)) {
        char text[160];
        std::snprintf(text, sizeof text, "root %a is %g ulps from %a", computed, error,
                      exact.rounded);
        fail(text);
      }
      if (exact.value == 0 && bits(computed) != bits(exact.rounded)) fail("sign of a zero root");
    }
    if (x1 > x2) ++tally.out_of_order;
    if (reference.distinct && x1 == x2) ++tally.equal_distinct_roots;
    if (!(x1 <= x2)) fail("roots out of order");
    const int expected_hook_calls = reference.distinct && !(x2 > x1) ? 1 : 0;
    if (hook_calls != expected_hook_calls) {
      fail(std::to_string(hook_calls) + " hook calls, expected " +
           std::to_string(expected_hook_calls));
    }
  } else {
    if (hook_calls != 0) fail("hook called");
    if (bits(x1) != kUntouchedBits || bits(x2) != kUntouchedBits) fail("roots written");
  }

  const zvmf_test::UnscaledQuadraticResult unscaled =
      zvmf_test::SolveUnscaledQuadratic(c.c0, c.c1, c.c2);
  if (tame && !unscaled.stayed_in_range) fail("tame equation left the normal range");
  if (unscaled.stayed_in_range) {
    ++tally.compared_with_unscaled;
    const bool same = n == unscaled.count &&
                      (n != 2 || (bits(x1) == bits(unscaled.x1) && bits(x2) == bits(unscaled.x2)));
    if (!same) {
      char text[160];
      std::snprintf(text, sizeof text, "unscaled algorithm gives n = %d, %a, %a", unscaled.count,
                    unscaled.x1, unscaled.x2);
      fail(text);
    }
  }

  if (problems.empty()) return;
  if (++tally.failures <= kMaxReportedFailures) {
    ADD_FAILURE() << Describe(c) << " gives n = " << n << ", x1 = " << x1 << ", x2 = " << x2
                  << problems;
  }
}

class QuadraticReferenceTest : public testing::TestWithParam<Category> {};

TEST_P(QuadraticReferenceTest, CountsAndRootsMatchTheExactEquation) {
  const Category& category = GetParam();
  Random random(category.seed);
  Tally tally;
  const int equations = EquationsPerCategory();
  for (int i = 0; i < equations; ++i) {
    CheckEquation(category.generate(random), category.ulp_bound, category.tame, tally);
  }
  EXPECT_EQ(tally.failures, 0) << "equations that failed";
  EXPECT_EQ(tally.out_of_order, 0);
  EXPECT_GT(tally.with_roots, equations / 4) << "too few equations with roots to measure";
  if (category.tame) EXPECT_EQ(tally.compared_with_unscaled, equations);
  RecordProperty("worst_ulp", testing::PrintToString(tally.worst_ulp));
  std::printf(
      "[ worst    ] %s: %.3f ulp (bound %.2f) at %s; %d equations, %d with roots, %d compared "
      "bit for bit with the unscaled algorithm, %d distinct pairs rounded to one double\n",
      category.name, tally.worst_ulp, category.ulp_bound, Describe(tally.worst).c_str(),
      tally.equations, tally.with_roots, tally.compared_with_unscaled, tally.equal_distinct_roots);
}

INSTANTIATE_TEST_SUITE_P(Categories, QuadraticReferenceTest, testing::ValuesIn(kCategories),
                         [](const testing::TestParamInfo<Category>& info) {
                           return std::string(info.param.name);
                         });

// The near-double category must really produce close roots: a discriminant tiny against B^2, and
// relative root gaps in every binade from 2^-20 down to 2^-52.
TEST(NearDoubleRootCategory, ProducesCloseRoots) {
  Random random(kCategories[1].seed);
  const int equations = EquationsPerCategory();
  int tiny_discriminant = 0;
  int gaps_by_binade[53] = {};
  for (int i = 0; i < equations; ++i) {
    const Coefficients c = NearDoubleRoot(random);
    const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
    const Quad b_squared = reference.half_linear * reference.half_linear;
    if (fabsq(reference.discriminant) < scalbnq(b_squared, -40)) ++tiny_discriminant;
    if (!reference.distinct) continue;
    const Quad gap = fabsq((reference.x2.value - reference.x1.value) / reference.x2.value);
    const int binade = -ilogbq(gap);
    if (binade >= 20 && binade <= 52) ++gaps_by_binade[binade];
  }
  EXPECT_GE(tiny_discriminant, equations * 9 / 10) << "|D| < 2^-40 B^2";
  for (int binade = 20; binade <= 52; ++binade) {
    EXPECT_GE(gaps_by_binade[binade], equations / 200)
        << "relative root gaps in [2^-" << binade << ", 2^-" << binade - 1 << ")";
  }
}

}  // namespace
