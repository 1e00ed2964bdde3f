// Reference solvers for c0 + c1 x = 0 and c0 + c1 x + c2 x^2 = 0 in quad precision (Quad,
// binary128: 113-bit significand, exponents to +-16383), and a measure of the distance of a
// computed double from a reference root in units in the last place.
//
// Why quad is exact enough. The coefficients are doubles (53-bit significands, exponents from
// -1074 to 1023):
//   - B = -c1 / 2 is exact, and so are B * B and c0 * c2: a product of two doubles has at most
//     106 significant bits, and its exponent (-2148 to 2048) lies far inside the quad range.
//   - D = B * B - c0 * c2 is the difference of two exact values rounded once, so its sign is the
//     sign of the exact discriminant, it is zero only for an exact double root, and its relative
//     error is at most 2^-113.
//   - The roots come from q = B + sign(B) sqrt(D), a sum of two terms of the same sign, as c0 / q
//     and q / c2. No step cancels, so each root carries a relative error of a few units of 2^-113
//     however close the two roots are; the quad roots never overflow or underflow.
//   - Converting a quad value to double rounds it correctly to nearest, subnormals and overflow to
//     +-inf included. The rounded reference root can therefore differ from the correctly rounded
//     exact root only when the exact root lies within about 2^-110 (relative) of the midpoint
//     between two doubles.
// The count is that of the exact equation with the given double coefficients: -1 (every x), 0, 1
// or 2, with the same meaning as the library's solvers.
#ifndef ZVMF_TESTS_REFERENCE_QUAD_REFERENCE_H
#define ZVMF_TESTS_REFERENCE_QUAD_REFERENCE_H

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "reference/quad.h"

namespace zvmf_test {

// The smallest positive normal double and the largest finite one, in quad.
constexpr Quad kQuadDoubleMinNormal = static_cast<Quad>(DBL_MIN);
constexpr Quad kQuadDoubleMax = static_cast<Quad>(DBL_MAX);

// A root of the reference: the quad value, accurate to a few units of 2^-113, and that value
// rounded to the nearest double.
struct ReferenceRoot {
  Quad value = 0;
  double rounded = 0.0;
};

// sqrt of a positive v, taken by sqrtq on v scaled by an even power of two into [1, 4). libquadmath
// starts sqrtq from a long double estimate; tools that emulate the x87 unit in double precision
// (valgrind) would overflow or flush that estimate for arguments beyond the double range.
inline Quad SqrtPositive(Quad v) {
  const int exponent = ilogbq(v);
  const int half_exponent = exponent >= 0 ? exponent / 2 : -((1 - exponent) / 2);  // floor
  return scalbnq(sqrtq(scalbnq(v, -2 * half_exponent)), half_exponent);
}

inline ReferenceRoot MakeReferenceRoot(Quad value) { return {value, static_cast<double>(value)}; }

struct LinearReference {
  int count = 0;  // -1: every x; 0: none; 1: root holds the root
  ReferenceRoot root;
};

// c0 + c1 x = 0 for finite c0 and c1. The root -(c0 / c1) keeps the sign IEEE division gives a zero
// quotient, negated afterwards: c0 = +0 with a positive c1 gives -0.
inline LinearReference SolveLinearReference(double c0, double c1) {
  LinearReference result;
  if (c1 == 0.0) {
    result.count = c0 == 0.0 ? -1 : 0;
    return result;
  }
  result.count = 1;
  result.root = MakeReferenceRoot(-(static_cast<Quad>(c0) / static_cast<Quad>(c1)));
  return result;
}

struct QuadraticReference {
  int count = 0;          // as LinearReference when c2 = 0; otherwise 0 or 2
  bool distinct = false;  // count 2 with two different exact roots (discriminant > 0)
  Quad half_linear = 0;   // B = -c1 / 2, exact; meaningful when c2 != 0
  Quad discriminant = 0;  // B^2 - c0 c2 with its exact sign; meaningful when c2 != 0
  ReferenceRoot x1;       // the smaller root
  ReferenceRoot x2;       // the larger root; equal to x1 for a double root
};

// c0 + c1 x + c2 x^2 = 0 for finite coefficients. c2 = 0 leaves the linear equation, whose root is
// returned in x1. A zero root takes the sign IEEE arithmetic gives it in the formulas above: c0 / q
// for a zero c0, and B / c2 for the double root of c2 x^2 = 0 with B = c1 * -0.5.
inline QuadraticReference SolveQuadraticReference(double c0, double c1, double c2) {
  QuadraticReference result;
  if (c2 == 0.0) {
    const LinearReference linear = SolveLinearReference(c0, c1);
    result.count = linear.count;
    result.x1 = linear.root;
    return result;
  }
  const Quad a0 = static_cast<Quad>(c0);
  const Quad a2 = static_cast<Quad>(c2);
  const Quad b = static_cast<Quad>(c1) * static_cast<Quad>(-0.5);
  const Quad d = b * b - a0 * a2;
  result.half_linear = b;
  result.discriminant = d;
  if (d < 0) return result;
  result.count = 2;
  if (d == 0) {
    result.x1 = MakeReferenceRoot(b / a2);
    result.x2 = result.x1;
    return result;
  }
  result.distinct = true;
  const bool b_non_negative = b >= 0;  // -0 included
  const Quad sqrt_d = SqrtPositive(d);
  const Quad q = b_non_negative ? b + sqrt_d : b - sqrt_d;
  // q / a2 - a0 / q = (q^2 - a0 a2) / (q a2) = 2 (D + |B| sqrt(D)) / (q a2): the root a0 / q is the
  // smaller exactly when q and a2 have the same sign.
  ReferenceRoot by_q = MakeReferenceRoot(a0 / q);
  ReferenceRoot by_a2 = MakeReferenceRoot(q / a2);
  if (b_non_negative != (c2 > 0.0)) std::swap(by_q, by_a2);
  result.x1 = by_q;
  result.x2 = by_a2;
  return result;
}

// The unit in the last place of doubles near the exact value v: 2^(floor(log2 |v|) - 52) for v in
// the normal range, 2^-1074 for subnormal and zero v, and the ulp of the largest binade, 2^971,
// beyond the largest double.
inline Quad DoubleUlpAt(Quad v) {
  const Quad magnitude = fabsq(v);
  if (magnitude < kQuadDoubleMinNormal) return scalbnq(1, -1074);
  if (magnitude > kQuadDoubleMax) return scalbnq(1, 971);
  return scalbnq(1, ilogbq(magnitude) - 52);
}

// Error of a computed double against a reference root, in units of DoubleUlpAt(root value). A
// correctly rounded result scores at most 0.5 (plus about 2^-57 for the reference's own error).
// Infinities: a computed +-inf scores 0 when the exact root rounds to the same infinity (it lies
// beyond DBL_MAX by half an ulp, 2^970, or more), and +inf otherwise, also for a root between
// DBL_MAX and that threshold; a finite result for a root beyond the largest double is measured
// from the root in units of 2^971. A NaN scores +inf. The sign of a zero is not measured.
inline double UlpError(double computed, const ReferenceRoot& root) {
  const double unbounded = std::numeric_limits<double>::infinity();
  if (std::isnan(computed)) return unbounded;
  if (std::isinf(computed)) return computed == root.rounded ? 0.0 : unbounded;
  return static_cast<double>(fabsq(static_cast<Quad>(computed) - root.value) /
                             DoubleUlpAt(root.value));
}

// The quadratic solver's roots may overflow by their own error: where the exact root rounds to
// +-inf but lies below 2^1024 (1 + 2^-50) in magnitude, the solver may return +-DBL_MAX for it
// instead, which UlpError measures as several ulps. Whether `computed` is that stand-in.
inline bool IsLargestDoubleForRootJustBeyond(double computed, const ReferenceRoot& root) {
  const Quad just_beyond = scalbnq(1 + scalbnq(1, -50), 1024);
  return std::fabs(computed) == DBL_MAX && std::isinf(root.rounded) &&
         (computed > 0) == (root.value > 0) && fabsq(root.value) < just_beyond;
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_REFERENCE_QUAD_REFERENCE_H
