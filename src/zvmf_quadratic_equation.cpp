#include "zvmf_quadratic_equation.h"

#include <cmath>

#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_load_time.h"

namespace {

// Magnitudes in [2^-250, 2^250], or zero. When all three coefficients are tame, no product, split,
// sum or root of the unscaled algorithm can overflow, underflow or turn subnormal: products lie
// within 2^+-606 and the roots within 2^+-553.
bool is_tame(double c) {
  const double m = std::fabs(c);
  return ((m >= 0x1p-250) & (m <= 0x1p250)) | (m == 0.0);
}

// B^2 / |c0 c2| above about 2^900: the linear term dominates so far that sqrt(B^2 - c0 c2) rounds
// to |B|, and q = B + sign(B) sqrt(B^2 - c0 c2) to 2B = -c1, within far less than an ulp.
constexpr int kDominantLinearTermExponent = 900;

// High part of v in Veltkamp's splitting with the load-time factor 2^27 + 1; the low part is
// v - high. Both have at most 26 significant bits, so products of parts are exact.
double split_high(double v) {
  const double t = zvmf_load_time::split_factor * v;
  return t - (t - v);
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

// The hot path of solve works on std::fabs and std::sqrt, which ZvMfDouble::abs and sqrt wrap, so
// that they inline; flatten inlines the discriminant and the reduced solver as well.
__attribute__((flatten)) void ZvMfQuadraticEquation::solve(double c0, double c1, double c2, int& n,
                                                           double& x1, double& x2) {
  ZVMF_CHECK(ZvMfDouble::is_finite(c0));
  ZVMF_CHECK(ZvMfDouble::is_finite(c1));
  ZVMF_CHECK(ZvMfDouble::is_finite(c2));
  if (c2 == 0.0) {  // +0 and -0; a NaN c2 goes on
    ZvMfLinearEquation::solve(c0, c1, n, x1);
    return;
  }

  // Solves a0 + a1 y + a2 y^2 = 0 (a2 nonzero) and stores the roots as x = unscale(y). With
  // B = -a1 / 2 the roots are (B +- sqrt(D)) / a2, D = B^2 - a0 a2; they are formed as a0 / q and
  // q / a2 with q = B + sign(B) sqrt(D), whose magnitude |B| + sqrt(D) involves no cancellation.
  const auto solve_reduced = [&](double a0, double a1, double a2, auto unscale) {
    const double b = a1 * -0.5;
    const double d = discriminant(a0, b, a2);
    if (d > 0.0) {
      n = 2;
      const double s = b >= 0.0 ? 1.0 : -1.0;  // -0.0 counts as non-negative
      const double q = std::sqrt(d) * s + b;
      const double by_q = a0 / q;
      const double by_a2 = q / a2;
      // a0 / q is the smaller root exactly when q and a2 have the same sign.
      const bool by_q_first = s * a2 > 0.0;
      x1 = unscale(by_q_first ? by_q : by_a2);
      x2 = unscale(by_q_first ? by_a2 : by_q);
      ZVMF_CHECK(x2 > x1);
    } else if (d == 0.0) {
      n = 2;
      const double root = unscale(b / a2);
      x1 = root;
      x2 = root;
    } else {  // negative or NaN
      n = 0;
    }
  };

  const bool tame = is_tame(c0) & is_tame(c1) & is_tame(c2);
  if (__builtin_expect(tame, 1) || !ZvMfDouble::is_finite(c0) || !ZvMfDouble::is_finite(c1) ||
      !ZvMfDouble::is_finite(c2)) {
    // Tame coefficients need no scaling; non-finite ones flow through the arithmetic unscaled.
    solve_reduced(c0, c1, c2, [](double y) { return y; });
    return;
  }

  // Finite coefficients beyond the tame range: scaling by powers of two is exact, so the equation
  // is brought into range, solved as above and its roots scaled back.
  if (c0 == 0.0 && c1 == 0.0) {  // c2 x^2 = 0: the double root +-0 meets no overflow
    solve_reduced(c0, c1, c2, [](double y) { return y; });
    return;
  }
  const int e2 = std::ilogb(c2);
  const int e0 = c0 == 0.0 ? 0 : std::ilogb(c0);
  if (c1 != 0.0 &&
      (c0 == 0.0 || 2 * (std::ilogb(c1) - 1) - e0 - e2 > kDominantLinearTermExponent)) {
    // The linear term dominates: q = -c1, and the roots c0 / q and q / c2 are quotients of the
    // coefficients, rounded once. This is what the unscaled algorithm gives where it stays in
    // range.
    n = 2;
    const double q = -c1;
    const double by_q = c0 / q;
    const double by_c2 = q / c2;
    const bool by_q_first = (q > 0.0) == (c2 > 0.0);  // signs only: q * c2 may underflow
    x1 = by_q_first ? by_q : by_c2;
    x2 = by_q_first ? by_c2 : by_q;
    ZVMF_CHECK(x2 > x1);
    return;
  }
  // Substitute x = 2^m y and multiply through by 2^k so that a0 lies in [1, 2) and a2 in [0.5, 2);
  // a1 then lies below 2^452, and where it turns tiny it is negligible against a0 a2.
  const int m = (e0 - e2) >> 1;  // floor((e0 - e2) / 2): the shift rounds towards -inf
  const int k = -e0;
  solve_reduced(ZvMfDouble::scalr(c0, k), ZvMfDouble::scalr(c1, k + m),
                ZvMfDouble::scalr(c2, k + 2 * m),
                [m](double y) { return ZvMfDouble::scalr(y, m); });
}

void ZvMfQuadraticEquation::solve(const double* c, int& n, double& x1, double& x2) {
  solve(c[0], c[1], c[2], n, x1, x2);
}

ZvMfQuadraticEquation& ZvMfQuadraticEquation::operator=(const ZvMfQuadraticEquation&) {
  return *this;
}
