// The library in each rounding mode of std::fesetround. Its results are specified for the default,
// round to nearest; these tests show what the headers say still holds in the others:
//   - ZvMfDouble: the exact operations give the same results in every mode; each operation that
//     rounds in dev_abs, dev_rel, err_rel and scalr gives a neighbour of its exact result;
//   - ZvMfLinearEquation::solve: the same count, and a neighbour of the exact root.
// The quadratic solver's promises in each mode are tested for every version of it in
// tests/quadratic_versions.
// The library is compiled for round to nearest, so its compiler may negate an operand instead of
// a result, which turns rounding down into rounding up: the tests accept either neighbour of an
// exact result. Expected values come from the quad reference, computed in round to nearest and
// stored before the mode is set; what rounds in a mode runs in the library. The program is
// compiled with -frounding-math, so that the compiler does not fold its own operations as if they
// rounded to nearest.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reference/quad_reference.h"
#include "support/case_names.h"
#include "support/double_bits.h"
#include "support/scoped_rounding_mode.h"
#include "support/seeded_random.h"
#include "support/sentinels.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"

namespace {

using zvmf_test::Quad;
using zvmf_test::Random;
using zvmf_test::ScopedRoundingMode;

struct RoundingMode {
  const char* name;
  int mode;
};

const RoundingMode kRoundingModes[] = {
    {"ToNearest", FE_TONEAREST},
    {"Downward", FE_DOWNWARD},
    {"Upward", FE_UPWARD},
    {"TowardZero", FE_TOWARDZERO},
};

class RoundingModeTest : public testing::TestWithParam<RoundingMode> {};

// ---------------------------------------------------------------------------------------------
// ZvMfDouble.

// Values for the exact operations: zeros, subnormals, normals, the ends of the range, infinities,
// NaN, and a spread of random ones.
std::vector<double> SampleValues() {
  std::vector<double> values = {0.0,   -0.0,    0x1p-1074, -0x1.8p-1070, 0x1p-1022, 1.0, -2.5,
                                1e300, DBL_MAX, -DBL_MAX,  kInf,         -kInf,     kNaN};
  Random random(0x5EED0201);
  for (int i = 0; i < 200; ++i) values.push_back(random.AnyFinite());
  return values;
}

// Every result of the operations that do not round, as bits, in order.
std::vector<std::uint64_t> ExactResults(const std::vector<double>& values) {
  std::vector<std::uint64_t> results = {
      bits(ZvMfDouble::eps()),         bits(ZvMfDouble::val_max()),
      bits(ZvMfDouble::val_min_pos()), bits(ZvMfDouble::val_min_pos_normal()),
      bits(ZvMfDouble::inf_pos()),     bits(ZvMfDouble::inf_neg()),
      bits(ZvMfDouble::nan())};
  for (const double a : values) {
    results.push_back(ZvMfDouble::is_nan(a));
    results.push_back(ZvMfDouble::is_finite(a));
    results.push_back(ZvMfDouble::is_inf(a));
    results.push_back(ZvMfDouble::is_normal(a));
    results.push_back(ZvMfDouble::is_denormal(a));
    results.push_back(static_cast<std::uint64_t>(ZvMfDouble::logr(a)));
    for (const double result :
         {ZvMfDouble::abs(a), ZvMfDouble::sgn(a), ZvMfDouble::sgn_lhl(a), ZvMfDouble::sgn_rhl(a),
          ZvMfDouble::max(a, 1.0), ZvMfDouble::min(a, -0.0)}) {
      results.push_back(bits(result));
    }
  }
  return results;
}

TEST_P(RoundingModeTest, ExactDoubleOperationsGiveTheSameResults) {
  const std::vector<double> values = SampleValues();
  const std::vector<std::uint64_t> nearest = ExactResults(values);
  const ScopedRoundingMode mode(GetParam().mode);
  EXPECT_EQ(ExactResults(values), nearest);
}

// Pairs close enough in exponent that quad precision holds their difference exactly.
struct ValuePair {
  double a, b;
};

std::vector<ValuePair> NearbyPairs() {
  Random random(0x5EED0202);
  std::vector<ValuePair> pairs = {
      {1.0, 0x1p-60}, {1.0, 3.0}, {-1.0, 0x1p-53}, {0x1p-1070, -0x1p-1074}};
  for (int i = 0; i < 1000; ++i) {
    const int exponent = random.Int(-1000, 1000);
    const double a = random.Normal(exponent, exponent);
    const double b = random.Normal(exponent - random.Int(0, 50), exponent);
    pairs.push_back({a, b});
  }
  return pairs;
}

// The two doubles next to the exact value v, or v twice where it is a double: what rounding in
// either direction gives.
struct Neighbours {
  double below, above;

  bool Hold(double x) const { return bits(x) == bits(below) || bits(x) == bits(above); }
};

// v must be exact, or so close to exact that no double lies between the two.
Neighbours NeighboursOf(Quad v) {
  const double nearest = static_cast<double>(v);
  const Quad rounded = static_cast<Quad>(nearest);
  if (rounded > v) return {std::nextafter(nearest, -kInf), nearest};
  if (rounded < v) return {nearest, std::nextafter(nearest, kInf)};
  return {nearest, nearest};
}

// What the measures of a and b may be: dev_abs one of the neighbours of |a - b|, dev_rel and
// err_rel one of the neighbours of that divided by max(|a|, |b|) or |b|; scalr(a, n) one of the
// neighbours of a 2^n, here in the subnormals.
struct PossibleMeasures {
  Neighbours dev_abs, dev_rel_below, dev_rel_above, err_rel_below, err_rel_above, scaled;
};

int SubnormalScale(double a) { return -1060 - ZvMfDouble::logr(a); }

TEST_P(RoundingModeTest, EachRoundingOfTheMeasuresAndScalingGivesANeighbour) {
  const std::vector<ValuePair> pairs = NearbyPairs();
  std::vector<PossibleMeasures> possible;
  for (const ValuePair& p : pairs) {
    const Neighbours e = NeighboursOf(fabsq(Quad(p.a) - Quad(p.b)));
    const Quad m = static_cast<Quad>(std::fmax(std::fabs(p.a), std::fabs(p.b)));
    const Quad reference = static_cast<Quad>(std::fabs(p.b));
    possible.push_back({e, NeighboursOf(static_cast<Quad>(e.below) / m),
                        NeighboursOf(static_cast<Quad>(e.above) / m),
                        NeighboursOf(static_cast<Quad>(e.below) / reference),
                        NeighboursOf(static_cast<Quad>(e.above) / reference),
                        NeighboursOf(scalbnq(static_cast<Quad>(p.a), SubnormalScale(p.a)))});
  }
  const ScopedRoundingMode mode(GetParam().mode);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const double a = pairs[i].a, b = pairs[i].b;
    const PossibleMeasures& measures = possible[i];
    SCOPED_TRACE(testing::Message() << std::hexfloat << a << ", " << b);
    EXPECT_TRUE(measures.dev_abs.Hold(ZvMfDouble::dev_abs(a, b)));
    const double dev_rel = ZvMfDouble::dev_rel(a, b);
    EXPECT_TRUE(measures.dev_rel_below.Hold(dev_rel) || measures.dev_rel_above.Hold(dev_rel));
    const double err_rel = ZvMfDouble::err_rel(a, b);
    EXPECT_TRUE(measures.err_rel_below.Hold(err_rel) || measures.err_rel_above.Hold(err_rel));
    EXPECT_TRUE(measures.scaled.Hold(ZvMfDouble::scalr(a, SubnormalScale(a))));
  }
}

// ---------------------------------------------------------------------------------------------
// The linear solver.

// The count by comparisons, and the root next to the exact one; a zero root keeps its sign, which
// the signs of c0 and c1 decide.
TEST_P(RoundingModeTest, LinearRootIsANeighbourOfTheExactRoot) {
  Random random(0x5EED0203);
  std::vector<ValuePair> pairs = {{1.0, 3.0},       {-1.0, 3.0},       {0.0, 5.0},
                                  {-0.0, 5.0},      {0.0, -5.0},       {2.0, 0.0},
                                  {0.0, -0.0},      {DBL_MAX, 0.5},    {0x1p-1074, 3.0},
                                  {DBL_MAX, -0.75}, {-0x1p-1074, 4.0}, {6.0, 3.0}};
  for (int i = 0; i < 2000; ++i) {
    const double c0 = random.AnyFinite();
    const double c1 = random.AnyFinite();
    pairs.push_back({c0, c1});
  }
  std::vector<Neighbours> possible;
  for (const ValuePair& p : pairs) {
    const double zero_root = -(p.a / p.b);  // in round to nearest, where the sign is the rule's
    possible.push_back(p.b == 0.0   ? Neighbours{}
                       : p.a == 0.0 ? Neighbours{zero_root, zero_root}
                                    : NeighboursOf(-(Quad(p.a) / Quad(p.b))));
  }
  const ScopedRoundingMode mode(GetParam().mode);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const double c0 = pairs[i].a, c1 = pairs[i].b;
    SCOPED_TRACE(testing::Message() << std::hexfloat << c0 << ", " << c1);
    int n = kUntouchedCount;
    double x = from_bits(kUntouchedBits);
    ZvMfLinearEquation::solve(c0, c1, n, x);
    EXPECT_EQ(n, c1 == 0.0 ? (c0 == 0.0 ? -1 : 0) : 1);
    if (c1 == 0.0) {
      EXPECT_EQ(bits(x), kUntouchedBits);
    } else {
      EXPECT_TRUE(possible[i].Hold(x)) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundingModeTest, testing::ValuesIn(kRoundingModes), NameMember());

}  // namespace
