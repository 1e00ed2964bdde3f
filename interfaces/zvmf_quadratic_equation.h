// ZvMfQuadraticEquation: solves c0 + c1 * x + c2 * x^2 = 0 accurately over the whole double range.
#ifndef ZVMF_QUADRATIC_EQUATION_H
#define ZVMF_QUADRATIC_EQUATION_H

#include <cstddef>

#include "zvmf.h"

class ZVMF_API ZvMfQuadraticEquation {
 public:
  // Solves c0 + c1 * x + c2 * x^2 = 0 for real x.
  //
  // c2 = 0 (either sign): the linear equation c0 + c1 * x = 0 answers, through
  // ZvMfLinearEquation::solve(c0, c1, n, x1); x2 is not written.
  // Otherwise n is 2 with x1 <= x2 when there are real roots (x1 == x2 for a double root), and 0
  // with x1 and x2 untouched when there are none. For finite coefficients the count is that of the
  // exact equation and each root is within a few ulps of the exact one (units of 2^-1074 for
  // subnormal roots). A root whose exact value rounds to a finite double is never +-inf. Its error
  // can carry a computed root just over the largest double, though: a root whose exact value
  // rounds to +-inf but lies below 2^1024 (1 + 2^-50) in magnitude, within 9 ulps of DBL_MAX, may
  // come back as +-DBL_MAX; roots further out are +-inf. A zero root keeps the sign the
  // cancellation-free formula gives it (x^2 + x = 0 gives -1 and -0.0; x^2 = 0 gives the double
  // root -0.0, -x^2 = 0 gives +0.0).
  // A NaN coefficient gives n = 0 unless c2 is zero, where the linear rules apply. Infinite
  // coefficients flow through the arithmetic unscaled, and the roots they give need not be
  // ordered: a root may be NaN (-inf + x + x^2 gives -inf and NaN, and x1 <= x2 is false).
  // Checks: c0, c1, c2 finite; then those of the linear solver when c2 is zero, otherwise those of
  // the discriminant on c0, -c1 / 2 and c2 (so a non-finite coefficient is reported twice); after
  // two distinct roots are stored, x2 > x1 (which fails when x1 and x2 are the same variable, when
  // the two roots round to the same double, or when a root is NaN).
  // While the calling thread flushes subnormals (FTZ, DAZ or both in MXCSR): for normal or zero
  // coefficients whose exact roots lie within [2^-1000, 2^1000] in magnitude, or that have no real
  // root, the count is still exact and each root within 4 ulps; coefficients within
  // [2^-250, 2^250] in magnitude (c0 and c1 may be zero) give the same bits as without flushing.
  // DAZ reads subnormal coefficients as zero, and FTZ returns subnormal roots as zero.
  // On CPUs with FMA the discriminant's rounding errors come from fused multiply-adds, elsewhere
  // from splitting: the version is chosen once, at load, and every version gives the same bits.
  // NaN aside: a NaN root that the arithmetic makes (from infinite coefficients) is the
  // processor's default NaN, whose sign and payload can differ between processors (x86-64 gives
  // 0xfff8000000000000, 64-bit Arm 0x7ff8000000000000). What every version meets on every
  // processor is the same count and, root by root, the same bits, or a NaN where the other gives
  // a NaN.
  // Results are specified for the default rounding mode, round to nearest. In another mode
  // (std::fesetround) results may change in the last bits, and differ between versions, and a
  // root may lie further from the exact one than above. What still holds for finite
  // coefficients: with c2 nonzero, n is 0 or 2 and the roots are written only for 2, with c2 zero
  // the count is the linear solver's; and unless (c1 / 2)^2 and c0 c2 lie within a factor of 2 of
  // each other (where the discriminant cancels), n is that of the exact equation and x1 <= x2.
  static void solve(double c0, double c1, double c2, int& n, double& x1, double& x2);
  // The same with c0 = c[0], c1 = c[1] and c2 = c[2]; c points to three doubles.
  static void solve(const double* c, int& n, double& x1, double& x2);
  // Solves count equations as the loop
  //   for (i = 0; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
  // does: the same counts and root bits, roots left unwritten where the count says so, and with a
  // hook installed the same hook calls in element order, flushing subnormals or not and in every
  // rounding mode. That holds however the arrays overlap: in place (x1 == c0, x2 == c1,
  // x1 == x2, n laid over the start of a coefficient array), or otherwise, where element i then
  // reads what the loop has written before it. Takes 8 equations at once on CPUs with AVX-512
  // and 4 on others, one at a time while a hook is installed or where an output array overlaps
  // another array other than in place; allocates nothing. Any alignment works, and
  // count = 0 reads and writes nothing, so the pointers may then be null.
  static void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2,
                          int* n, double* x1, double* x2);

  ZvMfQuadraticEquation& operator=(const ZvMfQuadraticEquation&);  // no data: assigns nothing

 private:
  // b * b - a * c, with the rounding errors of both products added back (Dekker's exact products)
  // where their difference cancels. Checks: a, b, c finite.
  static double discriminant(double a, double b, double c);
};

#endif  // ZVMF_QUADRATIC_EQUATION_H
