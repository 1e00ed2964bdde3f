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
#include <type_traits>
#include <utility>

#include "quadratic/bits.h"
#include "quadratic/operations.h"
#include "zvmf_load_time.h"

namespace zvmf_quadratic {
namespace {

// Every step is inlined into the solver that uses it, so that lanes stay in registers.
#define ZVMF_STEP __attribute__((always_inline)) inline

template <class V>
using BitsOf = typename LaneTypes<V>::Bits;
template <class V>
using MaskOf = typename LaneTypes<V>::Mask;

// Whether the operations that every lane type needs are declared for V: checked by each
// compilation that instantiates the algorithm for V. Defined here, after the operations, whose
// names it looks up.
template <class V, class = void>
struct ProvidesOperations : std::false_type {};

template <class V>
struct ProvidesOperations<
    V, std::void_t<typename LaneTypes<V>::Bits, typename LaneTypes<V>::Mask,
                   decltype(any(std::declval<typename LaneTypes<V>::Mask>())),
                   decltype(all(std::declval<typename LaneTypes<V>::Mask>())),
                   decltype(lt(std::declval<V>(), std::declval<V>())),
                   decltype(le(std::declval<V>(), std::declval<V>())),
                   decltype(gt(std::declval<V>(), std::declval<V>())),
                   decltype(ge(std::declval<V>(), std::declval<V>())),
                   decltype(eq(std::declval<V>(), std::declval<V>())),
                   decltype(lt(std::declval<typename LaneTypes<V>::Bits>(),
                               std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(gt(std::declval<typename LaneTypes<V>::Bits>(),
                               std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(ge(std::declval<typename LaneTypes<V>::Bits>(),
                               std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(eq(std::declval<typename LaneTypes<V>::Bits>(),
                               std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(select(std::declval<typename LaneTypes<V>::Mask>(), std::declval<V>(),
                                   std::declval<V>())),
                   decltype(select(std::declval<typename LaneTypes<V>::Mask>(),
                                   std::declval<typename LaneTypes<V>::Bits>(),
                                   std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(as_bits(std::declval<V>())),
                   decltype(as_doubles(std::declval<typename LaneTypes<V>::Bits>())),
                   decltype(shift_right_logical(std::declval<typename LaneTypes<V>::Bits>(), 1)),
                   decltype(sqrt_of_positive(std::declval<V>())),
                   decltype(fused_multiply_sub(std::declval<V>(), std::declval<V>(),
                                               std::declval<V>()))>> : std::true_type {};

// And those of the batch solver's lanes.
template <class V, class = void>
struct ProvidesBatchOperations : std::false_type {};

template <class V>
struct ProvidesBatchOperations<
    V,
    std::void_t<
        decltype(store(std::declval<double*>(), std::declval<V>())),
        decltype(store_where(std::declval<double*>(), std::declval<typename LaneTypes<V>::Mask>(),
                             std::declval<V>())),
        decltype(store_counts(std::declval<int*>(), std::declval<typename LaneTypes<V>::Mask>())),
        decltype(lane_set(std::declval<typename LaneTypes<V>::Mask>()))>> : ProvidesOperations<V> {
};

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
// And c0 / q lies below half the smallest subnormal where e0 - e1 lies below this.
constexpr std::int64_t kVanishingQuotientExponent = -1075;

// Once rescaled (a0 in [1, 2), a2 in [0.5, 2)), a nonzero linear coefficient a1 below 2^-60 in
// magnitude is negligible: B^2 < 2^-122 vanishes in the rounding of D = B^2 - a0 a2, |a0 a2| >=
// 0.5, in every rounding mode wherever D > 0, and B in that of q = B + sign(B) sqrt(D), sqrt(D) >=
// 2^-0.5; only its sign counts, as sign(B), and whether it is zero. Such a coefficient is taken as
// 2^-60 with its sign, which gives the same bits. Only from 2^-1072 on: below, B = -a1 / 2 may
// round to zero, and sign(B) is then +1 whatever the sign of a1.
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
  V sign;  // where distinct, a value with the sign of q: B + 0, -0.0 counting as non-negative
  V q;
};

template <class Path, class V>
ZVMF_STEP Quotient<V> reduced_quotient(V a0, V a1, V a2) {
  const V b = a1 * -0.5;
  const V d = Path::discriminant(a0, b, a2);
  const MaskOf<V> distinct = gt(d, splat<V>(0.0));
  // b + 0.0 turns -0.0 into +0.0 (b is not NaN where d > 0).
  const V sign = b + 0.0;
  // Where D is not positive, sqrt_of_positive gives +0, taken with b's own sign: b plus a zero of
  // its own sign is b exactly in every rounding mode. A choice between q and b would be one that a
  // compiler may rewrite into b plus a choice between a term and -0.0, which rounding down turns
  // from +0 into -0 in one instantiation and not in another.
  const V q = with_sign_of(select(distinct, sign, b), sqrt_of_positive(d)) + b;
  return {distinct, ge(d, splat<V>(0.0)), sign, q};
}

// if_differ where a and b differ in sign bit, if_same elsewhere. An operations file may give a
// form of its own for its lane type.
template <class V>
ZVMF_STEP V select_where_signs_differ(V a, V b, V if_differ, V if_same) {
  return select(lt(as_bits(a) ^ as_bits(b), BitsOf<V>{}), if_differ, if_same);
}

// {n1 / d1, n2 / d2} where a has the sign bit of `sign`, {n2 / d2, n1 / d1} elsewhere. An
// operations file may give a form of its own for its lane type.
template <class V>
ZVMF_STEP LanePair<V> quotients_in_sign_order(V a, V sign, V n1, V d1, V n2, V d2) {
  const V first = n1 / d1, second = n2 / d2;
  return {select_where_signs_differ(a, sign, second, first),
          select_where_signs_differ(a, sign, first, second)};
}

// The roots a0 / q and q / a2, in ascending order; where D = 0, the double root q / a2 twice.
template <class V>
ZVMF_STEP Roots<V> roots_of_quotient(V a0, V a2, const Quotient<V>& quotient) {
  // a0 / q is the smaller root exactly when q and a2 have the same sign; where D = 0 both
  // quotients are q / a2, in either order (a0 / q would be 0 / 0 for c0 = c1 = 0).
  const LanePair<V> roots =
      quotients_in_sign_order(a2, quotient.sign, select(quotient.distinct, a0, quotient.q),
                              select(quotient.distinct, quotient.q, a2), quotient.q, a2);
  return {quotient.distinct, quotient.real, roots.first, roots.second};
}

template <class Path, class V>
ZVMF_STEP Roots<V> reduced_roots(V a0, V a1, V a2) {
  return roots_of_quotient(a0, a2, reduced_quotient<Path>(a0, a1, a2));
}

// A finite double x as rescaling takes it apart: floor(log2 |x|), as std::ilogb gives it for
// nonzero x, subnormals included, and x's sign and the fraction bits of its significand normalised
// into [1, 2). Integer operations alone, and one subtraction of normal doubles, so a thread that
// flushes subnormals takes a subnormal x apart as it is. Meaningless for zero.
template <class V>
struct Parts {
  BitsOf<V> exponent;
  BitsOf<V> sign_and_fraction;
};

template <class V>
ZVMF_STEP Parts<V> parts_of(V x) {
  using Bits = BitsOf<V>;
  const Bits bits = as_bits(x);
  const Bits magnitude_bits = bits & kMagnitudeBits;
  const MaskOf<V> subnormal = lt(magnitude_bits, splat<Bits>(std::int64_t{1} << kSignificandBits));
  // Without a subnormal (or zero) in any lane, the fields as they are: a branch, which keeps the
  // normalising below off the chain of the blocks that need none, and costs less than it even
  // where subnormal coefficients are common.
  if (__builtin_expect(!any(subnormal), 1)) {
    return {shift_right_logical(magnitude_bits, kSignificandBits) - kExponentBias,
            bits & (kSignBit | kFractionBits)};
  }
  // A subnormal's significand m lies below 2^52, so 2^52 + m is a double whose difference with
  // 2^52 is m exactly: a normal double, whose exponent is that of x plus 1074.
  const Bits two_to_52 = splat<Bits>((kSignificandBits + kExponentBias) << kSignificandBits);
  const Bits normalised =
      select(subnormal, as_bits(as_doubles(magnitude_bits | two_to_52) - 0x1p52), magnitude_bits);
  const Bits bias = select(subnormal, splat<Bits>(kExponentBias - kSubnormalExponentOffset),
                           splat<Bits>(kExponentBias));
  return {shift_right_logical(normalised, kSignificandBits) - bias,
          (bits & kSignBit) | (normalised & kFractionBits)};
}

// The normal double with the parts' sign and significand and the binary exponent e, for e in
// [-1022, 1023]; meaningless bits elsewhere (the exponent field is masked, so that no shift
// overflows).
template <class V>
ZVMF_STEP V with_exponent(const Parts<V>& parts, BitsOf<V> e) {
  return as_doubles(parts.sign_and_fraction |
                    (((e + kExponentBias) & kExponentField) << kSignificandBits));
}

// 2^n for n in [-1022, 1023]: a normal power of two, exactly.
template <class V>
ZVMF_STEP V power_of_two(BitsOf<V> n) {
  return as_doubles((n + kExponentBias) << kSignificandBits);
}

// y * 2^n rounded once, as std::ldexp rounds it, for a normal y within 2^+-1022 and n in [-2044,
// 2046]. Both factors are normal powers of two, so the scaling stays right where the calling thread
// reads subnormals as zero (DAZ). Beyond the normal exponents, 2^n is 2^(n - e) 2^e with e the
// nearer end of them, y 2^(n - e) first: that product is normal and exact wherever the result is
// finite and nonzero, and only the second rounds. Within them it is one product: a subnormal
// multiplied by 1 would turn into zero in a thread that flushes subnormals (FTZ or DAZ). So the
// lanes within take a product of their own, and not the first product of the lanes beyond: a
// choice between a value and that value times 2^e is one that a compiler may rewrite into a product
// with 2^e or 1.
template <class V>
ZVMF_STEP V times_power_of_two(V y, BitsOf<V> n) {
  using Bits = BitsOf<V>;
  const MaskOf<V> below = lt(n, splat<Bits>(kLowestNormalExponent));
  const MaskOf<V> above = gt(n, splat<Bits>(kHighestNormalExponent));
  const MaskOf<V> beyond = below | above;
  if (__builtin_expect(!any(beyond), 1)) return y * power_of_two<V>(n);
  const Bits end = select(below, splat<Bits>(kLowestNormalExponent),
                          select(above, splat<Bits>(kHighestNormalExponent), Bits{}));
  return select(beyond, y * power_of_two<V>(n - end) * power_of_two<V>(end),
                y * power_of_two<V>(select(beyond, Bits{}, n)));
}

// Where a coefficient is not tame, or c2 is zero: the lanes beyond the tame range, all three
// coefficients tame elsewhere. Read from the bit patterns of the magnitudes as integers, which
// order like the magnitudes (NaN above infinity), with integer arithmetic alone: a lane is beyond
// where a sign bit below is set. This holds whether or not the calling
// thread reads subnormals as zero: a subnormal coefficient is never tame, and the path beyond the
// tame range, which scales by powers of two exactly, gives for it the bits of the unscaled
// arithmetic.
template <class V>
ZVMF_STEP MaskOf<V> beyond_tame(V c0, V c1, V c2) {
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
  return lt(outside, Bits{});
}

// The equations that the solvers hand on rather than solve here: c2 = 0 (+0 and -0; the linear
// solver answers), and a coefficient infinite or NaN (they flow through the unscaled arithmetic).
template <class V>
ZVMF_STEP MaskOf<V> answered_elsewhere(V c0, V c1, V c2) {
  return eq(c2, splat<V>(0.0)) | ~(is_finite(c0) & is_finite(c1) & is_finite(c2));
}

// The lanes that the steps beyond the tame range treat apart: those answered elsewhere, which
// solve a stand-in, and those whose c0 or c1 is zero, compared as doubles, so that where the
// thread reads subnormals as zero (DAZ), a subnormal coefficient is zero too.
template <class V>
struct SpecialLanes {
  MaskOf<V> elsewhere;
  MaskOf<V> c0_is_zero;
  MaskOf<V> c1_is_zero;
};

template <class V>
ZVMF_STEP SpecialLanes<V> special_lanes(V c0, V c1, V c2) {
  return {answered_elsewhere(c0, c1, c2), eq(c0, splat<V>(0.0)), eq(c1, splat<V>(0.0))};
}

template <class V>
ZVMF_STEP bool any(const SpecialLanes<V>& special) {
  return any(special.elsewhere | special.c0_is_zero | special.c1_is_zero);
}

// x in [-2^51, 2^51] rounded to an integer in the current rounding mode: x plus 2^52 with x's
// sign rounds to one, and taking 2^52 away again is exact.
template <class V>
ZVMF_STEP V rounded_to_integer(V x) {
  const V offset = with_sign_of(x, splat<V>(0x1p52));
  return (x + offset) - offset;
}

// What the steps beyond the tame range need to know of the calling thread's floating-point modes.
struct ThreadModes {
  // Whether subnormal results are flushed or subnormal operands read as zero: x86's FTZ or DAZ, or
  // Arm's FZ.
  bool flushes_subnormals;
  // Whether a result below half the smallest subnormal in magnitude rounds to zero, as it does
  // rounding to nearest or toward zero, and not to the smallest subnormal.
  bool rounds_tiny_to_zero;
};

// The calling thread's modes: read from MXCSR on x86-64 and from FPCR on Arm; elsewhere found by
// arithmetic on normal doubles (volatile, so that nothing is folded at compile time): half of the
// smallest normal double, which is subnormal, doubled comes back only where nothing is flushed,
// and 1/4 is rounded to an integer as rounded_to_integer does, in each direction.
inline ThreadModes thread_modes() {
#if defined(__x86_64__)
  constexpr unsigned kFlushToZero = 1u << 15, kDenormalsAreZero = 1u << 6;
  constexpr unsigned kRoundingShift = 13, kTowardZero = 3;
  const unsigned control = __builtin_ia32_stmxcsr();
  const unsigned rounding = (control >> kRoundingShift) & 3u;
  return {(control & (kFlushToZero | kDenormalsAreZero)) != 0,
          rounding == 0 || rounding == kTowardZero};
#elif defined(__aarch64__)
  constexpr std::uint64_t kFlushToZero = std::uint64_t{1} << 24;
  constexpr unsigned kRoundingShift = 22, kTowardZero = 3;
  std::uint64_t control;
  __asm__ volatile("mrs %0, fpcr" : "=r"(control));
  const unsigned rounding = static_cast<unsigned>(control >> kRoundingShift) & 3u;
  return {(control & kFlushToZero) != 0, rounding == 0 || rounding == kTowardZero};
#else
  volatile double smallest_normal = 0x1p-1022, quarter = 0.25;
  volatile double half = smallest_normal * 0.5;
  const double up = (quarter + 0x1p52) - 0x1p52, down = (-quarter - 0x1p52) + 0x1p52;
  return {half * 2.0 != 0x1p-1022, up == 0.0 && down == 0.0};
#endif
}

// The thread's modes as masks: set in every lane where the mode holds.
template <class V>
struct ModeMasks {
  MaskOf<V> flushing;
  MaskOf<V> rounding_tiny_to_zero;
};

template <class V>
ZVMF_STEP ModeMasks<V> mode_masks(ThreadModes modes) {
  using Bits = BitsOf<V>;
  const auto lanes_where = [](bool holds) {
    return eq(splat<Bits>(holds ? 1 : 0), splat<Bits>(1));
  };
  return {lanes_where(modes.flushes_subnormals), lanes_where(modes.rounds_tiny_to_zero)};
}

// Where B = -a1 / 2 rounds to zero, in the lanes of `negligible`, whose nonzero a1 has the parts
// p1 and the exponent e below 2^-60: from 2^-1072 on, B is nonzero. Below, a1 itself would be
// subnormal: a1 and B are rounded to integer multiples of 2^-1074 as the thread rounds them, every
// y of magnitude below 1/2 rounding as 2^-2 does; where the thread flushes subnormals, B is zero.
// `modes(needed)` gives the thread's mode masks, asked only where `needed` is set.
template <class V, class Modes>
ZVMF_STEP MaskOf<V> linear_term_rounds_to_zero(const Parts<V>& p1, BitsOf<V> e,
                                               MaskOf<V> negligible, Modes modes) {
  using Bits = BitsOf<V>;
  const MaskOf<V> subnormal = negligible & lt(e, splat<Bits>(kSmallestSignedLinearExponent));
  if (__builtin_expect(!any(subnormal), 1)) return subnormal;
  const Bits units_exponent = select(lt(e, splat<Bits>(kSubnormalExponentOffset - 2)),
                                     splat<Bits>(-2), e - kSubnormalExponentOffset);
  const V a1_units =
      rounded_to_integer(with_exponent(p1, select(subnormal, units_exponent, Bits{})));
  return subnormal &
         (eq(rounded_to_integer(a1_units * -0.5), splat<V>(0.0)) | modes(subnormal).flushing);
}

// The equation to solve in place of c0 + c1 x + c2 x^2 = 0 (x = 2^m y), and how to read its roots.
template <class V>
struct Rescaled {
  V a0, a1, a2;
  BitsOf<V> m;         // the roots are y 2^m
  MaskOf<V> dominant;  // q = -c1, and the roots c0 / q and q / c2 of the coefficients as they are
  V dominant_c0;       // c0 of those roots: c0, or +-0 where c0 / q rounds to +-0
};

// Substitutes x = 2^m y and multiplies through by 2^k, so that a0 lies in [1, 2) and a2 in
// [0.5, 2): both are built from the coefficients' bits, exactly, and so is a1, which then lies
// below 2^452 and, where it turns tiny, is negligible against a0 a2. Scaling by powers of two is
// exact, so a tame equation rescaled gives the bits that it gives as it is. Where the linear term
// dominates (and the equation is not tame) the roots are quotients of the coefficients instead; c2
// x^2 = 0 needs no scaling, its double root +-0 meeting no overflow. Those lanes, and those
// answered by other means, solve a harmless stand-in. `beyond` holds the lanes beyond the tame
// range (beyond_tame), `special` the lanes treated apart (special_lanes, or none where the caller
// knows that no lane is such); `modes(needed)` gives the thread's mode masks, asked only where
// `needed` is set.
template <class V, class Modes>
ZVMF_STEP Rescaled<V> rescale(V c0, V c1, V c2, MaskOf<V> beyond, const SpecialLanes<V>& special,
                              Modes modes) {
  using Bits = BitsOf<V>;
  using Mask = MaskOf<V>;
  const V zero = splat<V>(0.0), one = splat<V>(1.0);
  const Mask elsewhere = special.elsewhere, c0_is_zero = special.c0_is_zero,
             c1_is_zero = special.c1_is_zero;
  const Parts<V> p0 = parts_of(c0), p1 = parts_of(c1), p2 = parts_of(c2);
  // Where c0 is zero (only tame lanes and c2 x^2 = 0 get so far), k = m = 0: the coefficients as
  // they are.
  const Bits e0 = select(c0_is_zero, Bits{}, p0.exponent), e1 = p1.exponent, e2 = p2.exponent;
  // The linear term dominates: q = -c1, and the roots c0 / q and q / c2 are quotients of the
  // coefficients, rounded once. This is what the unscaled algorithm gives where it stays in range
  // and rounds to nearest; tame equations keep the unscaled arithmetic in every rounding mode.
  const Mask dominant =
      beyond & ~(elsewhere | c1_is_zero) &
      (c0_is_zero | gt(2 * (e1 - 1) - e0 - e2, splat<Bits>(kDominantLinearTermExponent)));
  // There |c0 / q| < 2^(e0 - e1 + 1), which from e0 - e1 < -1075 on lies below half the smallest
  // subnormal, and rounds to +-0 where the thread rounds to nearest or toward zero: formed as +-0 /
  // q, the same bits with no tiny quotient, which is slow on many processors.
  const Mask vanishing = dominant & lt(e0 - e1, splat<Bits>(kVanishingQuotientExponent));
  const V dominant_c0 =
      select(vanishing & modes(vanishing).rounding_tiny_to_zero, with_sign_of(c0, zero), c0);
  const Mask only_quadratic_term = c0_is_zero & c1_is_zero;
  const Mask stand_in = dominant | elsewhere;
  const Mask rescaled = ~(stand_in | c0_is_zero);
  // floor((e0 - e2) / 2), from a shift of a sum made positive; k = -e0.
  const Bits m = select(rescaled, shift_right_logical(e0 - e2 + 4096, 1) - 2048, Bits{});
  // a1's exponent, e1 + k + m. A negligible a1 counts only through the sign of B = -a1 / 2, and
  // whether B is zero: it is taken as +-2^-60, or +-0 where B would round to zero, so that no
  // subnormal number forms, which is slow and which a thread that flushes subnormals would read as
  // zero.
  const Bits scaled_e1 = e1 - e0 + m;
  const Mask negligible = rescaled & lt(scaled_e1, splat<Bits>(kNegligibleLinearExponent));
  const V negligible_a1 = with_sign_of(
      c1, select(linear_term_rounds_to_zero(p1, scaled_e1, negligible & ~c1_is_zero, modes), zero,
                 splat<V>(kNegligibleLinearCoefficient)));
  const V a1 = select(c1_is_zero, with_sign_of(c1, zero),
                      select(negligible, negligible_a1, with_exponent(p1, scaled_e1)));
  // c2 x^2 = 0 has the double root -0.5 c1 / c2 = +-0, whose sign c2's sign alone decides: c2 is
  // taken as +-1.
  const V a0 = select(c0_is_zero, with_sign_of(c0, zero), with_exponent(p0, Bits{}));
  const V a2 =
      select(only_quadratic_term, with_sign_of(c2, one), with_exponent(p2, e2 - e0 + 2 * m));
  return {select(stand_in, splat<V>(-1.0), a0),
          select(stand_in, zero, a1),
          select(stand_in, one, a2),
          m,
          dominant,
          dominant_c0};
}

// The quotient of the lanes of `dominant`, whose linear term dominates: q = -c1, with two distinct
// roots c0 / q and q / c2 of the coefficients as they are; `other` in the other lanes.
template <class V>
ZVMF_STEP Quotient<V> with_dominant_linear_term(V c1, MaskOf<V> dominant,
                                                const Quotient<V>& other) {
  const V q = -c1;
  return {other.distinct | dominant, other.real | dominant, select(dominant, q, other.sign),
          select(dominant, q, other.q)};
}

// The roots that the reduced solver computes lie within a relative 4u (u = 2^-53) of the exact
// ones, to first order: the discriminant, its square root, the sum q and the quotient each add a
// rounding. A root whose exact value rounds to a finite double lies below 2^1024 (1 - u / 2), so
// the computed one lies below 2^1024 (1 + 4u): where it overflows, it is 2^1024 or 2^1024 (1 + 2u).
constexpr std::int64_t kOverflowExponent = 1024;  // 2^1024: the first magnitude beyond the doubles

// x = y 2^m: a root of the equation from the root y of the rescaled one, exactly wherever x is
// normal; y itself in the lanes of `kept`, which nothing multiplies by 2^0: that turns a subnormal
// into zero where the thread flushes subnormals. Where x overflows although the exact root rounds
// to a finite double (the error of y has carried it over the top), it is the largest double
// instead of infinity, so such a root never comes back infinite. An exact root that rounds to
// infinity may come back as the largest double too, within the error of y; any other overflow
// stays infinite. The rescaled roots are normal (within 2^+-455), so x overflows exactly where
// y's exponent plus m reaches 1024, and lies within the error of y from 2^1024 where the sum is
// 1024 and y's significand at most 1 + 2^-52: integer arithmetic on y's bits tells, against the
// bits of 2^(1024 - m) (overflow_threshold), which the roots of a lane share.
template <class V>
ZVMF_STEP BitsOf<V> overflow_threshold(BitsOf<V> m) {
  using Bits = BitsOf<V>;
  // Where m <= 0 no rescaled root overflows, and no magnitude lies at or above INT64_MAX.
  return select(gt(m, Bits{}),
                ((kOverflowExponent + kExponentBias - m) & kExponentField) << kSignificandBits,
                splat<Bits>(kMagnitudeBits));
}

template <class V>
ZVMF_STEP V unscale_root(V y, BitsOf<V> m, BitsOf<V> threshold, MaskOf<V> kept) {
  using Bits = BitsOf<V>;
  // The magnitude's bits minus the threshold's are 0 or 1 (a shift by one leaves 0) just over
  // 2^1024; negative, below it.
  const MaskOf<V> just_over =
      eq(shift_right_logical((as_bits(y) & kMagnitudeBits) - threshold, 1), Bits{});
  return select(
      kept, y,
      select(just_over, with_sign_of(y, splat<V>(kLargestDouble)), times_power_of_two(y, m)));
}

// The roots of finite equations with nonzero c2 beyond the tame range, lane by lane, and of the
// tame lanes beside them, which give the same bits on this path: rescaled, solved, and their roots
// scaled back. The lanes answered by other means (special.elsewhere) get meaningless roots.
template <class Path, class V, class Modes>
ZVMF_STEP Roots<V> roots_beyond_tame(V c0, V c1, V c2, MaskOf<V> beyond,
                                     const SpecialLanes<V>& special, Modes modes) {
  const Rescaled<V> rescaled = rescale(c0, c1, c2, beyond, special, modes);
  // One equation whose linear term dominates takes no rescaled solve: a branch where the scalar
  // solver's dominant equations save the most. A block of lanes takes none: that every lane of a
  // block is such is rare, and the branch costs every block more than it saves.
  if (LaneTypes<V>::kLanes == 1 && all(rescaled.dominant)) {
    return roots_of_quotient(rescaled.dominant_c0, c2,
                             with_dominant_linear_term(c1, rescaled.dominant, Quotient<V>{}));
  }
  const Quotient<V> quotient = with_dominant_linear_term(
      c1, rescaled.dominant, reduced_quotient<Path>(rescaled.a0, rescaled.a1, rescaled.a2));
  // Without a real root in any lane, no root is stored: the divisions and the unscaling are
  // skipped.
  if (!any(quotient.real)) return {quotient.distinct, quotient.real, splat<V>(0.0), splat<V>(0.0)};
  Roots<V> roots = roots_of_quotient(select(rescaled.dominant, rescaled.dominant_c0, rescaled.a0),
                                     select(rescaled.dominant, c2, rescaled.a2), quotient);
  const BitsOf<V> threshold = overflow_threshold<V>(rescaled.m);
  roots.x1 = unscale_root(roots.x1, rescaled.m, threshold, rescaled.dominant);
  roots.x2 = unscale_root(roots.x2, rescaled.m, threshold, rescaled.dominant);
  return roots;
}

}  // namespace
}  // namespace zvmf_quadratic

#undef ZVMF_STEP

#endif  // ZVMF_QUADRATIC_ALGORITHM_H
