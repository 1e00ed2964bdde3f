// Solves a few equations and compares two values with tolerances.
#include <cstdio>

#include "zvmf_double.h"
#include "zvmf_quadratic_equation.h"

int main() {
  struct Equation {
    double c0, c1, c2;
  };
  const Equation equations[] = {
      {2.0, -3.0, 1.0},                              // (x - 1)(x - 2)
      {1.0, 1e200, 1.0},                             // one huge root, one tiny one
      {1.0, -2.0 * (1.0 + 0x1p-27), 1.0 + 0x1p-26},  // two roots 1.5e-8 apart
      {1.0, 0.0, 1.0},                               // no real root
  };
  for (const Equation& e : equations) {
    int n = 0;
    double x1 = 0.0, x2 = 0.0;
    ZvMfQuadraticEquation::solve(e.c0, e.c1, e.c2, n, x1, x2);
    std::printf("%.17g + %.17g x + %.17g x^2 = 0: %d root(s)", e.c0, e.c1, e.c2, n);
    if (n == 2) std::printf(" %.17g %.17g", x1, x2);
    std::printf("\n");
  }
  std::printf("1 and 1 + 1e-12 agree within 1e-9 relative: %s\n",
              ZvMfDouble::dev_le_tol(1.0, 1.0 + 1e-12, 1e-15, 1e-9) ? "yes" : "no");
  return 0;
}
