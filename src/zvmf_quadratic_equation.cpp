#include "zvmf_quadratic_equation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_load_time.h"

namespace {

// B^2 / |c0 c2| above about 2^900: the linear term dominates so far that sqrt(B^2 - c0 c2) rounds
// to |B|, and q = B + sign(B) sqrt(B^2 - c0 c2) to 2B = -c1, within far less than an ulp.
constexpr int kDominantLinearTermExponent = 900;

// High part of v in Veltkamp's splitting with the load-time factor 2^27 + 1; the low part is
// v - high. Both have at most 26 significant bits, so products of parts are exact.
double split_high(double v) {
  const double t = zvmf_load_time::split_factor * v;
  return t - (t - v);
}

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

// Magnitudes in [2^-250, 2^250], or zero for c0 and c1 (c2 must not be zero). When all three
// coefficients are tame, no product, split, sum or root of the unscaled algorithm can overflow,
// underflow or turn subnormal: products lie within 2^+-606 and the roots within 2^+-553. Tested on
// the bit patterns shifted left by one, which drops the sign and leaves patterns that order like
// the magnitudes (NaN above infinity, so both fail); subtracting 1 turns the pattern of zero into
// the largest one, so that a zero c0 or c1 passes the lower bound. No branch.
bool are_tame_with_nonzero_c2(double c0, double c1, double c2) {
  constexpr std::uint64_t kLowest = std::uint64_t{0x3050000000000000} << 1;   // 2^-250
  constexpr std::uint64_t kHighest = std::uint64_t{0x4f90000000000000} << 1;  // 2^250
  const std::uint64_t m0 = bits_of(c0) << 1;
  const std::uint64_t m1 = bits_of(c1) << 1;
  const std::uint64_t m2 = bits_of(c2) << 1;
  const bool none_too_large = std::max(m0, std::max(m1, m2)) <= kHighest;
  const bool none_too_small = (std::min(m0 - 1, m1 - 1) >= kLowest - 1) & (m2 >= kLowest);
  return none_too_large & none_too_small;
}

// floor(log2 |x|) of a finite nonzero x, as std::ilogb gives it.
int binary_exponent(double x) {
  const std::uint64_t magnitude = bits_of(x) & 0x7fffffffffffffff;
  const int biased = static_cast<int>(magnitude >> 52);
  if (__builtin_expect(biased != 0, 1)) return biased - 1023;
  return (63 - __builtin_clzll(magnitude)) - 1074;  // subnormal: the position of its leading bit
}

// 2^n for n in [-1074, 1023], exactly.
double power_of_two(int n) {
  if (__builtin_expect(n >= -1022, 1)) {
    return double_of(static_cast<std::uint64_t>(n + 1023) << 52);
  }
  return double_of(std::uint64_t{1} << (n + 1074));  // subnormal
}

// x * 2^n rounded once, as std::ldexp rounds it, for n in [-1074, 2046] where, for n above 1023,
// x * 2^(n - 1023) stays finite: every multiplication by a power of two but the last is exact.
double times_power_of_two(double x, int n) {
  if (__builtin_expect(n > 1023, 0)) {
    x *= power_of_two(n - 1023);
    n = 1023;
  }
  return x * power_of_two(n);
}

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

// Solves a0 + a1 y + a2 y^2 = 0 (a2 nonzero) and stores the roots as x = unscale(y). With
// B = -a1 / 2 the roots are (B +- sqrt(D)) / a2, D = B^2 - a0 a2; they are formed as a0 / q and
// q / a2 with q = B + sign(B) sqrt(D), whose magnitude |B| + sqrt(D) involves no cancellation.
template <typename Discriminant, typename Unscale>
void solve_reduced(double a0, double a1, double a2, Discriminant discriminant, Unscale unscale,
                   int& n, double& x1, double& x2) {
  const double b = a1 * -0.5;
  const double d = discriminant(a0, b, a2);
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
    ZVMF_CHECK(x2 > x1);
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
template <typename Discriminant>
__attribute__((noinline, flatten)) void solve_checked(double c0, double c1, double c2,
                                                      bool tame_with_nonzero_c2,
                                                      Discriminant discriminant, int& n, double& x1,
                                                      double& x2) {
  ZVMF_CHECK(ZvMfDouble::is_finite(c0));
  ZVMF_CHECK(ZvMfDouble::is_finite(c1));
  ZVMF_CHECK(ZvMfDouble::is_finite(c2));
  if (c2 == 0.0) {  // +0 and -0; a NaN c2 goes on
    ZvMfLinearEquation::solve(c0, c1, n, x1);
    return;
  }

  // c2 is nonzero here, so tame_with_nonzero_c2 tells whether all three coefficients are tame.
  if (tame_with_nonzero_c2 || !std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2)) {
    // Tame coefficients need no scaling; non-finite ones flow through the arithmetic unscaled.
    solve_reduced(c0, c1, c2, discriminant, unscaled, n, x1, x2);
    return;
  }

  // Finite coefficients beyond the tame range: scaling by powers of two is exact, so the equation
  // is brought into range, solved as above and its roots scaled back.
  if (c0 == 0.0 && c1 == 0.0) {  // c2 x^2 = 0: the double root +-0 meets no overflow
    solve_reduced(c0, c1, c2, discriminant, unscaled, n, x1, x2);
    return;
  }
  const int e2 = binary_exponent(c2);
  const int e0 = c0 == 0.0 ? 0 : binary_exponent(c0);
  if (c1 != 0.0 &&
      (c0 == 0.0 || 2 * (binary_exponent(c1) - 1) - e0 - e2 > kDominantLinearTermExponent)) {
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
    ZVMF_CHECK(x2 > x1);
    return;
  }
  // Substitute x = 2^m y and multiply through by 2^k so that a0 lies in [1, 2) and a2 in [0.5, 2);
  // a1 then lies below 2^452, and where it turns tiny it is negligible against a0 a2.
  const int m = (e0 - e2) >> 1;  // floor((e0 - e2) / 2): the shift rounds towards -inf
  const int k = -e0;
  solve_reduced(
      times_power_of_two(c0, k), times_power_of_two(c1, k + m), times_power_of_two(c2, k + 2 * m),
      discriminant, [m](double y) { return times_power_of_two(y, m); }, n, x1, x2);
}

}  // namespace

double ZvMfQuadraticEquation::discriminant(double a, double b, double c) {
  ZVMF_CHECK(ZvMfDouble::is_finite(a));
  ZVMF_CHECK(ZvMfDouble::is_finite(b));
  ZVMF_CHECK(ZvMfDouble::is_finite(c));
  const double p = b * b;
  const double q = a * c;
  const double d = p - q;
  // Without cancellation the plain difference is accurate; a NaN anywhere also ends here.
  if (!(q + p > 3.0 * std::fabs(d))) return d;
  // p and q now lie within a factor 2 of each other, so d is exact, and adding the exact rounding
  // errors of the two products (Dekker) gives the discriminant to about full precision.
  const double a_hi = split_high(a), a_lo = a - a_hi;
  const double b_hi = split_high(b), b_lo = b - b_hi;
  const double c_hi = split_high(c), c_lo = c - c_hi;
  const double dp = b_lo * b_lo - (((p - b_hi * b_hi) - b_hi * b_lo) - b_hi * b_lo);
  const double dq = c_lo * a_lo - (((q - c_hi * a_hi) - c_hi * a_lo) - c_lo * a_hi);
  // d is a multiple of the coarser ulp of p and q, and dp - dq lies within 1.5 of those ulps, so
  // the sum is zero only where the exact discriminant is, and otherwise has its sign.
  return (dp - dq) + d;
}

// flatten inlines the discriminant and the reduced solver into the common case, which calls
// nothing: no hook is installed (so no check is evaluated), and the coefficients are tame with c2
// nonzero. Everything else goes to solve_checked.
__attribute__((flatten)) void ZvMfQuadraticEquation::solve(double c0, double c1, double c2, int& n,
                                                           double& x1, double& x2) {
  // The private discriminant, wrapped so that the helpers above can call and inline it.
  const auto accurate_discriminant = [](double a, double b, double c) {
    return discriminant(a, b, c);
  };
  const bool tame_with_nonzero_c2 = are_tame_with_nonzero_c2(c0, c1, c2);
  if (__builtin_expect((ctb_assertion_handler == nullptr) & tame_with_nonzero_c2, 1)) {
    solve_reduced(c0, c1, c2, accurate_discriminant, unscaled, n, x1, x2);
    return;
  }
  solve_checked(c0, c1, c2, tame_with_nonzero_c2, accurate_discriminant, n, x1, x2);
}

void ZvMfQuadraticEquation::solve(const double* c, int& n, double& x1, double& x2) {
  solve(c[0], c[1], c[2], n, x1, x2);
}

ZvMfQuadraticEquation& ZvMfQuadraticEquation::operator=(const ZvMfQuadraticEquation&) {
  return *this;
}
