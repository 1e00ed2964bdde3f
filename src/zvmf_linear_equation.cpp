#include "zvmf_linear_equation.h"

#include "zvmf_double.h"

void ZvMfLinearEquation::solve(double c0, double c1, int& n, double& x) {
  ZVMF_CHECK(ZvMfDouble::is_finite(c0));
  ZVMF_CHECK(ZvMfDouble::is_finite(c1));
  // +0 and -0 are zero; a NaN c1 is not, and goes on to a NaN root.
  if (c1 == 0.0) {
    n = c0 == 0.0 ? -1 : 0;
    return;
  }
  n = 1;
  x = -(c0 / c1);  // negated after the division: c0 = +0, c1 > 0 gives -0.0
  ZVMF_CHECK(ZvMfDouble::is_finite(x));
}

void ZvMfLinearEquation::solve(const double* c, int& n, double& x) { solve(c[0], c[1], n, x); }

ZvMfLinearEquation& ZvMfLinearEquation::operator=(const ZvMfLinearEquation&) { return *this; }
