// ZvMfQuadraticEquation::solve against the quad-precision reference on seeded random equations in
// seven categories. For every equation:
//   (a) the root count is that of the exact equation with the given double coefficients;
//   (b) each root lies within the category's ulp bound of the exact root (units of 2^-1074 for
//       subnormal roots; +-inf only for an exact root beyond the largest double);
//   (c) wherever the unscaled algorithm meets no overflow, underflow or subnormal value, the result
//       is bit for bit the unscaled algorithm's.
// Also the rest of the solver's contract (support/solver_contract.h): roots come back ascending,
// zero roots carry the sign of the reference's formula, roots are written only when the count says
// so, and the hook is called only by the order check, and only where two distinct roots round to
// the same double.
//
// ZVMF_REFERENCE_EQUATIONS sets the number of equations per category (default 20000). Each category
// prints its worst ulp error and records it as the test property worst_ulp.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "reference/quad_reference.h"
#include "reference/quadratic_categories.h"
#include "reference/unscaled_quadratic.h"
#include "support/case_names.h"
#include "support/double_bits.h"
#include "support/range_end_roots.h"
#include "support/solver_contract.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Category;
using zvmf_test::Coefficients;
using zvmf_test::kCategories;
using zvmf_test::kQuadDoubleMax;
using zvmf_test::NearDoubleRoot;
using zvmf_test::Quad;
using zvmf_test::QuadraticReference;
using zvmf_test::Random;

constexpr int kDefaultEquationsPerCategory = 20000;
constexpr int kMaxReportedFailures = 5;

int EquationsPerCategory() {
  const char* text = std::getenv("ZVMF_REFERENCE_EQUATIONS");
  const int count = text == nullptr ? 0 : std::atoi(text);
  return count > 0 ? count : kDefaultEquationsPerCategory;
}

std::string Describe(const Coefficients& c) {
  char text[160];
  std::snprintf(text, sizeof text, "c0 = %a, c1 = %a, c2 = %a", c.c0, c.c1, c.c2);
  return text;
}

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
      {"below_the_overflow_threshold", kQuadDoubleMax + TwoTo(970) - TwoTo(950), DBL_MAX},
      {"overflow_threshold", kQuadDoubleMax + TwoTo(970), std::numeric_limits<double>::infinity()},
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
    if (c.x1 != kUnset) {
      EXPECT_EQ(bits(reference.x1.rounded), bits(c.x1));
    }
    if (c.x2 != kUnset) {
      EXPECT_EQ(bits(reference.x2.rounded), bits(c.x2));
    }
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
      {"exact", 1.5, static_cast<Quad>(1.5), 0.0},
      {"one_ulp_above_one", 1.0 + 0x1p-52, 1, 1.0},
      {"half_ulp", 1.0, 1 + TwoTo(-53), 0.5},
      {"units_of_the_exact_binade", 1.0 - 0x1p-53, 1, 1.0 / 2},
      {"subnormal_unit", 0x3p-1074, TwoTo(-1074), 2.0},
      {"zero_against_tiny_root", 0.0, TwoTo(-1080), 1.0 / 64},
      {"signed_zeros_agree", -0.0, 0, 0.0},
      {"largest_double_for_root_beyond", DBL_MAX, TwoTo(1024), 1.0},
      {"infinity_for_root_beyond", inf, TwoTo(1024), 0.0},
      {"infinity_for_negative_root_beyond", -inf, -TwoTo(1100), 0.0},
      {"infinity_of_wrong_sign", -inf, TwoTo(1100), inf},
      {"infinity_for_largest_double", inf, kQuadDoubleMax, inf},
      {"infinity_for_root_that_rounds_to_largest_double", inf, kQuadDoubleMax + TwoTo(969), inf},
      {"infinity_at_the_overflow_threshold", inf, kQuadDoubleMax + TwoTo(970), 0.0},
      {"nan", std::numeric_limits<double>::quiet_NaN(), 1, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zvmf_test::UlpError(c.computed, zvmf_test::MakeReferenceRoot(c.exact)), c.error);
  }
}

// The largest double stands in for a root that rounds to infinity by little: below 2^1024 (1 +
// 2^-50), with the same sign.
TEST(QuadReferenceTest, LargestDoubleStandsInOnlyForRootsJustBeyond) {
  const Quad just_beyond = TwoTo(1024) + TwoTo(974);
  const struct {
    const char* name;
    double computed;
    Quad exact;
    bool stand_in;
  } cases[] = {
      {"root_at_the_overflow_threshold", DBL_MAX, kQuadDoubleMax + TwoTo(970), true},
      {"root_just_below_the_limit", DBL_MAX, just_beyond - TwoTo(950), true},
      {"negative_root_just_beyond", -DBL_MAX, -TwoTo(1024), true},
      {"root_at_the_limit", DBL_MAX, just_beyond, false},
      {"root_that_rounds_to_largest_double", DBL_MAX, kQuadDoubleMax + TwoTo(969), false},
      {"opposite_sign", -DBL_MAX, TwoTo(1024), false},
      {"not_the_largest_double", 0x1.ffffffffffffep1023, TwoTo(1024), false},
      {"infinity", std::numeric_limits<double>::infinity(), TwoTo(1024), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zvmf_test::IsLargestDoubleForRootJustBeyond(c.computed,
                                                          zvmf_test::MakeReferenceRoot(c.exact)),
              c.stand_in);
  }
}

struct Tally {
  int equations = 0;
  int with_roots = 0;
  int compared_with_unscaled = 0;
  int equal_distinct_roots = 0;
  double worst_ulp = 0.0;
  Coefficients worst{};
  int failures = 0;
};

// Checks one equation against the solver's contract and, where the unscaled algorithm stays in
// range, against that algorithm, adding to the tally; reports the first few failures with their
// coefficients in hexadecimal.
void CheckEquation(const Coefficients& c, double ulp_bound, bool tame, Tally& tally) {
  const zvmf_test::QuadraticOutcome outcome = zvmf_test::SolveQuadraticCounted(c.c0, c.c1, c.c2);
  const zvmf_test::QuadraticVerdict verdict =
      zvmf_test::CheckQuadraticContract(c.c0, c.c1, c.c2, outcome, ulp_bound);
  const int n = outcome.n;
  const double x1 = outcome.x1;
  const double x2 = outcome.x2;
  ++tally.equations;
  std::string problems;
  const auto fail = [&problems](const std::string& what) { problems += "\n  " + what; };
  for (const std::string& violation : verdict.violations) fail(violation);
  if (verdict.roots_measured) {
    ++tally.with_roots;
    if (verdict.worst_ulp > tally.worst_ulp) {
      tally.worst_ulp = verdict.worst_ulp;
      tally.worst = c;
    }
    if (verdict.distinct && x1 == x2) ++tally.equal_distinct_roots;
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

}  // namespace

namespace zvmf_test {

// GoogleTest prints a parameter it cannot print as its bytes, and its addresses change from run to
// run; a category is known by its name.
void PrintTo(const Category& category, std::ostream* out) { *out << category.name; }

}  // namespace zvmf_test

namespace {

TEST_P(QuadraticReferenceTest, CountsAndRootsMatchTheExactEquation) {
  const Category& category = GetParam();
  Random random(category.seed);
  Tally tally;
  const int equations = EquationsPerCategory();
  for (int i = 0; i < equations; ++i) {
    CheckEquation(category.generate(random), category.ulp_bound, category.tame, tally);
  }
  EXPECT_EQ(tally.failures, 0) << "equations that failed";
  EXPECT_GT(tally.with_roots, equations / 4) << "too few equations with roots to measure";
  if (category.tame) {
    EXPECT_EQ(tally.compared_with_unscaled, equations);
  }
  RecordProperty("worst_ulp", testing::PrintToString(tally.worst_ulp));
  std::printf(
      "[ worst    ] %s: %.3f ulp (bound %.2f) at %s; %d equations, %d with roots, %d compared "
      "bit for bit with the unscaled algorithm, %d distinct pairs rounded to one double\n",
      category.name, tally.worst_ulp, category.ulp_bound, Describe(tally.worst).c_str(),
      tally.equations, tally.with_roots, tally.compared_with_unscaled, tally.equal_distinct_roots);
}

INSTANTIATE_TEST_SUITE_P(Categories, QuadraticReferenceTest, testing::ValuesIn(kCategories),
                         NameMember());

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

// Roots beside the ends of the double range (support/range_end_roots.h), through solve and
// solve_batch: the count, each root within the bound (never infinite where the exact root rounds to
// a finite double), zero roots with the sign of the exact ones, and the roots in order.
class RangeEndRootTest : public testing::TestWithParam<zvmf_test::RangeEndFamily> {};

TEST_P(RangeEndRootTest, RootsKeepTheContract) {
  const std::vector<Coefficients> equations =
      zvmf_test::DrawEquations(GetParam(), EquationsPerCategory());
  const std::vector<std::string> violations = zvmf_test::RangeEndViolations(
      equations, &ZvMfQuadraticEquation::solve, &ZvMfQuadraticEquation::solve_batch);
  EXPECT_EQ(violations.size(), 0u);
  for (std::size_t i = 0; i < violations.size() && i < std::size_t{kMaxReportedFailures}; ++i) {
    ADD_FAILURE() << violations[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RangeEndRootTest,
                         testing::ValuesIn(zvmf_test::kRangeEndFamilies), NameMember());

// The family beside the largest double puts exact roots on every side of it: at most DBL_MAX,
// beyond it but rounding to it, and rounding to infinity; and none so close to the threshold of
// rounding to infinity that the reference, exact to about 2^-113, could not decide.
TEST(RangeEndFamilies, RootsBesideTheLargestDoubleLieOnEverySide) {
  const int count = EquationsPerCategory();
  int sides[4] = {};
  int undecided = 0;
  const Quad threshold = kQuadDoubleMax + TwoTo(970);
  for (const Coefficients& c : zvmf_test::DrawEquations(zvmf_test::kRangeEndFamilies[0], count)) {
    ++sides[static_cast<int>(zvmf_test::ClassifyTopRoot(c))];
    const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
    for (const Quad root : {reference.x1.value, reference.x2.value}) {
      if (fabsq(fabsq(root) - threshold) < TwoTo(1024 - 100)) ++undecided;
    }
  }
  EXPECT_GT(sides[static_cast<int>(zvmf_test::TopRoot::kAtMostLargest)], count / 4);
  EXPECT_GT(sides[static_cast<int>(zvmf_test::TopRoot::kRoundsToLargest)], count / 100);
  EXPECT_GT(sides[static_cast<int>(zvmf_test::TopRoot::kRoundsToInfinity)], count / 4);
  EXPECT_EQ(sides[static_cast<int>(zvmf_test::TopRoot::kNone)], 0);
  EXPECT_EQ(undecided, 0);
}

// The family beside the smallest doubles puts exact roots that round to normal doubles, to
// subnormal ones and to zero.
TEST(RangeEndFamilies, RootsBesideTheSmallestDoublesRoundEveryWay) {
  const int count = EquationsPerCategory();
  int normal = 0, subnormal = 0, zero = 0;
  for (const Coefficients& c : zvmf_test::DrawEquations(zvmf_test::kRangeEndFamilies[1], count)) {
    const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
    const double smaller = std::fabs(reference.x1.rounded) < std::fabs(reference.x2.rounded)
                               ? reference.x1.rounded
                               : reference.x2.rounded;
    if (smaller == 0.0) {
      ++zero;
    } else if (std::isnormal(smaller)) {
      ++normal;
    } else {
      ++subnormal;
    }
  }
  EXPECT_GT(normal, count / 8);
  EXPECT_GT(subnormal, count / 4);
  EXPECT_GT(zero, count / 100);
}

}  // namespace
