// The quadratic solver for one instruction-set target. The build compiles this file once for each
// target of src/zvmf_quadratic_targets.h, with
//   ZVMF_QUADRATIC_TARGET  the namespace of this compilation;
//   ZVMF_QUADRATIC_FMA     1: the discriminant's rounding errors come from fused multiply-adds;
//                          0: from Veltkamp's splitting;
//   ZVMF_QUADRATIC_LANES   how many equations the batch solver takes at once (1, 4 or 8).
// Every compilation computes the same bits. Its checks stand on the same lines of this file in
// each, so the hook receives the same calls whichever version runs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_load_time.h"
#include "zvmf_quadratic_targets.h"
#if ZVMF_QUADRATIC_LANES > 1
#include "zvmf_lanes.h"
#endif

namespace ZVMF_QUADRATIC_TARGET {
namespace {

// B^2 / |c0 c2| above about 2^900: the linear term dominates so far that sqrt(B^2 - c0 c2) rounds
// to |B|, and q = B + sign(B) sqrt(B^2 - c0 c2) to 2B = -c1, within far less than an ulp.
constexpr int kDominantLinearTermExponent = 900;

// Once rescaled (a0 in [1, 2), a2 in [0.5, 2)), a nonzero linear coefficient a1 below 2^-60 in
// magnitude is negligible: B^2 < 2^-122 vanishes in the rounding of D = B^2 - a0 a2, |a0 a2| >=
// 0.5, and B in that of q = B + sign(B) sqrt(D), sqrt(D) >= 2^-0.5 where D > 0; only its sign
// counts, as sign(B). Such a coefficient is taken as 2^-60 with its sign, which gives the same bits
// and forms no subnormal number, which is slow and which a thread that flushes subnormals would
// read as zero. Only from 2^-1072 on: below, B = -a1 / 2 may round to zero, and sign(B) is then +1
// whatever the sign of a1, so those coefficients are scaled as they are.
constexpr int kNegligibleLinearExponent = -60;
constexpr int kSmallestSignedLinearExponent = -1072;
constexpr double kNegligibleLinearCoefficient = 0x1p-60;

constexpr std::uint64_t kMagnitudeBits = 0x7fffffffffffffff;
constexpr int kExponentBias = 1023;
constexpr int kSignificandBits = 52;

std::uint64_t bits_of(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

double double_of(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

#if ZVMF_QUADRATIC_FMA
// x * y - p for p = x * y rounded, exactly. Where the product neither overflows nor underflows, the
// exact difference is a double (Dekker), so the fused multiply-add, which rounds x * y - p once,
// returns it unrounded: the same bits as the splitting of the other targets.
double product_error(double x, double y, double p) { return std::fma(x, y, -p); }
#else
// High part of v in Veltkamp's splitting with the load-time factor 2^27 + 1; the low part is
// v - high. Both have at most 26 significant bits, so products of parts are exact.
double split_high(double v) {
  const double t = zvmf_load_time::split_factor * v;
  return t - (t - v);
}

// x * y - p for p = x * y rounded, exactly (Dekker), as long as no splitting product overflows and
// no product of parts underflows.
double product_error(double x, double y, double p) {
  const double x_hi = split_high(x), x_lo = x - x_hi;
  const double y_hi = split_high(y), y_lo = y - y_hi;
  return x_lo * y_lo - (((p - x_hi * y_hi) - x_hi * y_lo) - x_lo * y_hi);
}
#endif

// Two doubles in one SSE register (a vector extension of GCC and Clang): one division forms both
// roots, and masks put them in order without a branch that random data would mispredict.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));

// roots where the lanes of in_order are all ones, roots with its lanes swapped where they are zero.
Pair order(Pair roots, PairBits in_order) {
  const PairBits bits = reinterpret_cast<PairBits>(roots);
  const PairBits swapped = {bits[1], bits[0]};
  return reinterpret_cast<Pair>((bits & in_order) | (swapped & ~in_order));
}

// Magnitudes in [2^-250, 2^250], or zero for c0 and c1 (c2 must not be zero). When all three
// coefficients are tame, no product, split, sum or root of the unscaled algorithm can overflow,
// underflow or turn subnormal: products lie within 2^+-606 and the roots within 2^+-553. Compared
// two at a time in SSE registers, {c0, c1} and {c2, c2}, without a branch; a NaN fails every
// comparison. (A thread that reads subnormals as zero (DAZ) finds a subnormal c0 or c1 tame, as
// zero, which is how its arithmetic reads it too.)
bool are_tame_with_nonzero_c2(double c0, double c1, double c2) {
  const auto magnitudes = [](Pair v) {
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) &
                                  static_cast<std::int64_t>(kMagnitudeBits));
  };
  const Pair lowest = Pair{} + 0x1p-250, highest = Pair{} + 0x1p250;
  const Pair m01 = magnitudes(Pair{c0, c1}), m22 = magnitudes(Pair{c2, c2});
  const PairBits tame =
      (m01 <= highest) & ((m01 >= lowest) | (m01 == Pair{})) & (m22 <= highest) & (m22 >= lowest);
  return (tame[0] & tame[1]) != 0;
}

// floor(log2 |x|) of a finite nonzero x, as std::ilogb gives it.
int binary_exponent(double x) {
  const std::uint64_t magnitude = bits_of(x) & kMagnitudeBits;
  const int biased = static_cast<int>(magnitude >> kSignificandBits);
  if (__builtin_expect(biased != 0, 1)) return biased - kExponentBias;
  return (63 - __builtin_clzll(magnitude)) - 1074;  // subnormal: the position of its leading bit
}

// 2^n for n in [-1022, 1023]: a normal power of two, exactly.
double power_of_two(int n) {
  return double_of(static_cast<std::uint64_t>(n + kExponentBias) << kSignificandBits);
}

// x * 2^n rounded once, as std::ldexp rounds it, for n in [-2044, 2046]. Both factors are normal
// powers of two, so the scaling stays right where the calling thread reads subnormals as zero
// (DAZ). Beyond the normal exponents the first product is exact wherever the result is finite and
// nonzero, and only the second rounds.
double times_power_of_two(double x, int n) {
  if (__builtin_expect(n > 1023, 0)) return x * power_of_two(n - 1023) * power_of_two(1023);
  if (__builtin_expect(n < -1022, 0)) return x * power_of_two(n + 1022) * power_of_two(-1022);
  return x * power_of_two(n);
}

// The roots the reduced solver computes lie within a relative 4u (u = 2^-53) of the exact ones, to
// first order: the discriminant, its square root, the sum q and the quotient each add a rounding.
// A root whose exact value rounds to a finite double lies below 2^1024 (1 - u / 2), so the
// computed one lies below 2^1024 (1 + 4u): where it overflows, it is 2^1024 or 2^1024 (1 + 2u),
// which in units of 2^1024 is at most:
constexpr double kLargestOverflowOfAFiniteRoot = 1.0 + 0x1p-52;
constexpr int kOverflowExponent = 1024;  // 2^1024: the first magnitude beyond the doubles
constexpr double kLargestDouble = std::numeric_limits<double>::max();

// x = y 2^m: a root of the equation from the root y of the rescaled one, exactly wherever x is
// normal. Where x overflows although the exact root rounds to a finite double (the error of y has
// carried it over the top), it is the largest double instead of infinity, so such a root never
// comes back infinite. An exact root that rounds to infinity may come back as the largest double
// too, within the error of y; any other overflow stays infinite.
double unscale_root(double y, int m) {
  const double x = times_power_of_two(y, m);
  if (__builtin_expect(!std::isinf(x), 1)) return x;
  // x overflowed. The rescaled coefficients keep y finite (below 2^455), so m >= 1 and
  // y 2^(m - 1024) is exact.
  const double beyond = std::fabs(times_power_of_two(y, m - kOverflowExponent));
  return beyond <= kLargestOverflowOfAFiniteRoot ? std::copysign(kLargestDouble, y) : x;
}

// The discriminant without its checks.
double corrected_discriminant(double a, double b, double c) {
  const double p = b * b;
  const double q = a * c;
  const double d = p - q;
  // Without cancellation the plain difference is accurate; a NaN anywhere also ends here.
  if (!(q + p > 3.0 * std::fabs(d))) return d;
  // p and q now lie within a factor 2 of each other, so d is exact, and adding the exact rounding
  // errors of the two products gives the discriminant to about full precision. d is a multiple of
  // the coarser ulp of p and q, and dp - dq lies within 1.5 of those ulps, so the sum is zero only
  // where the exact discriminant is, and otherwise has its sign.
  const double dp = product_error(b, b, p);
  const double dq = product_error(c, a, q);
  return (dp - dq) + d;
}

}  // namespace

double discriminant(double a, double b, double c) {
  ZVMF_CHECK(ZvMfDouble::is_finite(a));
  ZVMF_CHECK(ZvMfDouble::is_finite(b));
  ZVMF_CHECK(ZvMfDouble::is_finite(c));
  return corrected_discriminant(a, b, c);
}

namespace {

// Whether a path of the solver runs its checks. Those taken only while no hook is installed skip
// them, with the same results, since a check changes none.
enum class Checks { kRun, kSkip };

// Solves a0 + a1 y + a2 y^2 = 0 (a2 nonzero) and stores the roots as x = unscale(y). With
// B = -a1 / 2 the roots are (B +- sqrt(D)) / a2, D = B^2 - a0 a2; they are formed as a0 / q and
// q / a2 with q = B + sign(B) sqrt(D), whose magnitude |B| + sqrt(D) involves no cancellation.
template <Checks checks, typename Unscale>
void solve_reduced(double a0, double a1, double a2, Unscale unscale, int& n, double& x1,
                   double& x2) {
  const double b = a1 * -0.5;
  const double d =
      checks == Checks::kRun ? discriminant(a0, b, a2) : corrected_discriminant(a0, b, a2);
  if (d > 0.0) {
    n = 2;
    // sign(B), -0.0 counting as non-negative: b + 0.0 turns it into +0.0 (b is not NaN, or d would
    // be NaN).
    const double s = std::copysign(1.0, b + 0.0);
    const double q = std::sqrt(d) * s + b;
    // a0 / q is the smaller root exactly when q and a2 have the same sign.
    const double sign_product = s * a2;
    const Pair ordered = order(Pair{a0, q} / Pair{q, a2}, Pair{sign_product, sign_product} > 0.0);
    x1 = unscale(ordered[0]);
    x2 = unscale(ordered[1]);
    if (checks == Checks::kRun) ZVMF_CHECK(x2 > x1);
  } else if (d == 0.0) {
    n = 2;
    const double root = unscale(b / a2);
    x1 = root;
    x2 = root;
  } else {  // negative or NaN
    n = 0;
  }
}

double unscaled(double y) { return y; }

// The whole solver: the checks, the linear case, non-finite coefficients and the rescaling of
// coefficients beyond the tame range. Out of line, so that the common case needs no stack frame.
template <Checks checks>
__attribute__((noinline, flatten)) void solve_beyond_common_case(double c0, double c1, double c2,
                                                                 bool tame_with_nonzero_c2, int& n,
                                                                 double& x1, double& x2) {
  if (checks == Checks::kRun) {
    ZVMF_CHECK(ZvMfDouble::is_finite(c0));
    ZVMF_CHECK(ZvMfDouble::is_finite(c1));
    ZVMF_CHECK(ZvMfDouble::is_finite(c2));
  }
  if (c2 == 0.0) {  // +0 and -0; a NaN c2 goes on
    ZvMfLinearEquation::solve(c0, c1, n, x1);
    return;
  }

  // c2 is nonzero here, so tame_with_nonzero_c2 tells whether all three coefficients are tame.
  if (tame_with_nonzero_c2 || !std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2)) {
    // Tame coefficients need no scaling; non-finite ones flow through the arithmetic unscaled.
    solve_reduced<checks>(c0, c1, c2, unscaled, n, x1, x2);
    return;
  }

  // Finite coefficients beyond the tame range: scaling by powers of two is exact, so the equation
  // is brought into range, solved as above and its roots scaled back.
  if (c0 == 0.0 && c1 == 0.0) {  // c2 x^2 = 0: the double root +-0 meets no overflow
    solve_reduced<checks>(c0, c1, c2, unscaled, n, x1, x2);
    return;
  }
  const int e2 = binary_exponent(c2);
  const int e0 = c0 == 0.0 ? 0 : binary_exponent(c0);
  const int e1 = c1 == 0.0 ? 0 : binary_exponent(c1);
  if (c1 != 0.0 && (c0 == 0.0 || 2 * (e1 - 1) - e0 - e2 > kDominantLinearTermExponent)) {
    // The linear term dominates: q = -c1, and the roots c0 / q and q / c2 are quotients of the
    // coefficients, rounded once. This is what the unscaled algorithm gives where it stays in
    // range.
    n = 2;
    const double q = -c1;
    const bool by_q_first = (q > 0.0) == (c2 > 0.0);  // signs only: q * c2 may underflow
    const std::int64_t in_order = -std::int64_t{by_q_first};
    const Pair ordered = order(Pair{c0, q} / Pair{q, c2}, PairBits{in_order, in_order});
    x1 = ordered[0];
    x2 = ordered[1];
    if (checks == Checks::kRun) ZVMF_CHECK(x2 > x1);
    return;
  }
  // Substitute x = 2^m y and multiply through by 2^k so that a0 lies in [1, 2) and a2 in [0.5, 2);
  // a1 then lies below 2^452, and where it turns tiny it is negligible against a0 a2.
  const int m = (e0 - e2) >> 1;  // floor((e0 - e2) / 2): the shift rounds towards -inf
  const int k = -e0;
  const int scaled_e1 = e1 + k + m;
  const double a1 = c1 != 0.0 && scaled_e1 < kNegligibleLinearExponent &&
                            scaled_e1 >= kSmallestSignedLinearExponent
                        ? std::copysign(kNegligibleLinearCoefficient, c1)
                        : times_power_of_two(c1, k + m);
  solve_reduced<checks>(
      times_power_of_two(c0, k), a1, times_power_of_two(c2, k + 2 * m),
      [m](double y) { return unscale_root(y, m); }, n, x1, x2);
}

}  // namespace

// flatten inlines the discriminant and the reduced solver into the common case, which calls
// nothing: no hook is installed (so no check is evaluated), and the coefficients are tame with c2
// nonzero. Everything else goes to solve_beyond_common_case, which runs the checks only while a
// hook is installed.
__attribute__((flatten)) void solve(double c0, double c1, double c2, int& n, double& x1,
                                    double& x2) {
  const bool tame_with_nonzero_c2 = are_tame_with_nonzero_c2(c0, c1, c2);
  const bool no_hook = ctb_assertion_handler == nullptr;
  if (__builtin_expect(no_hook & tame_with_nonzero_c2, 1)) {
    solve_reduced<Checks::kSkip>(c0, c1, c2, unscaled, n, x1, x2);
  } else if (no_hook) {
    solve_beyond_common_case<Checks::kSkip>(c0, c1, c2, tame_with_nonzero_c2, n, x1, x2);
  } else {
    solve_beyond_common_case<Checks::kRun>(c0, c1, c2, tame_with_nonzero_c2, n, x1, x2);
  }
}

#if ZVMF_QUADRATIC_LANES == 1

void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                 double* x1, double* x2) {
  for (std::size_t i = 0; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

#else

namespace {

using zvmf_lanes::broadcast;
using zvmf_lanes::kLanes;
using zvmf_lanes::LaneBits;
using zvmf_lanes::LaneInts;
using zvmf_lanes::Lanes;
using zvmf_lanes::LaneSet;
using zvmf_lanes::select;

// Bit patterns of magnitudes: they order like the magnitudes, NaN above infinity.
constexpr std::uint64_t kTameLowestBits = 0x3050000000000000;      // 2^-250
constexpr std::uint64_t kTameHighestBits = 0x4f90000000000000;     // 2^250
constexpr std::uint64_t kSmallestNormalBits = 0x0010000000000000;  // 2^-1022
constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000;

LaneBits magnitude_bits(Lanes v) {
  return zvmf_lanes::bits_of(v) & static_cast<std::int64_t>(kMagnitudeBits);
}

LaneBits splat(std::uint64_t bits) { return LaneBits{} + static_cast<std::int64_t>(bits); }

// 2^n in each lane, for n in [-1022, 1023].
Lanes power_of_two(LaneBits n) {
  return zvmf_lanes::lanes_of((n + kExponentBias) << kSignificandBits);
}

// times_power_of_two above, lane by lane: the part of n beyond the normal exponents first (2^0
// where there is none), then the rest. The same products, so the same bits.
Lanes times_power_of_two(Lanes x, LaneBits n) {
  const LaneBits lowest = LaneBits{} - 1022, highest = LaneBits{} + 1023;
  const LaneBits clamped = select(n < lowest, lowest, select(n > highest, highest, n));
  return x * power_of_two(n - clamped) * power_of_two(clamped);
}

// unscale_root above, lane by lane. Lanes that have not overflowed take the scaling by 2^0 in the
// second step.
Lanes unscale_root(Lanes y, LaneBits m) {
  const Lanes x = times_power_of_two(y, m);
  const LaneBits overflowed = magnitude_bits(x) == splat(kInfinityBits);
  if (__builtin_expect(zvmf_lanes::lane_set(overflowed) == 0, 1)) return x;
  const Lanes beyond = zvmf_lanes::lanes_of(
      magnitude_bits(times_power_of_two(y, select(overflowed, m - kOverflowExponent, LaneBits{}))));
  const Lanes largest = zvmf_lanes::lanes_of((zvmf_lanes::bits_of(y) & splat(~kMagnitudeBits)) |
                                             zvmf_lanes::bits_of(broadcast(kLargestDouble)));
  return select(overflowed & (beyond <= kLargestOverflowOfAFiniteRoot), largest, x);
}

// What the reduced solver gives for each lane, before the roots are scaled back.
struct LaneRoots {
  LaneBits has_roots;  // n is 2
  Lanes x1;
  Lanes x2;
};

// solve_reduced for every lane, with no hook installed (inlined: a call would pass the lanes
// through memory); the roots of lanes without roots are meaningless. Square roots and quotients
// that a lane's result does not use are taken of harmless values, so that no lane raises a
// floating-point exception that the scalar solver would not.
__attribute__((always_inline)) inline LaneRoots solve_reduced(Lanes a0, Lanes a1, Lanes a2) {
  const Lanes zero = broadcast(0.0), one = broadcast(1.0);
  const Lanes b = a1 * -0.5;
  const Lanes p = b * b;
  const Lanes q = a0 * a2;
  Lanes d = p - q;
  const LaneBits cancels = q + p > 3.0 * zvmf_lanes::lanes_of(magnitude_bits(d));
  if (zvmf_lanes::lane_set(cancels) != 0) {
    const Lanes dp = zvmf_lanes::fused_multiply_sub(b, b, p);
    const Lanes dq = zvmf_lanes::fused_multiply_sub(a2, a0, q);
    d = select(cancels, (dp - dq) + d, d);
  }
  const LaneBits two = d > zero;
  const LaneBits double_root = d == zero;
  const Lanes s = zvmf_lanes::lanes_of((zvmf_lanes::bits_of(b + 0.0) & splat(~kMagnitudeBits)) |
                                       zvmf_lanes::bits_of(one));
  // A double root is b / a2: q takes b there.
  const Lanes q_root = select(two, zvmf_lanes::sqrt_where(two, d) * s + b, b);
  const Lanes by_q = a0 / select(two, q_root, one);
  const Lanes by_a2 = q_root / a2;
  const LaneBits by_q_first = s * a2 > zero;
  return {two | double_root, select(two & by_q_first, by_q, by_a2),
          select(two & ~by_q_first, by_q, by_a2)};
}

// The lanes the vector path leaves to the scalar solver: a zero, subnormal, infinite or NaN c2, and
// a subnormal, infinite or NaN c0 or c1.
LaneBits needs_scalar_solver(LaneBits m0, LaneBits m1, LaneBits m2) {
  const LaneBits infinity = splat(kInfinityBits), smallest_normal = splat(kSmallestNormalBits);
  const auto normal_or_zero = [&](LaneBits m) {
    return (m < infinity) & ((m >= smallest_normal) | (m == 0));
  };
  return ~(normal_or_zero(m0) & normal_or_zero(m1) & normal_or_zero(m2) & (m2 != 0));
}

// Solves one block of kLanes equations as solve_beyond_common_case does with no hook installed, the
// rescaling and the dominant linear term lane by lane in the vector registers. Returns the lanes
// left to the scalar solver, whose outputs it has not written.
__attribute__((always_inline)) inline LaneSet solve_block(Lanes c0, Lanes c1, Lanes c2, int* n,
                                                          double* x1, double* x2) {
  const LaneBits m0 = magnitude_bits(c0), m1 = magnitude_bits(c1), m2 = magnitude_bits(c2);
  const LaneBits highest = splat(kTameHighestBits), lowest = splat(kTameLowestBits);
  const LaneBits tame = (m0 <= highest) & (m1 <= highest) & (m2 <= highest) &
                        ((m0 >= lowest) | (m0 == 0)) & ((m1 >= lowest) | (m1 == 0)) &
                        (m2 >= lowest);
  LaneRoots roots;
  LaneBits written;
  LaneSet scalar_lanes = 0;
  if (zvmf_lanes::lane_set(tame) == zvmf_lanes::kAllLanes) {
    roots = solve_reduced(c0, c1, c2);
    written = roots.has_roots;
  } else {
    const LaneBits scalar = needs_scalar_solver(m0, m1, m2) & ~tame;
    scalar_lanes = zvmf_lanes::lane_set(scalar);
    const auto exponent = [](LaneBits m) { return (m >> kSignificandBits) - kExponentBias; };
    const LaneBits e0 = select(m0 == 0, LaneBits{}, exponent(m0));
    const LaneBits e2 = exponent(m2);
    const LaneBits dominant =
        ~tame & ~scalar & (m1 != 0) &
        ((m0 == 0) | (2 * (exponent(m1) - 1) - e0 - e2 > kDominantLinearTermExponent));
    // Lanes without rescaling: tame ones, c2 x^2 = 0, and those the reduced solver does not
    // answer, which solve -1 + x^2 = 0 instead.
    const LaneBits rescaled = ~tame & ~scalar & ~dominant & ((m0 != 0) | (m1 != 0));
    const LaneBits stand_in = scalar | dominant;
    const LaneBits m = select(rescaled, (e0 - e2) >> 1, LaneBits{});
    const LaneBits k = select(rescaled, -e0, LaneBits{});
    const Lanes a0 = select(stand_in, broadcast(-1.0), times_power_of_two(c0, k));
    const LaneBits scaled_e1 = exponent(m1) + k + m;
    const LaneBits negligible_linear = rescaled & (m1 != 0) &
                                       (scaled_e1 < kNegligibleLinearExponent) &
                                       (scaled_e1 >= kSmallestSignedLinearExponent);
    // A negligible a1 is replaced; its scaled value, which may be subnormal, is formed and
    // discarded, which costs less here than a scale chosen lane by lane to avoid it.
    const Lanes a1 = select(
        stand_in, broadcast(0.0),
        select(negligible_linear,
               zvmf_lanes::lanes_of((zvmf_lanes::bits_of(c1) & splat(~kMagnitudeBits)) |
                                    zvmf_lanes::bits_of(broadcast(kNegligibleLinearCoefficient))),
               times_power_of_two(c1, k + m)));
    const Lanes a2 = select(stand_in, broadcast(1.0), times_power_of_two(c2, k + 2 * m));
    roots = solve_reduced(a0, a1, a2);
    roots.x1 = unscale_root(roots.x1, m);
    roots.x2 = unscale_root(roots.x2, m);
    if (zvmf_lanes::lane_set(dominant) != 0) {
      // The roots c0 / q and q / c2 with q = -c1, in the order of the signs of q and c2.
      const Lanes one = broadcast(1.0);
      const Lanes q = select(dominant, -c1, one);
      const Lanes by_q = select(dominant, c0, one) / q;
      const Lanes by_c2 = q / select(dominant, c2, one);
      const LaneBits by_q_first = (zvmf_lanes::bits_of(q) ^ zvmf_lanes::bits_of(c2)) >= 0;
      roots.x1 = select(dominant, select(by_q_first, by_q, by_c2), roots.x1);
      roots.x2 = select(dominant, select(by_q_first, by_c2, by_q), roots.x2);
    }
    written = roots.has_roots & ~scalar;
  }
  zvmf_lanes::store(n, __builtin_convertvector(roots.has_roots & 2, LaneInts));
  if (zvmf_lanes::lane_set(written) == zvmf_lanes::kAllLanes) {
    zvmf_lanes::store(x1, roots.x1);
    zvmf_lanes::store(x2, roots.x2);
  } else {
    zvmf_lanes::store_where(x1, written, roots.x1);
    zvmf_lanes::store_where(x2, written, roots.x2);
  }
  return scalar_lanes;
}

// Whether the arrays of solve_batch overlap other than in place, so that the blocks could give
// other results than the loop of solve that defines them. In place means that an output array that
// overlaps another array starts where it does: x1 or x2 on a coefficient array or on each other
// (x1 == c0, x2 == c1, x1 == x2), or n on the start of a coefficient array, where n[i] covers half
// of c[i / 2]. There every element is written only at its own index, or for n at a lower one,
// after the loop has read it; the blocks read all their coefficients first and store n, x1 and x2
// in that order, as solve does. Other overlaps (a shifted array, n over a root array) take the
// loop itself. The comparisons are of addresses as integers, which any two pointers allow.
bool overlaps_other_than_in_place(std::size_t count, const double* c0, const double* c1,
                                  const double* c2, const int* n, const double* x1,
                                  const double* x2) {
  struct Bytes {
    std::uintptr_t begin, end;
  };
  const auto bytes = [count](const void* p, std::size_t element_size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    return Bytes{begin, begin + count * element_size};
  };
  const auto overlap = [](Bytes a, Bytes b) { return a.begin < b.end && b.begin < a.end; };
  const auto shifted = [&](Bytes a, Bytes b) { return overlap(a, b) && a.begin != b.begin; };
  const Bytes counts = bytes(n, sizeof *n), roots1 = bytes(x1, sizeof *x1),
              roots2 = bytes(x2, sizeof *x2);
  bool other = overlap(counts, roots1) || overlap(counts, roots2) || shifted(roots1, roots2);
  for (const double* c : {c0, c1, c2}) {
    const Bytes coefficients = bytes(c, sizeof *c);
    other = other || shifted(counts, coefficients) || shifted(roots1, coefficients) ||
            shifted(roots2, coefficients);
  }
  return other;
}

}  // namespace

void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                 double* x1, double* x2) {
  std::size_t i = 0;
  // With a hook installed, every equation takes the scalar solver, which runs the checks; so does
  // every equation of arrays that overlap other than in place.
  if (ctb_assertion_handler == nullptr &&
      !overlaps_other_than_in_place(count, c0, c1, c2, n, x1, x2)) {
    for (; i + kLanes <= count; i += kLanes) {
      const Lanes a0 = zvmf_lanes::load(c0 + i), a1 = zvmf_lanes::load(c1 + i),
                  a2 = zvmf_lanes::load(c2 + i);
      LaneSet scalar_lanes = solve_block(a0, a1, a2, n + i, x1 + i, x2 + i);
      // The lanes left to the scalar solver take the coefficients as loaded: where n lies over a
      // coefficient array, the block's store of n has overwritten some of them in memory.
      for (; scalar_lanes != 0; scalar_lanes &= scalar_lanes - 1) {
        const int lane = __builtin_ctz(scalar_lanes);
        const std::size_t j = i + static_cast<std::size_t>(lane);
        solve(a0[lane], a1[lane], a2[lane], n[j], x1[j], x2[j]);
      }
    }
  }
  for (; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

#endif

}  // namespace ZVMF_QUADRATIC_TARGET
