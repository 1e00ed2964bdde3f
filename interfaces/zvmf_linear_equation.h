// ZvMfLinearEquation: solves c0 + c1 * x = 0.
#ifndef ZVMF_LINEAR_EQUATION_H
#define ZVMF_LINEAR_EQUATION_H

#include "zvmf.h"

class ZVMF_API ZvMfLinearEquation {
 public:
  // Solves c0 + c1 * x = 0. n receives the root count: -1 when every x is a solution (c0 and c1
  // zeros of either sign), 0 when there is none (c1 zero, c0 nonzero or NaN), 1 otherwise, with
  // the root x = -(c0 / c1), negated after the division (so +0 / 5 gives -0.0 and +0 / -5 gives
  // +0.0). x is written only when n is 1. A NaN c0 or c1 (with c1 not zero) gives n = 1 and a NaN
  // root; a root beyond the double range is +-inf.
  // Results are specified for the default rounding mode, round to nearest. In another mode n is
  // the same, and the root is one of the two doubles next to the exact root (the exact root where
  // it is a double), though not always the one the mode names.
  // Checks: c0 finite, c1 finite, and after a root is stored, the root finite.
  static void solve(double c0, double c1, int& n, double& x);
  // The same with c0 = c[0] and c1 = c[1]; c points to two doubles.
  static void solve(const double* c, int& n, double& x);

  ZvMfLinearEquation& operator=(const ZvMfLinearEquation&);  // no data: assigns nothing
};

#endif  // ZVMF_LINEAR_EQUATION_H
