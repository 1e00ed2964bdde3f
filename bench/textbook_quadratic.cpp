/*
 * Gets both roots from one shared q and a single square root.
 */
#include "textbook_quadratic.h"

#include <algorithm>
#include <cmath>

namespace zvmf_bench {

void textbook_quadratic_solve(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  const double a = c2, b = c1, c = c0;
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) {
    // x1 and x2 stay unwritten here.
    n = 0;
    return;
  }
  // Adding like signs avoids cancellation: 2 - 3x + x^2 gives q = 2, quotients 2 and 1.
  const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
  const double by_a = q / a;
  const double by_q = c / q;
  n = 2;
  x1 = std::min(by_a, by_q);
  x2 = std::max(by_a, by_q);
}

}  // namespace zvmf_bench
