// The quadratic solver's algorithm, written once over lanes: each function solves one equation a
// lane, and is instantiated for the scalar solver, one lane of plain doubles (operations_scalar.h),
// and for the lanes of the batch solver's operations file. Include it after the operations it is
// used with.
//
// Path, the solver path that instantiates the steps, says how the discriminant's rounding errors
// are formed and which checks run:
//   kFusedMultiplyAdd               by fused multiply-subtract (exact, see product_error) or by
//                                   Veltkamp's splitting; both give the same bits;
//   check_coefficients(c0, c1, c2)  the solver's finiteness checks;
//   discriminant(a, b, c)           the corrected discriminant, with or without its checks;
//   check_root_order(x1, x2)        the order check of two distinct stored roots.
#ifndef ZVMF_QUADRATIC_ALGORITHM_H
#define ZVMF_QUADRATIC_ALGORITHM_H

#include <cstdint>

#include "quadratic/bits.h"
#include "zvmf_linear_equation.h"
#include "zvmf_load_time.h"

namespace zvmf_quadratic {
namespace {

// Every step is inlined into the solver that uses it, so that lanes stay in registers.
#define ZVMF_STEP __attribute__((always_inline)) inline

template <class V>
using BitsOf = typename LaneTypes<V>::Bits;
template <class V>
using MaskOf = typename LaneTypes<V>::Mask;

// x in every lane (T{} + x, so not for -0.0).
template <class T, class Scalar>
ZVMF_STEP T splat(Scalar x) {
  return T{} + x;
}

// |v|, from the bit pattern. An operations file may give a form of its own for its lane type.
template <class V>
ZVMF_STEP V magnitude(V v) {
  return as_doubles(as_bits(v) & kMagnitudeBits);
}

// The magnitude of `magnitude_of`, which is not negative, with the sign of `sign_of`, from the bit
// patterns. An operations file may give a form of its own for its lane type.
template <class V>
ZVMF_STEP V with_sign_of(V sign_of, V magnitude_of) {
  return as_doubles((as_bits(sign_of) & kSignBit) | as_bits(magnitude_of));
}

// Magnitudes in [2^-250, 2^250] are tame: with all three coefficients tame (c0 and c1 may also be
// zero), no product, split, sum or root of the unscaled algorithm can overflow, underflow or turn
// subnormal: products lie within 2^+-606 and the roots within 2^+-553.
constexpr double kTameLowest = 0x1p-250;
constexpr double kTameHighest = 0x1p250;

// B^2 / |c0 c2| above about 2^900: the linear term dominates so far that sqrt(B^2 - c0 c2) rounds
// to |B|, and q = B + sign(B) sqrt(B^2 - c0 c2) to 2B = -c1, within far less than an ulp.
constexpr std::int64_t kDominantLinearTermExponent = 900;

// Once rescaled (a0 in [1, 2), a2 in [0.5, 2)), a nonzero linear coefficient a1 below 2^-60 in
// magnitude is negligible: B^2 < 2^-122 vanishes in the rounding of D = B^2 - a0 a2, |a0 a2| >=
// 0.5, and B in that of q = B + sign(B) sqrt(D), sqrt(D) >= 2^-0.5 where D > 0; only its sign
// counts, as sign(B). Such a coefficient is taken as 2^-60 with its sign, which gives the same bits
// and forms no subnormal number, which is slow and which a thread that flushes subnormals would
// read as zero. Only from 2^-1072 on: below, B = -a1 / 2 may round to zero, and sign(B) is then +1
// whatever the sign of a1, so those coefficients are scaled as they are.
constexpr std::int64_t kNegligibleLinearExponent = -60;
constexpr std::int64_t kSmallestSignedLinearExponent = -1072;
constexpr double kNegligibleLinearCoefficient = 0x1p-60;

// Neither infinite nor NaN.
template <class V>
ZVMF_STEP MaskOf<V> is_finite(V v) {
  return lt(magnitude(v), splat<V>(kInfinity));
}

// x * y - p for p = x * y rounded, exactly, as long as the product neither overflows nor
// underflows (Dekker). The difference is then a double, so a fused multiply-subtract, which
// rounds x * y - p once, returns it unrounded: the same bits as the splitting.
template <class Path, class V>
ZVMF_STEP V product_error(V x, V y, V p) {
  if constexpr (Path::kFusedMultiplyAdd) {
    return fused_multiply_sub(x, y, p);
  } else {
    // Veltkamp's splitting with the load-time factor 2^27 + 1: the high and low parts have at most
    // 26 significant bits, so products of parts are exact (as long as no splitting product
    // overflows).
    const auto split_high = [](V v) {
      const V t = v * zvmf_load_time::split_factor;
      return t - (t - v);
    };
    const V x_hi = split_high(x), x_lo = x - x_hi;
    const V y_hi = split_high(y), y_lo = y - y_hi;
    return x_lo * y_lo - (((p - x_hi * y_hi) - x_hi * y_lo) - x_lo * y_hi);
  }
}

// b * b - a * c, with the rounding errors of both products added back where the difference
// cancels (Kahan's test with the factor 3).
template <class Path, class V>
ZVMF_STEP V corrected_discriminant(V a, V b, V c) {
  const V p = b * b;
  const V q = a * c;
  const V d = p - q;
  // Without cancellation the plain difference is accurate; a NaN anywhere also keeps it.
  const MaskOf<V> cancels = gt(q + p, 3.0 * magnitude(d));
  // With fused multiply-subtracts the correction costs less than a mispredicted branch, and is a
  // choice that the compiler lays out as it sees fit; with splitting, it is skipped where no lane
  // needs it.
  if (!Path::kFusedMultiplyAdd) {
    if (!any(cancels)) return d;
  }
  // p and q now lie within a factor 2 of each other, so d is exact, and adding the exact rounding
  // errors of the two products gives the discriminant to about full precision. d is a multiple of
  // the coarser ulp of p and q, and dp - dq lies within 1.5 of those ulps, so the sum is zero only
  // where the exact discriminant is, and otherwise has its sign.
  const V dp = product_error<Path>(b, b, p);
  const V dq = product_error<Path>(c, a, q);
  return select(cancels, (dp - dq) + d, d);
}

// What the solver gives for each lane.
template <class V>
struct Roots {
  MaskOf<V> distinct;  // two distinct roots: n = 2, and the order of x1 and x2 is checked
  MaskOf<V> real;      // distinct or a double root: n = 2; elsewhere n = 0
  V x1;                // where real: the smaller root
  V x2;
};

// The quotient q of the reduced solve of a0 + a1 y + a2 y^2 = 0 (a2 nonzero): with B = -a1 / 2
// and D = B^2 - a0 a2, the roots are (B +- sqrt(D)) / a2, formed as a0 / q and q / a2 with
// q = B + sign(B) sqrt(D), whose magnitude |B| + sqrt(D) involves no cancellation. For a double
// root (D = 0), q is B.
template <class V>
struct Quotient {
  MaskOf<V> distinct;  // D > 0
  MaskOf<V> real;      // D >= 0
  V sign;  // sign(B) as +-1, -0.0 counting as non-negative: the sign of q where distinct
  V q;
};

template <class Path, class V>
ZVMF_STEP Quotient<V> reduced_quotient(V a0, V a1, V a2) {
  const V zero = splat<V>(0.0), one = splat<V>(1.0);
  const V b = a1 * -0.5;
  const V d = Path::discriminant(a0, b, a2);
  const MaskOf<V> distinct = gt(d, zero);
  // b + 0.0 turns -0.0 into +0.0 (b is not NaN where d > 0).
  const V sign = with_sign_of(b + 0.0, one);
  // Where D is not positive, sqrt_of_positive gives +0, taken with b's own sign: b plus a zero of
  // its own sign is b exactly in every rounding mode. A choice between q and b would be one that a
  // compiler may rewrite into b plus a choice between a term and -0.0, which rounding down turns
  // from +0 into -0 in one instantiation and not in another.
  const V q = with_sign_of(select(distinct, sign, b), sqrt_of_positive(d)) + b;
  return {distinct, distinct | eq(d, zero), sign, q};
}

// {n1 / d1, n2 / d2} where a has the sign of `sign`, which is +-1, {n2 / d2, n1 / d1} elsewhere.
// An operations file may give a form of its own for its lane type.
template <class V>
ZVMF_STEP LanePair<V> quotients_in_sign_order(V a, V sign, V n1, V d1, V n2, V d2) {
  const MaskOf<V> in_order = eq(with_sign_of(a, splat<V>(1.0)), sign);
  const V first = n1 / d1, second = n2 / d2;
  return {select(in_order, first, second), select(in_order, second, first)};
}

// The roots a0 / q and q / a2, in ascending order; where D = 0, the double root q / a2 twice.
template <class V>
ZVMF_STEP Roots<V> roots_of_quotient(V a0, V a2, const Quotient<V>& quotient) {
  // a0 / q is the smaller root exactly when q and a2 have the same sign; where D = 0 both
  // quotients are q / a2, in either order.
  const LanePair<V> roots =
      quotients_in_sign_order(a2, quotient.sign, select(quotient.distinct, a0, quotient.q),
                              select(quotient.distinct, quotient.q, a2), quotient.q, a2);
  return {quotient.distinct, quotient.real, roots.first, roots.second};
}

template <class Path, class V>
ZVMF_STEP Roots<V> reduced_roots(V a0, V a1, V a2) {
  return roots_of_quotient(a0, a2, reduced_quotient<Path>(a0, a1, a2));
}

// floor(log2 |x|) of a finite nonzero x, as std::ilogb gives it, subnormals included.
template <class V>
ZVMF_STEP BitsOf<V> binary_exponent(V x) {
  using Bits = BitsOf<V>;
  const Bits magnitude_bits = as_bits(x) & splat<Bits>(kMagnitudeBits);
  const Bits biased = magnitude_bits >> kSignificandBits;
  const MaskOf<V> subnormal_or_zero = eq(biased, splat<Bits>(0));
  if (__builtin_expect(!any(subnormal_or_zero), 1)) return biased - kExponentBias;
  // A subnormal's significand m lies below 2^52, so 2^52 + m is a double whose difference with
  // 2^52 is m exactly, a normal double with m's exponent. Normal numbers throughout, so a thread
  // that flushes subnormals computes the same.
  const Bits two_to_52 = splat<Bits>((kSignificandBits + kExponentBias) << kSignificandBits);
  const V significand = as_doubles(magnitude_bits | two_to_52) - 0x1p52;
  const Bits subnormal =
      (as_bits(significand) >> kSignificandBits) - kExponentBias + kSubnormalExponentOffset;
  return select(subnormal_or_zero, subnormal, biased - kExponentBias);
}

// 2^n for n in [-1022, 1023]: a normal power of two, exactly.
template <class V>
ZVMF_STEP V power_of_two(BitsOf<V> n) {
  return as_doubles((n + kExponentBias) << kSignificandBits);
}

// x * 2^n rounded once, as std::ldexp rounds it, for n in [-2044, 2046]. Both factors are normal
// powers of two, so the scaling stays right where the calling thread reads subnormals as zero
// (DAZ). Beyond the normal exponents, 2^n is 2^(n - e) 2^e with e the nearer end of them: the
// first product is exact wherever the result is finite and nonzero, and only the second rounds.
// Within them it is one product: a subnormal multiplied by 1 would turn into zero in a thread that
// flushes subnormals (FTZ or DAZ). So the lanes within take a product of their own, and not the
// first product of the lanes beyond: a choice between a value and that value times 2^e is one that
// a compiler may rewrite into a product with 2^e or 1.
template <class V>
ZVMF_STEP V times_power_of_two(V x, BitsOf<V> n) {
  using Bits = BitsOf<V>;
  const MaskOf<V> below = lt(n, splat<Bits>(kLowestNormalExponent));
  const MaskOf<V> above = gt(n, splat<Bits>(kHighestNormalExponent));
  const MaskOf<V> beyond = below | above;
  if (__builtin_expect(!any(beyond), 1)) return x * power_of_two<V>(n);
  const Bits end = select(below, splat<Bits>(kLowestNormalExponent),
                          select(above, splat<Bits>(kHighestNormalExponent), Bits{}));
  return select(beyond, x * power_of_two<V>(n - end) * power_of_two<V>(end),
                x * power_of_two<V>(select(beyond, Bits{}, n)));
}

// The roots that the reduced solver computes lie within a relative 4u (u = 2^-53) of the exact
// ones, to first order: the discriminant, its square root, the sum q and the quotient each add a
// rounding. A root whose exact value rounds to a finite double lies below 2^1024 (1 - u / 2), so
// the computed one lies below 2^1024 (1 + 4u): where it overflows, it is 2^1024 or 2^1024 (1 + 2u),
// which in units of 2^1024 is at most:
constexpr double kLargestOverflowOfAFiniteRoot = 1.0 + 0x1p-52;
constexpr std::int64_t kOverflowExponent = 1024;  // 2^1024: the first magnitude beyond the doubles

// x = y 2^m: a root of the equation from the root y of the rescaled one, exactly wherever x is
// normal; y itself in the lanes of `kept`, which nothing multiplies by 2^0: that turns a subnormal
// into zero where the thread flushes subnormals. Where x overflows although the exact root rounds
// to a finite double (the error of y has carried it over the top), it is the largest double
// instead of infinity, so such a root never comes back infinite. An exact root that rounds to
// infinity may come back as the largest double too, within the error of y; any other overflow
// stays infinite.
template <class V>
ZVMF_STEP V unscale_root(V y, BitsOf<V> m, MaskOf<V> kept) {
  const V x = times_power_of_two(y, m);
  const MaskOf<V> overflowed = ~kept & eq(magnitude(x), splat<V>(kInfinity));
  if (__builtin_expect(!any(overflowed), 1)) return select(kept, y, x);
  // The rescaled coefficients keep y finite (below 2^455), so m >= 1 where x overflowed, and
  // y 2^(m - 1024) is exact there.
  const V beyond =
      magnitude(times_power_of_two(y, select(overflowed, m - kOverflowExponent, BitsOf<V>{})));
  return select(kept, y,
                select(overflowed & le(beyond, splat<V>(kLargestOverflowOfAFiniteRoot)),
                       with_sign_of(y, splat<V>(kLargestDouble)), x));
}

// Where all three coefficients are tame, c2 nonzero. Read from the bit patterns of the magnitudes
// as integers, which order like the magnitudes (NaN above infinity), with integer arithmetic
// alone: a lane is tame where no sign bit below is set. This holds whether or not the calling
// thread reads subnormals as zero: a subnormal coefficient is never tame, and the paths beyond the
// tame range, which scale by powers of two exactly, give for it the bits of the unscaled
// arithmetic.
template <class V>
ZVMF_STEP MaskOf<V> are_tame(V c0, V c1, V c2) {
  using Bits = BitsOf<V>;
  const Bits magnitude_bits = splat<Bits>(kMagnitudeBits);
  const Bits lowest = splat<Bits>(bits_of(kTameLowest)),
             highest = splat<Bits>(bits_of(kTameHighest));
  const Bits m0 = as_bits(c0) & magnitude_bits, m1 = as_bits(c1) & magnitude_bits;
  const Bits m2 = as_bits(c2) & magnitude_bits;
  // Sign bits: m - lowest < 0 below the range, highest - m < 0 above it; -m < 0 where m is not
  // zero, which c0 and c1 may be.
  const Bits outside = (((m0 - lowest) & -m0) | (highest - m0)) |
                       (((m1 - lowest) & -m1) | (highest - m1)) | (m2 - lowest) | (highest - m2);
  return ge(outside, Bits{});
}

// The quotient of the lanes of `dominant`, whose linear term dominates: q = -c1, with two distinct
// roots c0 / q and q / c2 of the coefficients as they are; `other` in the other lanes.
template <class V>
ZVMF_STEP Quotient<V> with_dominant_linear_term(V c1, MaskOf<V> dominant,
                                                const Quotient<V>& other) {
  const V q = -c1;
  return {other.distinct | dominant, other.real | dominant,
          select(dominant, with_sign_of(q, splat<V>(1.0)), other.sign),
          select(dominant, q, other.q)};
}

// The roots of finite equations with nonzero c2, tame or not, lane by lane: tame ones and c2 x^2 =
// 0 as they are; those whose linear term dominates as quotients of the coefficients; the rest
// scaled by powers of two into range, solved, and their roots scaled back. Scaling by powers of two
// is exact. The lanes of `elsewhere` are answered by other means and get meaningless roots.
template <class Path, class V>
ZVMF_STEP Roots<V> roots_beyond_tame(V c0, V c1, V c2, MaskOf<V> tame, MaskOf<V> elsewhere) {
  using Bits = BitsOf<V>;
  using Mask = MaskOf<V>;
  const V zero = splat<V>(0.0), one = splat<V>(1.0);
  const Mask c0_is_zero = eq(c0, zero), c1_is_zero = eq(c1, zero);
  const Bits e0 = select(c0_is_zero, Bits{}, binary_exponent(c0));
  const Bits e1 = binary_exponent(c1);
  const Bits e2 = binary_exponent(c2);
  const Mask as_they_are = tame | elsewhere;
  // The linear term dominates: q = -c1, and the roots c0 / q and q / c2 are quotients of the
  // coefficients, rounded once. This is what the unscaled algorithm gives where it stays in range.
  const Mask dominant =
      ~as_they_are & ~c1_is_zero &
      (c0_is_zero | gt(2 * (e1 - 1) - e0 - e2, splat<Bits>(kDominantLinearTermExponent)));
  // One equation (and a block whose every lane is such) takes no rescaling: a branch where the
  // scalar solver's dominant equations save the most.
  if (all(dominant)) {
    return roots_of_quotient(c0, c2, with_dominant_linear_term(c1, dominant, Quotient<V>{}));
  }
  // Substitute x = 2^m y and multiply through by 2^k so that a0 lies in [1, 2) and a2 in [0.5, 2);
  // a1 then lies below 2^452, and where it turns tiny it is negligible against a0 a2. c2 x^2 = 0
  // needs no scaling: its double root +-0 meets no overflow.
  const Mask only_quadratic_term = c0_is_zero & c1_is_zero;
  const Mask rescaled = ~(as_they_are | dominant | only_quadratic_term);
  const Bits m = select(rescaled, (e0 - e2) >> 1, Bits{});  // floor((e0 - e2) / 2)
  const Bits k = select(rescaled, -e0, Bits{});
  const Bits scaled_e1 = e1 + k + m;
  const Mask negligible_linear = rescaled & ~c1_is_zero &
                                 lt(scaled_e1, splat<Bits>(kNegligibleLinearExponent)) &
                                 ge(scaled_e1, splat<Bits>(kSmallestSignedLinearExponent));
  // The dominant lanes and those of `elsewhere` solve -1 + y^2 = 0 instead, a harmless stand-in.
  const Mask stand_in = dominant | elsewhere;
  const V a0 = select(stand_in, splat<V>(-1.0), times_power_of_two(c0, k));
  const V a1 =
      select(stand_in, zero,
             select(negligible_linear, with_sign_of(c1, splat<V>(kNegligibleLinearCoefficient)),
                    times_power_of_two(c1, k + m)));
  // c2 x^2 = 0 has the double root -0.5 c1 / c2 = +-0, whose sign c2's sign alone decides: c2 is
  // taken as +-1, not multiplied by 2^0, which turns a subnormal c2 into zero where the thread
  // flushes subnormal results.
  const V a2 =
      select(stand_in, one,
             select(only_quadratic_term, with_sign_of(c2, one), times_power_of_two(c2, k + 2 * m)));
  // The dominant lanes take their quotient, and their roots, from the coefficients as they are.
  const Quotient<V> quotient =
      with_dominant_linear_term(c1, dominant, reduced_quotient<Path>(a0, a1, a2));
  // Without a real root in any lane, no root is stored: the divisions and the unscaling are
  // skipped.
  if (!any(quotient.real)) return {quotient.distinct, quotient.real, zero, zero};
  Roots<V> roots = roots_of_quotient(select(dominant, c0, a0), select(dominant, c2, a2), quotient);
  roots.x1 = unscale_root(roots.x1, m, dominant);
  roots.x2 = unscale_root(roots.x2, m, dominant);
  return roots;
}

// Stores one equation's roots as the solver's contract says: n always, the roots
// only where real, then the order check of distinct roots, read back from the out-parameters.
template <class Path>
ZVMF_STEP void store_roots(const Roots<double>& roots, int& n, double& x1, double& x2) {
  if (!all(roots.real)) {
    n = 0;
    return;
  }
  n = 2;
  x1 = roots.x1;
  x2 = roots.x2;
  if (all(roots.distinct)) Path::check_root_order(x1, x2);
}

// One equation beyond the tame range: the linear case, non-finite coefficients and the rescaling.
// Out of line, so that the tame case needs no stack frame.
template <class Path>
__attribute__((noinline, flatten)) void solve_beyond_tame(double c0, double c1, double c2, int& n,
                                                          double& x1, double& x2) {
  if (c2 == 0.0) {  // +0 and -0; a NaN c2 goes on
    ZvMfLinearEquation::solve(c0, c1, n, x1);
    return;
  }
  if (!all(is_finite(c0) & is_finite(c1) & is_finite(c2))) {
    // Non-finite coefficients flow through the arithmetic unscaled.
    store_roots<Path>(reduced_roots<Path>(c0, c1, c2), n, x1, x2);
    return;
  }
  const Truth none = {false};
  store_roots<Path>(roots_beyond_tame<Path>(c0, c1, c2, none, none), n, x1, x2);
}

// The scalar solver: c0 + c1 x + c2 x^2 = 0 with the checks of Path.
template <class Path>
__attribute__((always_inline)) inline void solve_one(double c0, double c1, double c2, int& n,
                                                     double& x1, double& x2) {
  Path::check_coefficients(c0, c1, c2);
  if (__builtin_expect(all(are_tame(c0, c1, c2)), 1)) {
    store_roots<Path>(reduced_roots<Path>(c0, c1, c2), n, x1, x2);
  } else {
    solve_beyond_tame<Path>(c0, c1, c2, n, x1, x2);
  }
}

}  // namespace
}  // namespace zvmf_quadratic

#undef ZVMF_STEP

#endif  // ZVMF_QUADRATIC_ALGORITHM_H
