// Quadratic equations with a root beside an end of the double range, and what the solver must give
// for them: near the top a computed root may overflow by its own error, near the bottom it turns
// subnormal or underflows, and both ends change the unit in which the error is counted.
//   - RootBesideTheLargestDouble: one root within about 8 ulps of +-DBL_MAX, on both sides of the
//     threshold DBL_MAX + 2^970 from which a root rounds to infinity;
//   - RootBesideTheSmallestDoubles: one root within 16 units of 2^-1074 of +-2^-1022, where the
//     subnormals begin, or within 8 units of zero, about the smallest subnormal and half of it.
// The other root has any magnitude, so that the solver takes each of its paths for the first. The
// coefficients are those of c2 (x - r1)(x - r2) rounded to double, which moves the roots by about
// an ulp; the quad reference solves the rounded equation.
#ifndef ZVMF_TESTS_SUPPORT_RANGE_END_ROOTS_H
#define ZVMF_TESTS_SUPPORT_RANGE_END_ROOTS_H

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "quadratic/solver_types.h"
#include "reference/quad_reference.h"
#include "reference/quadratic_categories.h"
#include "support/solver_contract.h"

namespace zvmf_test {

// A quad value in [0, 1) with 53 random bits.
inline Quad Fraction(Random& random) {
  return scalbnq(static_cast<Quad>(random.Bits() >> 11), -53);
}

// c2 (x - r1)(x - r2) for the given r1, with r2 of magnitude 2^r2_lo to 2^r2_hi and c2 r2 of
// magnitude 2^product_lo to 2^product_hi; drawn again until the coefficients are normal.
inline Coefficients WithOtherRoot(Random& random, Quad r1, int r2_lo, int r2_hi, int product_lo,
                                  int product_hi) {
  for (;;) {
    const int r2_exponent = random.Int(r2_lo, r2_hi);
    const Quad r2 = random.Scaled(r2_exponent, r2_exponent);
    const int product_exponent = random.Int(product_lo, product_hi);
    const int c2_exponent = std::clamp(product_exponent - r2_exponent, -1022, 1023);
    const Quad c2 = random.Scaled(c2_exponent, c2_exponent);
    const Coefficients c = FromRoots(c2, r1, r2);
    if (std::isnormal(c.c0) && std::isnormal(c.c1) && std::isnormal(c.c2)) return c;
  }
}

inline Coefficients RootBesideTheLargestDouble(Random& random) {
  // (2^54 - j + f) 2^970: DBL_MAX is j = 2, the threshold of rounding to infinity j = 1.
  const int j = random.Int(-16, 16);
  const Quad fraction = Fraction(random);
  const double sign = random.Sign();
  const Quad r1 = static_cast<Quad>(sign) * scalbnq(scalbnq(1, 54) - j + fraction, 970);
  // Where r2 is below about 2^972, the large root is close to -c1 / c2, whose values near 2^1024
  // lie an ulp of c1 apart; larger ones spread it over every half ulp. Half of the equations take
  // those, the others an r2 anywhere. c0 = c2 r1 r2 and c1 stay finite with c2 r2 below 2^-2.
  const bool spread = random.Bits() % 2 == 0;
  return WithOtherRoot(random, r1, spread ? 960 : -1074, 1023, -1000, -2);
}

inline Coefficients RootBesideTheSmallestDoubles(Random& random) {
  const double sign = random.Sign();
  const Quad fraction = Fraction(random);
  // In units of 2^-1074: 2^52 is the smallest normal double.
  const Quad units = random.Bits() % 2 == 0 ? scalbnq(1, 52) + random.Int(-16, 15) + fraction
                                            : (random.Int(0, 15) + fraction) / 2;
  const Quad r1 = static_cast<Quad>(sign) * scalbnq(units, -1074);
  // c0 = c2 r1 r2 normal: c2 r2 at least 2^-1022 / |r1|.
  return WithOtherRoot(random, r1, -1074, 1023, 60, 1020);
}

// How the exact root near the top compares with the largest double, for the statistics of a test.
enum class TopRoot { kAtMostLargest, kRoundsToLargest, kRoundsToInfinity, kNone };

inline TopRoot ClassifyTopRoot(const Coefficients& c) {
  const QuadraticReference reference = SolveQuadraticReference(c.c0, c.c1, c.c2);
  for (const ReferenceRoot& root : {reference.x1, reference.x2}) {
    const Quad magnitude = fabsq(root.value);
    if (magnitude < scalbnq(1, 1023)) continue;
    if (magnitude <= kQuadDoubleMax) return TopRoot::kAtMostLargest;
    return std::isinf(root.rounded) ? TopRoot::kRoundsToInfinity : TopRoot::kRoundsToLargest;
  }
  return TopRoot::kNone;
}

// What is wrong with n, x1 and x2 as a solver's answer for c (finite, c2 nonzero), or "" when
// nothing is: the count must be the exact equation's, each root within kQuadraticRootUlpBound
// ulps of the exact one (so never infinite where the exact root rounds to a finite double, and
// +-DBL_MAX only as the stand-in for a root just beyond it), a zero root must carry the sign of
// the exact one, and the roots must come in order.
inline std::string RangeEndViolation(const Coefficients& c, int n, double x1, double x2) {
  const QuadraticReference reference = SolveQuadraticReference(c.c0, c.c1, c.c2);
  char text[320];
  if (n != reference.count) {
    std::snprintf(text, sizeof text, "count %d, exact count %d", n, reference.count);
    return text;
  }
  if (n != 2) return "";
  std::string problems;
  for (const auto& [computed, exact] : {std::pair{x1, reference.x1}, std::pair{x2, reference.x2}}) {
    const double error = UlpError(computed, exact);
    const bool sign_kept = computed != 0.0 || std::signbit(computed) == (exact.value < 0);
    if ((error <= kQuadraticRootUlpBound || IsLargestDoubleForRootJustBeyond(computed, exact)) &&
        sign_kept) {
      continue;
    }
    std::snprintf(text, sizeof text, " root %a, exact %s (rounded %a): %g ulps;", computed,
                  QuadHex(exact.value).c_str(), exact.rounded, error);
    problems += text;
  }
  if (!(x1 <= x2)) problems += " roots out of order";
  return problems;
}

struct RangeEndFamily {
  const char* name;
  std::uint64_t seed;
  Coefficients (*generate)(Random&);
};

// GoogleTest prints a parameter it cannot print as its bytes; a family is known by its name.
inline void PrintTo(const RangeEndFamily& family, std::ostream* out) { *out << family.name; }

inline constexpr RangeEndFamily kRangeEndFamilies[] = {
    {"RootBesideTheLargestDouble", 0x5EED0101, RootBesideTheLargestDouble},
    {"RootBesideTheSmallestDoubles", 0x5EED0102, RootBesideTheSmallestDoubles},
};

inline std::vector<Coefficients> DrawEquations(const RangeEndFamily& family, int count) {
  Random random(family.seed);
  std::vector<Coefficients> equations;
  for (int i = 0; i < count; ++i) equations.push_back(family.generate(random));
  return equations;
}

// The violations of RangeEndViolation over `equations`, solved one at a time by solve(c0, c1, c2,
// n, x1, x2) and all at once by solve_batch(count, c0, c1, c2, n, x1, x2); each line names the
// solver and the coefficients.
inline std::vector<std::string> RangeEndViolations(const std::vector<Coefficients>& equations,
                                                   zvmf_quadratic::SolveFunction solve,
                                                   zvmf_quadratic::SolveBatchFunction solve_batch) {
  const std::size_t count = equations.size();
  std::vector<double> c0(count), c1(count), c2(count), x1(count), x2(count);
  std::vector<int> n(count);
  for (std::size_t i = 0; i < count; ++i) {
    c0[i] = equations[i].c0;
    c1[i] = equations[i].c1;
    c2[i] = equations[i].c2;
  }
  solve_batch(count, c0.data(), c1.data(), c2.data(), n.data(), x1.data(), x2.data());
  std::vector<std::string> violations;
  const auto report = [&](const char* solver, std::size_t i, const std::string& violation) {
    if (violation.empty()) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s(%a, %a, %a):", solver, c0[i], c1[i], c2[i]);
    violations.push_back(text + violation);
  };
  for (std::size_t i = 0; i < count; ++i) {
    int one_n = 0;
    double one_x1 = 0.0, one_x2 = 0.0;
    solve(c0[i], c1[i], c2[i], one_n, one_x1, one_x2);
    report("solve", i, RangeEndViolation(equations[i], one_n, one_x1, one_x2));
    report("solve_batch", i, RangeEndViolation(equations[i], n[i], x1[i], x2[i]));
  }
  return violations;
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_RANGE_END_ROOTS_H
