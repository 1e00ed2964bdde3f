// ZvMfLinearEquation: solves c0 + c1 * x = 0.
#ifndef ZVMF_LINEAR_EQUATION_H
#define ZVMF_LINEAR_EQUATION_H

#include "zvmf.h"

class ZVMF_API ZvMfLinearEquation {
 public:
  // Solves c0 + c1 * x = 0. n receives the root count: -1 when every x is a solution (c0 and c1
  // zero), 0 when there is none (c1 zero, c0 nonzero or NaN), 1 otherwise, with the root
  // x = -(c0 / c1) (so c0 = 0 gives x = -0.0 for a positive c1). x is written only when n is 1.
  // A NaN c1 gives n = 1 and a NaN root; a root beyond the double range is +-inf.
  // Checks: c0 finite, c1 finite, and after a root is stored, the root finite.
  static void solve(double c0, double c1, int& n, double& x);
  // The same with c0 = c[0] and c1 = c[1].
  static void solve(const double* c, int& n, double& x);

  ZvMfLinearEquation& operator=(const ZvMfLinearEquation&);  // no data: assigns nothing
};

#endif  // ZVMF_LINEAR_EQUATION_H
