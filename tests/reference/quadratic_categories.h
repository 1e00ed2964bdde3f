// The seeded random quadratic equations on which the library is measured against the quad
// reference, in seven categories: the coefficients, their generators, and each category's seed
// and the ulp bound the reference test asserts for it. The equation sequences depend only on the
// seeds: the reference test and the accuracy report draw the same equations.
#ifndef ZVMF_TESTS_REFERENCE_QUADRATIC_CATEGORIES_H
#define ZVMF_TESTS_REFERENCE_QUADRATIC_CATEGORIES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "reference/quad_reference.h"
#include "support/seeded_random.h"

namespace zvmf_test {

struct Coefficients {
  double c0;
  double c1;
  double c2;
};

inline bool AllFiniteAndNonzero(const Coefficients& c) {
  for (const double v : {c.c0, c.c1, c.c2}) {
    if (v == 0.0 || !std::isfinite(v)) return false;
  }
  return true;
}

// The equation c2 (x - r1)(x - r2) = 0 with its coefficients rounded to double (which moves the
// exact roots; the reference solves the rounded equation).
inline Coefficients FromRoots(Quad c2, Quad r1, Quad r2) {
  return {static_cast<double>(c2 * r1 * r2), static_cast<double>(-c2 * (r1 + r2)),
          static_cast<double>(c2)};
}

// Coefficients of moderate size: the roots are mostly well separated or absent.
inline Coefficients WellConditioned(Random& random) {
  return {random.Normal(-30, 30), random.Normal(-30, 30), random.Normal(-30, 30)};
}

// Roots r and r (1 + g) with g from 2^-52 to 2^-20, multiplied out and rounded; the rounding
// moves the roots by about 2^-27 relative, so the rounded equations have close pairs of roots or
// none. r and c2 have binary exponents in [-exponent_range, exponent_range].
inline Coefficients RoundedNearDoubleRoot(Random& random, int exponent_range) {
  const Quad r = random.Scaled(-exponent_range, exponent_range);
  const double gap_significand = random.Significand();
  const Quad gap = scalbnq(static_cast<Quad>(gap_significand), -random.Int(20, 52));
  const Quad c2 = random.Scaled(-exponent_range, exponent_range);
  return FromRoots(c2, r, r * (1 + gap));
}

// (B - d) - 2 B x + (B + d) x^2 with an integer B of 21 to 53 bits and d from 1 to 3 has the roots
// 1 and (B - d) / (B + d), a relative gap of 2d / (B + d) from 2^-52 to 2^-19, and exact
// coefficients below 2^53. It is multiplied by 2^scale, x is replaced by x / 2^shift, the ends are
// swapped (roots 1 and (B + d) / (B - d)) and signs flipped at random; coefficients that leave the
// normal range are rounded.
inline Coefficients ExactNearDoubleRoot(Random& random, int scale_range, int shift_range) {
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
inline Coefficients NearDoubleRoot(Random& random) {
  if (random.Bits() % 2 == 0) return RoundedNearDoubleRoot(random, 40);
  return ExactNearDoubleRoot(random, 100, 40);
}

// The same over the whole exponent range, where the unscaled discriminant's products and splitting
// overflow or underflow; equations with a coefficient rounded to zero or infinity are drawn again.
inline Coefficients NearDoubleRootAnyScale(Random& random) {
  for (;;) {
    const Coefficients c = random.Bits() % 2 == 0 ? RoundedNearDoubleRoot(random, 1000)
                                                  : ExactNearDoubleRoot(random, 1100, 1100);
    if (AllFiniteAndNonzero(c)) return c;
  }
}

// One root of magnitude 2^100 to 2^1100 (beyond the largest double from 2^1024 on) and one of
// 2^-1100 to 2^-100 (subnormal or zero once rounded below 2^-1022), with c2 chosen so that the
// coefficients stay finite and nonzero.
inline Coefficients HugeAndTinyRoot(Random& random) {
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

inline Coefficients WholeExponentRange(Random& random) {
  return {random.AnyFinite(), random.AnyFinite(), random.AnyFinite()};
}

inline Coefficients ZeroConstantTerm(Random& random) {
  return {random.Sign() * 0.0, random.AnyFinite(), random.AnyFinite()};
}

inline Coefficients ZeroLinearTerm(Random& random) {
  return {random.AnyFinite(), random.Sign() * 0.0, random.AnyFinite()};
}

struct Category {
  const char* name;
  const char* summary;  // one line, for reports
  uint64_t seed;
  Coefficients (*generate)(Random&);
  double ulp_bound;
  // Coefficients within [2^-250, 2^250], where the unscaled algorithm never leaves the normal
  // range, so the reference test compares every equation bit for bit with it.
  bool tame;
};

// The ulp bounds the reference test asserts, to first order in u = 2^-53, each rounding
// contributing at most u relative:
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
inline constexpr Category kCategories[] = {
    {"WellConditioned", "Coefficients of magnitude 2^-30 to 2^31: roots mostly well apart, or none",
     0x5EED0001, WellConditioned, 4.0, true},
    {"NearDoubleRoot",
     "Two roots a relative 2^-52 to 2^-19 apart (or none once rounded), coefficients within "
     "2^-250 to 2^250",
     0x5EED0002, NearDoubleRoot, 2.5, true},
    {"NearDoubleRootAnyScale", "The same with coefficients anywhere in the double range",
     0x5EED0007, NearDoubleRootAnyScale, 2.5, false},
    {"HugeAndTinyRoot", "One root of magnitude 2^100 to 2^1100, the other 2^-1100 to 2^-100",
     0x5EED0003, HugeAndTinyRoot, 0.51, false},
    {"WholeExponentRange",
     "Each coefficient any finite nonzero double, every binade equally likely, one in eight "
     "subnormal",
     0x5EED0004, WholeExponentRange, 4.0, false},
    {"ZeroConstantTerm", "c0 = ±0, c1 and c2 as in WholeExponentRange", 0x5EED0005,
     ZeroConstantTerm, 0.51, false},
    {"ZeroLinearTerm", "c1 = ±0, c0 and c2 as in WholeExponentRange", 0x5EED0006, ZeroLinearTerm,
     2.5, false},
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_REFERENCE_QUADRATIC_CATEGORIES_H
